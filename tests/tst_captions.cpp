// Every caption fits its box: a walk through every window of both editions, in the states
// that change a caption (a paused countdown, a clock that ticked, the last question, a
// passed and a failed exam), measuring each label, button, check box and menu title with
// its own font against the room its control leaves for text. The fonts the windows name
// are stand-ins here as on a user's desktop, and they run wider than the faces the places
// were made for.
//
// VEXTOR_CAPTION_SHOTS=FOLDER saves an image of every window in every state walked.

#include "examdriver.h"
#include "hyperlink.h"
#include "reviewwindow.h"
#include "showanswer.h"
#include "ui.h"
#include "wronganswerwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>

using namespace vextor;

namespace {

// Formats a size for failure lines, e.g. a 75 by 23 box reads "75 x 23".
QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// One failure line: the control's object name, its caption in quotes, then the size the caption
// needs and the size it is given, e.g. a button needing 96 x 23 in a 75 x 23 box.
QString describe(const QWidget *control, const QString &text, const QSize &needed, const QSize &room)
{
    return QStringLiteral("%1 \"%2\" needs %3, has %4").arg(control->objectName(), text, sizeText(needed), sizeText(room));
}

// The rectangle a label draws its text in, as QLabel works it out: the contents less the
// margin, and with a frame and no indent of its own, half an x on the aligned sides.
QRect labelRoom(const QLabel *label)
{
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    // A negative indent lets the label choose. Only a framed label then gets half an x's advance
    // less the margin already taken off: with an x 7 pixels wide and no margin that is 3 pixels.
    // Without a frame, or when the margin is at least that half, nothing more is removed.
    if (indent < 0 && label->frameWidth())
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        // The alignment is mirrored for right-to-left layouts first, so the indent is taken from
        // the side the text really starts on. A centred axis trims neither of its sides.
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    return room;
}

void checkLabel(const QLabel *label, QStringList *clipped)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    const QRect room = labelRoom(label);
    const QFontMetrics metrics = label->fontMetrics();
    // Wrapped text is laid out at the room's width with a height of 10000, so in practice only its
    // height can run over. Unwrapped text is measured whole, one line per line break.
    const QSize needed = label->wordWrap()
        ? metrics.boundingRect(QRect(room.topLeft(), QSize(room.width(), 10000)), Qt::TextWordWrap, text).size()
        : metrics.size(0, text);
    // Either dimension falling short counts as clipped.
    if (needed.width() > room.width() || needed.height() > room.height())
        clipped->append(describe(label, text, needed, room.size()));
}

void checkButton(const QPushButton *button, QStringList *clipped)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    // Builds the style option the button paints with, so the style adds its own frame and padding
    // to the bare text size. The default and auto-default features are copied because a style may
    // reserve extra room for them.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    // With the mnemonic flag, an ampersand that marks a shortcut takes no width, so "&Next"
    // measures as "Next".
    const QSize textSize = button->fontMetrics().size(Qt::TextShowMnemonic, text);
    const QSize needed = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, button);
    if (needed.width() > button->width() || needed.height() > button->height())
        clipped->append(describe(button, text, needed, button->size()));
}

void checkCheckBox(const QCheckBox *box, QStringList *clipped)
{
    const QStyle *style = box->style();
    // The indicator's size comes from the style, not the font. A caption adds the label spacing
    // and its own width, and the taller of indicator and text sets the height: a 13 x 13
    // indicator, 4 pixels of spacing and a 60 x 16 caption need 77 x 16.
    QSize needed(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box),
                 style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box));
    if (!box->text().isEmpty()) {
        const QSize text = box->fontMetrics().size(Qt::TextShowMnemonic, box->text());
        needed = QSize(needed.width() + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) + text.width(),
                       qMax(needed.height(), text.height()));
    }
    if (needed.width() > box->width() || needed.height() > box->height())
        clipped->append(describe(box, box->text(), needed, box->size()));
}

// A menu grows to its widest item; the bar is as wide as its window, and what does not
// fit there goes behind an extension button.
void checkMenuBar(const QMenuBar *bar, QStringList *clipped)
{
    // Menus are held to the primary screen's available width, since a menu is not bounded by its
    // window.
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (QAction *action : bar->actions()) {
        const QRect place = bar->actionGeometry(action);
        // An empty geometry, or one not wholly inside the bar, means the title did not get a place
        // on the bar itself.
        if (place.isEmpty() || !bar->rect().contains(place))
            clipped->append(QStringLiteral("menu title \"%1\" is outside its bar").arg(action->text()));
        if (QMenu *menu = action->menu(); menu && menu->sizeHint().width() > screenWidth)
            clipped->append(QStringLiteral("menu \"%1\" is wider than the screen").arg(action->text()));
    }
}

// The captions of `form` that do not fit their boxes, hidden controls included: they
// show later with the same text.
QStringList clippedCaptions(QWidget *form)
{
    QStringList clipped;
    // findChildren is recursive, so controls nested in frames or group boxes are included. Each
    // control goes to the first test its type matches, and a control of any other type is not
    // measured.
    for (QWidget *control : form->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(control))
            checkLabel(label, &clipped);
        else if (auto *button = qobject_cast<QPushButton *>(control))
            checkButton(button, &clipped);
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            checkCheckBox(box, &clipped);
        else if (auto *bar = qobject_cast<QMenuBar *>(control))
            checkMenuBar(bar, &clipped);
        else if (auto *link = qobject_cast<HyperLink *>(control)) {
            // A HyperLink is judged against its own size hint in both directions.
            if (link->width() < link->sizeHint().width() || link->height() < link->sizeHint().height())
                clipped.append(describe(link, link->text(), link->sizeHint(), link->size()));
        }
    }
    return clipped;
}

// One value per window or dialog walked; everyCaptionFits switches on it to decide which steps
// bring the window up.
enum class Kind {
    MainWindow,
    InformationWindow,
    Notice,
    ExamWindow,
    ShowAnswer,
    ScoreSheet,
    WrongAnswers,
    Review,
    ExhibitViewer,
    HelpPage,
    About
};

} // namespace

// Lets Kind be a column in the data table and be fetched with QFETCH.
Q_DECLARE_METATYPE(Kind)

class TestCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyCaptionFits_data();
    void everyCaptionFits();

private:
    // Measures the captions of `window` as it shows now, in `state`.
    void look(ExamRun &run, const QString &window, const QString &state);

    // Collects the failures of every state walked in one row, so that one run lists them all
    // instead of stopping at the first. It is cleared at the start of each row because the test
    // object outlives its rows.
    QStringList m_clipped;
};

void TestCaptions::initTestCase()
{
    // The substitutions go in before the check below, so that the check sees the faces the windows
    // are really drawn with.
    ui::installFontSubstitutions();
    // Measured with other faces, the walk would say nothing about the user's screen.
    const struct
    {
        // The family a window asks for.
        const char *named;
        // The family that must answer for it.
        const char *installed;
    } faces[] = {{"MS Sans Serif", "Liberation Sans"}, {"Courier New", "Liberation Mono"}, {"Comic Sans MS", "Comic Neue"}};
    for (const auto &face : faces) {
        // QFontInfo reports the family that was actually matched, not the one requested.
        const QString family = QFontInfo(QFont(QString::fromLatin1(face.named))).family();
        // A failure here stops the test case before any row runs, rather than letting every row
        // measure with the wrong faces.
        QVERIFY2(family == QLatin1String(face.installed),
                 qPrintable(QStringLiteral("%1 is shown in %2, not %3: scripts/common.sh installs the fonts")
                                .arg(QLatin1String(face.named), family, QLatin1String(face.installed))));
    }
}

void TestCaptions::look(ExamRun &run, const QString &window, const QString &state)
{
    Window *w = run.windows().instance(window);
    // A missing window is recorded as a failure instead of aborting, so the row's other states are
    // still measured and reported.
    if (!w || !w->form()) {
        m_clipped.append(QStringLiteral("%1 (%2) is not loaded").arg(window, state));
        return;
    }
    QWidget *form = w->form();
    // Layouts and a maximized size take effect with the events of the show.
    QCoreApplication::processEvents();
    for (const QString &clipped : clippedCaptions(form))
        m_clipped.append(QStringLiteral("%1 (%2): %3").arg(window, state, clipped));

    // Image saving is optional; with the variable unset nothing is written.
    const QString shots = qEnvironmentVariable("VEXTOR_CAPTION_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QString file = QStringLiteral("%1 %2 %3.png").arg(QString::fromLatin1(QTest::currentDataTag()), window, state);
        // E.g. the data tag "full, help page 2", the window name and the state "shown" give
        // "full-help-page-2-", then the window name, then "-shown.png".
        file.remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'));
        form->grab().save(QDir(shots).filePath(file));
    }
}

void TestCaptions::everyCaptionFits_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("exam");  // or the help page, 1 to 4

    // The full edition walks exams 1 to 3 and the demo only exam 1, giving 22 rows for full and 14
    // for demo.
    for (const bool demo : {false, true}) {
        const char *edition = demo ? "demo" : "full";
        const QList<int> exams = demo ? QList<int>{1} : QList<int>{1, 2, 3};
        // The number only where the window is one of several.
        auto row = [&](const char *window, Kind kind, int exam = 0) {
            // A row without a number still carries 1 in the exam column, so chooseExam and
            // startExam in those rows use exam 1.
            if (exam > 0)
                QTest::addRow("%s, %s %d", edition, window, exam) << demo << kind << exam;
            else
                QTest::addRow("%s, %s", edition, window) << demo << kind << 1;
        };
        row("main window", Kind::MainWindow);
        row("exam information window", Kind::InformationWindow);
        row("notice", Kind::Notice);
        for (int k : exams) {
            row("exam window", Kind::ExamWindow, k);
            row("score sheet", Kind::ScoreSheet, k);
            row("wrong-answer window", Kind::WrongAnswers, k);
            row("review window", Kind::Review, k);
        }
        row("Show Answer", Kind::ShowAnswer);
        row("exhibit viewer", Kind::ExhibitViewer);
        for (int page = 1; page <= 4; ++page)
            row("help page", Kind::HelpPage, page);
        row("About box", Kind::About);
    }
}

void TestCaptions::everyCaptionFits()
{
    QFETCH(bool, demo);
    QFETCH(Kind, kind);
    QFETCH(int, exam);
    m_clipped.clear();
    // Each row builds its own run in the chosen edition; states reached in one row are not carried
    // into the next.
    ExamRun run(demo);
    Form1 *main = run.windows().find<Form1>(names::Form1);
    // Used to step from the first question to the last: an exam of 20 questions takes 19 clicks.
    const int length = run.profile.examLength;

    switch (kind) {
    case Kind::MainWindow:
        look(run, names::Form1, QStringLiteral("menus"));
        break;
    case Kind::InformationWindow:
        run.chooseExam(exam);
        look(run, names::frmSplash, QStringLiteral("filled"));
        break;
    case Kind::Notice:
        run.chooseExam(exam);
        run.click(names::frmSplash, controls::Command1);
        look(run, names::Dialog, QStringLiteral("shown"));
        break;
    case Kind::ExamWindow: {
        Form211 *w = run.startExam(exam);
        QVERIFY(w);
        look(run, names::Form211, QStringLiteral("loaded"));
        w->LblPause_Click();
        look(run, names::Form211, QStringLiteral("paused"));
        // The second pause click comes before the timer tick, so "ticked" is measured after two
        // clicks on the pause control.
        w->LblPause_Click();
        w->Timer1_Timer();
        look(run, names::Form211, QStringLiteral("ticked"));
        for (int n = 1; n < length; ++n)
            w->CmdNextQ_Click();
        look(run, names::Form211, QStringLiteral("last question"));
        break;
    }
    case Kind::ShowAnswer:
        run.startExam(exam);
        run.click(names::Form211, controls::Command1);
        look(run, names::Form5, QStringLiteral("loaded"));
        // One timer tick changes the caption that counts time, so Show Answer is measured again
        // after it.
        run.windows().find<Form5>(names::Form5)->Timer1_Timer();
        look(run, names::Form5, QStringLiteral("ticked"));
        break;
    case Kind::ScoreSheet:
        run.startExam(exam);
        // Every drawn question gets the same first choice; the comparison below confirms that this
        // scores full marks, giving the passed sheet.
        for (qint64 id : run.drawnIds())
            run.db.setChoices(exam, id, {1, 0, 0, 0});
        run.click(names::Form211, controls::cmdEndExam);
        QCOMPARE(run.text(names::Form3, controls::lblScoreObtained), QStringLiteral("1000/1000"));
        look(run, names::Form3, QStringLiteral("passed"));
        // The score sheet is left before a second exam is started. That exam is ended with no
        // choices set in this row, and its sheet is measured as "failed".
        run.click(names::Form3, controls::CmdExit);
        run.startExam(exam);
        run.click(names::Form211, controls::cmdEndExam);
        look(run, names::Form3, QStringLiteral("failed"));
        break;
    case Kind::WrongAnswers: {
        run.startExam(exam);
        run.click(names::Form211, controls::cmdEndExam);
        run.click(names::Form3, controls::CmdAnswers);
        // Each exam has its own wrong-answer window, so the name is looked up per exam.
        const QString window = names::wrongAnswerWindow(exam);
        look(run, window, QStringLiteral("first"));
        for (int n = 1; n < length; ++n)
            run.windows().find<WrongAnswerWindow>(window)->cmdNextQ_Click();
        look(run, window, QStringLiteral("last"));
        break;
    }
    case Kind::Review: {
        // The review window is opened through the menu item that carries the exam number, as the
        // user would open it.
        main->item(QStringLiteral("menuFileSubExam%1").arg(exam))->trigger();
        const QString window = names::reviewWindow(exam);
        look(run, window, QStringLiteral("loaded"));
        auto *review = run.windows().find<ReviewWindow>(window);
        QVERIFY(review);
        // One tick and the walk to the last question are measured together as a single state.
        review->Timer1_Timer();
        for (int n = 1; n < length; ++n)
            review->CmdNextQ_Click();
        look(run, window, QStringLiteral("last question, ticked"));
        break;
    }
    case Kind::ExhibitViewer: {
        // A small image is written into the database's folder, and the exhibit path is stored
        // relative to that folder.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(QDir(run.db.folder()).filePath(QStringLiteral("exhibit.png"))));
        run.t()->state().ExhibitPath = QStringLiteral("exhibit.png");
        run.windows().show(names::Form2C);
        look(run, names::Form2C, QStringLiteral("shown"));
        break;
    }
    case Kind::HelpPage: {
        // The exam column picks the help page: 1 to 4 index these items and pages with exam - 1.
        static const char *const items[4] = {"mnuHelpsubNavigate", "mnuHelpSubCer", "mnuhelpsubmnureadme",
                                             "mnuhelpsubmnuorder"};
        static const QString pages[4] = {names::Form31, names::Form32, names::Form33, names::Form34};
        main->item(QString::fromLatin1(items[exam - 1]))->trigger();
        look(run, pages[exam - 1], QStringLiteral("shown"));
        break;
    }
    case Kind::About:
        main->item(QStringLiteral("mnuHelpsubCertification"))->trigger();
        look(run, names::frmAbout, QStringLiteral("shown"));
        break;
    }

    // The leading newline starts the list of clipped captions on a line of its own in the test
    // log.
    QVERIFY2(m_clipped.isEmpty(), qPrintable(QLatin1Char('\n') + m_clipped.join(QLatin1Char('\n'))));
    // The walk must also raise no message box; otherwise the texts of the boxes shown are listed.
    QVERIFY2(run.t().dialogs().messages.isEmpty(), qPrintable(run.t().dialogs().texts().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
