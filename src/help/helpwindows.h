#pragma once

class Application;

// Registers the windows of this part of the program for the edition `app` runs.
void registerHelpWindows(Application &app);

#include <memory>

class KeyStore;

// The key store the system-information lookup reads on this platform.
std::unique_ptr<KeyStore> makeSystemKeyStore();
