// Practises on screen for tests/atspi-practice.py, which listens on the AT-SPI bus to what
// a screen reader would get from the practice window: a timed session of three questions;
// Tab once round the question page; Ctrl+T; a wrong answer checked with Enter, then a
// right one; the clock running; F6 and an arrow key in the navigator.
//
// The listener leads: each line it writes on standard input is a command (ping, next,
// quit). "ping" raises a name change on the application and answers "pinged", so that the
// listener knows it has heard what came before; "next" takes the next step and answers
// "step NAME", or "done" after the last. Prints "ready" once the set-up is on screen and
// "announced: TEXT" for each announcement.

#include "examdriver.h"
#include "access.h"
#include "practicefixture.h"
#include "practicewindow.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace vextor;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A key typed on the window in front, to the control with the focus.
void type(QWidget *form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QApplication::setActiveWindow(form);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : form, key, modifiers);
    QCoreApplication::processEvents();
}

struct Step
{
    const char *name;
    std::function<void()> run;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ExamRun run(false);
    addPracticeBlueprint(run.db);
    for (int exam = 1; exam <= 3; ++exam)
        addObjectives(run.db, exam, 1, run.profile.examLength, {QStringLiteral("1.1"), QStringLiteral("2.1")});
    run.windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuPracticeCustom"))->trigger();
    auto *practice = run.windows().find<PracticeWindow>(names::frmPractice);
    QWidget *form = practice ? practice->form() : nullptr;
    if (!form) {
        say(QStringLiteral("no practice window"));
        return 1;
    }
    form->findChild<QTreeWidget *>(QStringLiteral("treObjectives"))->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form->findChild<QSpinBox *>(QStringLiteral("spnCount"))->setValue(3);
    form->findChild<QComboBox *>(QStringLiteral("cboTiming"))->setCurrentIndex(int(practice::Timing::Pace));
    QObject::connect(practice->announcer(), &Announcer::announced,
                     [](const QString &text) { say(QStringLiteral("announced: ") + text); });
    practice::Session *session = nullptr;
    QWidget *firstAnswer = nullptr;

    QList<Step> steps = {
        {"started",
         [&] {
             form->findChild<QPushButton *>(QStringLiteral("cmdStart"))->click();
             session = practice->session();
             form->activateWindow();
             QApplication::setActiveWindow(form);
             firstAnswer = QApplication::focusWidget();
         }},
    };
    // Once round the page, a Tab a step: from the first answer back to it.
    const int tabs = 20;
    for (int i = 0; i < tabs; ++i)
        steps.append({"tab", [&] { type(form, Qt::Key_Tab); }});
    steps.append({
        {"time", [&] { type(form, Qt::Key_T, Qt::ControlModifier); }},
        {"wrong",
         [&] {
             const int key = session->shownKey(1);
             type(form, Qt::Key(Qt::Key_0 + (key & 1 ? 2 : 1)));
             type(form, Qt::Key_Return);
         }},
        {"right",
         [&] {
             type(form, Qt::Key_Return);  // on to question 2
             const int key = session->shownKey(session->position());
             for (int n = 1; n <= MaxAnswers; ++n) {
                 if (key & answerBit(n))
                     type(form, Qt::Key(Qt::Key_0 + n));
             }
             type(form, Qt::Key_Return);
         }},
        {"clock",
         [&] {
             // Five seconds on the program's clock, each with the timer's tick.
             for (int s = 0; s < 5; ++s) {
                 run.t().now = run.t().now.addSecs(1);
                 practice->Timer1_Timer();
             }
         }},
        {"navigator", [&] { type(form, Qt::Key_F6); }},
        {"arrow", [&] { type(form, Qt::Key_Right); }},
    });

    int next = 0;
    auto step = [&] {
        // The Tab steps end where the round closes.
        while (next < steps.size() && next > 0 && qstrcmp(steps[next].name, "tab") == 0
               && qstrcmp(steps[next - 1].name, "tab") == 0 && QApplication::focusWidget() == firstAnswer)
            ++next;
        if (next >= steps.size()) {
            say(QStringLiteral("done"));
            return;
        }
        const Step &current = steps[next++];
        current.run();
        say(QStringLiteral("step ") + QLatin1String(current.name));
    };
    // The listener's commands, a line each.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::exit(1);  // the listener went
            return;
        }
        pending.append(buffer, got);
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "ping") {
                QAccessibleEvent event(&app, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
                say(QStringLiteral("pinged"));
            } else if (command == "next") {
                step();
            } else if (command == "quit") {
                QCoreApplication::exit(0);
            }
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
