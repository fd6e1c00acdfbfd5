#pragma once

#include <QString>

namespace vextor {

struct EditionProfile;

// The values one window hands to the next. They start at their initial values when the
// program starts; the score sheet's Exit is the only reset. Plain fields: nothing checks
// or logs a change.
struct ProgramState
{
    // 0 nothing chosen; 1..3 the exam being started, taken or scored; 11, 22, 33 a review.
    int ExamCode = 0;
    // 0 none; 1..3 the wrong-answer window loaded last.
    int WrongAnswerCode = 0;
    QString CandidateName;
    // Position of the exam window's current question, counted from 1.
    int QuestionNumber = 0;
    // diagram1 of the question a window read it from last; null or empty: no exhibit.
    QString ExhibitPath;
    int ExamMinutes = 0;
    // Beyond the program's own values: a window of the additions (the practice window) that
    // opened the exhibit viewer and gets the screen back at its Return; empty: the viewer
    // returns where ExamCode and WrongAnswerCode say.
    QString ExhibitReturnWindow;
};

// Copies the edition's exam minutes into the program-wide value.
void SetExamMinutes(ProgramState &state, const EditionProfile &profile);

// What an ExamCode means. Exams are numbered 1 to ExamCount; the review of exam k has
// the code 11 × k (11, 22, 33).
inline constexpr int ExamCount = 3;
constexpr bool isExam(int code) { return code >= 1 && code <= ExamCount; }
constexpr int reviewCode(int k) { return 11 * k; }
constexpr bool isReview(int code) { return code % 11 == 0 && isExam(code / 11); }
// The exam an exam or review code is about; 0 for any other code.
constexpr int examOf(int code) { return isExam(code) ? code : isReview(code) ? code / 11 : 0; }

} // namespace vextor
