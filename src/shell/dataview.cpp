#include "dataview.h"

#include "application.h"
#include "window.h"

#include <QCheckBox>
#include <QDataWidgetMapper>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include "database.h"

// The rows of one statement, fetched whole, and the values written since on their behalf.
class ViewModel : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;

    bool run(const QString &sql, const QSqlDatabase &db)
    {
        m_written.clear();
        setQuery(sql, db);
        while (canFetchMore())
            fetchMore();
        return !lastError().isValid();
    }

    void clear() override
    {
        m_written.clear();
        QSqlQueryModel::clear();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const auto written = m_written.constFind(key(index.row(), index.column()));
            if (written != m_written.constEnd())
                return *written;
        }
        return QSqlQueryModel::data(index, role);
    }

    QVariant value(int row, const QString &name) const { return data(index(row, record().indexOf(name))); }

    // The database now holds `value` in this cell: running the whole statement again to
    // read it back would cost a fetch of every row for each tick.
    void setWritten(int row, int column, const QVariant &value)
    {
        m_written.insert(key(row, column), value);
        const QModelIndex cell = index(row, column);
        Q_EMIT dataChanged(cell, cell);
    }

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QHash<quint64, QVariant> m_written;
};

DataView::DataView(Window &owner, const QString &name)
    : QObject(&owner)
    , m_owner(owner)
    , m_connection(store::uniqueConnectionName(owner.name() + QLatin1Char('.') + name))
{
    setObjectName(name);
    m_model = new ViewModel(this);
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(m_model);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    owner.addView(this);
}

DataView::~DataView()
{
    // Every query on the connection must be gone before it is removed.
    delete m_mapper;
    delete m_model;
    m_db = QSqlDatabase();
    store::close(m_connection);
}

bool DataView::ensureConnection()
{
    if (m_db.isOpen())
        return true;
    store::DatabaseError error;
    m_db = store::open(m_connection, m_owner.app().profile().databaseFile, &error);
    if (error.isError()) {
        m_db = QSqlDatabase();
        m_owner.app().reportDatabaseError(error);
        return false;
    }
    return true;
}

bool DataView::refresh()
{
    m_row = -1;
    if (!ensureConnection()) {
        m_model->clear();
        return false;
    }
    if (!m_model->run(m_recordSource, m_db)) {
        const QString reason = m_model->lastError().text();
        m_model->clear();
        clearControls();
        reportFailure(reason);
        return false;
    }
    if (!applyBindings())
        return false;
    if (m_model->rowCount() > 0)
        m_row = 0;
    showCurrent();
    return true;
}

bool DataView::applyBindings()
{
    m_mapper->clearMapping();
    const QSqlRecord record = m_model->record();
    for (const Binding &binding : std::as_const(m_bindings)) {
        if (!binding.control)
            continue;
        const int column = record.indexOf(binding.field);
        if (column < 0) {
            m_model->clear();
            clearControls();
            reportFailure(QStringLiteral("no such field: %1").arg(binding.field));
            return false;
        }
        m_mapper->addMapping(binding.control, column, binding.property);
    }
    return true;
}

void DataView::bind(QWidget *control, const QString &field)
{
    QByteArray property = "text";
    if (auto *edit = qobject_cast<QPlainTextEdit *>(control)) {
        edit->setReadOnly(true);
        property = "plainText";
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->setReadOnly(true);
    } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
        // Shows the field and nothing else: no click or key changes it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        property = "checked";
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setTextFormat(Qt::PlainText);
    }
    m_bindings.append({control, field, property});
}

void DataView::bindChoice(QCheckBox *box, const QString &field, const QString &update, const QString &keyField)
{
    m_bindings.append({box, field, "checked"});
    m_choices.insert(field, {update, keyField});
    connect(box, &QCheckBox::clicked, this, [this, field](bool checked) { writeChoice(field, checked); });
}

void DataView::writeChoice(const QString &field, bool checked)
{
    if (bof() || eof())
        return;
    const Choice choice = m_choices.value(field);
    QString reason;
    {
        QSqlQuery update(m_db);
        if (update.prepare(choice.update)) {
            update.bindValue(QStringLiteral(":value"), checked ? 1 : 0);
            update.bindValue(QStringLiteral(":id"), this->field(choice.keyField));
            if (!update.exec())
                reason = update.lastError().text();
            else if (update.numRowsAffected() != 1)
                reason = QStringLiteral("The question is no longer in the database.");
        } else {
            reason = update.lastError().text();
        }
    }
    if (reason.isEmpty()) {
        // One row changed, to the value written: the field's check constraint admits no
        // other.
        m_model->setWritten(m_row, m_model->record().indexOf(field), qint64(checked ? 1 : 0));
        return;
    }
    // Read back what the database holds and stay on this row. A file that refuses even
    // the read (locked by another program, an I/O error) must not take the questions off
    // the screen: the rows read before stay.
    auto *fresh = new ViewModel(this);
    if (fresh->run(m_recordSource, m_db) && hasBoundFields(fresh->record())) {
        m_mapper->setModel(fresh);
        delete m_model;
        m_model = fresh;
    } else {
        delete fresh;
    }
    const int row = m_row;
    m_row = qMin(row, m_model->rowCount() - 1);
    applyBindings();
    showCurrent();
    m_owner.app().message(QStringLiteral("Your answer was not saved.\n\n%1").arg(databaseError(reason).message()),
                          QMessageBox::Ok, QMessageBox::Warning);
}

bool DataView::hasBoundFields(const QSqlRecord &record) const
{
    for (const Binding &binding : m_bindings) {
        if (binding.control && record.indexOf(binding.field) < 0)
            return false;
    }
    return true;
}

store::DatabaseError DataView::databaseError(const QString &reason) const
{
    return {m_owner.app().profile().databaseFile, QDir::currentPath(), reason};
}

void DataView::reportFailure(const QString &reason)
{
    m_owner.app().reportDatabaseError(databaseError(reason));
}

int DataView::recordCount() const
{
    return m_model->rowCount();
}

bool DataView::bof() const
{
    return recordCount() == 0 || m_row < 0;
}

bool DataView::eof() const
{
    return recordCount() == 0 || m_row >= recordCount();
}

void DataView::moveFirst()
{
    if (recordCount() == 0)
        return;
    m_row = 0;
    showCurrent();
}

void DataView::moveLast()
{
    if (recordCount() == 0)
        return;
    m_row = recordCount() - 1;
    showCurrent();
}

void DataView::moveNext()
{
    if (recordCount() == 0)
        return;
    m_row = qMin(m_row + 1, recordCount());
    showCurrent();
}

void DataView::movePrevious()
{
    if (recordCount() == 0)
        return;
    m_row = qMax(m_row - 1, -1);
    showCurrent();
}

QVariant DataView::field(const QString &name) const
{
    if (bof() || eof())
        return {};
    return m_model->value(m_row, name);
}

void DataView::showCurrent()
{
    if (recordCount() == 0) {
        clearControls();
        return;
    }
    // Before the first or after the last row the controls keep the row they showed.
    if (m_row >= 0 && m_row < recordCount())
        m_mapper->setCurrentIndex(m_row);
}

void DataView::clearControls()
{
    for (const Binding &binding : std::as_const(m_bindings)) {
        if (!binding.control)
            continue;
        if (auto *box = qobject_cast<QCheckBox *>(binding.control))
            box->setChecked(false);
        else
            binding.control->setProperty(binding.property.constData(), QString());
    }
}
