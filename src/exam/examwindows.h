#pragma once

class Application;

// Registers the windows of this part of the program for the edition `app` runs.
void registerExamWindows(Application &app);
