/*
 * Builds the four help pages on the shared HelpPage base. Each page's createForm makes a maximized
 * form with newPage, adds its text with pageText, and hands both to finishPage, which adds the
 * web-help link and the Return button and lays everything out. readingPage bundles those three
 * steps for the two read-only pages. A link that fails to open is reported by the page as a
 * warning message. Return or the close box hides the page and shows Form1.
 */
#include "helppages.h"

#include "helptexts.h"
#include "hyperlink.h"

#include "access.h"
#include "application.h"
#include "ui.h"
#include "names.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vextor {

void HelpPage::Command1_Click()
{
    hide(name());
    show(names::Form1);
}

void HelpPage::closeBox()
{
    // The close box takes exactly the Return path, so a page closed either way comes back the
    // same.
    Command1_Click();
}

QWidget *HelpPage::newPage(const QString &caption)
{
    return newForm(Frame::Maximized, caption);
}

QPlainTextEdit *HelpPage::pageText(QWidget *form, const QString &name, const QString &text, bool readOnly,
                                   bool scrollBar, const QFont &font)
{
    // The empty rectangle leaves position and size to the layout that finishPage installs later.
    QPlainTextEdit *box = ui::textBox(form, name, text, QRect(), scrollBar);
    // The accessible description repeats the page caption, which newPage set as the window title.
    a11y::describe(box, form->windowTitle());
    ui::setBackground(box, ui::systemColor(ui::SystemColor::MenuBar));
    box->setReadOnly(readOnly);
    // Only editable texts get the filter, since only they can receive typed Alt characters.
    if (!readOnly)
        box->installEventFilter(this);
    // A read-only page still scrolls and selects from the keyboard.
    if (readOnly)
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!font.family().isEmpty())
        box->setFont(font);
    // Tab stops every eight average characters, as the texts were laid out for.
    box->setTabStopDistance(8 * QFontMetricsF(box->font()).averageCharWidth());
    // Opens the page at its first line rather than where setting the text left the cursor.
    box->moveCursor(QTextCursor::Start);
    return box;
}

bool HelpPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Alt is AltGr on some desktops, which does type its characters.
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        // Example: Alt+R with the text "r" is swallowed here; Ctrl+Alt+R, and an Alt press that
        // carries no text, pass on to the window's own handling.
        if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !key->text().isEmpty())
            return true;
    }
    return Window::eventFilter(watched, event);
}

HyperLink *HelpPage::hyperLink(QWidget *form, const QString &name, const QString &text, const QString &url)
{
    // The link is a child of the form, so destroying the form destroys the link.
    auto *link = new HyperLink(app().launcher(), form);
    link->setObjectName(name);
    link->setText(text);
    link->setUrl(url);
    // A desktop without a browser would otherwise leave the click unanswered.
    connect(link, &HyperLink::openFailed, this, [this](const QString &address) {
        app().message(QStringLiteral("The web page %1 could not be opened.").arg(address), QMessageBox::Ok,
                      QMessageBox::Warning);
    });
    return link;
}

void HelpPage::finishPage(QWidget *form, QPlainTextEdit *text, const QString &returnCaption, HyperLink *between,
                          const QString &webHelpName)
{
    HyperLink *webHelp = hyperLink(form, webHelpName, QString::fromLatin1(helptexts::WebHelpLinkText),
                                   QString::fromLatin1(helptexts::WebHelpUrl));
    QPushButton *command1 = ui::button(form, controls::Command1, returnCaption, QRect());
    command1->setFont(ui::font(ui::SansSerif, 12, true));
    command1->setMinimumSize(ui::size(1455, 495));
    connect(command1, &QPushButton::clicked, this, &HelpPage::Command1_Click);

    // Constructing the layout with the form as parent installs it on the form; the text's stretch
    // of 1 gives it all spare height.
    auto *page = new QVBoxLayout(form);
    page->addWidget(text, 1);
    if (between)
        page->addWidget(between, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    row->addWidget(webHelp, 0, Qt::AlignVCenter);
    // The stretch pushes the link to the left edge and the button to the right edge.
    row->addStretch(1);
    row->addWidget(command1);
    page->addLayout(row);

    // Reading order: the text, the links, then Return.
    QWidget::setTabOrder(text, between ? static_cast<QWidget *>(between) : webHelp);
    // Without a middle link the chain runs straight from the text to the web-help link.
    if (between)
        QWidget::setTabOrder(between, webHelp);
    QWidget::setTabOrder(webHelp, command1);
}

Form31::Form31(Application &app)
    : HelpPage(app, names::Form31)
{
}

QWidget *HelpPage::readingPage(const QString &caption, const QString &text)
{
    QWidget *form = newPage(caption);
    QPlainTextEdit *text1 =
        pageText(form, controls::Text1, text, true, true, ui::font(ui::SansSerif, 9.75));
    finishPage(form, text1, QStringLiteral("&Return"));
    return form;
}

QWidget *Form31::createForm()
{
    return readingPage(QStringLiteral("Navigation"), helptexts::navigation());
}

Form32::Form32(Application &app)
    : HelpPage(app, names::Form32)
{
}

QWidget *Form32::createForm()
{
    return readingPage(QStringLiteral("Certification.."), helptexts::certification());
}

Form33::Form33(Application &app)
    : HelpPage(app, names::Form33)
{
}

QWidget *Form33::createForm()
{
    QWidget *form = newPage(QStringLiteral("Read Me"));
    // No font is passed, so the default font with an empty family leaves the text box's own font
    // in place.
    QPlainTextEdit *text1 = pageText(form, controls::Text1, helptexts::readMe(), false, true);
    finishPage(form, text1, QStringLiteral("Return"));
    return form;
}

Form34::Form34(Application &app)
    : HelpPage(app, names::Form34)
{
}

QWidget *Form34::createForm()
{
    QWidget *form = newPage(QStringLiteral("Ordering"));
    // Unlike the other pages, this text is built without a scroll bar.
    QPlainTextEdit *text2 = pageText(form, QStringLiteral("Text2"), helptexts::ordering(), false, false);
    const QString order = QString::fromLatin1(helptexts::OrderUrl);
    // The order address serves as both the visible text and the target.
    HyperLink *hyperLink2 = hyperLink(form, QStringLiteral("HyperLink2"), order, order);
    // The web-help link is named HyperLink3 here so it does not share the name HyperLink2 with the
    // order link, which sits on its own line between the text and the button row.
    finishPage(form, text2, QStringLiteral("Return"), hyperLink2, QStringLiteral("HyperLink3"));
    return form;
}

} // namespace vextor
