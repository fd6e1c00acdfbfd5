/*
 * Builds the main window and answers its menu items. createForm makes a maximized QMainWindow with
 * a desktop-coloured central area and five menus. Each item is made through addItem, which gives
 * it the object name that item() later finds it by, and is connected to one of the click handlers.
 * The exam and review handlers first check examInProgress, which refuses while the exam window is
 * loaded. Only then do they set ExamCode in the shared program state and show the next window.
 * Exit and the window's own close both ask the same Quit question before ending the windows.
 */
#include "mainwindow.h"

#include "application.h"
#include "practicewindow.h"
#include "resume.h"
#include "ui.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

#include "names.h"

namespace vextor {

Form1::Form1(Application &app)
    : Window(app, names::Form1)
{
}

QWidget *Form1::createForm()
{
    auto *form = new QMainWindow;
    // Un-maximized from its title bar, the window takes a usable size in the middle of the
    // screen, not the least its empty desktop needs; on a small screen its frame fits too.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Scaling uses rounding per side. On a 1920x1080 area, 90 per cent is 1728x972, so the
        // window keeps 800x600. On an 800x600 area it shrinks to 720x540, leaving room for its
        // frame.
        const QSize normal = QSize(800, 600).boundedTo(available.size() * 9 / 10);
        // Centres the chosen size inside the available area rather than at its top left corner.
        form->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, normal, available));
    }
    newForm(Frame::Maximized, QStringLiteral("Norvexa"), form);
    auto *desktop = new QWidget(form);
    ui::setBackground(desktop, ui::systemColor(ui::SystemColor::Desktop));
    form->setCentralWidget(desktop);

    const EditionProfile &profile = app().profile();
    QMenuBar *bar = form->menuBar();

    QMenu *exam = bar->addMenu(QStringLiteral("&Exam"));
    exam->setObjectName(QStringLiteral("mnuExam"));
    // One item per exam from 1 to ExamCount. The caption comes from the profile's list at k - 1,
    // so that list must hold at least ExamCount entries. An exam the edition does not offer keeps
    // its item, but disabled.
    for (int k = 1; k <= ExamCount; ++k) {
        QAction *item = addItem(exam, QStringLiteral("mnuExamsub%1").arg(k), profile.examMenuCaptions.at(k - 1),
                                profile.offersExam(k));
        // k is captured by value, so each item calls the handler with its own exam number.
        connect(item, &QAction::triggered, this, [this, k] { mnuExamsub_Click(k); });
    }
    connect(addItem(exam, QStringLiteral("mnuFileSubExit"), QStringLiteral("&Exit"), true), &QAction::triggered, this,
            &Form1::mnuFileSubExit_Click);

    QMenu *review = bar->addMenu(QStringLiteral("&Review"));
    review->setObjectName(QStringLiteral("mnuFile"));
    for (int k = 1; k <= ExamCount; ++k) {
        QAction *item = addItem(review, QStringLiteral("menuFileSubExam%1").arg(k),
                                profile.reviewMenuCaptions.at(k - 1), profile.offersReview(k));
        connect(item, &QAction::triggered, this, [this, k] { menuFileSubExam_Click(k); });
    }

    QMenu *practice = bar->addMenu(QStringLiteral("Pr&actice"));
    practice->setObjectName(QStringLiteral("mnuPractice"));
    // The practice items are a table of object name, caption and source. The source travels to
    // mnuPractice_Click as an int and is cast back there.
    const struct
    {
        const char *item;
        const char *caption;
        practice::Source source;
    } practiceItems[] = {
        {"mnuPracticeDue", "&Due for Review", practice::Source::Due},
        {"mnuPracticeWeakest", "&Weakest Objectives", practice::Source::Weakest},
        {"mnuPracticeCustom", "&Custom Practice...", practice::Source::Custom},
        {"mnuPracticeFlagged", "&Flagged Questions", practice::Source::Flagged},
        {"mnuPracticeMock", "&Blueprint Mock Exam", practice::Source::BlueprintMock},
    };
    for (const auto &entry : practiceItems) {
        const int source = int(entry.source);
        connect(addItem(practice, QString::fromLatin1(entry.item), QString::fromLatin1(entry.caption), true),
                &QAction::triggered, this, [this, source] { mnuPractice_Click(source); });
    }
    practice->addSeparator();
    connect(addItem(practice, QStringLiteral("mnuPracticeExamDate"), QStringLiteral("Exam Da&te..."), true),
            &QAction::triggered, this, &Form1::mnuPracticeExamDate_Click);

    QMenu *progress = bar->addMenu(QStringLiteral("&Progress"));
    progress->setObjectName(QStringLiteral("mnuProgress"));
    connect(addItem(progress, QStringLiteral("mnuProgressHistory"), QStringLiteral("&History..."), true),
            &QAction::triggered, this, &Form1::mnuProgressHistory_Click);
    connect(addItem(progress, QStringLiteral("mnuProgressLrs"), QStringLiteral("&Learning Record Store..."), true),
            &QAction::triggered, this, &Form1::mnuProgressLrs_Click);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuhelp"));
    const struct
    {
        const char *item;
        const char *caption;
        // A reference to the name constant; the table itself only lives while createForm runs.
        const QString &window;
    } helpItems[] = {
        {"mnuHelpsubNavigate", "&Navigation", names::Form31},
        {"mnuHelpSubCer", "&Certification", names::Form32},
        {"mnuhelpsubmnureadme", "&Read Me", names::Form33},
        {"mnuhelpsubmnuorder", "&Ordering", names::Form34},
        {"mnuHelpsubCertification", "&About ", names::frmAbout},
    };
    for (const auto &entry : helpItems) {
        // The lambda keeps its own copy of the window name, not a reference into the local table,
        // so it stays valid after createForm returns.
        const QString window = entry.window;
        connect(addItem(help, QString::fromLatin1(entry.item), QString::fromLatin1(entry.caption), true),
                &QAction::triggered, this, [this, window] { show(window); });
    }
    return form;
}

// Every menu item goes through here, so each carries an object name for item() and findChild to
// look up.
QAction *Form1::addItem(QMenu *menu, const QString &name, const QString &caption, bool enabled)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(enabled);
    return action;
}

// Null while the form is not created. findChild searches every descendant of the form, so items
// inside menus are found too.
QAction *Form1::item(const QString &name) const
{
    return form() ? form()->findChild<QAction *>(name) : nullptr;
}

bool Form1::examInProgress()
{
    // The exam window lives from the notice's OK until the score sheet's Exit. Until then
    // ExamCode names that exam: the End Exam, the score, Show Answer and Exit read it.
    if (!app().windows().instance(names::Form211))
        return false;
    // The message is shown here, so a caller that gets true only needs to return.
    app().message(QStringLiteral("An exam is in progress. End it, then leave its score sheet with Exit, "
                                 "before you choose another exam or a review."),
                  QMessageBox::Ok, QMessageBox::Information);
    return true;
}

// The Exam menu item: ExamCode is set before continueInterruptedExam, which gets the exam and this
// window's name. When that returns true the handler stops, without asking for a name or showing
// the splash window.
void Form1::mnuExamsub_Click(int exam)
{
    if (examInProgress())
        return;
    ProgramState &state = app().state();
    state.ExamCode = exam;
    if (continueInterruptedExam(app(), exam, name()))
        return;
    // The typed name becomes CandidateName before the splash window opens.
    state.CandidateName =
        app().dialogs().prompt(QStringLiteral("Please Type your Name"), QStringLiteral("Type_Name"),
                               QStringLiteral("Name1"));
    show(names::frmSplash);
}

void Form1::mnuProgressHistory_Click()
{
    // Opened afresh each time: an exam may have ended since it was last open.
    app().windows().unload(names::frmHistory);
    show(names::frmHistory);
}

// Nothing happens when the window registered as frmPractice is not returned or is not a
// PracticeWindow. The cast then gives null.
void Form1::mnuPractice_Click(int source)
{
    if (auto *window = qobject_cast<PracticeWindow *>(app().windows().get(names::frmPractice)))
        window->choose(practice::Source(source));
}

// Same lookup as mnuPractice_Click, but it goes straight to the practice window's exam date
// action.
void Form1::mnuPracticeExamDate_Click()
{
    if (auto *window = qobject_cast<PracticeWindow *>(app().windows().get(names::frmPractice)))
        window->cmdExamDate_Click();
}

void Form1::mnuProgressLrs_Click()
{
    show(names::frmLrsSettings);
}

// Only a Yes ends the windows; any other answer leaves the program running.
void Form1::mnuFileSubExit_Click()
{
    const auto answer = app().message(QStringLiteral("Do you really want to Quit?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    if (answer == QMessageBox::Yes)
        app().windows().end();
}

// ExamCode is set from reviewCode(review) before the review window is shown, so the window finds
// it in place when it opens.
void Form1::menuFileSubExam_Click(int review)
{
    if (examInProgress())
        return;
    app().state().ExamCode = reviewCode(review);
    const QString window = names::reviewWindow(review);
    show(window);
    // Never leave the user without a window, should the review not open.
    if (app().windows().isVisible(window))
        hide(name());
}

// Closing the main window's frame asks the same question as Exit rather than closing it outright.
void Form1::closeBox()
{
    mnuFileSubExit_Click();
}

} // namespace vextor
