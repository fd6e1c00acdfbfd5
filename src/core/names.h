#pragma once

#include <QString>

namespace vextor {

// The name of every window, the one place they are spelt. Windows reach one another by
// these names through the registry, and the controls' tests find them by them; a name
// misspelt elsewhere then fails to compile instead of doing nothing.
namespace names {

inline const QString Form1 = QStringLiteral("Form1");          // main window
inline const QString frmSplash = QStringLiteral("frmSplash");  // exam information window
inline const QString Dialog = QStringLiteral("Dialog");        // notice "Please Note..."
inline const QString Form211 = QStringLiteral("Form211");      // exam window
inline const QString Form5 = QStringLiteral("Form5");          // Show Answer
inline const QString Form3 = QStringLiteral("Form3");          // score sheet
inline const QString Form2C = QStringLiteral("Form2C");        // exhibit viewer
inline const QString Form31 = QStringLiteral("Form31");        // help page "Navigation"
inline const QString Form32 = QStringLiteral("Form32");        // help page "Certification.."
inline const QString Form33 = QStringLiteral("Form33");        // help page "Read Me"
inline const QString Form34 = QStringLiteral("Form34");        // help page "Ordering"
inline const QString frmAbout = QStringLiteral("frmAbout");    // About box
// Beyond the program's own windows: the history of finished exams.
inline const QString frmHistory = QStringLiteral("frmHistory"); // history window
// The settings of the learning record store the results are sent to.
inline const QString frmLrsSettings = QStringLiteral("frmLrsSettings");

// The per-exam windows of exam k (1 to 3): the review (Form11, Form12, Form13) and the
// wrong answers (Form41, Form42, Form43).
QString reviewWindow(int k);
QString wrongAnswerWindow(int k);

} // namespace names

} // namespace vextor
