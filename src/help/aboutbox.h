#pragma once

#include "window.h"

namespace vextor {

// The About box: title, version and edition description, a warning against copying, OK
// and the system-information launcher. A fixed dialog frame, modeless; OK, Enter, Esc
// and the close box unload it.
class frmAbout : public Window
{
    Q_OBJECT

public:
    explicit frmAbout(Application &app);

    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Starts the system-information tool, or says it is unavailable.
    void StartSysInfo();

    void closeBox() override;

protected:
    QWidget *createForm() override;
    void loadStep() override;
};

} // namespace vextor
