#include "resultswindows.h"

#include "application.h"
#include "wronganswerwindow.h"

void registerResultsWindows(Application &app)
{
    for (int k = 1; k <= 3; ++k) {
        if (app.profile().offersExam(k))
            app.windows().add(QStringLiteral("Form4%1").arg(k),
                              [k](Application &a) { return new WrongAnswerWindow(a, k); });
    }
}
