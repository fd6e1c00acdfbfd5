#include "window.h"

#include "application.h"
#include "dataview.h"

#include <QCloseEvent>
#include <QTimer>

namespace vextor {

Window::Window(Application &app, const QString &name)
    : m_app(app)
{
    setObjectName(name);
}

Window::~Window()
{
    dropControls();
}

void Window::closeBox()
{
    m_app.windows().unload(name());
}

void Window::ensureLoaded()
{
    if (isLoaded())
        return;
    QWidget *form = createForm();
    Q_ASSERT(form && form->isWindow());
    form->setObjectName(name());
    form->installEventFilter(this);
    m_form = form;
    loadStep();
    if (isLoaded())
        openViews();
}

void Window::unload()
{
    if (!m_form)
        return;
    unloadStep();
    dropControls();
}

void Window::dropControls()
{
    if (!m_form)
        return;
    // The views' connections close now; a later load opens new ones under new names.
    const QList<DataView *> views = std::exchange(m_views, {});
    qDeleteAll(views);
    QWidget *form = m_form.data();
    m_form.clear();
    form->removeEventFilter(this);
    for (QTimer *timer : form->findChildren<QTimer *>())
        timer->stop();
    form->hide();
    // The step that unloads may run inside a handler of one of these controls.
    form->deleteLater();
}

void Window::addView(DataView *view)
{
    m_views.append(view);
    connect(view, &QObject::destroyed, this, [this, view] { m_views.removeOne(view); });
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::Close) {
        // The close box is the window's own way out; the handler decides what goes.
        event->ignore();
        closeBox();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QWidget *Window::newForm(Frame frame, const QString &caption, QWidget *form)
{
    if (!form)
        form = new QWidget;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setWindowTitle(caption);
    switch (frame) {
    case Frame::Maximized:
        form->setWindowState(Qt::WindowMaximized);
        break;
    // Ordinary top-level windows, not dialogs or tools: the window manager keeps those
    // above the main window, and a window sent behind the main window must go there.
    case Frame::FixedDialog:
        form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        break;
    case Frame::FixedNoTitle:
        form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        break;
    }
    return form;
}

void Window::show(const QString &window)
{
    m_app.windows().show(window);
}

void Window::hide(const QString &window)
{
    m_app.windows().hide(window);
}

} // namespace vextor
