#include "rowmodel.h"

#include "steps.h"

#include <QSqlError>
#include <QSqlRecord>

namespace vextor {

namespace store {

bool RowModel::run(const QString &sql, const QSqlDatabase &db)
{
    m_written.clear();
    m_db = db;
    setQuery(sql, db);
    while (canFetchMore())
        fetchMore();
    return !lastError().isValid();
}

void RowModel::clear()
{
    m_written.clear();
    QSqlQueryModel::clear();
}

Qt::ItemFlags RowModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QSqlQueryModel::flags(index);
    if (m_choices.contains(record().fieldName(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RowModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const auto written = m_written.constFind(key(index.row(), index.column()));
        if (written != m_written.constEnd())
            return *written;
    }
    return QSqlQueryModel::data(index, role);
}

bool RowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    m_writeError.clear();
    const auto choice = m_choices.constFind(record().fieldName(index.column()));
    if (role != Qt::EditRole || !index.isValid() || choice == m_choices.constEnd())
        return false;
    const bool checked = value.toBool();
    if (!write(*choice, this->value(index.row(), choice->keyField), checked))
        return false;
    // One row changed, to the value written: the field's check constraint admits no
    // other. Running the whole statement again to read it back would cost a fetch of
    // every row for each tick.
    m_written.insert(key(index.row(), index.column()), qint64(checked ? 1 : 0));
    Q_EMIT dataChanged(index, index);
    return true;
}

// The tick, and with it where the exam stands when the view's window keeps that.
bool RowModel::write(const Choice &choice, const QVariant &id, bool checked)
{
    const SessionProgress progress = m_sessionProgress ? m_sessionProgress() : SessionProgress();
    if (progress.exam == 0)
        return writeChoice(m_db, choice.exam, choice.choice, id, checked, &m_writeError);
    bool progressSaved = false;
    return writeChoiceAndProgress(m_db, choice.exam, choice.choice, id, checked, progress, &m_writeError,
                                  &progressSaved);
}

} // namespace store

} // namespace vextor
