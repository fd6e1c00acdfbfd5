// An exam taken through the real windows, for a test that kills the program in the
// middle of it. The database is the one in FOLDER; the name prompt and message boxes are
// answered by the test fakes. Once the exam window is up, a line "order ID,ID,..." gives
// the questions in the order shown. Each line read from stdin then runs the countdown for
// seven seconds and makes one tick; once the tick has returned, a line
// "tick ID CHOICES SECONDS QUESTION" (the question's four boxes as 0/1, the countdown's
// seconds and the question's number) goes to stdout. The ticks run through the questions
// in the order shown, two boxes a question, never taking one back, so that whatever was
// reported stays ticked.
//
// Usage: vextor-examkilldriver FOLDER full|demo EXAM

#include "mainwindow.h"
#include "examwindow.h"
#include "names.h"
#include "registration.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

#include <cstdio>

using namespace vextor;

namespace {

QWidget *control(Application &app, const QString &window, const QString &name)
{
    Window *w = app.windows().instance(window);
    return w && w->form() ? w->form()->findChild<QWidget *>(name) : nullptr;
}

void click(Application &app, const QString &window, const QString &name)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control(app, window, name)))
        button->click();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s FOLDER full|demo EXAM\n", argv[0]);
        return 2;
    }
    const EditionProfile &profile = args.at(2) == QLatin1String("demo") ? demoEdition() : fullEdition();
    const int examNumber = args.at(3).toInt();

    TestApp t(profile, args.at(1));
    Application &app = t.app();
    registerWindows(app);
    QTextStream out(stdout);
    t.dialogs().onMessage = [&out](const FakeDialogs::Message &m) {
        out << "message " << QString(m.text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    };
    app.start();
    t.dialogs().promptAnswers = {QStringLiteral("Kim Doe")};
    app.windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub%1").arg(examNumber))->trigger();
    click(app, names::frmSplash, controls::Command1);
    click(app, names::Dialog, controls::OKButton);
    Form211 *exam = app.windows().find<Form211>(names::Form211);
    if (!exam || !exam->isVisible()) {
        out << "no exam window" << Qt::endl;
        return 1;
    }
    QStringList order;
    for (qint64 drawn : std::as_const(app.session().order))
        order << QString::number(drawn);
    out << "order " << order.join(QLatin1Char(',')) << Qt::endl;
    out << "ready" << Qt::endl;

    const QString form211 = names::Form211;
    auto *id = qobject_cast<QLineEdit *>(control(app, form211, controls::Text1));
    QTextStream in(stdin);
    int question = 1;
    int onQuestion = 0;
    while (!in.readLine().isNull()) {
        if (onQuestion == 2) {
            if (question == profile.examLength) {
                out << "end" << Qt::endl;
                return 0;
            }
            click(app, form211, controls::CmdNextQ);
            ++question;
            onQuestion = 0;
        }
        for (int second = 0; second < 7 && exam->isLoaded(); ++second)
            exam->Timer1_Timer();
        const qint64 shown = id->text().toLongLong();
        const int choice = int((shown + onQuestion) % 4) + 1;
        click(app, form211, QStringLiteral("Check%1").arg(choice));
        ++onQuestion;
        QString boxes;
        for (int n = 1; n <= 4; ++n) {
            auto *box = qobject_cast<QAbstractButton *>(control(app, form211, QStringLiteral("Check%1").arg(n)));
            boxes += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        }
        out << "tick " << shown << ' ' << boxes << ' ' << exam->elapsedSeconds() << ' ' << question << Qt::endl;
    }
    return 0;
}
