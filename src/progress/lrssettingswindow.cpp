/*
 * Runs a fixed dialog for the learning record store's endpoint, key, secret and account name.
 * createForm builds the controls once. loadStep fills the fields from the settings kept in the
 * database and shows the administrator's settings as placeholders. txtEndpoint_Change keeps the
 * warning label in step with what the fields, merged with those settings, would give. OK checks
 * the merged endpoint and, if a secret was typed, writes it to the keyring first; save then writes
 * the rest, emits resultsQueued and unloads the window, while Cancel only unloads it.
 */
#include "lrssettingswindow.h"

#include "application.h"
#include "names.h"
#include "outbox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vextor {

frmLrsSettings::frmLrsSettings(Application &app)
    : Window(app, names::frmLrsSettings)
{
}

QWidget *frmLrsSettings::createForm()
{
    QWidget *form = newForm(Frame::FixedDialog, QStringLiteral("Learning Record Store"));
    auto *layout = new QVBoxLayout(form);

    auto *intro = new QLabel(QStringLiteral("Each finished exam is sent as xAPI statements to the learning record "
                                            "store your school or test centre runs. Results wait on this computer "
                                            "until the record store has them."),
                             form);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *fields = new QFormLayout;
    // Each field is a line edit owned by the form, named so it can be found by object name, and
    // added as one row; addRow makes the caption a label whose & gives that row's edit a keyboard
    // shortcut.
    auto field = [form, fields](const char *name, const QString &caption) {
        auto *edit = new QLineEdit(form);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(360);
        fields->addRow(caption, edit);
        return edit;
    };
    m_endpoint = field("txtEndpoint", QStringLiteral("&Endpoint:"));
    m_key = field("txtKey", QStringLiteral("&Key:"));
    m_secret = field("txtSecret", QStringLiteral("&Secret:"));
    // The typed secret is hidden as it is typed.
    m_secret->setEchoMode(QLineEdit::Password);
    m_account = field("txtAccount", QStringLiteral("&Account name:"));
    layout->addLayout(fields);

    m_warning = new QLabel(form);
    m_warning->setObjectName(QStringLiteral("lblWarning"));
    // Plain text, so a message built from what was typed is never read as markup.
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    layout->addWidget(m_warning);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), form);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), form);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog takes its layout's size, so it grows when the warning wraps onto more lines and
    // shrinks when the warning is cleared.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &frmLrsSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmLrsSettings::cmdCancel_Click);
    connect(m_endpoint, &QLineEdit::textChanged, this, &frmLrsSettings::txtEndpoint_Change);
    return form;
}

// Only the settings stored in the database go into the fields; the administrator's settings appear
// only as placeholders, so an empty field saves as empty. If the read fails, the error is reported
// and `own` stays as constructed.
void frmLrsSettings::loadStep()
{
    lrs::Settings own;
    if (const store::DatabaseError error = store::readLrsSettings(app().database(), &own); error.isError())
        app().reportDatabaseError(error);
    m_system = lrs::systemSettings();
    m_endpoint->setText(own.endpoint);
    m_key->setText(own.key);
    m_account->setText(own.account);
    m_endpoint->setPlaceholderText(m_system.endpoint.isEmpty() ? QStringLiteral("https://lrs.example.org/xapi/")
                                                               : m_system.endpoint);
    m_key->setPlaceholderText(m_system.key);
    // An account left empty everywhere shows the login name, as in `lrs::loginName()`.
    m_account->setPlaceholderText(m_system.account.isEmpty() ? lrs::loginName() : m_system.account);

    // Says whether one is stored; what it is never reaches the window.
    const lrs::Settings effective = lrs::merged(own, m_system);
    // Cleared first, so a note from an earlier load does not linger when no secret is found or the
    // store is not configured.
    m_secret->setPlaceholderText(QString());
    if (effective.isConfigured()) {
        // The keyring answers through a callback, which may come after the window is unloaded; the
        // QPointer is then null and the answer is dropped. Only whether the stored value is
        // non-empty is used.
        QPointer<QLineEdit> secret(m_secret);
        app().secrets().read(lrs::secretName(effective), [secret](const QString &stored, const QString &) {
            if (secret && !stored.isEmpty())
                secret->setPlaceholderText(QStringLiteral("(kept in the desktop's keyring)"));
        });
    }
    // Run once more at the end, so the warning matches the loaded values and `m_system` whether or
    // not setText fired textChanged.
    txtEndpoint_Change();
}

lrs::Settings frmLrsSettings::typed() const
{
    return {m_endpoint->text().trimmed(), m_key->text().trimmed(), m_account->text().trimmed()};
}

// At most one message is shown, in this order: no store configured, then a problem with the
// endpoint, then the plain-http warning; otherwise the label is cleared.
void frmLrsSettings::txtEndpoint_Change()
{
    // textChanged can fire while the fields are being filled; until the window is loaded there is
    // nothing to update.
    if (!isLoaded())
        return;
    const lrs::Settings effective = lrs::merged(typed(), m_system);
    QString text;
    if (!effective.isConfigured())
        text = QStringLiteral("No endpoint: results stay on this computer.");
    else if (const QString problem = lrs::endpointProblem(effective.endpoint); !problem.isEmpty())
        text = problem;
    else if (lrs::isPlainLocalHttp(effective.endpoint))
        text = lrs::plainHttpWarning();
    m_warning->setText(text);
}

void frmLrsSettings::cmdOK_Click()
{
    // OK is disabled while a keyring write is pending, so a second click or Enter on the default
    // button cannot start a second write.
    if (!isLoaded() || !m_ok->isEnabled())
        return;
    const lrs::Settings own = typed();
    const lrs::Settings effective = lrs::merged(own, m_system);
    // With no store configured, nothing is checked and the empty settings are saved.
    if (effective.isConfigured()) {
        if (const QString problem = lrs::endpointProblem(effective.endpoint); !problem.isEmpty()) {
            app().message(QStringLiteral("The settings were not saved.\n\n%1").arg(problem), QMessageBox::Ok,
                          QMessageBox::Warning);
            return;
        }
    }
    const QString secret = m_secret->text();
    // An empty secret leaves the keyring as it is, so a stored secret stays. A secret typed while
    // no store is configured is not written anywhere.
    if (secret.isEmpty() || !effective.isConfigured()) {
        save(own);
        return;
    }
    // The keyring may take its time (it can ask to be unlocked): OK waits for it.
    m_ok->setEnabled(false);
    // The write's callback may arrive after the window is gone or unloaded; `own` is captured by
    // value for the same reason.
    QPointer<frmLrsSettings> self(this);
    app().secrets().write(lrs::secretName(effective), secret, [self, own](const QString &error) {
        if (!self || !self->isLoaded())
            return;
        self->m_ok->setEnabled(true);
        if (!error.isEmpty()) {
            self->app().message(QStringLiteral("The secret could not be kept in the desktop's keyring, so nothing "
                                               "was saved.\n\n%1")
                                    .arg(error),
                                QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        // The secret is cleared from the field once the keyring has it, before the other settings
        // are written.
        self->m_secret->clear();
        self->save(own);
    });
}

// On a database error the window stays open with what was typed, so the user can try again. Only a
// successful write emits resultsQueued and unloads the window.
void frmLrsSettings::save(const lrs::Settings &own)
{
    if (const store::DatabaseError error = store::writeLrsSettings(app().database(), own); error.isError()) {
        app().reportDatabaseError(error);
        return;
    }
    Q_EMIT app().resultsQueued();
    app().windows().unload(name());
}

// Nothing is written, and a secret typed into the field is dropped with the window.
void frmLrsSettings::cmdCancel_Click()
{
    app().windows().unload(name());
}

} // namespace vextor
