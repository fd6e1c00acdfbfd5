#include "helpwindows.h"

#include "application.h"

void registerHelpWindows(Application &app)
{
    Q_UNUSED(app);
}

std::unique_ptr<KeyStore> makeSystemKeyStore()
{
    return nullptr;
}
