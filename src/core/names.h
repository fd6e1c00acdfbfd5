#pragma once

#include <QString>

namespace vextor {

// The name of every window, the one place they are spelt, and below the names of the
// controls and fields that the windows and the tests share. Windows reach one another by
// these names through the registry, and the tests find windows and controls by them; a
// name misspelt elsewhere then fails to compile instead of doing nothing.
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
// Beyond the program's own windows: the history of finished exams and practice.
inline const QString frmHistory = QStringLiteral("frmHistory"); // history window
inline const QString frmPractice = QStringLiteral("frmPractice"); // practice window
// The settings of the learning record store the results are sent to.
inline const QString frmLrsSettings = QStringLiteral("frmLrsSettings");

// The per-exam windows of exam k (1 to 3): the review (Form11, Form12, Form13) and the
// wrong answers (Form41, Form42, Form43).
QString reviewWindow(int k);
QString wrongAnswerWindow(int k);

} // namespace names

// The controls the windows create and the tests find, by the names the window designs give
// them. One name serves every window that gives it: Command1 is the information window's
// "&Next >>", the exam window's "Show Answer Now !" and the exhibit viewer's and help
// pages' "&Return"; Picture1 is a window's exhibit control, the viewer's picture and the
// About box's icon.
namespace controls {

inline const QString Command1 = QStringLiteral("Command1");
inline const QString OKButton = QStringLiteral("OKButton");             // the notice's OK
inline const QString cmdEndExam = QStringLiteral("cmdEndExam");
inline const QString cmdPrevQ = QStringLiteral("cmdPrevQ");
inline const QString CmdNextQ = QStringLiteral("CmdNextQ");             // exam and review windows
inline const QString cmdNextQ = QStringLiteral("cmdNextQ");             // wrong-answer windows
inline const QString cmdEnd = QStringLiteral("cmdEnd");
inline const QString cmdPrint = QStringLiteral("cmdPrint");
inline const QString cmdPrintQ = QStringLiteral("cmdPrintQ");
inline const QString CmdAnswers = QStringLiteral("CmdAnswers");
inline const QString CmdExit = QStringLiteral("CmdExit");
inline const QString cmdExport = QStringLiteral("cmdExport");           // the history window's "E&xport..."
inline const QString Picture1 = QStringLiteral("Picture1");
inline const QString Text1 = QStringLiteral("Text1");
inline const QString Text3 = QStringLiteral("Text3");
inline const QString text2_0 = QStringLiteral("text2_0");               // a question window's question
inline const QString lblClock = QStringLiteral("lblClock");
inline const QString LblPause = QStringLiteral("LblPause");
inline const QString LblRec_Count = QStringLiteral("LblRec_Count");     // the exam window's question number
inline const QString lblScoreObtained = QStringLiteral("lblScoreObtained");
inline const QString HyperLink1 = QStringLiteral("HyperLink1");
inline const QString Timer1 = QStringLiteral("Timer1");

} // namespace controls

// The fields of a question's row that the windows act on, beside the ones they only show.
namespace fields {

inline const QString diagram1 = QStringLiteral("diagram1");  // the exhibit's file, in the database's folder
inline const QString randomId = QStringLiteral("random_id"); // the drawn ID of the exam window's row

} // namespace fields

} // namespace vextor
