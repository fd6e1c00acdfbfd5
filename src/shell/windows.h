#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace vextor {

class Application;
class Window;

// The window registry: at most one instance per window name, and the four operations by
// which windows take one another's place.
//   show     create the instance if needed (initialize step), load it if needed
//            (controls, load step, data views), make it visible and active; a visible
//            window is only raised.
//   hide     make it invisible; controls, views, fields and timers stay.
//   unload   destroy controls and views; the instance and its fields stay.
//   discard  drop the instance (unloading it first); the next show starts afresh.
//   end      end the program at once; no window step runs.
// Names without a factory are ignored, so a menu item whose window is not built does
// nothing.
class Windows : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<Window *(Application &)>;

    explicit Windows(Application &app);
    ~Windows() override;

    void add(const QString &name, Factory factory);
    bool has(const QString &name) const { return m_factories.contains(name); }

    // The instance, or nullptr if it has none (instance) / if no factory (get creates it).
    Window *instance(const QString &name) const { return m_instances.value(name); }
    Window *get(const QString &name);
    template<class T>
    T *find(const QString &name) const { return qobject_cast<T *>(instance(name)); }

    bool isLoaded(const QString &name) const;
    bool isVisible(const QString &name) const;

    void show(const QString &name);
    void hide(const QString &name);
    void unload(const QString &name);
    void discard(const QString &name);
    void end();

Q_SIGNALS:
    void ended();

private:
    Application &m_app;
    QHash<QString, Factory> m_factories;
    QHash<QString, Window *> m_instances;
};

} // namespace vextor
