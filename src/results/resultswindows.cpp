#include "resultswindows.h"

#include "application.h"
#include "form3.h"

void registerResultsWindows(Application &app)
{
    app.windows().add(QStringLiteral("Form3"), [](Application &a) { return new Form3(a); });
}
