/*
 * Keeps ExhibitPath following the current row and opens the viewer Form2C for it, first checking
 * that the image decodes.
 */
#include "exhibitnavigation.h"

#include "application.h"
#include "window.h"

#include <QWidget>

#include "exhibitfile.h"
#include "names.h"

namespace vextor {

void showExhibitControl(ProgramState &state, QWidget *control, const QVariant &diagram1)
{
    state.ExhibitPath = diagram1.toString();
    if (control)
        control->setVisible(hasExhibit(diagram1));
}

void openExhibit(Window &caller, const QVariant &diagram1, bool returnHere)
{
    Application &app = caller.app();
    app.state().ExhibitPath = diagram1.toString();
    // Set or emptied on each click, before the exhibit check, so no earlier caller's name carries
    // over.
    app.state().ExhibitReturnWindow = returnHere ? caller.name() : QString();
    if (!hasExhibit(diagram1))
        return;
    const QString path = app.state().ExhibitPath;
    QString reason;
    // The file read is the stored value resolved by exhibitFile against the database folder, while
    // the message names the value as stored.
    if (!readExhibit(exhibitFile(app.databaseFolder(), path), nullptr, &reason)) {
        app.message(exhibitFailureMessage(path, reason), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    Windows &windows = app.windows();
    // A viewer still open shows the exhibit it read when it loaded; loading it again
    // makes it read this one.
    if (windows.isLoaded(names::Form2C))
        windows.unload(names::Form2C);
    windows.show(names::Form2C);
    if (app.profile().exhibitHidesCaller && windows.isVisible(names::Form2C))
        windows.hide(caller.name());
}

} // namespace vextor
