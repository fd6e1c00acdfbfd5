#include "windows.h"

#include "window.h"

#include <QBackingStore>
#include <QWidget>

namespace vextor {

Windows::Windows(Application &app)
    : m_app(app)
{
}

Windows::~Windows()
{
    qDeleteAll(std::exchange(m_instances, {}));
}

void Windows::add(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

Window *Windows::get(const QString &name)
{
    if (Window *window = m_instances.value(name))
        return window;
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.cend())
        return nullptr;
    Window *window = (*factory)(m_app);
    Q_ASSERT(window && window->name() == name);
    m_instances.insert(name, window);
    window->initialize();
    return window;
}

bool Windows::isLoaded(const QString &name) const
{
    const Window *window = instance(name);
    return window && window->isLoaded();
}

bool Windows::isVisible(const QString &name) const
{
    const Window *window = instance(name);
    return window && window->isVisible();
}

void Windows::show(const QString &name)
{
    Window *window = get(name);
    if (!window)
        return;
    // The initialize step may have discarded the window again.
    if (m_instances.value(name) != window)
        return;
    window->ensureLoaded();
    QWidget *form = window->form();
    if (!form)
        return;
    form->show();
    form->raise();
    form->activateWindow();
}

void Windows::hide(const QString &name)
{
    if (Window *window = instance(name); window && window->form()) {
        window->form()->hide();
        // A hidden window keeps its controls and their values, but not the screen-sized
        // image it was drawn in: that is drawn afresh when the window is shown again.
        if (QBackingStore *image = window->form()->backingStore())
            image->resize(QSize(1, 1));
    }
}

void Windows::unload(const QString &name)
{
    if (Window *window = instance(name))
        window->unload();
}

void Windows::discard(const QString &name)
{
    Window *window = m_instances.take(name);
    if (!window)
        return;
    window->unload();
    // A window may discard itself from one of its own handlers.
    window->deleteLater();
}

void Windows::end()
{
    const QList<Window *> windows = m_instances.values();
    m_instances.clear();
    for (Window *window : windows) {
        // Nothing of the windows runs any more: no close box, no timer.
        window->blockSignals(true);
        window->dropControls();
        window->deleteLater();
    }
    Q_EMIT ended();
}

} // namespace vextor
