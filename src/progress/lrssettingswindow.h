#pragma once

#include "window.h"

#include "lrsclient.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vextor {

// The settings of the learning record store, opened from the Progress menu: the endpoint,
// the key, its secret and the candidate's account name there. Empty fields take the
// administrator's settings (lrs::systemSettings), shown greyed in them; an account name
// left empty is the login name.
//
// OK checks the endpoint (https, or http on this machine with a warning), puts a secret
// typed in the desktop's keyring, and only then writes the rest to the database file; the
// secret field is never filled from the keyring, and a stored secret stays while the field
// is left empty. A keyring or file that fails says so and nothing is saved. The sender
// looks at once.
class frmLrsSettings : public Window
{
    Q_OBJECT

public:
    explicit frmLrsSettings(Application &app);

    void cmdOK_Click();
    void cmdCancel_Click();
    void txtEndpoint_Change();

protected:
    QWidget *createForm() override;
    void loadStep() override;

private:
    lrs::Settings typed() const;
    void save(const lrs::Settings &own);

    lrs::Settings m_system;

    // Controls, while loaded.
    QLineEdit *m_endpoint = nullptr;
    QLineEdit *m_key = nullptr;
    QLineEdit *m_secret = nullptr;
    QLineEdit *m_account = nullptr;
    QLabel *m_warning = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace vextor
