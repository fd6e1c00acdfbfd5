/*
 * Shows the exam's record in a splash window: a framed logo and product heading, six captions and
 * six boxes bound to the test information fields. createForm builds the controls and fills the
 * boxes with their design texts. loadStep writes the version from the edition profile. openViews
 * loads the record and then installs this window as event filter on every child. From then on a
 * typed key or a click on the frame's bare surface unloads the window, while Next shows the dialog
 * and hides this one; programLogo paints the logo for any size.
 */
#include "examinfo.h"

#include "access.h"
#include "application.h"
#include "dataview.h"
#include "statements.h"
#include "ui.h"
#include "names.h"

#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace vextor {

namespace {

// The text boxes with their fields and the texts they show while no row has filled them.
struct TextBox
{
    const char *name;
    const char *field;
    const char *designText;
};
// Order matters: entry i describes and binds boxes[i] in createForm, so the two lists must change
// together.
constexpr TextBox textBoxes[] = {
    {"Text1", "test_name", "Exam Name"},
    {"Text2", "author_name", "Author Name"},
    {"Text3", "copyright_date", "Copy Right Date"},
    {"Text4", "test_description", "Test Description"},
    {"Text5", "test_disclaimer", "Test Disclaimer"},
    {"Text6", "number_of_questions", "Number Of Questions"},
};

} // namespace

frmSplash::frmSplash(Application &app)
    : Window(app, names::frmSplash)
{
}

QWidget *frmSplash::createForm()
{
    QWidget *form = newForm(Frame::FixedNoTitle, QString());
    form->setFixedSize(ui::size(7380, 7830));
    // A fixed window opens in the middle of the screen, over the main window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->setFont(ui::font(ui::SansSerif, 8.25));

    m_frame1 = new QFrame(form);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_frame1->setGeometry(ui::place(0, 0, 7080, 3195));

    auto *logo = ui::label(m_frame1, QStringLiteral("imgLogo"), QString(), ui::place(120, 360, 1455, 1545));
    logo->setScaledContents(true);
    // The pixmap is painted at the label's size, and scaled contents keeps it filling the label.
    logo->setPixmap(programLogo(logo->size()));

    const QFont heading = ui::font(ui::Arial, 12, true);
    auto *company = ui::label(m_frame1, QStringLiteral("lblCompanyProduct"), QStringLiteral("Norvexa"),
                              ui::place(2355, 720, 0, 0));
    company->setFont(ui::font(ui::ComicSans, 18, true));
    // Placed with zero size. Calling adjustSize after the font is set gives the label the size its
    // text needs in that font.
    company->adjustSize();
    m_lblProductName = ui::label(m_frame1, QStringLiteral("lblProductName"), QStringLiteral("Product"),
                                 ui::place(2400, 1200, 0, 0));
    m_lblProductName->setFont(heading);
    m_lblProductName->adjustSize();
    m_lblVersion = ui::label(m_frame1, QStringLiteral("lblVersion"), QStringLiteral("Version"),
                             ui::place(4440, 1560, 0, 0));
    m_lblVersion->setFont(heading);
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_lblVersion->adjustSize();

    const QFont labelFont = ui::font(ui::SansSerif, 9.75, true);
    const struct
    {
        const char *name;
        const char *caption;
        QRect place;
    } labels[] = {
        {"Label2", "Exam Name:", ui::place(120, 3360, 1695, 495)},
        {"Label1", "Author Name", ui::place(120, 4032, 1695, 495)},
        {"Label3", "Copy Right", ui::place(120, 4704, 1695, 495)},
        {"Label4", "Test Description", ui::place(120, 5376, 1695, 495)},
        {"Label5", "Software Agreement / Disclaimer", ui::place(120, 6045, 1695, 735)},
        {"Label6", "Number Of Questions", ui::place(120, 6960, 1575, 495)},
    };
    // The captions go on the form, not the frame, so the frame's click test never sees them.
    for (const auto &entry : labels) {
        QLabel *label = ui::label(form, QString::fromLatin1(entry.name), QString::fromLatin1(entry.caption),
                                  entry.place);
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
    }

    const QFont boxFont = ui::font(ui::SansSerif, 9.75);
    // Indexes match textBoxes: 0 is Text1 and 5 is Text6.
    QWidget *boxes[6];
    boxes[0] = ui::textBox(form, controls::Text1, QString(), ui::place(1920, 3360, 4575, 495), false);
    boxes[1] = ui::line(form, QStringLiteral("Text2"), QString(), ui::place(1920, 4032, 4575, 495));
    boxes[2] = ui::line(form, controls::Text3, QString(), ui::place(1920, 4704, 4575, 495));
    boxes[3] = ui::textBox(form, QStringLiteral("Text4"), QString(), ui::place(1920, 5280, 5055, 735));
    boxes[4] = ui::textBox(form, QStringLiteral("Text5"), QString(), ui::place(1920, 6048, 5055, 735));
    boxes[5] = ui::textBox(form, QStringLiteral("Text6"), QString(), ui::place(1920, 6960, 1215, 495), false);
    // Text4 and Text5 keep the form's 8.25-point font, while the others take 9.75.
    for (int i : {0, 1, 2, 5})
        boxes[i]->setFont(boxFont);
    for (int i = 0; i < 6; ++i)
        a11y::describe(boxes[i], QString::fromLatin1(textBoxes[i].designText));

    auto *next = ui::button(form, controls::Command1, QStringLiteral("&Next >>"),
                            ui::place(3360, 6960, 3135, 495));
    next->setFont(ui::font(ui::SansSerif, 9.75, true));
    connect(next, &QPushButton::clicked, this, &frmSplash::Command1_Click);

    // Read-only: the window shows the exam's record and stores nothing.
    m_data1 = new DataView(*this, QStringLiteral("Data1"));
    // The product name label shows the same test_name field as Text1.
    m_data1->bind(m_lblProductName, QStringLiteral("test_name"));
    for (int i = 0; i < 6; ++i)
        m_data1->bind(boxes[i], QString::fromLatin1(textBoxes[i].field));
    // Before any row is loaded, the boxes say what they are for, such as "Exam Name".
    showDesignTexts(form);
    return form;
}

void frmSplash::showDesignTexts(QWidget *form)
{
    for (const TextBox &box : textBoxes) {
        QWidget *control = form->findChild<QWidget *>(QString::fromLatin1(box.name));
        // A control that is missing or of another kind casts to null and is left as it is.
        if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
            edit->setPlainText(QString::fromLatin1(box.designText));
        else if (auto *line = qobject_cast<QLineEdit *>(control))
            line->setText(QString::fromLatin1(box.designText));
    }
}

void frmSplash::loadStep()
{
    const EditionProfile &profile = app().profile();
    m_lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                              .arg(profile.versionMajor)
                              .arg(profile.versionMinor)
                              .arg(profile.versionRevision));
    // Resized for the new text, since the label was placed with zero width.
    m_lblVersion->adjustSize();
}

void frmSplash::openViews()
{
    m_data1->setRecordSource(store::sql::testInformation());
    // Without the table the boxes keep saying what they are for; Next still works.
    if (!m_data1->refresh())
        showDesignTexts(form());
    // Resized to fit whatever test name the refresh wrote.
    m_lblProductName->adjustSize();

    // The window sees key presses before its controls, and clicks on its frame. Installed
    // after the view has bound the boxes: its binding filters keys such as Escape, and
    // the filter installed last runs first.
    for (QWidget *child : form()->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // Until the window is loaded, every event passes on unchanged.
    if (!isLoaded())
        return Window::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Every key that types a character closes, Escape too whatever text the platform
        // gives it; Tab only moves between the controls.
        const bool typed = !key->text().isEmpty() || key->key() == Qt::Key_Escape;
        // Returning true eats the key, so the box never receives the character. Keys without text,
        // such as the arrows, still reach the controls.
        if (typed && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            Form_KeyPress();
            return true;
        }
    } else if (watched == m_frame1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is in the frame's coordinates, since the watched object is the frame. A
        // release after dragging outside the frame fails the rect test.
        const QPoint at = mouse->position().toPoint();
        // Clicks on the logo and the labels belong to them, not to the frame.
        if (mouse->button() == Qt::LeftButton && m_frame1->rect().contains(at) && !m_frame1->childAt(at)) {
            Frame1_Click();
            return true;
        }
    }
    return Window::eventFilter(watched, event);
}

void frmSplash::Form_KeyPress()
{
    // The window unloads itself by its own name rather than hiding, as Frame1_Click also does.
    app().windows().unload(name());
}

void frmSplash::Frame1_Click()
{
    app().windows().unload(name());
}

void frmSplash::Command1_Click()
{
    // Next hides the window instead of unloading it, so the window and its bound view stay. The
    // dialog is shown before this window goes.
    show(names::Dialog);
    hide(name());
}

QPixmap programLogo(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel margin keeps the outline's pen inside the pixmap. For 100 x 100 the box is 96 x 96
    // and side is 96, so the disc is a centred circle 96 pixels across.
    const QRectF box = QRectF(pixmap.rect()).adjusted(2, 2, -2, -2);
    const qreal side = qMin(box.width(), box.height());
    const QRectF disc(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));

    // The gradient's centre sits a fifth of the side up and to the left of the disc's centre, so
    // the light part falls at the upper left.
    QRadialGradient fill(disc.center() - QPointF(side / 5, side / 5), side * 0.75);
    fill.setColorAt(0, QColor(90, 160, 230));
    fill.setColorAt(1, QColor(16, 58, 120));
    painter.setPen(QPen(QColor(10, 30, 70), side / 30));
    painter.setBrush(fill);
    painter.drawEllipse(disc);

    // A ring of the exam's check marks around the letter.
    painter.setPen(QPen(QColor(255, 210, 60), side / 24, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree, so the arc starts at 30 degrees and runs 300. That
    // leaves a 60-degree gap at the right, and the ring is inset a tenth of the side.
    painter.drawArc(disc.adjusted(side / 10, side / 10, -side / 10, -side / 10), 30 * 16, 300 * 16);

    QPainterPath letter;
    // For side 96 the letter is about 40 wide and 44 high with 10.6-pixel strokes, centred on the
    // disc.
    const qreal w = side * 0.42, h = side * 0.46, stroke = side * 0.11;
    const QPointF origin = disc.center() - QPointF(w / 2, h / 2);
    letter.addRect(QRectF(origin, QSizeF(stroke, h)));
    letter.addRect(QRectF(origin + QPointF(w - stroke, 0), QSizeF(stroke, h)));
    QPolygonF diagonal;
    // The diagonal band runs from the top left to the bottom right, 1.2 strokes wide along each
    // edge, joining the two bars.
    diagonal << origin << origin + QPointF(stroke * 1.2, 0) << origin + QPointF(w, h)
             << origin + QPointF(w - stroke * 1.2, h);
    letter.addPolygon(diagonal);
    letter.setFillRule(Qt::WindingFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // simplified() merges the overlapping bars and band into one outline before filling.
    painter.drawPath(letter.simplified());

    // The tick of a correct answer at the lower right.
    QPainterPath tick;
    // For side 96 the tick starts about 15 right of and 19 below the centre. It dips 7 right and 8
    // down, then rises to 21 right and 10 up of its start.
    const QPointF t = disc.center() + QPointF(side * 0.16, side * 0.2);
    tick.moveTo(t);
    tick.lineTo(t + QPointF(side * 0.07, side * 0.08));
    tick.lineTo(t + QPointF(side * 0.22, -side * 0.1));
    // With no brush the path is only stroked, not filled.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 210, 60), side / 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    return pixmap;
}

} // namespace vextor
