/*
 * Registers window factories: review windows Form11 to Form13, each only when the edition offers
 * that exam's review, plus the exhibit viewer Form2C.
 */
#include "reviewwindows.h"

#include "application.h"
#include "form2c.h"
#include "reviewwindow.h"

void registerReviewWindows(Application &app)
{
    for (int k = 1; k <= 3; ++k) {
        if (app.profile().offersReview(k))
            app.windows().add(QStringLiteral("Form1%1").arg(k), [k](Application &a) { return new ReviewWindow(a, k); });
    }
    app.windows().add(QStringLiteral("Form2C"), [](Application &a) { return new Form2C(a); });
}
