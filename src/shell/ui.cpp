/*
 * Turns design values into widgets. Places in twips become pixels through px(), fonts come from
 * the design names, and colours are set through the widget's palette. Each builder makes a named
 * child of `parent` at a fixed geometry. The text helpers resize a label or its font to fit.
 * clock(), timer() and answerRow() combine these builders into the parts that several windows
 * share.
 */
#include "ui.h"

#include "access.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "names.h"

namespace vextor {

namespace ui {

QRect place(int left, int top, int width, int height)
{
    // Each edge is rounded on its own. For example, 1215 twips gives (1215 + 7) / 15 = 81 px, and
    // 7 twips gives 0 px.
    return QRect(px(left), px(top), px(width), px(height));
}

QRect place(const QRect &twips)
{
    return place(twips.x(), twips.y(), twips.width(), twips.height());
}

QSize size(int width, int height)
{
    return QSize(px(width), px(height));
}

QFont font(const QString &family, qreal points, bool bold, bool underline)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

void installFontSubstitutions()
{
    QFont::insertSubstitution(SansSerif, QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(Arial, QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(CourierNew, QStringLiteral("Liberation Mono"));
    // Left alone, fontconfig picks a script face for it.
    QFont::insertSubstitution(ComicSans, QStringLiteral("Comic Neue"));
}

// Fixed colours, not read from the running desktop. A value outside the switch falls through to an
// invalid QColor.
QColor systemColor(SystemColor which)
{
    switch (which) {
    case SystemColor::Desktop:
        return QColor(58, 110, 165);
    case SystemColor::Menu:
    case SystemColor::MenuBar:
        return QColor(212, 208, 200);
    case SystemColor::Highlight3D:
        return QColor(255, 255, 255);
    }
    return {};
}

void setBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // The widget's own background role and Window are both set, because different widget kinds
    // paint from different roles.
    palette.setColor(widget->backgroundRole(), color);
    palette.setColor(QPalette::Window, color);
    // Buttons fill their face from Button, and text editors fill their text area from Base, so
    // these need the colour as well.
    if (qobject_cast<QPushButton *>(widget))
        palette.setColor(QPalette::Button, color);
    if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QLineEdit *>(widget))
        palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    // Without auto-fill, a plain widget would not paint the Window colour behind itself.
    widget->setAutoFillBackground(true);
}

void setForeground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Covers the text roles of labels, editors and buttons alike; the background roles stay as
    // they were.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text, so a value that looks like markup shows as written.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QLabel *valueLabel(QWidget *parent, const QString &name, const QString &text, const QRect &place,
                   const QString &accessibleName)
{
    auto *label = new ValueLabel(accessibleName, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(place);
    return label;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    // A focused button answers Enter as well as Space, as desktop users expect.
    button->setAutoDefault(true);
    return button;
}

QCheckBox *check(QWidget *parent, const QString &name, const QRect &place)
{
    auto *box = new ChoiceBox(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QLineEdit *line(QWidget *parent, const QString &name, const QString &text, const QRect &place)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    return edit;
}

QPlainTextEdit *textBox(QWidget *parent, const QString &name, const QString &text, const QRect &place,
                        bool scrollBar)
{
    auto *edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    edit->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Tab moves focus to the next control instead of typing a tab character.
    edit->setTabChangesFocus(true);
    return edit;
}

void setFittedText(QLabel *label, const QString &text)
{
    label->setText(text);
    QFont font = label->font();
    // The room is the contents width less the margin on both sides, less 2 px of slack.
    const int room = label->contentsRect().width() - 2 * label->margin() - 2;
    // Shrinks by half a point at a time and stops at 6 pt, even if the text still overflows. For
    // example, 12 pt text 130 px wide in 100 px of room steps down until it fits or reaches 6 pt.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

void growToTexts(QLabel *label, const QStringList &texts)
{
    // The shown text is restored after measuring, so the caller sees no change of text.
    const QString shown = label->text();
    QSize size = label->size();
    // The label's own size hint counts its frame, margin and indent as it draws them.
    for (const QString &text : texts) {
        label->setText(text);
        // expandedTo takes the larger of each dimension, so the label never shrinks.
        size = size.expandedTo(label->sizeHint());
    }
    label->setText(shown);
    label->resize(size);
}

QLabel *clock(QWidget *form, const QRect &place, const QString &accessibleName)
{
    // The clock starts out showing "ClockDisplay" and is sized to that text alone.
    QLabel *clock = valueLabel(form, controls::lblClock, QStringLiteral("ClockDisplay"), place, accessibleName);
    clock->setFont(font(SansSerif, 12, true));
    clock->setFrameStyle(QFrame::Box | QFrame::Plain);
    clock->setAlignment(Qt::AlignCenter);
    clock->setMargin(2);
    setForeground(clock, QColor(128, 0, 0));
    // Nothing stands to the right of a clock. The times it shows are narrower than this.
    growToTexts(clock, {clock->text()});
    return clock;
}

QTimer *timer(QWidget *form, const QString &name)
{
    auto *timer = new QTimer(form);
    timer->setObjectName(name);
    // The timer is created stopped; the window starts it.
    timer->setInterval(1000);
    return timer;
}

AnswerControls answerRow(QWidget *form, int n, const AnswerRow &row, const QFont &font, const QColor &background)
{
    AnswerControls answer;
    answer.check = check(form, row.check, place(row.checkPlace));
    answer.text = textBox(form, row.text, QString(), place(row.textPlace));
    answer.text->setFont(font);
    // A default-constructed colour is invalid, so the text box keeps its own palette.
    if (background.isValid())
        setBackground(answer.text, background);
    a11y::describe(answer.text, QStringLiteral("Answer %1").arg(n));
    // Named after the text box, so the check box's name follows what the answer shows.
    a11y::nameAfterAnswer(answer.check, n, answer.text);
    return answer;
}

} // namespace ui

} // namespace vextor
