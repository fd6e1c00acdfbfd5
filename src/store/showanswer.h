#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace store {

// Makes `id` the one question showans names: the old row goes and the new one comes in
// one transaction, so showans never holds none or two. On failure nothing changes and
// `error` says why.
bool writeShownQuestion(QSqlDatabase &db, const QVariant &id, QString *error);

} // namespace store
