// Takes a demo exam on screen for tests/atspi-check.py, which listens on the AT-SPI bus
// to what a screen reader would get: the time asked for, the whole countdown run through
// (a second per tick, without waiting for it), then a message box. The listener leads:
// each line it writes on standard input is a command (ping, next, close, quit; the
// listener's own comment tells the protocol), and it sends the next only once it has heard
// what the last one raised. Prints "ready", "pinged", "stepped", "box", each announcement
// as "announced: TEXT", and "done" after the last step.

#include "examdriver.h"
#include "access.h"
#include "examwindow.h"
#include "seams.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ExamRun run(true);
    Form211 *exam = run.startExam(1);
    if (!exam || !exam->isLoaded()) {
        say(QStringLiteral("no exam window"));
        return 1;
    }
    QObject::connect(exam->announcer(), &Announcer::announced,
                     [](const QString &text) { say(QStringLiteral("announced: ") + text); });
    const qint64 allowed = qint64(run.profile.examMinutes) * 60;
    auto tickTo = [exam](qint64 elapsed) {
        while (exam->isLoaded() && exam->elapsedSeconds() < elapsed)
            exam->Timer1_Timer();
    };

    const QList<std::function<void()>> steps = {
        [exam] { exam->tellTimeLeft(); },
        [&] { tickTo(allowed - 5 * 60); },
        [&] { tickTo(allowed - 60); },
        [&] { tickTo(allowed); },
        [] {
            say(QStringLiteral("box"));
            QtDialogs().message(QStringLiteral("Your answer was not saved."), QStringLiteral("Norvexa"),
                                QMessageBox::Ok, QMessageBox::Warning);
        },
    };
    int next = 0;
    auto onCommand = [&](const QByteArray &command) {
        if (command == "ping") {
            // A name change of the application: no announcement, label or window.
            QAccessibleEvent event(&app, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
            say(QStringLiteral("pinged"));
        } else if (command == "next" && next < steps.size()) {
            steps[next++]();
            say(next < steps.size() ? QStringLiteral("stepped") : QStringLiteral("done"));
        } else if (command == "close") {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                    box->accept();
            }
        } else if (command == "quit") {
            QCoreApplication::exit(0);
        }
    };

    // Commands arrive while the message box runs its own event loop too.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The listener has gone.
            input.setEnabled(false);
            QCoreApplication::exit(1);
            return;
        }
        pending.append(buffer, got);
        // Taken off before it runs: the message box step reads the next command itself.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray command = pending.left(end);
            pending.remove(0, end + 1);
            onCommand(command);
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
