#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vextor {

class Application;
class DataView;

// One window of the program. The object is the window's instance: it holds the
// window's own fields (counters, clock counts, statement texts) and lives until the
// window is discarded. While the window is loaded, form() is its top-level widget with
// the controls, and its data views are open; unload destroys both and keeps the fields.
//
// The registry (Windows) drives the steps: initialize once per instance, then on every
// load createForm(), loadStep() and openViews(), in that order.
class Window : public QObject
{
    Q_OBJECT

public:
    Window(Application &app, const QString &name);
    ~Window() override;

    QString name() const { return objectName(); }
    bool isLoaded() const { return !m_form.isNull(); }
    QWidget *form() const { return m_form.data(); }
    bool isVisible() const { return m_form && m_form->isVisible(); }

    // The initialize step, run once when the registry creates the instance. A step that
    // needs the controls calls ensureLoaded() first.
    virtual void initialize() {}
    // What the title-bar close box does. Default: unload the window.
    virtual void closeBox();

    void ensureLoaded();
    void unload();

    // Views register themselves so that unload closes their connections at once.
    void addView(DataView *view);

    Application &app() const { return m_app; }

protected:
    // Builds the controls with their design values, as children of the returned
    // top-level widget, which has objectName() == name().
    virtual QWidget *createForm() = 0;
    // The load step: runs after the controls exist and before any data view opens.
    virtual void loadStep() {}
    // Opens the data views and fills their bound controls from the first row.
    virtual void openViews() {}
    // Called before the controls go, while they still exist.
    virtual void unloadStep() {}

    bool eventFilter(QObject *watched, QEvent *event) override;

    // A new top-level widget named after the window, `frame` tells its kind.
    enum class Frame { Maximized, FixedDialog, FixedNoTitle };
    QWidget *newForm(Frame frame, const QString &caption, QWidget *form = nullptr);

    // The registry shortcuts most handlers need.
    void show(const QString &window);
    void hide(const QString &window);

private:
    friend class Windows;
    // Destroys views and controls without running any step of the window.
    void dropControls();

    Application &m_app;
    QPointer<QWidget> m_form;
    QList<DataView *> m_views;
};

} // namespace vextor
