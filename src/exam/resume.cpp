#include "resume.h"

#include "application.h"

#include "names.h"
#include "sessions.h"

namespace vextor {

bool continueInterruptedExam(Application &app, int examCode, const QString &caller)
{
    const int exam = app.profile().examFor(examCode);
    store::SessionFound found;
    if (store::findSession(app.database(), exam, &found).isError() || !found.found || found.session.scored
        || found.session.order.isEmpty())
        return false;
    const auto answer = app.message(QStringLiteral("Exam #%1 was interrupted after %2 of %3 questions were answered. "
                                                   "Continue it?")
                                        .arg(examCode)
                                        .arg(found.answered)
                                        .arg(found.session.order.size()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (answer != QMessageBox::Yes) {
        // Should this fail, the exam window clears them before its draw, or says why not.
        store::discardSession(app.database(), exam);
        return false;
    }

    ProgramState &state = app.state();
    state.CandidateName = found.session.candidate;
    state.QuestionNumber = 0;
    // The exam window takes this session in place of a draw.
    app.session() = found.session;
    Windows &windows = app.windows();
    windows.show(names::Form211);
    // Never leave the candidate without a window.
    if (!windows.isVisible(names::Form211))
        return true;
    // As the notice's OK leaves them; the sequence may have been left open behind.
    windows.hide(names::frmSplash);
    windows.hide(names::Dialog);
    windows.hide(caller);
    return true;
}

} // namespace vextor
