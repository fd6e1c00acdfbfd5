#pragma once

// What the review and wrong-answer tests share: a question database with the windows of
// every part registered, stand-ins for the exam window and the score sheet, and exhibit
// images made on the spot.

#include "exhibitcontrol.h"
#include "exhibitfile.h"
#include "exhibitnavigation.h"
#include "registration.h"
#include "testsupport.h"
#include "window.h"
#include "names.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace vextor {

// The control `name` of a loaded window.
template<class T = QWidget>
T *control(Window *window, const QString &name)
{
    T *found = window->form()->findChild<T *>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

// A database of the edition's own file, the application working beside it, every
// window registered, the exam window and the score sheet as stand-ins, the main window
// shown.
struct Exams
{
    explicit Exams(bool demo)
        : db(demo ? QStringLiteral("qeln009.mdb") : QStringLiteral("qeln09.mdb"),
             demo ? TestDatabase::demoTables() : QStringList{})
        , t(demo ? demoEdition() : fullEdition(), db.folder())
    {
        registerWindows(t.app());
        for (const QString &window : {names::Form211, names::Form3}) {
            int &loads = window == names::Form3 ? scoreSheetLoads : examWindowLoads;
            t->windows().add(window, [window, &loads](Application &a) { return new StandIn(a, window, &loads); });
        }
        t->start();
    }

    Windows &windows() { return t->windows(); }
    StandIn *standIn(const QString &name) { return static_cast<StandIn *>(windows().instance(name)); }
    template<class W>
    W *window(const QString &name) { return windows().find<W>(name); }

    // A PNG of one colour at `relative` in the database's folder; returns `relative`.
    QString image(const QString &relative, QSize size, QColor colour)
    {
        const QString path = QDir(db.folder()).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        if (!picture.save(path))
            qFatal("cannot save %s", qPrintable(path));
        return relative;
    }

    TestDatabase db;
    int examWindowLoads = 0;
    int scoreSheetLoads = 0;
    TestApp t;
};

} // namespace vextor
