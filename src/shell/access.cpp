/*
 * Gives the custom controls accessibility. A factory, installed once, maps ChoiceBox, ValueLabel,
 * Announcer and widgets with a PressFilter to their own interfaces, and each of those classes
 * calls a11y::install in its constructor. The a11y helpers set names, keep a check box named after
 * its answer text and spell out durations. ChoiceBox also makes read-only work: it refuses any
 * toggle not made through setShown.
 */
#include "access.h"

#include "clicklabel.h"
#include "pressfilter.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace vextor {

namespace {

// For example, "&Print && Save" becomes "Print & Save": the doubled ampersand is parked on a
// placeholder while the single ones are removed.
QString withoutAccessKey(QString text)
{
    // "&&" is a literal ampersand, "&x" marks the access key.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

class ChoiceBoxAccessible : public QAccessibleWidget
{
public:
    explicit ChoiceBoxAccessible(ChoiceBox *box)
        : QAccessibleWidget(box, QAccessible::CheckBox)
    {
    }

    ChoiceBox *box() const { return static_cast<ChoiceBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // With no accessible name set, the name is the box's own text without its access-key
        // marker.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutAccessKey(box()->text());
        return QAccessibleWidget::text(t);
    }

    // Checked and read-only come from the box at each query, so assistive tools see a refused
    // toggle as it really stands.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = box()->isChecked();
        state.readOnly = box()->isReadOnly();
        return state;
    }

    // Toggle is offered only while the box is enabled and editable; doAction checks again, because
    // a request can come after that has changed.
    QStringList actionNames() const override
    {
        QStringList names;
        if (box()->isEnabled() && !box()->isReadOnly())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == toggleAction()) {
            if (box()->isEnabled() && !box()->isReadOnly())
                box()->toggle();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// The name stays; the text shown is the value, read on demand.
class ValueLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    // The role is static text; the name given in ValueLabel's constructor stays, and the value is
    // the label's current text.
    explicit ValueLabelAccessible(ValueLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString shown() const { return static_cast<QLabel *>(widget())->text(); }

    // Exposing the text interface lets screen readers read the value as text.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    // Text interface: the shown text, read-only, nothing selected.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Offsets are clamped, and a negative end means the end of the text: on "12", (1, -1) gives
    // "2" and (-3, 5) gives "12".
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // There are no attributes, reported as an empty range at the offset.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

// A control that acts as a button (PressFilter) is one, or a link; a ClickLabel without a
// receiver of its click is a picture.
class PressableAccessible : public QAccessibleWidget
{
public:
    PressableAccessible(QWidget *control, PressFilter *press)
        : QAccessibleWidget(control, press->role())
        , m_press(press)
    {
    }

    // Anything that is not a ClickLabel counts as pressable; a ClickLabel counts only when acts()
    // is true.
    bool pressable() const
    {
        const auto *label = qobject_cast<const ClickLabel *>(widget());
        return !label || label->acts();
    }

    // A ClickLabel that does not act is shown as a picture, not a button.
    QAccessible::Role role() const override { return pressable() ? m_press->role() : QAccessible::Graphic; }

    QString text(QAccessible::Text t) const override
    {
        // A label with no accessible name is named from its text without the access-key marker.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                return withoutAccessKey(label->text());
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (pressable() && widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // The press goes through the filter, the same path the control's own press takes.
        if (action == pressAction()) {
            m_press->press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    PressFilter *m_press;
};

// An announcer is not a widget, so its parent is the application's interface; it has no children,
// and its name is the text last announced.
class AnnouncerAccessible : public QAccessibleObject
{
public:
    explicit AnnouncerAccessible(Announcer *announcer)
        : QAccessibleObject(announcer)
    {
    }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<Announcer *>(object())->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return QAccessible::State(); }
};

// Asked for each class of an object, most derived first; the class must be complete, so a
// base class's constructor never gets one of these.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Order counts: a ChoiceBox or ValueLabel gets its own interface even if it also has a
    // PressFilter. Returning nullptr leaves the object to Qt's default interfaces.
    if (auto *box = qobject_cast<ChoiceBox *>(object))
        return new ChoiceBoxAccessible(box);
    if (auto *label = qobject_cast<ValueLabel *>(object))
        return new ValueLabelAccessible(label);
    // Only widgets get the pressable interface; any other object with a filter falls through.
    if (auto *press = PressFilter::of(object); press && object->isWidgetType())
        return new PressableAccessible(static_cast<QWidget *>(object), press);
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return new AnnouncerAccessible(announcer);
    return nullptr;
}

} // namespace

namespace a11y {

void install()
{
    // The initializer of a function-local static runs only once, so every later call leaves the
    // factory list as it is.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void describe(QWidget *widget, const QString &name, const QString &description)
{
    widget->setAccessibleName(name);
    // An empty description leaves any earlier description in place.
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
}

void nameAfterAnswer(QAbstractButton *box, int n, QPlainTextEdit *answer)
{
    const QString prefix = QStringLiteral("Answer %1").arg(n);
    box->setAccessibleName(prefix);
    // The connection's context is the box, so it ends when the box is destroyed; text with only
    // whitespace leaves the name as the bare "Answer n".
    QObject::connect(answer, &QPlainTextEdit::textChanged, box, [box, answer, prefix] {
        const QString text = answer->toPlainText().simplified();
        box->setAccessibleName(text.isEmpty() ? prefix : prefix + QStringLiteral(": ") + text);
    });
}

QString spokenDuration(qint64 seconds)
{
    // Negative input counts as zero, and zero parts are left out: 3725 gives 1 hour, 62 % 60 = 2
    // minutes and 5 seconds, read as "1 hour 2 minutes 5 seconds"; 3600 gives "1 hour".
    seconds = qMax<qint64>(0, seconds);
    const qint64 parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    static const char *const units[3] = {"hour", "minute", "second"};
    QStringList said;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] > 0)
            said << QStringLiteral("%1 %2%3").arg(parts[i]).arg(QLatin1String(units[i]),
                                                                parts[i] == 1 ? QString() : QStringLiteral("s"));
    }
    return said.isEmpty() ? QStringLiteral("0 seconds") : said.join(QLatin1Char(' '));
}

} // namespace a11y

ChoiceBox::ChoiceBox(QWidget *parent)
    : QCheckBox(parent)
{
    a11y::install();
    // Every toggle passes through refuse, which undoes it on a read-only box.
    connect(this, &QAbstractButton::toggled, this, &ChoiceBox::refuse);
}

void ChoiceBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // The mouse goes through to the window, as it does over any text it cannot change;
    // Tab still reaches the box, so that a screen reader reads it.
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    // The box keeps tab focus but not click focus when read-only.
    setFocusPolicy(readOnly ? Qt::TabFocus : Qt::StrongFocus);
}

void ChoiceBox::setShown(bool checked)
{
    // The flag marks this change as the program's, so refuse lets it stand; bound values reach a
    // read-only box this way.
    m_setting = true;
    setChecked(checked);
    m_setting = false;
}

void ChoiceBox::refuse(bool checked)
{
    // Any other toggle of a read-only box is reversed at once, through setShown, so the reversal
    // is not refused in turn.
    if (m_readOnly && !m_setting)
        setShown(!checked);
}

void ChoiceBox::nextCheckState()
{
    // A click on a read-only box leaves its state as it is.
    if (!m_readOnly)
        QCheckBox::nextCheckState();
}

bool ChoiceBox::hitButton(const QPoint &pos) const
{
    // A read-only box reports no hit, so pressing it does nothing.
    return !m_readOnly && QCheckBox::hitButton(pos);
}

void ChoiceBox::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out, so keypad Enter counts as plain; any other modifier leaves
    // the key to QCheckBox.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && !m_readOnly) {
        click();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

ValueLabel::ValueLabel(const QString &accessibleName, QWidget *parent)
    : QLabel(parent)
{
    // The factory must be installed before the first accessibility query for this label.
    a11y::install();
    // With a name of its own a label raises no event when its text changes.
    setAccessibleName(accessibleName);
}

Announcer::Announcer(QObject *parent)
    : QObject(parent)
{
    a11y::install();
}

void Announcer::announce(const QString &text)
{
    // The text is stored before the events go out, since assistive tools read it back through
    // AnnouncerAccessible's name.
    m_text = text;
    QAccessibleEvent name(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    // Raising a show after the name change prompts screen readers to read the notification.
    QAccessibleEvent show(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&show);
    Q_EMIT announced(text);
}

} // namespace vextor
