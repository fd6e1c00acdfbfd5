#pragma once

#include <QString>

#include "tables.h"

namespace vextor {

// Every SQL text the program runs, for exams 1 to 3, and the rows the bank builder writes
// (vextor-mkdb, which shares these texts with the program). Each statement is one template in
// which the exam's response table (exam1, exam2, exam3) and key table (exam11, exam22,
// exam33) are filled in; nothing a user typed ever reaches a text. A value that changes
// per call (an ID) is a bound parameter.
//
// Result columns that share a name in a join carry aliases, and the views address them:
//   exam-load:    random_id (the drawn ID), then every field of the response table
//   wrong-answer: ID, key_correctanswer1..4 (the key), question, answer1..4, explanation,
//                 diagram1 (of the key table), your_correctanswer1..4 (the candidate's)
namespace store {

namespace sql {

QString drawClear();                 // empties tblRandom
QString drawInsert();                // one drawn ID: :sl_no, :id
QString drawOrderIds();              // the drawn IDs by sl_no
QString showAnswerClear();           // empties showans
QString showAnswerInsert();          // the question asked for: :id
QString reset(int exam);             // every choice of the response table back to No
QString examLoad(int exam);          // the drawn questions, in draw order
QString showAnswer(int exam);        // the key row named by showans
QString score(int exam);             // the wrongly answered questions; only the count is used
QString wrongAnswer(int exam);       // the same questions with key and choices, in ID order
QString review(int exam);            // the key table, in ID order
QString responseIds(int exam);       // the IDs a draw picks from, in ID order
QString tick(int exam, int choice);  // one choice of one question: :value, :id
QString testInformation();           // the exam's descriptive record, first row first

// Written by the bank builder. insertQuestion() takes one of the six exam tables named by
// responseTable() and keyTable(), and gives an empty string for any other name.
QString insertQuestion(const QString &table); // :id, :question, :answer1..4, :correctanswer1..4,
                                              // :explanation, :diagram1
QString insertTestInformation();     // :test_name, :author_name, :copyright_date,
                                     // :test_description, :test_disclaimer, :number_of_questions
QString insertBlueprint();           // one objective: :objective, :domain, :title, :weight
QString insertObjective();           // the objective of one question: :exam, :id, :objective, :difficulty
QString insertPractice();            // one pool question: :id, :question, :answer1..6, :correctanswer1..6,
                                     // :explanation, :diagram1

} // namespace sql
} // namespace store

} // namespace vextor
