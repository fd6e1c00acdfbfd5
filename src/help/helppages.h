#pragma once

#include "window.h"

#include <QFont>

#include "names.h"

class QPlainTextEdit;
class QPushButton;

namespace vextor {

class HyperLink;

// What the four help pages share: a maximized window with the page text on top and, in a
// row below it, the web-help link at the left and the Return button at the right. A page
// is only ever hidden, so it comes back as it was left, typed text and scroll position
// included.
class HelpPage : public Window
{
    Q_OBJECT

public:
    // Return: hides the page and brings the main window back.
    void Command1_Click();
    void closeBox() override;

protected:
    using Window::Window;

    QWidget *newPage(const QString &caption);
    // The page text; a font without a family leaves the default font.
    QPlainTextEdit *pageText(QWidget *form, const QString &name, const QString &text, bool readOnly,
                             bool scrollBar, const QFont &font = QFont(QString()));
    HyperLink *hyperLink(QWidget *form, const QString &name, const QString &text, const QString &url);
    // Adds the web-help link `webHelpName` and the Return button `Command1`, and lays the
    // page out: the text on top, `between` (if any) on a line of its own, then the row of
    // link and button. The layout follows the window's size.
    void finishPage(QWidget *form, QPlainTextEdit *text, const QString &returnCaption, HyperLink *between = nullptr,
                    const QString &webHelpName = controls::HyperLink1);
    // A complete read-only page with Alt+R on its Return button.
    QWidget *readingPage(const QString &caption, const QString &text);

    // Keeps Alt with a letter out of an editable page text: it is an access key, not typing.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// "Navigation": how to use the program; read-only.
class Form31 : public HelpPage
{
    Q_OBJECT

public:
    explicit Form31(Application &app);

protected:
    QWidget *createForm() override;
};

// "Certification..": notes on certification exams; read-only.
class Form32 : public HelpPage
{
    Q_OBJECT

public:
    explicit Form32(Application &app);

protected:
    QWidget *createForm() override;
};

// "Read Me"; the candidate may type into it.
class Form33 : public HelpPage
{
    Q_OBJECT

public:
    explicit Form33(Application &app);

protected:
    QWidget *createForm() override;
};

// "Ordering", with a link to the order page; the candidate may type into it.
class Form34 : public HelpPage
{
    Q_OBJECT

public:
    explicit Form34(Application &app);

protected:
    QWidget *createForm() override;
};

} // namespace vextor
