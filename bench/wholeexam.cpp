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
#include "registration.h"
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

// The steps a candidate takes; each says whether it went as the candidate would see it.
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
    // False when the button is not there.
    bool click(const QString &window, const QString &name)
    {
        auto *button = qobject_cast<QAbstractButton *>(control(window, name));
        if (button)
            button->click();
        paint();
        return button;
    }
    bool visible(const QString &window) { return m_t->windows().isVisible(window); }
    // Opens the exhibit of `picture` when it shows one, and returns from the viewer; false
    // when the viewer did not open or close.
    bool openExhibit(QWidget *picture)
    {
        if (!picture || !picture->isVisible())
            return true;
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(4, 4));
        paint();
        return visible(names::Form2C) && click(names::Form2C, controls::Command1);
    }
    static void paint()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    TestApp &m_t;
};

// The whole exam; what first went otherwise than a candidate would see it, or nothing.
// Each step stops at the first failure: what follows would act on windows that are not
// there.
QString takeExam(TestApp &t, const EditionProfile &profile)
{
    Exam exam(t);
    Exam::paint();

    t.dialogs().promptAnswers = {QStringLiteral("Bench Candidate")};
    Form1 *main = t->windows().find<Form1>(names::Form1);
    QAction *item = main ? main->item(QStringLiteral("mnuExamsub1")) : nullptr;
    if (!item)
        return QStringLiteral("the main window has no Exam #1");
    item->trigger();
    Exam::paint();
    if (!exam.click(names::frmSplash, controls::Command1) || !exam.click(names::Dialog, controls::OKButton)
        || !exam.visible(names::Form211))
        return QStringLiteral("the exam window did not open");

    // The first answer everywhere, the second as well on every fifth question: some right,
    // some wrong.
    for (int i = 0; i < profile.examLength; ++i) {
        if (!exam.click(names::Form211, QStringLiteral("Check1"))
            || (i % 5 == 0 && !exam.click(names::Form211, QStringLiteral("Check2"))))
            return QStringLiteral("question %1 cannot be answered").arg(i + 1);
        if (!exam.openExhibit(exam.control(names::Form211, controls::Picture1)))
            return QStringLiteral("the exhibit of question %1 did not open and close").arg(i + 1);
        if (!exam.click(names::Form211, controls::CmdNextQ))
            return QStringLiteral("there is no Next Question");
    }
    if (!exam.click(names::Form211, controls::cmdEndExam) || !exam.visible(names::Form3))
        return QStringLiteral("the score sheet did not open");

    exam.click(names::Form3, controls::CmdAnswers);
    auto *wrong = t->windows().find<WrongAnswerWindow>(names::wrongAnswerWindow(1));
    if (!wrong || !wrong->view() || wrong->view()->recordCount() == 0)
        return QStringLiteral("no wrong answers to page through");
    for (int i = 0; i < wrong->view()->recordCount(); ++i) {
        if (!exam.openExhibit(exam.control(names::wrongAnswerWindow(1), controls::Picture1)))
            return QStringLiteral("the exhibit of wrong answer %1 did not open and close").arg(i + 1);
        wrong->cmdNextQ_Click();
        Exam::paint();
    }
    wrong->cmdScoreRep_Click();
    Exam::paint();
    if (!exam.visible(names::Form3))
        return QStringLiteral("Score Report did not lead back to the score sheet");
    if (!exam.click(names::Form3, controls::CmdExit) || !exam.visible(names::Form1))
        return QStringLiteral("Exit did not lead back to the main window");
    if (!t.dialogs().messages.isEmpty())
        return QStringLiteral("a message box was shown");
    return {};
}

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
    const QString failure = takeExam(t, profile);
    if (!failure.isEmpty())
        std::fprintf(stderr, "bench-wholeexam: %s\n", qPrintable(failure));
    return failure.isEmpty() ? 0 : 1;
}
