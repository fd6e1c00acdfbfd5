#include "examwindows.h"

#include "application.h"

void registerExamWindows(Application &app)
{
    Q_UNUSED(app);
}
