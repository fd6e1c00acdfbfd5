#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace dbbuild {

// The CREATE TABLE statements of `schema`, keyed by table name as written (without quotes).
QList<QPair<QString, QString>> tables(const QString &schema);

// Creates the tables of `schema` named in `only` (all when empty) on `db`.
bool applySchema(QSqlDatabase &db, const QString &schema, const QStringList &only, QString *error);

// Runs every statement of an SQL script, in one transaction.
bool runScript(QSqlDatabase &db, const QString &script, QString *error);

// Splits a script into statements at semicolons outside quotes and comments.
QStringList statements(const QString &script);

} // namespace dbbuild
