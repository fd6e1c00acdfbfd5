/*
 * Registers the score sheet and one wrong-answer window for each of exams 1 to 3 that the edition
 * offers; each window is built by its factory.
 */
#include "resultswindows.h"

#include "application.h"
#include "form3.h"
#include "wronganswerwindow.h"

void registerResultsWindows(Application &app)
{
    app.windows().add(QStringLiteral("Form3"), [](Application &a) { return new Form3(a); });
    for (int k = 1; k <= 3; ++k) {
        if (app.profile().offersExam(k))
            app.windows().add(QStringLiteral("Form4%1").arg(k),
                              [k](Application &a) { return new WrongAnswerWindow(a, k); });
    }
}
