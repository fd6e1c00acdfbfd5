#pragma once

#include <QString>

namespace vextor {

class Application;

// An exam the program did not live to end: its session is in the database, not scored.
// Choosing that exam again asks "Exam #k was interrupted after N of M questions were
// answered. Continue it?". Yes installs the session as the exam in progress and shows the
// exam window, which takes it in place of a draw: the same candidate, questions, answers,
// question on screen and time left. No clears its answers and its session.
//
// True when the exam went on (or the exam window could not show: the caller stays then);
// false when there is no such session, the file cannot be read now (the start sequence's
// own steps say so), or the candidate said No: the start sequence is to run. `caller`, the
// window the exam was chosen in, is hidden with the start sequence once the exam window
// shows.
bool continueInterruptedExam(Application &app, int examCode, const QString &caller);

} // namespace vextor
