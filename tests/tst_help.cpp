/*
 * Tests the help side of the program: the fixed help texts, the four help pages and the About box
 * opened from the main window's Help menu, their links, and the system-information lookup that
 * reads registry-like keys. Most tests start a program with every window registered and open a
 * page through its menu item with openPage. They then drive the page with simulated mouse and
 * keys, and check TestApp's fake dialogs and launcher for messages shown and for URLs or programs
 * started. The key lookup tests instead put a FakeKeyStore under the program, or call GetKeyValue
 * on one directly, so every value read and every key left open can be counted.
 */
#include "application.h"
#include "mainwindow.h"
#include "aboutbox.h"
#include "helppages.h"
#include "helptexts.h"
#include "sysinfo.h"
#include "hyperlink.h"
#include "registration.h"
#include "sysinfo.h"
#include "testsupport.h"
#include "ui.h"
#include "names.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace vextor;

using namespace Qt::StringLiterals;

namespace {

// Text of the message expected when no system-information tool can be found or started;
// systemInformation compares the shown message with it.
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Registry-like values in memory; counts the keys left open.
class FakeKeyStore : public KeyStore
{
public:
    // One stored value: the type code handed back through queryValue, and its raw bytes, which may
    // include a closing NUL.
    struct Value
    {
        quint32 type;
        QByteArray data;
    };
    // Outer key is the key name, inner key the value name; set() fills it, and indexing a key name
    // alone makes the key present with no values.
    QHash<QByteArray, QHash<QByteArray, Value>> keys;
    // Access mask of every openKey call in order, failed calls included, so tests can check which
    // access was asked.
    QList<quint32> accessAsked;
    // Rises on each successful open and falls on each close; zero after a test means every opened
    // key was closed again.
    int openKeys = 0;

    void set(const QByteArray &key, const QByteArray &value, quint32 type, const QByteArray &data)
    {
        keys[key][value] = {type, data};
    }

    // Only existing keys under LocalMachine open. The handle is the 1-based position of the name
    // in m_handles, so the first open returns 1 and the second 2, and handles are never reused.
    long openKey(quint32 root, const QByteArray &keyName, quint32 access, quintptr *key) override
    {
        accessAsked << access;
        if (root != sysinfo::LocalMachine || !keys.contains(keyName))
            return sysinfo::FileNotFound;
        m_handles << keyName;
        *key = quintptr(m_handles.size());
        ++openKeys;
        return sysinfo::NoError;
    }

    long queryValue(quintptr key, const QByteArray &valueName, quint32 *type, QByteArray *data,
                    quint32 *size) override
    {
        // Turns the handle back into the key name; a handle never handed out gives a
        // default-constructed name and so normally an empty value map.
        const auto values = keys.value(m_handles.value(int(key) - 1));
        if (!values.contains(valueName))
            return sysinfo::FileNotFound;
        const Value &value = values[valueName];
        *type = value.type;
        // When the caller's buffer, given by *size, is too small, nothing is copied: *size is set
        // to the bytes needed and MoreData comes back. A 1025-byte value against a 1024-byte
        // buffer fails this way.
        if (quint32(value.data.size()) > *size) {
            *size = quint32(value.data.size());
            return sysinfo::MoreData;
        }
        // Overwrites the start of the caller's buffer in place, so a larger buffer keeps its
        // length, and *size tells how many bytes are meaningful.
        data->replace(0, value.data.size(), value.data);
        *size = quint32(value.data.size());
        return sysinfo::NoError;
    }

    // Only counts the close; the name stays in m_handles, so a closed handle still resolves in
    // queryValue.
    long closeKey(quintptr) override
    {
        --openKeys;
        return sysinfo::NoError;
    }

private:
    // Key name for each handle handed out, indexed by handle minus one.
    QList<QByteArray> m_handles;
};

// The help windows over a key store of the test's own, in a folder of their own.
struct KeyStoreApp
{
    // Member order matters: folder and keys are built before t, which takes the folder's path and
    // ownership of keys. The raw keys pointer stays usable for setting values and reading the
    // counters.
    QTemporaryDir folder;
    FakeKeyStore *keys = new FakeKeyStore;
    TestApp t{fullEdition(), folder.path(), 7, std::unique_ptr<KeyStore>(keys)};

    // Registers the windows without starting the program, so tests using it show windows directly
    // rather than through the Help menu.
    KeyStoreApp() { registerWindows(t.app()); }
};

// The help texts use CR LF line ends, while a QPlainTextEdit gives its plain text back with LF
// alone, so expected texts are converted before they are compared with a text box.
QString withLineFeeds(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The program as started, every window registered.
struct StartedApp : TestApp
{
    // Registers every window and then starts the program, so the main window and its Help menu are
    // up before a test opens any page.
    StartedApp(const EditionProfile &profile, const QString &folder)
        : TestApp(profile, folder)
    {
        registerWindows(app());
        app().start();
    }
};

// Opens a Help menu item of the main window; the window it showed, active, or null.
QWidget *openPage(TestApp &t, const QString &window)
{
    // Object name of the Help menu item that shows each window; a window missing here gives an
    // empty item name.
    static const QHash<QString, const char *> items = {
        {names::Form31, "mnuHelpsubNavigate"},
        {names::Form32, "mnuHelpSubCer"},
        {names::Form33, "mnuhelpsubmnureadme"},
        {names::Form34, "mnuhelpsubmnuorder"},
        {names::frmAbout, "mnuHelpsubCertification"},
    };
    t->windows().find<Form1>(names::Form1)->item(QString::fromLatin1(items.value(window)))->trigger();
    // A page that the item did not make visible gives null, so callers fail at QVERIFY(form)
    // rather than on a later lookup.
    if (!t->windows().isVisible(window))
        return nullptr;
    QWidget *form = t->windows().instance(window)->form();
    // Lets the window system settle activation and the maximized size; returns at once.
    QCoreApplication::processEvents();
    // Waits, up to QTest's default timeout, for the form to become the active window; a page that
    // never becomes active also gives null.
    return QTest::qWaitForWindowActive(form) ? form : nullptr;
}

} // namespace

// Each test starts its own program in m_folder and checks one behaviour of the help pages, the
// About box or the key lookup; the data-driven tests take their rows from the matching _data slot.
class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigationTextIsExact();
    void otherTextsFollowTheirOutline_data();
    void otherTextsFollowTheirOutline();
    void pagesOpenFromTheHelpMenu_data();
    void pagesOpenFromTheHelpMenu();
    void pageComesBackAsLeft_data();
    void pageComesBackAsLeft();
    void altRReturnsOnlyOnTheFirstTwoPages_data();
    void altRReturnsOnlyOnTheFirstTwoPages();
    void linksOpenTheirPages_data();
    void linksOpenTheirPages();
    void linkThatCannotOpenSaysSo();
    void aboutShowsTitleVersionAndDescription_data();
    void aboutShowsTitleVersionAndDescription();
    void aboutCloses_data();
    void aboutCloses();
    void aboutOpenedAgainIsRaised();
    void systemInformation_data();
    void systemInformation();
    void getKeyValue_data();
    void getKeyValue();
    void programLookupStandsInForTheRegistry();

private:
    // Folder shared by every StartedApp these tests create; it lives as long as the test object.
    QTemporaryDir m_folder;
};

void TestHelp::navigationTextIsExact()
{
    // The exact navigation text, CR LF line ends and trailing spaces included; any change to the
    // help text must be matched here.
    const QString expected = QStringLiteral(
        "Reviews:\r\n"
        "\r\n"
        "\tFile -- View Exams, allows a quick review of all exams. Exam questions \r\n"
        "are given with correct answers and explanations.  \r\n"
        "\r\n"
        "Exams:\r\n"
        "\r\n"
        "\t Use Exam Menu and follow the menu  to take the simulated Tests. The \r\n"
        "number of questions and time may be different for different certifications. A \r\n"
        "count-down timer will be displayed as soon as the exam starts. One can end the exam at any \r\n"
        "time by pressing \"EndExam\" buttton.\r\n"
        "\t\r\n"
        "\t The Test software allows you to review the correct answers for questions \r\n"
        "that were marked incorrectly by you while answering the questions.\r\n"
        "\t\r\n"
        "\t If you want to take the exam without Mouse, you can. You can just press \r\n"
        "Alt+\"Under lined letter\" and the option will be selected. You can also use \r\n"
        "\"Tab\" for switching between the selections\r\n"
        "\t\r\n"
        "\t The test engine also supports printing of selected test questions and the \r\n"
        "score report.\r\n"
        "\r\n"
        "Feed-back:\r\n"
        "\r\n"
        "\tAny feedback on improving the Test Engine is most welcome. Please \r\n"
        "email at support@norvexa.example\r\n");
    QCOMPARE(helptexts::navigation(), expected);

    // The same text must then appear in the navigation page's text box, with LF line ends.
    StartedApp t(fullEdition(), m_folder.path());
    QWidget *form = openPage(t, names::Form31);
    QVERIFY(form);
    QCOMPARE(form->findChild<QPlainTextEdit *>(controls::Text1)->toPlainText(), withLineFeeds(expected));
}

// Rows give each remaining help text with the headings it must contain, in the order they must
// appear.
void TestHelp::otherTextsFollowTheirOutline_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Certification") << helptexts::certification()
                                   << QStringList{u"About Certification exams:"_s, u"1. Number of questions:"_s,
                                                  u"2. Passing Score:"_s, u"3. When to take simulation tests:"_s,
                                                  u"4. Scope of exam questions:"_s, u"5. While taking the exam:"_s,
                                                  u"6. Feedback welcome:"_s};
    // Section headings of the Read Me text; they appear once in its table of contents and again as
    // section titles.
    const QStringList contents{u"1. Introduction"_s,        u"2. Installation"_s,   u"3. Ordering Information"_s,
                               u"4. Technical Support"_s,   u"5. Distribution License"_s, u"6. Legal"_s,
                               u"7. Feedback"_s};
    QStringList readMe{u"Contents"_s};
    // Gives Contents, the seven entries, then sections 1 and 2, the two subsections of 2, then
    // sections 3 to 7; mid(0, 2) takes the first two headings and mid(2) the other five.
    readMe << contents << contents.mid(0, 2) << u"2.1 How to Install:"_s << u"2.2 How to Uninstall"_s << contents.mid(2);
    QTest::newRow("Read Me") << helptexts::readMe() << readMe;
    QTest::newRow("Ordering") << helptexts::ordering() << QStringList{u"Ordering:"_s};
}

void TestHelp::otherTextsFollowTheirOutline()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // Every line ends in CR LF: the text ends with one, and removing all CR LF pairs leaves no
    // bare LF.
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    QVERIFY(!QString(text).remove(QStringLiteral("\r\n")).contains(QLatin1Char('\n')));

    // Each heading is a line of its own, in this order.
    const QStringList all = text.split(QStringLiteral("\r\n"));
    qsizetype at = 0;
    for (const QString &line : lines) {
        // Searching from just after the previous match means a heading listed twice, as in Read
        // Me, must occur twice, and headings out of order fail.
        at = all.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line));
        ++at;
    }
    // Every address the text names is the maker's.
    const QRegularExpression address(QStringLiteral(R"((https?://|@)([\w.-]*\w))"));
    for (auto match = address.globalMatch(text); match.hasNext();) {
        const QString host = match.next().captured(2);
        QVERIFY2(host == QLatin1String("www.norvexa.example") || host == QLatin1String("norvexa.example"),
                 qPrintable(host));
    }
}

void TestHelp::pagesOpenFromTheHelpMenu_data()
{
    // Rows per page: its caption, the name of its text box, whether that box is read-only, has a
    // scroll bar and uses the design font, the Return button's caption, and the names of its
    // links.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textBox");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("scrollBar");
    QTest::addColumn<bool>("designFont");
    QTest::addColumn<QString>("returnCaption");
    QTest::addColumn<QString>("orderLink");  // the link between text and the bottom row
    QTest::addColumn<QString>("webHelpLink");
    QTest::newRow("Navigation") << names::Form31 << "Navigation" << "Text1" << true << true << true << "&Return" << ""
                                << "HyperLink1";
    QTest::newRow("Certification") << names::Form32 << "Certification.." << "Text1" << true << true << true << "&Return"
                                   << "" << "HyperLink1";
    QTest::newRow("Read Me") << names::Form33 << "Read Me" << "Text1" << false << true << false << "Return" << ""
                             << "HyperLink1";
    QTest::newRow("Ordering") << names::Form34 << "Ordering" << "Text2" << false << false << false << "Return"
                              << "HyperLink2" << "HyperLink3";
}

void TestHelp::pagesOpenFromTheHelpMenu()
{
    QFETCH(QString, page);
    QFETCH(QString, caption);
    QFETCH(QString, textBox);
    QFETCH(bool, readOnly);
    QFETCH(bool, scrollBar);
    QFETCH(bool, designFont);
    QFETCH(QString, returnCaption);
    QFETCH(QString, orderLink);
    QFETCH(QString, webHelpLink);
    // Each row is checked in both the full and the demo edition, each with a freshly started
    // program.
    for (const EditionProfile *profile : {&fullEdition(), &demoEdition()}) {
        StartedApp t(*profile, m_folder.path());
        QWidget *form = openPage(t, page);
        QVERIFY(form);

        QCOMPARE(form->windowTitle(), caption);
        QVERIFY(form->windowState() & Qt::WindowMaximized);
        // The main window stays behind the page.
        QVERIFY(t->windows().isVisible(names::Form1));

        auto *text = form->findChild<QPlainTextEdit *>(textBox);
        QVERIFY(text);
        QCOMPARE(text->isReadOnly(), readOnly);
        // A page without a scroll bar has it always off, not merely hidden until needed.
        QCOMPARE(text->verticalScrollBarPolicy(),
                 scrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // The text box background takes the system menu-bar color.
        QCOMPARE(text->palette().color(QPalette::Base), ui::systemColor(ui::SystemColor::MenuBar));
        if (designFont) {
            QCOMPARE(text->font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(text->font().pointSizeF(), 9.75);
        } else {
            // Pages without the design font keep the application's default font unchanged.
            QCOMPARE(text->font(), QApplication::font());
        }
        // Opens at the top.
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        QCOMPARE(text->textCursor().position(), 0);

        auto *command1 = form->findChild<QPushButton *>(controls::Command1);
        QVERIFY(command1);
        QCOMPARE(command1->text(), returnCaption);
        QCOMPARE(command1->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(command1->font().pointSizeF(), 12.0);
        QVERIFY(command1->font().bold());

        // Text on top; below it the web-help link at the left, Return at the right; the
        // order link between them.
        auto *webHelp = form->findChild<HyperLink *>(webHelpLink);
        QVERIFY(webHelp);
        // The layout checks compare only relative positions, so they hold at any screen size: link
        // and Return below the text, the link left of Return, Return reaching the right quarter,
        // and the text over half the page's height.
        const int textBottom = text->geometry().bottom();
        QVERIFY(webHelp->geometry().top() > textBottom);
        QVERIFY(command1->geometry().top() > textBottom);
        QVERIFY(webHelp->geometry().right() < command1->geometry().left());
        QVERIFY(command1->geometry().right() > form->width() * 3 / 4);
        QVERIFY(text->height() > form->height() / 2);
        // Only the Ordering page has a second link, which must lie between the text and the bottom
        // row.
        if (!orderLink.isEmpty()) {
            auto *order = form->findChild<HyperLink *>(orderLink);
            QVERIFY(order);
            QVERIFY(order->geometry().top() > textBottom);
            QVERIFY(order->geometry().bottom() < webHelp->geometry().top());
        }
        // Nothing else happened: no message, no link opened.
        QVERIFY(t.dialogs().messages.isEmpty());
        QVERIFY(t.launcher().urls.isEmpty());
    }
}

void TestHelp::pageComesBackAsLeft_data()
{
    // Each page is checked once left with Return and once with the window's close box.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("textBox");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("closeBox");
    const struct
    {
        const char *name;
        const QString &page;
        QString textBox;
        bool editable;
    } pages[] = {{"Navigation", names::Form31, controls::Text1, false},
                 {"Certification", names::Form32, controls::Text1, false},
                 {"Read Me", names::Form33, controls::Text1, true},
                 {"Ordering", names::Form34, QStringLiteral("Text2"), true}};
    for (const auto &p : pages) {
        QTest::addRow("%s, Return", p.name) << p.page << p.textBox << p.editable << false;
        QTest::addRow("%s, close box", p.name) << p.page << p.textBox << p.editable << true;
    }
}

void TestHelp::pageComesBackAsLeft()
{
    QFETCH(QString, page);
    QFETCH(QString, textBox);
    QFETCH(bool, editable);
    QFETCH(bool, closeBox);
    StartedApp t(fullEdition(), m_folder.path());
    QWidget *form = openPage(t, page);
    QVERIFY(form);
    auto *text = form->findChild<QPlainTextEdit *>(textBox);
    const QString original = text->toPlainText();

    // Typing at the end is kept on editable pages and dropped on read-only ones; left is the text
    // expected in either case.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("typed by the candidate"));
    const QString left = editable ? original + QStringLiteral("typed by the candidate") : original;
    QCOMPARE(text->toPlainText(), left);
    // Cursor and scroll position are recorded after typing, so reopening can be compared with the
    // exact state left behind.
    const int cursorAt = text->textCursor().position();
    // The Read Me text is longer than the window on any screen.
    QScrollBar *scroll = text->verticalScrollBar();
    // Scrolling is checked to be possible only on Read Me; on the shorter pages maximum may be
    // zero, which makes scrolled zero too.
    if (page == names::Form33)
        QVERIFY(scroll->maximum() > 0);
    const int scrolled = scroll->maximum() / 2;
    scroll->setValue(scrolled);

    if (closeBox)
        form->close();
    else
        QTest::mouseClick(form->findChild<QPushButton *>(controls::Command1), Qt::LeftButton);
    // Leaving hides the page but keeps it loaded, so the same widgets come back.
    QVERIFY(!form->isVisible());
    QVERIFY(t->windows().isLoaded(page));
    QVERIFY(t->windows().isVisible(names::Form1));

    // Reopening gives the very same form and text box, with typed text, scroll position and cursor
    // as they were.
    QCOMPARE(openPage(t, page), form);
    QCOMPARE(form->findChild<QPlainTextEdit *>(textBox), text);
    QCOMPARE(text->toPlainText(), left);
    QCOMPARE(scroll->value(), scrolled);
    QCOMPARE(text->textCursor().position(), cursorAt);
}

// Return on the first two pages is captioned "&Return", which gives it an Alt+R access key; the
// other two pages use "Return" without one.
void TestHelp::altRReturnsOnlyOnTheFirstTwoPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("returns");
    QTest::newRow("Navigation") << names::Form31 << true;
    QTest::newRow("Certification") << names::Form32 << true;
    QTest::newRow("Read Me") << names::Form33 << false;
    QTest::newRow("Ordering") << names::Form34 << false;
}

void TestHelp::altRReturnsOnlyOnTheFirstTwoPages()
{
    QFETCH(QString, page);
    QFETCH(bool, returns);
    StartedApp t(fullEdition(), m_folder.path());
    QWidget *form = openPage(t, page);
    QVERIFY(form);
    QVERIFY(form->focusWidget());

    auto *command1 = form->findChild<QPushButton *>(controls::Command1);
    // The focused widget on opening must be the text box itself.
    auto *text = qobject_cast<QPlainTextEdit *>(form->focusWidget());
    QVERIFY(text);
    const QString before = text->toPlainText();

    // Sent to the text box, not the button, so the button is reached only through the window's
    // access keys.
    QTest::keyClick(text, Qt::Key_R, Qt::AltModifier);

    // A button's access key presses it at once and lets go a moment later, which clicks it.
    QCOMPARE(command1->isDown(), returns);
    // Alt with a letter never types it, also where no button has that key.
    QTest::keyClick(text, Qt::Key_X, Qt::AltModifier);
    // Alt+X matches no button on any page, and the text must stay unchanged.
    QCOMPARE(text->toPlainText(), before);
    // Typing itself still types on the pages that take it.
    QTest::keyClick(text, Qt::Key_X);
    // A plain X changes the text exactly when the box is not read-only.
    QCOMPARE(text->toPlainText() != before, !text->isReadOnly());
}

// Rows name the page, the link's object name, its shown text, the URL it must open and how it is
// activated.
void TestHelp::linksOpenTheirPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("key");  // 0: a mouse click
    const QString webHelp = QStringLiteral("Click Here for Web help");
    const QString helpUrl = QStringLiteral("https://www.norvexa.example/help/help.htm");
    const QString orderUrl = QStringLiteral("https://www.norvexa.example/order.htm");
    QTest::newRow("Navigation, click") << names::Form31 << "HyperLink1" << webHelp << helpUrl << 0;
    QTest::newRow("Certification, Space") << names::Form32 << "HyperLink1" << webHelp << helpUrl << int(Qt::Key_Space);
    QTest::newRow("Read Me, Enter") << names::Form33 << "HyperLink1" << webHelp << helpUrl << int(Qt::Key_Return);
    // The order link shows its own URL as its text.
    QTest::newRow("Ordering, order page") << names::Form34 << "HyperLink2" << orderUrl << orderUrl << 0;
    QTest::newRow("Ordering, web help") << names::Form34 << "HyperLink3" << webHelp << helpUrl << int(Qt::Key_Enter);
}

void TestHelp::linksOpenTheirPages()
{
    QFETCH(QString, page);
    QFETCH(QString, link);
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(int, key);
    StartedApp t(fullEdition(), m_folder.path());
    QWidget *form = openPage(t, page);
    QVERIFY(form);
    auto *hyperLink = form->findChild<HyperLink *>(link);
    QVERIFY(hyperLink);
    QCOMPARE(hyperLink->text(), text);
    QCOMPARE(hyperLink->url(), url);
    // It looks like a link and the keyboard reaches it.
    QVERIFY(hyperLink->font().underline());
    QCOMPARE(hyperLink->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(hyperLink->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(hyperLink->focusPolicy(), Qt::StrongFocus);
    QVERIFY(hyperLink->width() >= hyperLink->fontMetrics().horizontalAdvance(text));

    // Keyboard rows first show that an unrelated key opens nothing, then give the link focus and
    // press the activating key.
    if (key) {
        // Another key does nothing.
        QTest::keyClick(hyperLink, Qt::Key_A);
        QVERIFY(t.launcher().urls.isEmpty());
        hyperLink->setFocus();
        QTest::keyClick(hyperLink, Qt::Key(key));
    } else {
        // Letting go outside the link is no click.
        QTest::mousePress(hyperLink, Qt::LeftButton);
        // Pressing on the link and releasing at (-5, -5), outside it, must not count as a click.
        QTest::mouseRelease(hyperLink, Qt::LeftButton, {}, QPoint(-5, -5));
        QVERIFY(t.launcher().urls.isEmpty());
        QTest::mouseClick(hyperLink, Qt::LeftButton);
    }

    // Exactly one URL, the expected one, is opened, with no message, and the page stays open.
    QCOMPARE(t.launcher().urls, QList<QUrl>{QUrl(url)});
    QVERIFY(t.dialogs().messages.isEmpty());
    QVERIFY(form->isVisible());
}

void TestHelp::linkThatCannotOpenSaysSo()
{
    KeyStoreApp k;
    // The fake launcher reports failure, so clicking the link must record one attempt and then
    // show a message naming the page that could not be opened.
    k.t.launcher().openSucceeds = false;
    k.t->windows().show(names::Form31);
    auto *hyperLink = k.t->windows().instance(names::Form31)->form()->findChild<HyperLink *>(
        controls::HyperLink1);
    QTest::mouseClick(hyperLink, Qt::LeftButton);
    QCOMPARE(k.t.launcher().urls.size(), 1);
    QCOMPARE(k.t.dialogs().texts(),
             QStringList{u"The web page https://www.norvexa.example/help/help.htm could not be opened."_s});
}

void TestHelp::aboutShowsTitleVersionAndDescription_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("applicationName");  // empty: as Qt names the test program
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("descriptionStart");
    const QString full = QStringLiteral("Each Exam contains 69 questions and you have to answer in 75 minutes or less. ");
    const QString demo = QStringLiteral("Demo Exam contains 20 questions and you have to answer in 15 minutes. ");
    QTest::newRow("full edition") << false << "" << "Norvexa" << full;
    QTest::newRow("demo edition") << true << "" << "Norvexa" << demo;
    QTest::newRow("full edition, name set at start") << false << "Norvexa" << "Norvexa" << full;
    QTest::newRow("demo edition, name set at start") << true << "Norvexa" << "Norvexa" << demo;
    QTest::newRow("the platform's name comes first") << false << "Norvexa Trainer" << "Norvexa Trainer" << full;
}

void TestHelp::aboutShowsTitleVersionAndDescription()
{
    QFETCH(bool, demo);
    QFETCH(QString, applicationName);
    QFETCH(QString, title);
    QFETCH(QString, descriptionStart);
    // The application name set here becomes the About title; per the rows, an empty name leaves
    // the program's own title.
    QCoreApplication::setApplicationName(applicationName);
    // Resets the name when the test ends, even when a failed check returns early, so later tests
    // start with no name set.
    const auto restoreName = qScopeGuard([] { QCoreApplication::setApplicationName(QString()); });
    StartedApp t(demo ? demoEdition() : fullEdition(), m_folder.path());

    QWidget *form = openPage(t, names::frmAbout);
    QVERIFY(form);
    auto labelText = [form](const char *name) { return form->findChild<QLabel *>(QLatin1String(name))->text(); };
    // The caption is "About " followed by the title.
    QCOMPARE(form->windowTitle(), QStringLiteral("About ") + title);
    QCOMPARE(labelText("lblTitle"), title);
    QCOMPARE(labelText("lblVersion"), QStringLiteral("Version 2.5.0"));
    QVERIFY2(labelText("lblDescription").startsWith(descriptionStart), qPrintable(labelText("lblDescription")));
    // The demo description names the exam with its number; the full edition's description names it
    // without.
    QVERIFY(labelText("lblDescription").contains(demo ? QLatin1String("QELN 719-308 exam") : QLatin1String("QELN exam")));
    QVERIFY(labelText("lblDisclaimer").contains(QLatin1String("copyright")));
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("cmdOK"))->text(), QStringLiteral("OK"));
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->text(), QStringLiteral("&System Info..."));
    QVERIFY(form->findChild<QLabel *>(controls::Picture1)->pixmap().width() > 0);

    // A fixed dialog frame of 5730 x 3780 twips, over the main window, which stays usable.
    QCOMPARE(form->size(), QSize(382, 252));
    // Equal minimum and maximum sizes make the frame fixed; at 15 twips per pixel, 5730 x 3780
    // twips gives 382 x 252.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!(form->windowState() & Qt::WindowMaximized));
    // Not modal, so the main window stays usable behind it.
    QVERIFY(!form->isModal());
    QVERIFY(t->windows().isVisible(names::Form1));
}

void TestHelp::aboutCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close box";
}

void TestHelp::aboutCloses()
{
    QFETCH(QString, how);
    StartedApp t(fullEdition(), m_folder.path());
    QWidget *form = openPage(t, names::frmAbout);
    QVERIFY(form);
    QWidget *focus = form->focusWidget();
    // OK has focus on opening, which is why Enter and Esc below are sent to it.
    QCOMPARE(focus ? focus->objectName() : QString(), QStringLiteral("cmdOK"));

    if (how == QLatin1String("OK"))
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    else if (how == QLatin1String("Enter"))
        QTest::keyClick(focus, Qt::Key_Return);
    else if (how == QLatin1String("Esc"))
        QTest::keyClick(focus, Qt::Key_Escape);
    else
        form->close();

    // Every way of closing unloads the box rather than hiding it, shows no message and starts
    // nothing.
    QVERIFY(!t->windows().isLoaded(names::frmAbout));
    QVERIFY(t->windows().isVisible(names::Form1));
    QVERIFY(t.dialogs().messages.isEmpty());
    QVERIFY(t.launcher().started.isEmpty());
    // Runs pending deferred deletions, so the closed form is really destroyed before the box is
    // opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Unloaded, not hidden: the next opening loads it again.
    QWidget *again = openPage(t, names::frmAbout);
    QVERIFY(again);
    // The new instance shows the normal caption, so it was loaded afresh.
    QCOMPARE(again->windowTitle(), QStringLiteral("About Norvexa"));
}

void TestHelp::aboutOpenedAgainIsRaised()
{
    StartedApp t(fullEdition(), m_folder.path());
    QWidget *about = openPage(t, names::frmAbout);
    QVERIFY(about);
    QWidget *main = t->windows().instance(names::Form1)->form();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    // A marker text shows later whether the window was reused or loaded again.
    about->findChild<QLabel *>(QStringLiteral("lblTitle"))->setText(QStringLiteral("marker"));

    // Active again, so in front.
    QCOMPARE(openPage(t, names::frmAbout), about);
    // The same window, not loaded again.
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("marker"));
}

// Rows set the tool key's PATH value and the MSINFO folder value, whether the launcher's start
// succeeds, and which program, if any, must be started.
void TestHelp::systemInformation_data()
{
    QTest::addColumn<QByteArray>("pathValue");  // null: no such value
    QTest::addColumn<QString>("folder");        // "", "with tool", "without tool"
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("started");       // "", "path", "folder tool"
    // The PATH value carries its closing NUL: 21 characters plus NUL make 22 bytes, and the
    // started path must come out without the NUL.
    const QByteArray tool("/opt/sysinfo/msinfo32\0", 22);
    QTest::newRow("PATH value starts it") << tool << "" << true << "path";
    // When both values exist, the PATH value wins and the folder is not used.
    QTest::newRow("PATH value comes before the folder") << tool << "with tool" << true << "path";
    QTest::newRow("MSINFO folder with MSINFO32.EXE") << QByteArray() << "with tool" << true << "folder tool";
    QTest::newRow("MSINFO folder without it") << QByteArray() << "without tool" << true << "";
    QTest::newRow("neither value") << QByteArray() << "" << true << "";
    QTest::newRow("start fails") << tool << "" << false << "path";
    // An empty PATH value counts as no value, so the lookup falls back to the folder when it holds
    // the tool.
    QTest::newRow("zero-byte PATH value") << QByteArray("") << "" << true << "";
    QTest::newRow("zero-byte PATH value, tool in folder") << QByteArray("") << "with tool" << true << "folder tool";
}

void TestHelp::systemInformation()
{
    QFETCH(QByteArray, pathValue);
    QFETCH(QString, folder);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, started);
    // Holds the MSINFO folder; for "with tool" an empty MSINFO32.EXE file is created in it.
    QTemporaryDir tools;
    if (folder == QLatin1String("with tool")) {
        QFile file(tools.filePath(QStringLiteral("MSINFO32.EXE")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    KeyStoreApp k;
    // A null pathValue leaves the value out entirely, unlike an empty one, which is stored with
    // zero bytes.
    if (!pathValue.isNull())
        k.keys->set(sysinfo::ToolKey, "PATH", KeyStore::String, pathValue);
    // The folder value is stored as a NUL-terminated local 8-bit string.
    if (!folder.isEmpty())
        k.keys->set(sysinfo::FolderKey, "MSINFO", KeyStore::String, tools.path().toLocal8Bit() + '\0');
    // show() is called directly because KeyStoreApp does not start the program.
    k.t.launcher().startSucceeds = startSucceeds;
    k.t->windows().show(names::frmAbout);
    QWidget *about = k.t->windows().instance(names::frmAbout)->form();

    QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);

    // Expected programs started: none, the PATH value, or MSINFO32.EXE in the folder with native
    // separators.
    QList<QStringList> expectedStarts;
    if (started == QLatin1String("path"))
        expectedStarts << QStringList{QStringLiteral("/opt/sysinfo/msinfo32")};
    else if (started == QLatin1String("folder tool"))
        expectedStarts << QStringList{QDir::toNativeSeparators(tools.filePath(QStringLiteral("MSINFO32.EXE")))};
    QCOMPARE(k.t.launcher().started, expectedStarts);
    // The unavailable message appears once when nothing was started or the start failed, with only
    // an OK button and the program's name as title.
    const bool unavailable = expectedStarts.isEmpty() || !startSucceeds;
    QCOMPARE(k.t.dialogs().messages.size(), unavailable ? 1 : 0);
    if (unavailable) {
        const FakeDialogs::Message &message = k.t.dialogs().messages.first();
        QCOMPARE(message.text, Unavailable);
        QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(message.title, QStringLiteral("Norvexa"));
    }
    // Read-only, every key closed again, and the About box stays open.
    for (quint32 access : std::as_const(k.keys->accessAsked))
        QCOMPARE(access, sysinfo::ReadAccess);
    // Every opened key is closed again, and each open asked for read access.
    QCOMPARE(k.keys->openKeys, 0);
    QVERIFY(about->isVisible());
}

void TestHelp::getKeyValue_data()
{
    QTest::addColumn<bool>("keyPresent");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");  // null: no such value
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("keyVal");
    // Builds a byte array from a list of byte values, so data with zero bytes inside is kept
    // whole.
    const auto bytes = [](std::initializer_list<int> list) {
        QByteArray b;
        for (int byte : list)
            b.append(char(byte));
        return b;
    };
    const quint32 sz = KeyStore::String;
    QTest::newRow("string with its closing NUL") << true << sz << QByteArray("C:\\Tools\\msinfo32.exe\0", 22) << true
                                                 << "C:\\Tools\\msinfo32.exe";
    QTest::newRow("string without it") << true << sz << QByteArray("C:\\Tools") << true << "C:\\Tools";
    QTest::newRow("empty string") << true << sz << QByteArray("\0", 1) << true << "";
    // 1023 characters plus NUL make 1024 bytes, which still fit; 1025 bytes do not, so that read
    // fails.
    QTest::newRow("1024 bytes fill the buffer") << true << sz << QByteArray(1023, 'x') + '\0' << true
                                                << QString(1023, QLatin1Char('x'));
    QTest::newRow("over 1024 bytes") << true << sz << QByteArray(1025, 'x') << false << "";
    // A zero-byte value, a missing value and a missing key all fail and leave the value empty.
    QTest::newRow("zero-byte value") << true << sz << QByteArray("") << false << "";
    QTest::newRow("missing value") << true << sz << QByteArray() << false << "";
    QTest::newRow("missing key") << false << sz << QByteArray() << false << "";
    // DWORD bytes are read low byte first and written as &h with hex digits, so 78 56 34 AB gives
    // &hAB345678, and a zero top byte is dropped, giving &h012345.
    QTest::newRow("DWORD") << true << quint32(KeyStore::DWord) << bytes({0x78, 0x56, 0x34, 0xAB}) << true
                           << "&hAB345678";
    QTest::newRow("DWORD with a zero top byte") << true << quint32(KeyStore::DWord) << bytes({0x45, 0x23, 0x01, 0})
                                                << true << "&h012345";
    // A value of any other type reads as found but leaves KeyVal as it was.
    QTest::newRow("other type keeps KeyVal") << true << quint32(3) << bytes({1, 2, 3}) << true << "before";
}

void TestHelp::getKeyValue()
{
    QFETCH(bool, keyPresent);
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, read);
    QFETCH(QString, keyVal);
    FakeKeyStore keys;
    if (keyPresent)
        keys.keys["SOFTWARE\\Norvexa"];
    if (!data.isNull())
        keys.set("SOFTWARE\\Norvexa", "Value", type, data);

    // Starts from a known text, so the rows can show whether a read replaced, cleared or kept it.
    QString value = QStringLiteral("before");
    QCOMPARE(GetKeyValue(keys, sysinfo::LocalMachine, QStringLiteral("SOFTWARE\\Norvexa"), QStringLiteral("Value"),
                         value),
             read);
    QCOMPARE(value, keyVal);
    // Each call opens the key exactly once with this access mask and closes it again.
    QCOMPARE(keys.accessAsked, QList<quint32>{0x20019});
    QCOMPARE(keys.openKeys, 0);
}

void TestHelp::programLookupStandsInForTheRegistry()
{
    QTemporaryDir bin;
    // Makes an executable script with the given name in bin; its only content is a shebang line.
    auto makeProgram = [&bin](const QString &name) {
        QFile file(bin.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    makeProgram(QStringLiteral("kinfocenter"));
    makeProgram(QStringLiteral("hardinfo"));
    // hardinfo2 is not created, so the first installed program in list order is hardinfo, even
    // though kinfocenter also exists.
    const QStringList programs{QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter")};

    // The first of the list that is installed, as the tool's PATH value.
    sysinfo::ProgramLookupKeyStore store(programs, {bin.path()});
    QString value;
    QVERIFY(GetKeyValue(store, sysinfo::LocalMachine, QString::fromLatin1(sysinfo::ToolKey), QStringLiteral("PATH"),
                        value));
    // ProgramLookupKeyStore answers the tool key's PATH value with the found program's full path,
    // and toolPath gives the same path.
    QCOMPARE(value, bin.filePath(QStringLiteral("hardinfo")));
    QCOMPARE(sysinfo::toolPath(store), bin.filePath(QStringLiteral("hardinfo")));
    // The MSINFO folder value is not present in this store, and the failed read clears value.
    QVERIFY(!GetKeyValue(store, sysinfo::LocalMachine, QString::fromLatin1(sysinfo::FolderKey),
                         QStringLiteral("MSINFO"), value));
    QCOMPARE(value, QString());

    // None installed: no value, so no tool.
    sysinfo::ProgramLookupKeyStore none({QStringLiteral("hardinfo2")}, {bin.path()});
    // With no listed program installed there is no PATH value, so toolPath is empty.
    QCOMPARE(sysinfo::toolPath(none), QString());

    // The platform's own key store can also be built.
    QVERIFY(makeSystemKeyStore());
}

// Runs TestHelp under a full QApplication, since the tests show widgets.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
