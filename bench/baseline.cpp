// The baseline the start-up and memory figures are set against: a bare Qt Widgets program
// with a maximized main window and a menu bar, nothing else. It takes the same idle
// measurement as Vextor.

#include "startupprobe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &app, &QCoreApplication::quit);
    window.showMaximized();
    vextor::startupprobe::armFromEnvironment(app);
    return app.exec();
}
