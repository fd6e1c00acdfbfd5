#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <utility>
#include <functional>

#include "sessions.h"

class QCheckBox;
class QDataWidgetMapper;
class QSqlRecord;
class QWidget;

namespace vextor {

class Window;
namespace store {
class RowModel;
}

// A window's invisible binding of controls to the current row of a record source (a
// statement of the store's catalogue, statements.h). It has its own connection to the
// edition's database for as long as it lives; its window deletes it on unload. The store's
// RowModel runs the statement and fetches its rows whole, so the view holds no lock on the
// file between events; the view maps the current row onto the controls.
//
// Bound controls take no input that changes what they show, except check boxes bound
// with bindChoice(): a tick is written to the database the moment it is made, by whatever
// means (mouse, key, accessible action), through the model's setData, which hands it to
// the store. Every failure (opening, a missing table or field, a write) is reported in a
// message box. With no rows, moves do nothing and the bound controls show nothing.
class DataView : public QObject
{
    Q_OBJECT

public:
    DataView(Window &owner, const QString &name);
    ~DataView() override;

    void setRecordSource(const QString &sql) { m_recordSource = sql; }
    QString recordSource() const { return m_recordSource; }
    // Runs the record source; the first row becomes current. False on failure.
    bool refresh();

    // Shows `field` in a QLabel, QLineEdit, QPlainTextEdit or QCheckBox.
    void bind(QWidget *control, const QString &field);
    // A check box for choice `choice` (1 to 4) of exam `exam`, shown from `field`: a tick
    // is written at once for the question whose ID is the current row's `keyField`. The
    // box then shows what the database holds.
    void bindChoice(QCheckBox *box, const QString &field, int exam, int choice, const QString &keyField);

    int recordCount() const;
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Previous (-1) or Next (+1), taken back at either end: returns the rows moved, 0 at
    // an end or without rows.
    int step(int direction);
    // The field of the current row; null without one.
    QVariant field(const QString &name) const;

    // Where the exam stands, asked at every tick: a tick then also saves it, in the same
    // transaction. An exam of 0 saves nothing beside the tick.
    void setSessionProgress(std::function<store::SessionProgress()> progress);

private:
    struct Binding
    {
        QPointer<QWidget> control;
        QString field;
        QByteArray property;
    };

    bool ensureConnection();
    bool applyBindings();
    bool hasBoundFields(const QSqlRecord &record) const;
    void showCurrent();
    void clearControls();
    void writeChoice(const QString &field, bool checked);
    void reportFailure(const QString &reason);

    // Marks the view's own changes of its controls for as long as it lives.
    struct Filling
    {
        explicit Filling(bool &flag)
            : m_flag(flag)
            , m_was(std::exchange(flag, true))
        {
        }
        ~Filling() { m_flag = m_was; }
        bool &m_flag;
        bool m_was;
    };

    Window &m_owner;
    QString m_connection;
    QSqlDatabase m_db;
    QString m_recordSource;
    store::RowModel *m_model = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    QList<Binding> m_bindings;
    int m_row = -1;
    bool m_filling = false;
    std::function<store::SessionProgress()> m_sessionProgress;
};

} // namespace vextor
