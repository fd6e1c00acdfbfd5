#pragma once

#include <QString>
#include <QStringList>

#include "tables.h"

namespace vextor {

// Every SQL text the program runs, and the rows the bank builder writes (vextor-mkdb, which
// shares these texts with the program). Table names come from tables.h; a statement of an
// exam fills in the exam's response table (exam1, exam2, exam3) and key table (exam11,
// exam22, exam33), and gives an empty string for any other exam. Nothing a user typed ever
// reaches a text: a value that changes per call (an ID) is a bound parameter.
//
// The one other source of SQL is the schema script (data/schema.sql), which schema.h runs.
//
// Result columns that share a name in a join carry aliases, and the views address them:
//   exam-load:    random_id (the drawn ID), then every field of the response table
//   wrong-answer: ID, key_correctanswer1..4 (the key), question, answer1..4, explanation,
//                 diagram1 (of the key table), your_correctanswer1..4 (the candidate's)
namespace store {

namespace sql {

// ----- The exams: the draw, the windows' record sources, ticks and the score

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
QString tickedIds(int exam);         // the IDs with at least one choice ticked
QString testInformation();           // the exam's descriptive record, first row first

// ----- Written by the bank builder. insertQuestion() takes one of the six exam tables
// named by responseTable() and keyTable(), and gives an empty string for any other name.

QString insertQuestion(const QString &table); // :id, :question, :answer1..4, :correctanswer1..4,
                                              // :explanation, :diagram1
QString insertTestInformation();     // :test_name, :author_name, :copyright_date,
                                     // :test_description, :test_disclaimer, :number_of_questions
QString insertBlueprint();           // one objective: :objective, :domain, :title, :weight
QString insertObjective();           // the objective of one question: :exam, :id, :objective, :difficulty
QString insertPractice();            // one pool question: :id, :question, :answer1..6, :correctanswer1..6,
                                     // :explanation, :diagram1

// ----- Reading a file that may lack a table, and the tables the program adds (tables.h)

QString probe();                     // the first read, which tells whether a file is a database
QStringList createProgressTables();  // each created where missing
QString hasTable(const QString &schema); // how many tables are named :name in `schema`
                                     // ("main" or an attached database)
QString tableInfo(const QString &schema, const QString &table); // the columns of `table`, one
                                     // of the store's own names, never outside input
QString attemptUuidColumn();         // tblAttempt's uuid, for a file from before it
QString attemptUuidIndex();          // one attempt to a UUID
// objective, domain, title and the domain's title of every objective; NULL for the last
// where the file's table has no domain_title (built before domains had titles)
QString blueprint(bool domainTitles);
QString objectivesOfExam();          // ID, objective of each question of :exam

// ----- The session of the exam in progress (sessions.h)

QString sessionDelete(const QString &table); // the row of :exam in tblSession or tblSessionOrder
QString sessionRead(bool orderTable); // candidate, started_utc, seconds_used, question, the
                                     // order and scored of :exam; the order from
                                     // tblSessionOrder when `orderTable` and the session's
                                     // own column is empty
QString unfinishedExams();           // the exams of unscored sessions, in exam order
QString sessionInsert();             // replaces the session of :exam, unscored, with
                                     // :candidate, :started, :seconds, :question
QString sessionOrderInsert();        // replaces the order of :exam with :order
QString sessionProgress();           // :seconds and :question of the unscored session of :exam
QString sessionScored();             // whether the session of :exam is scored
QString sessionMarkScored();         // the session of :exam scored

// ----- Finished attempts and the history (attempts.h)

QString attemptInsert();             // one attempt into main: :exam, :edition, :candidate,
                                     // :started, :ended, :ended_by, :seconds, :questions,
                                     // :wrong, :score, :passed, :uuid
QString attemptStarted();            // the newest attempt of :exam that started at :started
QString attemptAnswers(int exam);    // ID, the candidate's four choices and the key's four,
                                     // of each question with both rows
QString attemptItemInsert(bool sourceExam = false);  // :attempt, :seq, :question, :chosen, :correct, :objective
                                                   // and, with sourceExam, :source_exam
QString attempts(const QString &schema, bool withUuids); // id, the columns of attemptInsert()
                                     // but uuid, and the uuid (NULL without `withUuids`),
                                     // of every attempt in `schema`, in ID order
QString attemptsNewestFirst();       // id and the columns but uuid of every attempt, newest first
QString attemptItems();              // seq, question, chosen, correct, objective of :attempt
QString objectiveCounts();           // objective, asked, right of :attempt
QString objectiveCountsOfExam();     // objective, asked, right of every attempt of :exam
QString attemptItemsClear();         // every attempt item gone
QString attemptsClear();             // every attempt gone
QString attachReadOnly();            // the file :file attached as "old", read-only
QString detachOld();
QString attemptKnown();              // how many attempts of main have :exam, :started, :candidate
                                     // or :uuid
QString attemptItemsCopy(bool sourceExam);  // the items of old's attempt :old, as main's attempt :new

} // namespace sql
} // namespace store

} // namespace vextor
