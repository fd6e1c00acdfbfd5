#pragma once

// What assistive technology (a screen reader, a switch device) reads of the windows and
// can do with them, beyond what Qt's own accessible interfaces give.
//
// Qt builds an accessible interface for a widget the first time anything asks for it and
// keeps it for the widget's life, choosing it by the widget's class at that moment. The
// classes below therefore set nothing that raises an accessibility event before their own
// constructor runs: a label constructed with its text would be described as a plain label
// for good. a11y::install() adds the interfaces of these classes; every constructor
// calls it, so nothing else has to.

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QString>

class QAbstractButton;
class QPlainTextEdit;

namespace vextor {

namespace a11y {

// Adds the program's accessible interfaces to Qt's. Runs once; later calls do nothing.
void install();

// The name and description assistive technology gives `widget`.
void describe(QWidget *widget, const QString &name, const QString &description = QString());

// Names choice box `box` "Answer n: " and the text of `answer`, kept current as the
// answer box shows another question.
void nameAfterAnswer(QAbstractButton *box, int n, QPlainTextEdit *answer);

// Seconds as they are said: "1 hour 14 minutes 59 seconds", "1 minute", "0 seconds".
QString spokenDuration(qint64 seconds);

} // namespace a11y

// A check box that can be made read-only: it then shows what its data view sets through
// the `shown` property and refuses every other change, by mouse, key, accessible action or
// a call of setChecked() or toggle() from elsewhere, and reports itself read-only. A
// writable box is an ordinary check box whose Enter acts as Space does.
class ChoiceBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ isChecked WRITE setShown)

public:
    explicit ChoiceBox(QWidget *parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // The value its view shows; the only change a read-only box takes.
    void setShown(bool checked);

protected:
    void nextCheckState() override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refuse(bool checked);

    bool m_readOnly = false;
    bool m_setting = false;
};

// A label that shows a value under a fixed name, such as a clock or a counter: assistive
// technology reads the name and, as the label's value and text, what it shows. A new text
// raises no accessibility event, so a clock ticking every second is not read out every
// second.
class ValueLabel : public QLabel
{
    Q_OBJECT

public:
    ValueLabel(const QString &accessibleName, QWidget *parent = nullptr);
};

// A status object that speaks: announce() gives it a text and shows it, which screen
// readers present as a notification whichever window is in front. It has no place on
// screen.
//
// Qt 6.4's AT-SPI bridge drops QAccessible::Alert; it delivers ObjectShow as
// "object:state-changed:showing", which Orca speaks for the notification role. The name
// change goes first because AT-SPI clients cache names and refresh them only on that
// event.
class Announcer : public QObject
{
    Q_OBJECT

public:
    explicit Announcer(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void announce(const QString &text);

Q_SIGNALS:
    void announced(const QString &text);

private:
    QString m_text;
};

} // namespace vextor
