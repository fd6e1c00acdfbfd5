#pragma once

namespace vextor {

class Application;

// Registers the window classes of every part of the program, for the edition `app` runs:
// the demo edition has no review and wrong-answer windows for exams it does not offer.
// Both programs and the tests build their windows through this one function.
void registerWindows(Application &app);

} // namespace vextor
