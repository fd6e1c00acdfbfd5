#include "resultswindows.h"

#include "application.h"

void registerResultsWindows(Application &app)
{
    Q_UNUSED(app);
}
