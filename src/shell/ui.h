#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include "names.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace vextor {

// Building controls from their design values: places in twips (15 to a pixel at 96 DPI),
// fonts by the names the windows use (mapped to installed families at start-up), and the
// system colours the windows name.
namespace ui {

constexpr int px(int twips) { return (twips + 7) / 15; }

// The font families the windows name; installFontSubstitutions() maps each onto a family
// the set-up installs.
inline const QString SansSerif = QStringLiteral("MS Sans Serif");
inline const QString CourierNew = QStringLiteral("Courier New");
inline const QString Arial = QStringLiteral("Arial");
inline const QString ComicSans = QStringLiteral("Comic Sans MS");

QRect place(int left, int top, int width, int height);
QRect place(const QRect &twips);
QSize size(int width, int height);

QFont font(const QString &family, qreal points, bool bold = false, bool underline = false);
// Maps the font families the windows name onto families the set-up installs.
void installFontSubstitutions();

enum class SystemColor { Desktop, Menu, MenuBar, Highlight3D };
QColor systemColor(SystemColor which);

void setBackground(QWidget *widget, const QColor &color);
void setForeground(QWidget *widget, const QColor &color);

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &place);
// A label showing a value (a clock, a counter) that assistive technology reads under
// `accessibleName`, with no event when the value changes.
QLabel *valueLabel(QWidget *parent, const QString &name, const QString &text, const QRect &place,
                   const QString &accessibleName);
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QRect &place);
// A ChoiceBox (access.h): writable until its data view makes it read-only.
QCheckBox *check(QWidget *parent, const QString &name, const QRect &place);
QLineEdit *line(QWidget *parent, const QString &name, const QString &text, const QRect &place);
// Multi-line text box; `scrollBar` gives it a vertical scroll bar when needed.
QPlainTextEdit *textBox(QWidget *parent, const QString &name, const QString &text, const QRect &place,
                        bool scrollBar = true);
// Sets a label's text, and when the text is wider than the label, a smaller size of its
// font so that all of it shows: the places are fixed, the system's date forms are not.
void setFittedText(QLabel *label, const QString &text);
// Grows a label to the right and downward until each of `texts` fits it in the label's
// own font, where the installed face runs larger than the one the place was made for.
// The place (the top-left corner) stays and the label never shrinks: for a label with
// nothing beside it or below it.
void growToTexts(QLabel *label, const QStringList &texts);
// The clock `lblClock` of a window at `place`: "ClockDisplay" until its first tick, dark
// red bold MS Sans Serif 12 pt, centred in a single-line box. Every clock looks the same.
QLabel *clock(QWidget *form, const QRect &place, const QString &accessibleName);
// The window's Timer1: one tick a second once started.
QTimer *timer(QWidget *form, const QString &name = controls::Timer1);

// One answer of a question window (2 to 6 of them): its check box and its text box, by
// name, places in twips.
struct AnswerRow
{
    QString check;
    QRect checkPlace;
    QString text;
    QRect textPlace;
};
struct AnswerControls
{
    QCheckBox *check = nullptr;
    QPlainTextEdit *text = nullptr;
};
// Answer `n` (from 1) at `row`: the check box, then the text box in `font`, on
// `background` where that is valid. Assistive technology reads the text box as "Answer n"
// and the check box as "Answer n: " and the text the answer shows. Binding both to a data
// view and describing what a tick means are the window's.
AnswerControls answerRow(QWidget *form, int n, const AnswerRow &row, const QFont &font,
                         const QColor &background = QColor());

} // namespace ui

} // namespace vextor
