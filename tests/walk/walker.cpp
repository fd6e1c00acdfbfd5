#include "walker.h"

#include "exhibitcontrol.h"
#include "exhibitfile.h"
#include "exhibitnavigation.h"
#include "examwindow.h"
#include "hyperlink.h"
#include "registration.h"
#include "reviewwindow.h"
#include "names.h"
#include "access.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QTimer>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

namespace vextor {

namespace {

// Texts by which the program reports that something went wrong with the shipped files.
// Nothing a user does on sound files may lead to one of them.
const char *const failureTexts[] = {
    "could not be used",      // the question database
    "was not saved",          // a tick
    "were not cleared",       // Exit's reset
    "cannot be shown",        // an exhibit
    "greated than the total", // the draw
    "was not saved",          // an attempt
    "could not be saved",     // where an exam stands
    "could not be cleared",   // answers left from before a draw
    "left from an earlier",   // ticks no session owns: every step that ticks keeps a session
};

const QString quitQuestion = QStringLiteral("Do you really want to Quit?");

// A click as the toolkit delivers it: press and release at `at`, passed on to the parents
// while nobody takes it.
void sendClick(QWidget *widget, const QPoint &at)
{
    QPointer<QWidget> target(widget);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (!target)
            return;
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// A key as the toolkit delivers it to `target` on window `form`, which the walk makes the
// active window as the user's click on it would: a shortcut of the window takes the key
// first, unless the widget with the focus claims it, then `target` gets press and release.
void sendKey(QWidget *form, QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QApplication::setActiveWindow(form);
    QPointer<QWidget> receiver(target);
    if (form->windowHandle()
        && QWindowSystemInterface::handleShortcutEvent(form->windowHandle(), 0, key, modifiers, 0, 0, 0, text))
        return;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        if (!receiver)
            return;
        QKeyEvent event(type, key, modifiers, text);
        QApplication::sendEvent(receiver, &event);
    }
}

// A press by a key or by assistive technology is an animated click: the button shows
// pressed and clicks when its 100 ms timer runs out, which the walk runs out at once.
void finishAnimatedClick(QAbstractButton *button)
{
    if (!button)
        return;
    QPointer<QAbstractButton> target(button);
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(button);
    for (const auto &timer : timers) {
        if (!target)
            return;
        QTimerEvent event(timer.timerId);
        QApplication::sendEvent(target, &event);
    }
}

// Whether a key typed on `widget` goes into its text.
bool takesText(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    return false;
}

// The actions assistive technology offers on `widget` that do more than move the focus.
QStringList accessibleActions(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    QStringList names = actions ? actions->actionNames() : QStringList();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return names;
}

void doAccessibleAction(QWidget *widget, const QString &action)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && iface->actionInterface())
        iface->actionInterface()->doAction(action);
}

// Whether `widget` takes the focus from Tab, as a keyboard user reaches it.
bool tabReaches(const QWidget *widget)
{
    return widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The point a mouse click on `button` aims at: the middle of the part that takes clicks.
QPoint clickPoint(QAbstractButton *button)
{
    if (auto *box = qobject_cast<QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
    }
    return button->rect().center();
}

// Whether the access key `key` is the only one of its kind on `form`: a button, a label
// with a buddy, or a menu title with the same one makes it ambiguous, and the toolkit
// then moves the focus instead of pressing.
bool onlyAccessKey(QWidget *form, const QKeySequence &key, const QWidget *owner)
{
    int owners = 0;
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == key)
            ++owners;
    }
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->buddy() && label->isVisible() && QKeySequence::mnemonic(label->text()) == key)
            ++owners;
    }
    for (QMenuBar *bar : form->findChildren<QMenuBar *>()) {
        for (QAction *title : bar->actions()) {
            if (bar->isVisible() && title->isVisible() && QKeySequence::mnemonic(title->text()) == key)
                ++owners;
        }
    }
    return owners == 1 && owner->isVisible() && owner->isEnabled();
}

bool insideButtonOrMenu(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QMenuBar *>(w))
            return true;
    }
    return false;
}

bool hasCloseBox(const QWidget *form)
{
    const Qt::WindowFlags flags = form->windowFlags();
    if (flags & Qt::FramelessWindowHint)
        return false;
    return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
}

QString buttonNames(QMessageBox::StandardButtons buttons)
{
    QStringList names;
    for (int bit = 0; bit < 32; ++bit) {
        if (buttons & (1u << bit)) {
            switch (1u << bit) {
            case QMessageBox::Ok: names << QStringLiteral("OK"); break;
            case QMessageBox::Cancel: names << QStringLiteral("Cancel"); break;
            case QMessageBox::Yes: names << QStringLiteral("Yes"); break;
            case QMessageBox::No: names << QStringLiteral("No"); break;
            default: names << QString::number(1u << bit, 16); break;
            }
        }
    }
    return names.join(QLatin1Char('|'));
}

QString shortText(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.size() > 70 ? text.left(67) + QStringLiteral("...") : text;
}

// Every tick is a commit; on a disk each waits for the disk, in memory it does not.
QString scratchTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + QStringLiteral("/tst_walk-XXXXXX");
}

} // namespace

Walker::Walker(const EditionProfile &profile, quint32 seed, const QString &shippedFolder)
    : m_profile(profile)
    , m_seed(seed)
    , m_random(seed)
    , m_folder(scratchTemplate())
    , m_connection(QStringLiteral("walk-check-%1").arg(quintptr(this)))
{
    // Accessibility switched on as a screen reader's arrival does: every change of the
    // windows then raises its events, and the walk acts through the same interfaces.
    if (QPlatformAccessibility *accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility())
        accessibility->setActive(true);
    if (!m_folder.isValid() || !copyFolder(shippedFolder, m_folder.path())) {
        m_setupFailure = QStringLiteral("cannot copy the shipped files from %1").arg(shippedFolder);
        return;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_folder.filePath(profile.databaseFile));
    // Writes only its own temporary tables.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        m_setupFailure = m_db.lastError().text();
        return;
    }
    copyKeyTables();
    readModel();
    startProgram();
}

Walker::~Walker()
{
    m_app.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool Walker::isReady(QString *failure) const
{
    *failure = m_setupFailure;
    return m_setupFailure.isEmpty();
}

void Walker::startProgram()
{
    m_app.reset();
    // Each start of the program draws its own questions, still from the walk's seed.
    m_app = std::make_unique<TestApp>(m_profile, m_folder.path(), m_seed * 7919u + quint32(++m_starts));
    registerWindows(m_app->app());
    // Every page of a report is still drawn; the walk looks at none, and keeping a copy of
    // each A4 image took a fifth of its time.
    m_app->printer().keptPages = 0;
    m_app->dialogs().onMessage = [this](const FakeDialogs::Message &message) {
        QList<QMessageBox::StandardButton> offered;
        for (int bit = 0; bit < 32; ++bit) {
            if (message.buttons & (1u << bit))
                offered << QMessageBox::StandardButton(1u << bit);
        }
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        if (!offered.isEmpty()) {
            answer = offered.at(std::uniform_int_distribution<int>(0, offered.size() - 1)(m_random));
            m_app->dialogs().answers.append(answer);
        }
        m_asked.append({message.text, message.title, message.buttons, answer});
    };
    m_examForm.clear();
    m_app->app().start();
}

// Keeps a copy of every key table in the checking connection's own temporary tables,
// which the program cannot see.
void Walker::copyKeyTables()
{
    QStringList differences;
    for (int exam = 1; exam <= 3; ++exam) {
        const QString table = QStringLiteral("exam%1%1").arg(exam);
        QSqlQuery query(m_db);
        QStringList unequal;
        if (query.exec(QStringLiteral("PRAGMA main.table_info(%1)").arg(table))) {
            while (query.next()) {
                // IS NOT compares text and blobs byte for byte; typeof tells 1 from 1.0.
                const QString column = query.value(1).toString();
                unequal << QStringLiteral("m.\"%1\" IS NOT c.\"%1\" OR typeof(m.\"%1\") IS NOT typeof(c.\"%1\")")
                               .arg(column);
            }
        }
        if (unequal.isEmpty())
            continue;
        const QString copy = QStringLiteral("walk_%1").arg(table);
        if (!query.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM main.%2").arg(copy, table))
            || !query.exec(QStringLiteral("CREATE INDEX temp.%1_id ON %1 (ID)").arg(copy))) {
            m_setupFailure = query.lastError().text();
            return;
        }
        // Every row still there and equal, none added, none doubled.
        differences << QStringLiteral("abs((SELECT count(*) FROM main.%1) - (SELECT count(*) FROM temp.%2))"
                                      " + (SELECT count(*) - count(DISTINCT ID) FROM main.%1)"
                                      " + (SELECT count(*) FROM main.%1 m LEFT JOIN temp.%2 c ON c.ID = m.ID"
                                      " WHERE c.rowid IS NULL OR %3)")
                           .arg(table, copy, unequal.join(QStringLiteral(" OR ")));
    }
    m_keyCheck = QStringLiteral("SELECT ") + differences.join(QStringLiteral(" + "));
}

// The number of rows of the key tables that differ from the copy; -1 on an error.
int Walker::changedKeyRows()
{
    QSqlQuery query(m_db);
    if (!query.exec(m_keyCheck) || !query.next())
        return -1;
    return query.value(0).toInt();
}

void Walker::readModel()
{
    for (int exam = 1; exam <= 3; ++exam) {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SELECT ID, correctanswer1, correctanswer2, correctanswer3, correctanswer4"
                                       " FROM exam%1")
                            .arg(exam)))
            continue;
        QHash<qint64, Choices> &table = m_expected[exam];
        while (query.next())
            table.insert(query.value(0).toLongLong(), {query.value(1).toInt(), query.value(2).toInt(),
                                                       query.value(3).toInt(), query.value(4).toInt()});
        if (query.exec(QStringLiteral("SELECT ID FROM exam%1%1 ORDER BY ID").arg(exam))) {
            while (query.next())
                m_keyIds[exam].append(query.value(0).toLongLong());
        }
    }
}

void Walker::log(const QString &line)
{
    static const bool verbose = qEnvironmentVariableIsSet("VEXTOR_WALK_VERBOSE");
    if (verbose)
        qInfo().noquote() << line;
    m_log.append(line);
    if (m_log.size() > 200)
        m_log.erase(m_log.begin(), m_log.begin() + 100);
}

QString Walker::lastActions(int count) const
{
    return m_log.mid(qMax(0, int(m_log.size()) - count)).join(QLatin1Char('\n'));
}

// The top-level widgets of the program's windows, by name, so that the walk does not
// depend on the order in which the toolkit keeps them.
QList<QWidget *> Walker::forms(bool visibleOnly) const
{
    QList<QWidget *> result;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        Window *window = m_app->app().windows().instance(widget->objectName());
        if (window && window->form() == widget && (!visibleOnly || widget->isVisible()))
            result.append(widget);
    }
    std::sort(result.begin(), result.end(),
              [](QWidget *a, QWidget *b) { return a->objectName() < b->objectName(); });
    return result;
}

QString Walker::randomName()
{
    static const QString names[] = {
        QStringLiteral("Ann Lee"),
        QString(),                                   // Cancel
        QStringLiteral(""),                          // OK on an emptied line
        QStringLiteral("Name1"),                     // OK on the default
        QStringLiteral("<b>Bold</b> & <i>co</i>"),   // markup stays text
        QStringLiteral("Zoë Ünal-Łukasz"),
        QString(120, QLatin1Char('W')),
    };
    return names[std::uniform_int_distribution<int>(0, std::size(names) - 1)(m_random)];
}

void Walker::addButtonActions(QList<Action> &list, bool checks)
{
    for (QWidget *form : forms(true)) {
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            // What a user can press: on screen, enabled, and taking mouse clicks, or a
            // read-only choice, which Tab and a screen reader still reach.
            auto *choice = qobject_cast<ChoiceBox *>(button);
            const bool readOnly = choice && choice->isReadOnly();
            if (!button->isVisible() || !button->isEnabled()
                || (button->testAttribute(Qt::WA_TransparentForMouseEvents) && !readOnly)
                || bool(qobject_cast<QCheckBox *>(button)) != checks || insideButtonOrMenu(button->parentWidget()))
                continue;
            QPointer<QWidget> window(form);
            QPointer<QAbstractButton> target(button);
            list.append({QString(), [this, window, target]() -> QString {
                             if (!window || !target)
                                 return QStringLiteral("press on a button that went");
                             return pressButton(window, target);
                         }});
        }
    }
}

// Presses `button` in one of the ways a person has: the mouse, Space or Enter on the
// focused button, its access key, a digit key for an answer of the exam, or the action
// that assistive technology offers. Every way but a screen reader's Toggle and an
// ambiguous access key is a click, which must come exactly once.
QString Walker::pressButton(QWidget *form, QAbstractButton *button)
{
    enum class Way { Mouse, Space, Enter, AccessKey, Digit, Accessible };
    auto *choice = qobject_cast<ChoiceBox *>(button);
    auto *push = qobject_cast<QPushButton *>(button);
    const bool readOnly = choice && choice->isReadOnly();
    const QKeySequence accessKey = QKeySequence::mnemonic(button->text());
    const QStringList accessible = accessibleActions(button);
    static const QRegularExpression check(QStringLiteral("^Check([1-4])$"));
    const auto match = check.match(button->objectName());
    const int answer = form == m_examForm && match.hasMatch() ? match.captured(1).toInt() : 0;

    QList<Way> ways;
    if (!readOnly)
        ways << Way::Mouse;
    // The exam information window sees every key before its controls: a typed key
    // closes it, which the walk's keys on windows do.
    if (tabReaches(button) && form->objectName() != names::frmSplash) {
        ways << Way::Space;
        if ((choice && !readOnly) || (push && (push->autoDefault() || push->isDefault())))
            ways << Way::Enter;
    }
    if (!accessKey.isEmpty())
        ways << Way::AccessKey;
    if (answer)
        ways << Way::Digit;
    // A read-only choice is tried with Toggle whether or not it offers it.
    if (!accessible.isEmpty() || readOnly)
        ways << Way::Accessible;
    if (ways.isEmpty())
        return QStringLiteral("%1.%2: no way to press it").arg(form->objectName(), button->objectName());
    const Way way = ways.at(std::uniform_int_distribution<int>(0, ways.size() - 1)(m_random));

    const QString window = form->objectName();
    const QString name = button->objectName();
    QString what;
    QString action;
    bool clickExpected = !readOnly;
    switch (way) {
    case Way::Mouse: what = QStringLiteral("click"); break;
    case Way::Space: what = QStringLiteral("Space on"); break;
    case Way::Enter: what = QStringLiteral("Enter on"); break;
    case Way::AccessKey:
        what = accessKey.toString() + QStringLiteral(" for");
        if (!onlyAccessKey(form, accessKey, button)) {
            what += QStringLiteral(" (ambiguous)");
            clickExpected = false;
        }
        break;
    case Way::Digit: what = QStringLiteral("key %1 for").arg(answer); break;
    case Way::Accessible:
        action = readOnly ? QAccessibleActionInterface::toggleAction()
                          : accessible.at(std::uniform_int_distribution<int>(0, accessible.size() - 1)(m_random));
        what = QStringLiteral("accessible %1 on").arg(action);
        clickExpected = clickExpected && action == QAccessibleActionInterface::pressAction();
        break;
    }
    what = QStringLiteral("%1 %2.%3").arg(what, window, name);

    QWidget *focus = form->focusWidget();
    const bool ticks = answer && (way == Way::Digit ? digitTicks(form, answer) : way != Way::AccessKey || clickExpected);
    if (way == Way::Digit && !ticks)
        what += takesText(focus) ? QStringLiteral(" (typed into %1)").arg(focus->objectName())
                                 : QStringLiteral(" (the answer cannot be ticked)");
    if (ticks)
        what += noteTick(form, answer);

    const bool exits = window == names::Form3 && name == controls::CmdExit;
    const int examCode = m_app->app().state().ExamCode;
    const bool checkedBefore = button->isChecked();
    int clicks = 0;
    const QMetaObject::Connection counting = QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QPointer<QAbstractButton> target(button);
    switch (way) {
    case Way::Mouse:
        sendClick(button, clickPoint(button));
        break;
    case Way::Space:
    case Way::Enter:
        button->setFocus(Qt::TabFocusReason);
        if (way == Way::Space)
            sendKey(form, button, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        else
            sendKey(form, button, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        break;
    case Way::AccessKey: {
        QWidget *receiver = focus && form->isAncestorOf(focus) ? focus : form;
        sendKey(form, receiver, accessKey[0].key(), accessKey[0].keyboardModifiers(), QString());
        finishAnimatedClick(target);
        break;
    }
    case Way::Digit:
        sendKey(form, focus && form->isAncestorOf(focus) ? focus : form, Qt::Key_0 + answer, Qt::NoModifier,
                QString::number(answer));
        break;
    case Way::Accessible:
        doAccessibleAction(button, action);
        finishAnimatedClick(target);
        break;
    }
    QObject::disconnect(counting);

    if (exits && clicks > 0) {
        m_exitRun = true;
        m_exitExamCode = examCode;
    }
    // The digit is a shortcut of the window, not a press of the box.
    if (way == Way::Digit)
        clicks = ticks ? 1 : 0;
    // A read-only choice may report a click that changes nothing; an ambiguous access key
    // moves the focus to one of its owners, which one the toolkit decides.
    if (clickExpected ? clicks != 1 : clicks != 0 && !readOnly && way != Way::AccessKey)
        m_pressFailure = QStringLiteral("%1 clicked it %2 times").arg(what).arg(clicks);
    if (target && readOnly && target->isChecked() != checkedBefore)
        m_pressFailure = QStringLiteral("%1 changed a read-only choice").arg(what);
    // Toggle turns a box over; the option that is on stays on, as it does for a click.
    const bool stays = checkedBefore && target && target->autoExclusive();
    if (target && !readOnly && action == QAccessibleActionInterface::toggleAction()
        && (target->isChecked() == checkedBefore) != stays)
        m_pressFailure = QStringLiteral("%1 left the box as it was").arg(what);
    return what;
}

// Whether digit key `answer` on `form` ticks or clears that answer: on the exam window,
// unless the focus is where text is typed, which takes the digit.
bool Walker::digitTicks(QWidget *form, int answer) const
{
    if (form != m_examForm || !form->isVisible() || takesText(form->focusWidget()))
        return false;
    auto *box = form->findChild<QCheckBox *>(QStringLiteral("Check%1").arg(answer));
    return box && box->isEnabled();
}

// A tick of answer `answer` on the exam window: the model learns it before it is made.
QString Walker::noteTick(QWidget *form, int answer)
{
    auto *text1 = form->findChild<QLineEdit *>(controls::Text1);
    const QString id = text1 ? text1->text() : QString();
    if (id.isEmpty() || !m_expected[m_examOfForm].contains(id.toLongLong()))
        return QString();
    int &choice = m_expected[m_examOfForm][id.toLongLong()][answer - 1];
    choice = choice ? 0 : 1;
    m_modelChanged = true;
    return QStringLiteral(" (exam%1 ID %2 -> %3)").arg(m_examOfForm).arg(id).arg(choice);
}

// Acts on a label that acts as a button, or a link: the mouse, Space or Enter with the
// focus on it, or a screen reader's Press. Each is one click.
QString Walker::pressLabel(QWidget *form, QWidget *widget)
{
    enum class Way { Mouse, Space, Enter, Accessible };
    auto *label = qobject_cast<ClickLabel *>(widget);
    const QStringList accessible = accessibleActions(widget);
    QList<Way> ways{Way::Mouse};
    if (tabReaches(widget))
        ways << Way::Space << Way::Enter;
    if (accessible.contains(QAccessibleActionInterface::pressAction()))
        ways << Way::Accessible;
    const Way way = ways.at(std::uniform_int_distribution<int>(0, ways.size() - 1)(m_random));
    static const char *const wayNames[] = {"click", "Space on", "Enter on", "accessible Press on"};
    const QString what = QStringLiteral("%1 %2.%3").arg(QLatin1String(wayNames[int(way)]), form->objectName(),
                                                       widget->objectName());

    int clicks = 0;
    QMetaObject::Connection counting;
    if (label)
        counting = QObject::connect(label, &ClickLabel::clicked, [&clicks] { ++clicks; });
    const qsizetype opened = m_app->launcher().urls.size();
    const auto *link = qobject_cast<HyperLink *>(widget);
    const bool opens = link && !link->url().isEmpty();
    switch (way) {
    case Way::Mouse:
        sendClick(widget, widget->rect().center());
        break;
    case Way::Space:
    case Way::Enter:
        widget->setFocus(Qt::TabFocusReason);
        sendKey(form, widget, way == Way::Space ? Qt::Key_Space : Qt::Key_Return, Qt::NoModifier,
                way == Way::Space ? QStringLiteral(" ") : QStringLiteral("\r"));
        break;
    case Way::Accessible:
        doAccessibleAction(widget, QAccessibleActionInterface::pressAction());
        break;
    }
    QObject::disconnect(counting);
    if (label && clicks != 1)
        m_pressFailure = QStringLiteral("%1 clicked it %2 times").arg(what).arg(clicks);
    if (opens && m_app->launcher().urls.size() != opened + 1)
        m_pressFailure = QStringLiteral("%1 opened %2 pages").arg(what).arg(m_app->launcher().urls.size() - opened);
    return what;
}

Walker::Action Walker::tickBurst()
{
    return {QString(), [this]() -> QString {
                QList<QPointer<QTimer>> timers;
                for (QWidget *form : forms(false)) {
                    for (QTimer *timer : form->findChildren<QTimer *>(controls::Timer1)) {
                        if (timer->isActive())
                            timers.append(timer);
                    }
                }
                qint64 toEnd = 0;
                if (auto *exam = m_app->app().windows().find<Form211>(names::Form211);
                    exam && exam->isLoaded())
                    toEnd = qint64(m_profile.examMinutes) * 60 - exam->elapsedSeconds();
                std::uniform_int_distribution<int> pick(0, 99);
                const int kind = pick(m_random);
                qint64 seconds;
                if (kind < 50)
                    seconds = std::uniform_int_distribution<int>(1, 3)(m_random);
                else if (kind < 80 || toEnd <= 0)
                    seconds = std::uniform_int_distribution<int>(1, 90)(m_random);
                else if (kind < 90)
                    seconds = toEnd;  // to the very end of the countdown
                else
                    seconds = std::uniform_int_distribution<qint64>(1, toEnd)(m_random);
                // A second passes for every clock at once, hidden windows' clocks too.
                for (qint64 s = 0; s < seconds; ++s) {
                    for (const QPointer<QTimer> &timer : std::as_const(timers)) {
                        if (timer && timer->isActive())
                            QMetaObject::invokeMethod(timer.data(), "timeout");
                    }
                }
                return QStringLiteral("%1 s of clock ticks").arg(seconds);
            }};
}

QList<Walker::Action> Walker::actions(Kind kind)
{
    QList<Action> list;
    switch (kind) {
    case Kind::Menu:
        for (QWidget *form : forms(true)) {
            for (QMenuBar *bar : form->findChildren<QMenuBar *>()) {
                for (QAction *menu : bar->actions()) {
                    if (!menu->menu() || !menu->isEnabled() || !menu->isVisible())
                        continue;
                    for (QAction *item : menu->menu()->actions()) {
                        if (item->isSeparator() || !item->isEnabled() || !item->isVisible())
                            continue;
                        QPointer<QAction> target(item);
                        const QString what = QStringLiteral("menu %1.%2").arg(form->objectName(), item->objectName());
                        list.append({what, [target, what] {
                                         if (target)
                                             target->trigger();
                                         return what;
                                     }});
                    }
                }
            }
        }
        break;
    case Kind::Button:
    case Kind::Check:
        addButtonActions(list, kind == Kind::Check);
        break;
    case Kind::ClickLabel:
        for (QWidget *form : forms(true)) {
            QList<QWidget *> clickable;
            for (ClickLabel *label : form->findChildren<ClickLabel *>())
                clickable.append(label);
            for (HyperLink *link : form->findChildren<HyperLink *>())
                clickable.append(link);
            for (QWidget *widget : clickable) {
                if (!widget->isVisible() || !widget->isEnabled())
                    continue;
                QPointer<QWidget> window(form);
                QPointer<QWidget> target(widget);
                list.append({QString(), [this, window, target]() -> QString {
                                 if (!window || !target)
                                     return QStringLiteral("press on a label that went");
                                 return pressLabel(window, target);
                             }});
            }
        }
        break;
    case Kind::Point:
        // A click anywhere on a window that is not a button or the menu bar (those have
        // actions of their own): frames, labels, text boxes, the window itself.
        for (QWidget *form : forms(true)) {
            QPointer<QWidget> window(form);
            list.append({QString(), [this, window]() -> QString {
                             if (!window)
                                 return QStringLiteral("click on a window that went");
                             const QPoint at(std::uniform_int_distribution<int>(0, qMax(0, window->width() - 1))(m_random),
                                             std::uniform_int_distribution<int>(0, qMax(0, window->height() - 1))(m_random));
                             QWidget *target = window->childAt(at);
                             if (!target)
                                 target = window;
                             const QString what = QStringLiteral("click %1 at %2,%3 (%4)")
                                                      .arg(window->objectName())
                                                      .arg(at.x())
                                                      .arg(at.y())
                                                      .arg(target->objectName());
                             if (insideButtonOrMenu(target))
                                 return what + QStringLiteral(": a button, left alone");
                             sendClick(target, target->mapFrom(window, at));
                             return what;
                         }});
        }
        break;
    case Kind::Key:
        for (QWidget *form : forms(true)) {
            QPointer<QWidget> window(form);
            list.append({QString(), [this, window]() -> QString {
                             static const struct
                             {
                                 int key;
                                 Qt::KeyboardModifiers modifiers;
                                 const char *text;
                                 const char *name;
                             } keys[] = {
                                 {Qt::Key_A, {}, "a", "a"},
                                 {Qt::Key_Q, {}, "q", "q"},
                                 {Qt::Key_1, {}, "1", "1"},
                                 {Qt::Key_3, {}, "3", "3"},
                                 {Qt::Key_Space, {}, " ", "Space"},
                                 {Qt::Key_Return, {}, "\r", "Return"},
                                 {Qt::Key_Escape, {}, "\x1b", "Escape"},
                                 {Qt::Key_Tab, {}, "\t", "Tab"},
                                 {Qt::Key_Backspace, {}, "\b", "Backspace"},
                                 {Qt::Key_Down, {}, "", "Down"},
                                 {Qt::Key_F1, {}, "", "F1"},
                                 {Qt::Key_T, Qt::ControlModifier, "\x14", "Ctrl+T"},
                             };
                             if (!window)
                                 return QStringLiteral("key on a window that went");
                             const auto &key = keys[std::uniform_int_distribution<int>(0, std::size(keys) - 1)(m_random)];
                             // A key on a focused button is a click of it, which the button
                             // actions do; the key goes to the window then.
                             QWidget *target = window->focusWidget();
                             if (!target || !window->isAncestorOf(target) || qobject_cast<QAbstractButton *>(target))
                                 target = window;
                             QString what = QStringLiteral("key %1 on %2.%3")
                                                .arg(QLatin1String(key.name), window->objectName(), target->objectName());
                             const int digit = key.key - Qt::Key_0;
                             if (digit >= 1 && digit <= 4 && digitTicks(window, digit))
                                 what += noteTick(window, digit);
                             sendKey(window, target, key.key, key.modifiers, QString::fromLatin1(key.text));
                             return what;
                         }});
        }
        break;
    case Kind::CloseBox:
        for (QWidget *form : forms(true)) {
            if (!hasCloseBox(form))
                continue;
            QPointer<QWidget> window(form);
            const QString name = form->objectName();
            list.append({QString(), [this, window, name]() -> QString {
                             if (name == names::Form3) {
                                 m_exitRun = true;
                                 m_exitExamCode = m_app->app().state().ExamCode;
                             }
                             if (window)
                                 window->close();
                             return QStringLiteral("close box of %1").arg(name);
                         }});
        }
        break;
    case Kind::Ticks:
        for (QWidget *form : forms(false)) {
            const auto timers = form->findChildren<QTimer *>(controls::Timer1);
            if (std::any_of(timers.begin(), timers.end(), [](QTimer *t) { return t->isActive(); })) {
                list.append(tickBurst());
                break;
            }
        }
        break;
    case Kind::Kill:
        // The program killed at any moment and started again on the same files, as after
        // a crash or a power cut: no step of any window runs.
        list.append({QString(), [this]() -> QString {
                         m_killed = true;
                         ++m_kills;
                         startProgram();
                         return QStringLiteral("kill and start again (%1)").arg(m_kills);
                     }});
        break;
    case Kind::KindCount:
        break;
    }
    return list;
}

bool Walker::fail(QString *failure, const QString &why)
{
    *failure = why;
    return false;
}

bool Walker::step(int number, QString *failure)
{
    m_step = number;
    m_asked.clear();
    m_exitRun = false;
    m_killed = false;
    m_pressFailure.clear();
    m_sessionsBefore = m_sessions;
    m_scoreSheetBefore = m_app->app().windows().instance(names::Form3) != nullptr;
    const qsizetype promptsBefore = m_app->dialogs().prompts.size();
    const QString name = randomName();
    m_app->dialogs().promptAnswers = {name};

    // How often each kind of action is picked, among the kinds the windows offer now.
    static const int weights[int(Kind::KindCount)] = {14, 30, 30, 10, 3, 4, 3, 10, 2};
    QList<Action> offered[int(Kind::KindCount)];
    int total = 0;
    for (int k = 0; k < int(Kind::KindCount); ++k) {
        offered[k] = actions(Kind(k));
        if (!offered[k].isEmpty())
            total += weights[k];
    }
    if (total == 0)
        return fail(failure, QStringLiteral("the user has nothing to do: no window offers an action"));
    int pick = std::uniform_int_distribution<int>(0, total - 1)(m_random);
    int kind = 0;
    for (; kind < int(Kind::KindCount); ++kind) {
        if (offered[kind].isEmpty())
            continue;
        if (pick < weights[kind])
            break;
        pick -= weights[kind];
    }
    const QList<Action> &choices = offered[kind];
    const Action &action = choices.at(std::uniform_int_distribution<int>(0, choices.size() - 1)(m_random));

    const QString what = action.run();
    log(QStringLiteral("#%1 %2").arg(number).arg(what));
    // A kill leaves a new program with dialogs of its own.
    FakeDialogs &dialogs = m_app->dialogs();
    if (!m_killed && dialogs.prompts.size() > promptsBefore)
        log(QStringLiteral("    name prompt answered %1").arg(name.isNull() ? QStringLiteral("Cancel")
                                                                            : QLatin1Char('"') + name + QLatin1Char('"')));
    for (const Asked &asked : std::as_const(m_asked))
        log(QStringLiteral("    message \"%1\" [%2] answered %3")
                .arg(shortText(asked.text), buttonNames(asked.offered), buttonNames(asked.answer)));
    dialogs.promptAnswers.clear();
    // What the event loop would deliver now, except the clocks, which only the walk
    // moves: posted events, then the windows that went.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    return check(failure);
}

bool Walker::check(QString *failure)
{
    if (!m_pressFailure.isEmpty())
        return fail(failure, m_pressFailure);
    // Every message box was answered, with a button it offered, under a title.
    for (const Asked &asked : std::as_const(m_asked)) {
        if (asked.offered == QMessageBox::NoButton)
            return fail(failure, QStringLiteral("a message box offered no button: ") + asked.text);
        if (asked.title.isEmpty())
            return fail(failure, QStringLiteral("a message box without a title: ") + asked.text);
        for (const char *text : failureTexts) {
            if (asked.text.contains(QLatin1String(text)))
                return fail(failure, QStringLiteral("the shipped files gave an error: ") + asked.text);
        }
    }
    if (!m_app->dialogs().answers.isEmpty())
        return fail(failure, QStringLiteral("a message box is still waiting for its answer"));

    if (m_app->ended) {
        const bool quit = std::any_of(m_asked.begin(), m_asked.end(), [](const Asked &a) {
            return a.text == quitQuestion && a.answer == QMessageBox::Yes;
        });
        if (!quit)
            return fail(failure, QStringLiteral("the program ended without the Quit question answered Yes"));
        if (!forms(true).isEmpty())
            return fail(failure, QStringLiteral("the program ended and left a window on screen"));
        if (!checkDatabase(failure))
            return false;
        log(QStringLiteral("    the program ended; started again"));
        startProgram();
        return check(failure);
    }

    // Exit clears the choices of the exam it ends.
    if (m_exitRun && m_exitExamCode >= 1 && m_exitExamCode <= 3) {
        for (Choices &choices : m_expected[m_profile.examFor(m_exitExamCode)])
            choices = {0, 0, 0, 0};
        m_modelChanged = true;
        log(QStringLiteral("    Exit clears exam%1").arg(m_profile.examFor(m_exitExamCode)));
    }
    // checkWindows() takes the Exit as seen.
    const int exited = m_exitRun && isExam(m_exitExamCode) ? m_profile.examFor(m_exitExamCode) : 0;
    return followExamStart(failure) && checkDatabase(failure) && checkWindows(failure)
        && checkProgress(failure, exited);
}

bool Walker::followExamStart(QString *failure)
{
    static const QRegularExpression interrupted(
        QStringLiteral("^Exam #(\\d) was interrupted after (\\d+) of (\\d+) questions were answered\\. Continue it\\?$"));
    Application &app = m_app->app();
    bool continued = false;
    for (const Asked &asked : std::as_const(m_asked)) {
        if (asked.text == QStringLiteral("Clear the history of every exam? The %1 attempts recorded so far cannot be "
                                          "brought back.")
                              .arg(m_attempts)
            && asked.answer == QMessageBox::Yes) {
            log(QStringLiteral("    history cleared"));
            m_attempts = 0;
            m_modelChanged = true;
            continue;
        }
        const auto match = interrupted.match(asked.text);
        if (!match.hasMatch())
            continue;
        const int exam = m_profile.examFor(match.captured(1).toInt());
        const Session session = m_sessionsBefore.value(exam);
        if (!m_sessionsBefore.contains(exam) || session.scored)
            return fail(failure, QStringLiteral("asked to continue exam %1, which has no session to continue").arg(exam));
        int answered = 0;
        for (qint64 id : session.order) {
            const Choices c = m_expected[exam].value(id);
            answered += c[0] || c[1] || c[2] || c[3] ? 1 : 0;
        }
        if (match.captured(2).toInt() != answered || match.captured(3).toInt() != session.order.size())
            return fail(failure, QStringLiteral("\"%1\": the walk answered %2 of %3").arg(asked.text).arg(answered)
                                     .arg(session.order.size()));
        if (asked.answer == QMessageBox::Yes) {
            continued = true;
            // Straight into the exam, where it stood when the session was last saved.
            auto *exam211 = app.windows().find<Form211>(names::Form211);
            if (!exam211 || !exam211->isVisible())
                return fail(failure, QStringLiteral("Yes to continue did not show the exam window"));
            if (exam211->elapsedSeconds() != session.seconds)
                return fail(failure, QStringLiteral("the exam continued at %1 s, its session says %2 s")
                                         .arg(exam211->elapsedSeconds())
                                         .arg(session.seconds));
            if (app.state().QuestionNumber != qBound(1, session.question, int(session.order.size())))
                return fail(failure, QStringLiteral("the exam continued at question %1, its session says %2")
                                         .arg(app.state().QuestionNumber)
                                         .arg(session.question));
            if (app.state().CandidateName != session.candidate)
                return fail(failure, QStringLiteral("the exam continued for \"%1\", its session names \"%2\"")
                                         .arg(app.state().CandidateName, session.candidate));
            log(QStringLiteral("    exam%1 continued at question %2, %3 s").arg(exam).arg(session.question)
                    .arg(session.seconds));
        } else {
            for (Choices &choices : m_expected[exam])
                choices = {0, 0, 0, 0};
            m_modelChanged = true;
            log(QStringLiteral("    exam%1 not continued: its answers cleared").arg(exam));
        }
    }

    // A new exam window that does not continue one starts with no tick at all.
    Window *examWindow = app.windows().instance(names::Form211);
    QWidget *examForm = examWindow ? examWindow->form() : nullptr;
    if (examForm && examForm != m_examForm && !continued) {
        const int exam = m_profile.examFor(app.state().ExamCode);
        for (Choices &choices : m_expected[exam])
            choices = {0, 0, 0, 0};
        m_modelChanged = true;
    }
    // A new score sheet records its exam once. A sheet with no exam behind it (the exhibit
    // viewer's Return while ExamCode names an exam not started) records nothing.
    if (!m_scoreSheetBefore && app.windows().instance(names::Form3) && app.windows().instance(names::Form211)
        && isExam(app.state().ExamCode)) {
        ++m_attempts;
        m_modelChanged = true;
    }
    return true;
}

bool Walker::readSessions(QString *failure)
{
    m_sessions.clear();
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'tblSession'")) || !query.next())
        return fail(failure, query.lastError().text());
    if (query.value(0).toInt() == 0)
        return true;
    // The program creates both tables together; the order lives in tblSessionOrder.
    if (!query.exec(QStringLiteral("SELECT s.exam, s.candidate, s.seconds_used, s.question, o.question_order, s.scored"
                                   " FROM tblSession s LEFT JOIN tblSessionOrder o ON o.exam = s.exam")))
        return fail(failure, query.lastError().text());
    while (query.next()) {
        Session session;
        session.candidate = query.value(1).toString();
        session.seconds = query.value(2).toLongLong();
        session.question = query.value(3).toInt();
        for (const QString &id : query.value(4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            session.order.append(id.toLongLong());
        session.scored = query.value(5).toInt() != 0;
        m_sessions.insert(query.value(0).toInt(), session);
    }
    return true;
}

bool Walker::checkProgress(QString *failure, int exited)
{
    Application &app = m_app->app();
    Windows &windows = app.windows();
    // An exam on screen has its session, with its draw, its candidate and its time, saved
    // at most 15 s ago.
    if (auto *exam = windows.find<Form211>(names::Form211); exam && exam->isLoaded() && !m_drawn.isEmpty()) {
        const Session session = m_sessions.value(m_examOfForm);
        if (!m_sessions.contains(m_examOfForm) || session.scored)
            return fail(failure, QStringLiteral("exam%1 runs without a session").arg(m_examOfForm));
        if (session.order != m_drawn)
            return fail(failure, QStringLiteral("the session of exam%1 holds another order than the draw").arg(m_examOfForm));
        if (session.candidate != app.state().CandidateName)
            return fail(failure, QStringLiteral("the session of exam%1 names \"%2\", the exam \"%3\"")
                                     .arg(m_examOfForm)
                                     .arg(session.candidate, app.state().CandidateName));
        const qint64 behind = exam->elapsedSeconds() - session.seconds;
        if (behind < 0 || behind >= 15)
            return fail(failure, QStringLiteral("the session of exam%1 is %2 s behind its countdown")
                                     .arg(m_examOfForm)
                                     .arg(behind));
    }
    // A score sheet's exam is scored.
    if (windows.instance(names::Form3) && windows.instance(names::Form211) && isExam(app.state().ExamCode)) {
        const int exam = m_profile.examFor(app.state().ExamCode);
        if (!m_sessions.value(exam).scored)
            return fail(failure, QStringLiteral("the score sheet of exam%1 left its session unscored").arg(exam));
    }
    // After Exit the exam has no session.
    if (exited && m_sessions.contains(exited))
        return fail(failure, QStringLiteral("Exit left the session of exam%1").arg(exited));

    QSqlQuery query(m_db);
    int attempts = 0;
    if (query.exec(QStringLiteral("SELECT count(*) FROM tblAttempt")) && query.next())
        attempts = query.value(0).toInt();
    if (attempts != m_attempts)
        return fail(failure, QStringLiteral("the history holds %1 attempts, the walk finished %2").arg(attempts).arg(m_attempts));
    return true;
}

bool Walker::checkDatabase(QString *failure)
{
    QSqlQuery query(m_db);
    // Nothing written since the last full look, and the walk expects nothing new: the
    // file is as it was then.
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return fail(failure, query.lastError().text());
    const qint64 version = query.value(0).toLongLong();
    if (version == m_checkedVersion && !m_modelChanged)
        return true;
    m_drawn.clear();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM showans")) || !query.next())
        return fail(failure, QStringLiteral("showans: ") + query.lastError().text());
    if (query.value(0).toInt() > 1)
        return fail(failure, QStringLiteral("showans holds %1 rows").arg(query.value(0).toInt()));
    if (!query.exec(QStringLiteral("SELECT count(*) - count(DISTINCT ID) FROM tblRandom")) || !query.next())
        return fail(failure, QStringLiteral("tblRandom: ") + query.lastError().text());
    if (query.value(0).toInt() != 0)
        return fail(failure, QStringLiteral("tblRandom holds an ID twice"));
    query.finish();

    const int changed = changedKeyRows();
    if (changed != 0)
        return fail(failure, changed < 0 ? QStringLiteral("the key tables cannot be read: ") + m_db.lastError().text()
                                         : QStringLiteral("%1 rows of the key tables changed").arg(changed));

    for (auto table = m_expected.cbegin(); table != m_expected.cend(); ++table) {
        if (!query.exec(QStringLiteral("SELECT ID, correctanswer1, correctanswer2, correctanswer3, correctanswer4"
                                       " FROM exam%1")
                            .arg(table.key())))
            return fail(failure, query.lastError().text());
        int rows = 0;
        while (query.next()) {
            ++rows;
            const qint64 id = query.value(0).toLongLong();
            const Choices expected = table->value(id, {-1, -1, -1, -1});
            for (int n = 0; n < 4; ++n) {
                const QVariant value = query.value(n + 1);
                if (value.typeId() != QMetaType::LongLong || (value.toInt() != 0 && value.toInt() != 1))
                    return fail(failure, QStringLiteral("exam%1 ID %2 choice %3 holds %4")
                                             .arg(table.key())
                                             .arg(id)
                                             .arg(n + 1)
                                             .arg(value.toString()));
                if (value.toInt() != expected[n])
                    return fail(failure, QStringLiteral("exam%1 ID %2 choice %3 holds %4, the walk ticked %5")
                                             .arg(table.key())
                                             .arg(id)
                                             .arg(n + 1)
                                             .arg(value.toInt())
                                             .arg(expected[n]));
            }
        }
        if (rows != table->size())
            return fail(failure, QStringLiteral("exam%1 holds %2 rows instead of %3").arg(table.key()).arg(rows).arg(table->size()));
    }

    if (!query.exec(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no")))
        return fail(failure, query.lastError().text());
    while (query.next())
        m_drawn.append(query.value(0).toLongLong());
    query.finish();
    if (!readSessions(failure))
        return false;
    m_checkedVersion = version;
    m_modelChanged = false;
    return true;
}

bool Walker::checkWindows(QString *failure)
{
    Application &app = m_app->app();
    Windows &windows = app.windows();
    const ProgramState &state = app.state();

    if (forms(true).isEmpty())
        return fail(failure, QStringLiteral("no window is on screen"));

    if (m_exitRun) {
        for (const QString &name : {names::Form211, names::Form3, names::wrongAnswerWindow(1),
                                    names::wrongAnswerWindow(2), names::wrongAnswerWindow(3), names::Form2C}) {
            if (windows.instance(name))
                return fail(failure, QStringLiteral("%1 is still there after Exit").arg(name));
        }
        if (state.ExamCode != 0 || state.QuestionNumber != 0 || state.WrongAnswerCode != 0)
            return fail(failure, QStringLiteral("Exit left ExamCode %1, QuestionNumber %2, WrongAnswerCode %3")
                                     .arg(state.ExamCode)
                                     .arg(state.QuestionNumber)
                                     .arg(state.WrongAnswerCode));
        if (!windows.isVisible(names::Form1))
            return fail(failure, QStringLiteral("Exit did not bring the main window back"));
        m_exitRun = false;
    }

    if (windows.isVisible(names::Form211) && windows.isVisible(names::Form3))
        return fail(failure, QStringLiteral("the exam window and the score sheet are both on screen"));

    // The exam window: the question on screen is a drawn one, at the position its number
    // says, with the choices the walk ticked.
    Window *exam = windows.instance(names::Form211);
    QWidget *examForm = exam ? exam->form() : nullptr;
    if (examForm != m_examForm) {
        m_examForm = examForm;
        if (examForm)
            m_examOfForm = m_profile.examFor(state.ExamCode);
    }
    if (examForm) {
        const QString id = examForm->findChild<QLineEdit *>(controls::Text1)->text();
        const qsizetype position = m_drawn.indexOf(id.toLongLong()) + 1;
        if (id.isEmpty() || position == 0)
            return fail(failure, QStringLiteral("the exam window shows ID \"%1\", not a drawn question").arg(id));
        if (position != state.QuestionNumber)
            return fail(failure, QStringLiteral("the exam window shows question %1 of the draw as number %2")
                                     .arg(position)
                                     .arg(state.QuestionNumber));
        const QString shown = examForm->findChild<QLabel *>(controls::LblRec_Count)->text();
        if (shown != QString::number(state.QuestionNumber))
            return fail(failure, QStringLiteral("the exam window says question %1, QuestionNumber is %2")
                                     .arg(shown)
                                     .arg(state.QuestionNumber));
        const Choices expected = m_expected[m_examOfForm].value(id.toLongLong(), {-1, -1, -1, -1});
        for (int n = 0; n < 4; ++n) {
            auto *box = examForm->findChild<QCheckBox *>(QStringLiteral("Check%1").arg(n + 1));
            if (int(box->isChecked()) != expected[n])
                return fail(failure, QStringLiteral("the exam window shows choice %1 of ID %2 as %3, the walk ticked %4")
                                         .arg(n + 1)
                                         .arg(id)
                                         .arg(int(box->isChecked()))
                                         .arg(expected[n]));
        }
    }

    // The Show Answer window shows the question handed over through showans.
    if (Window *showAnswer = windows.instance(names::Form5); showAnswer && showAnswer->form()) {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SELECT id FROM showans")))
            return fail(failure, query.lastError().text());
        const QString handed = query.next() ? query.value(0).toString() : QString();
        const QString shown = showAnswer->form()->findChild<QLineEdit *>(QStringLiteral("text2_1"))->text();
        if (shown != handed)
            return fail(failure, QStringLiteral("Show Answer shows ID %1, showans names %2").arg(shown, handed));
    }

    // A review window's counter is the position of its question in the key table.
    for (int k = 1; k <= 3; ++k) {
        auto *review = windows.find<ReviewWindow>(names::reviewWindow(k));
        if (!review || !review->form())
            continue;
        const QString id = review->form()->findChild<QLineEdit *>(controls::Text1)->text();
        const int position = int(m_keyIds.value(k).indexOf(id.toLongLong())) + 1;
        const QString shown =
            review->form()->findChild<QLabel *>(QStringLiteral("LblRec_Count%1%1").arg(k))->text();
        if (position == 0 || review->counter() != position || shown != QString::number(position))
            return fail(failure, QStringLiteral("review %1 shows ID %2, question %3 of the key table, as number %4 (%5)")
                                     .arg(k)
                                     .arg(id)
                                     .arg(position)
                                     .arg(review->counter())
                                     .arg(shown));
    }

    // The history window's results are those of the scope its options say.
    if (Window *history = windows.instance(names::frmHistory); history && history->form()) {
        auto *allOfExam = history->form()->findChild<QAbstractButton *>(QStringLiteral("optExam"));
        auto *scope = history->form()->findChild<QLabel *>(QStringLiteral("lblScope"));
        static const QRegularExpression examScope(QStringLiteral("^(all \\d+ attempts|the one attempt) of "));
        if (allOfExam && scope && !scope->text().startsWith(QStringLiteral("No attempts"))
            && allOfExam->isChecked() != examScope.match(scope->text()).hasMatch())
            return fail(failure, QStringLiteral("the history window shows \"%1\" with %2 chosen")
                                     .arg(scope->text(), allOfExam->isChecked() ? QStringLiteral("all attempts of the exam")
                                                                                : QStringLiteral("the selected attempt")));
    }

    // The exhibit viewer is on screen only with an image.
    if (Window *viewer = windows.instance(names::Form2C); viewer && viewer->isVisible()) {
        auto *picture = viewer->form()->findChild<QLabel *>(controls::Picture1);
        if (!picture || picture->pixmap().isNull())
            return fail(failure, QStringLiteral("the exhibit viewer is on screen without an image"));
    }
    return true;
}

} // namespace vextor
