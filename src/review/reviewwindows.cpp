#include "reviewwindows.h"

#include "application.h"

void registerReviewWindows(Application &app)
{
    Q_UNUSED(app);
}
