#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>

#include "sessions.h"

namespace vextor {

namespace store {

// The rows of one statement of the catalogue (a window's record source), fetched whole, and
// the choices written since on their behalf: the model a data view's mapper shows. Choice
// columns are editable: setData hands the tick to the store (writeChoice, or with where the
// exam stands writeChoiceAndProgress), as Qt's editable query model example writes its
// edits.
class RowModel : public QSqlQueryModel
{
public:
    struct Choice
    {
        int exam;
        int choice;
        QString keyField;  // the field holding the question's ID
    };
    using Choices = QHash<QString, Choice>;  // by field name

    using QSqlQueryModel::QSqlQueryModel;

    // Runs `sql` on `db` and fetches every row. False on failure (lastError()).
    bool run(const QString &sql, const QSqlDatabase &db);
    void clear() override;

    const Choices &choices() const { return m_choices; }
    void setChoices(const Choices &choices) { m_choices = choices; }
    void addChoice(const QString &field, const Choice &choice) { m_choices.insert(field, choice); }
    // Where the exam stands, asked at every tick: the tick then also saves it, in the same
    // transaction. None, or an exam of 0, saves nothing beside the tick.
    void setSessionProgress(std::function<SessionProgress()> progress) { m_sessionProgress = std::move(progress); }
    // Why the last setData failed.
    QString writeError() const { return m_writeError; }

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QVariant value(int row, const QString &name) const { return data(index(row, record().indexOf(name))); }

private:
    bool write(const Choice &choice, const QVariant &id, bool checked);

    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QSqlDatabase m_db;
    Choices m_choices;
    std::function<SessionProgress()> m_sessionProgress;
    QHash<quint64, QVariant> m_written;
    QString m_writeError;
};

} // namespace store

} // namespace vextor
