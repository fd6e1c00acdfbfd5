// One whole exam through the real windows, offscreen, for its peak memory: the Exam menu,
// the name, the information window and the notice, every question answered and every
// exhibit opened, End Exam, the score sheet, every wrong answer paged through with its
// exhibit, back to the score sheet and Exit. The windows paint after every step, as they
// would on screen.
//
//   bench-wholeexam FOLDER    FOLDER: a copy of the shipped folder of the full edition
//
// Exits 0 when the exam ran as a candidate would see it, 1 otherwise.

#include "application.h"
#include "mainwindow.h"
#include "examwindow.h"
#include "testsupport.h"
#include "ui.h"
#include "wronganswerwindow.h"
#include "names.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace vextor {

namespace {

bool failed = false;

void check(bool condition, const char *what)
{
    if (!condition && !failed) {
        std::fprintf(stderr, "bench-wholeexam: %s\n", what);
        failed = true;
    }
}

class Exam
{
public:
    explicit Exam(TestApp &t)
        : m_t(t)
    {
    }

    QWidget *control(const QString &window, const QString &name)
    {
        Window *w = m_t->windows().instance(window);
        return w && w->form() ? w->form()->findChild<QWidget *>(name) : nullptr;
    }
    void click(const QString &window, const QString &name)
    {
        auto *button = qobject_cast<QAbstractButton *>(control(window, name));
        check(button, "a button is missing");
        if (button)
            button->click();
        paint();
    }
    bool visible(const QString &window) { return m_t->windows().isVisible(window); }
    // Opens the exhibit of `picture` when it shows one, and returns from the viewer.
    void openExhibit(QWidget *picture)
    {
        if (!picture || !picture->isVisible())
            return;
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(4, 4));
        paint();
        check(visible(names::Form2C), "the exhibit viewer did not open");
        click(names::Form2C, QStringLiteral("Command1"));
    }
    static void paint()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    TestApp &m_t;
};

} // namespace

} // namespace vextor

using namespace vextor;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-wholeexam FOLDER\n");
        return 2;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installFontSubstitutions();

    const EditionProfile &profile = fullEdition();
    TestApp t(profile, QString::fromLocal8Bit(argv[1]));
    registerWindows(t.app());
    t->start();
    Exam exam(t);
    Exam::paint();

    t.dialogs().promptAnswers = {QStringLiteral("Bench Candidate")};
    t->windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub1"))->trigger();
    Exam::paint();
    exam.click(names::frmSplash, QStringLiteral("Command1"));
    exam.click(names::Dialog, QStringLiteral("OKButton"));
    check(exam.visible(names::Form211), "the exam window did not open");

    // The first answer everywhere, the second as well on every fifth question: some right,
    // some wrong.
    for (int i = 0; i < profile.examLength && !failed; ++i) {
        exam.click(names::Form211, QStringLiteral("Check1"));
        if (i % 5 == 0)
            exam.click(names::Form211, QStringLiteral("Check2"));
        exam.openExhibit(exam.control(names::Form211, QStringLiteral("Picture1")));
        exam.click(names::Form211, QStringLiteral("CmdNextQ"));
    }
    exam.click(names::Form211, QStringLiteral("cmdEndExam"));
    check(exam.visible(names::Form3), "the score sheet did not open");

    exam.click(names::Form3, QStringLiteral("CmdAnswers"));
    auto *wrong = t->windows().find<WrongAnswerWindow>(names::wrongAnswerWindow(1));
    check(wrong && wrong->view() && wrong->view()->recordCount() > 0, "no wrong answers to page through");
    if (wrong && wrong->view()) {
        for (int i = 0; i < wrong->view()->recordCount() && !failed; ++i) {
            exam.openExhibit(exam.control(names::wrongAnswerWindow(1), QStringLiteral("Picture1")));
            wrong->cmdNextQ_Click();
            Exam::paint();
        }
        wrong->cmdScoreRep_Click();
        Exam::paint();
    }
    check(exam.visible(names::Form3), "Score Report did not lead back to the score sheet");
    exam.click(names::Form3, QStringLiteral("CmdExit"));
    check(exam.visible(names::Form1), "Exit did not lead back to the main window");
    check(t.dialogs().messages.isEmpty(), "a message box was shown");
    return failed ? 1 : 0;
}
