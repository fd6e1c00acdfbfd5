/*
 * Splits SQL scripts into statements with a small scanner that knows quotes and "--" comments,
 * picks the CREATE TABLE statements out of a schema by table name, and runs a script inside one
 * transaction. applySchema() takes the statements from tables(), joins them with newlines and
 * hands the result to runScript(), which splits it again with statements(). Each statement keeps
 * its closing semicolon, so rejoining and splitting again gives the same list.
 */
#include "dbbuild.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace dbbuild {

QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    QChar quote;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // Outside quotes, "--" runs to the end of the line. The comment is dropped and a newline
        // is added in its place, so the words on either side stay apart. i stops on the '\n'
        // itself, which ++i then skips. Without a newline, i reaches the end and the scan stops.
        if (quote.isNull() && c == QLatin1Char('-') && script.mid(i, 2) == QLatin1String("--")) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? script.size() : end;
            current += QLatin1Char('\n');
            continue;
        }
        current += c;
        // Inside quotes only the same mark closes. A doubled quote such as 'it''s' closes and
        // reopens at once, so it is handled without special code.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            // The semicolon stays in the statement. A bare ";" (an empty statement) is dropped.
            if (!current.trimmed().isEmpty() && current.trimmed() != QLatin1String(";"))
                result.append(current.trimmed());
            current.clear();
        }
    }
    // Text after the last semicolon still counts as a statement.
    if (!current.trimmed().isEmpty())
        result.append(current.trimmed());
    return result;
}

QList<QPair<QString, QString>> tables(const QString &schema)
{
    // The name is either in double quotes (capture 1) or a bare word (capture 2). Only one of them
    // takes part in a match, so joining the two gives the name. The pattern is anchored at the
    // start, which works because statements() has already removed comments and trimmed each
    // statement.
    static const QRegularExpression create(QStringLiteral(R"re(^CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:"([^"]+)"|(\w+)))re"),
                                           QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, QString>> result;
    for (const QString &statement : statements(schema)) {
        const auto match = create.match(statement);
        if (match.hasMatch())
            result.append({match.captured(1) + match.captured(2), statement});
    }
    return result;
}

bool applySchema(QSqlDatabase &db, const QString &schema, const QStringList &only, QString *error)
{
    QString script;
    for (const auto &[name, statement] : tables(schema)) {
        // Names in `only` are matched without regard to letter case.
        if (only.isEmpty() || only.contains(name, Qt::CaseInsensitive))
            script += statement + QLatin1Char('\n');
    }
    return runScript(db, script, error);
}

bool runScript(QSqlDatabase &db, const QString &script, QString *error)
{
    // Every statement runs in this one transaction, so a failing statement leaves none of them
    // applied.
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const QString &statement : statements(script)) {
        if (!query.exec(statement)) {
            *error = query.lastError().text() + QStringLiteral("\nin: ") + statement.left(200);
            // The query is finished before the rollback so that it no longer holds an active
            // statement.
            query.finish();
            db.rollback();
            return false;
        }
    }
    query.finish();
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace dbbuild
