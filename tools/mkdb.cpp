// vextor-mkdb OUTPUT SCHEMA [--tables NAME,NAME,...] [SCRIPT.sql ...]
// Builds a question database file: the tables of SCHEMA (all, or those named), then the
// content scripts. The file is written beside OUTPUT and renamed over it at the end, so
// a failed build leaves no half-made file.
#include "dbbuild.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTextStream>

namespace {

QString readFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

int fail(const QString &message)
{
    QTextStream(stderr) << "vextor-mkdb: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList only;
    const int tablesAt = args.indexOf(QStringLiteral("--tables"));
    if (tablesAt >= 0 && tablesAt + 1 < args.size()) {
        only = args.at(tablesAt + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        args.remove(tablesAt, 2);
    }
    if (args.size() < 2)
        return fail(QStringLiteral("usage: vextor-mkdb OUTPUT SCHEMA [--tables A,B] [SCRIPT...]"));

    const QString output = args.takeFirst();
    bool ok = false;
    const QString schema = readFile(args.takeFirst(), &ok);
    if (!ok)
        return fail(QStringLiteral("cannot read the schema"));

    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(partial);
        if (!db.open())
            return fail(partial + QStringLiteral(": cannot create"));
        ok = dbbuild::applySchema(db, schema, only, &error);
        for (const QString &path : std::as_const(args)) {
            if (!ok)
                break;
            const QString script = readFile(path, &ok);
            if (!ok)
                error = path + QStringLiteral(": cannot read");
            else
                ok = dbbuild::runScript(db, script, &error);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    if (!ok) {
        QFile::remove(partial);
        return fail(error);
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output))
        return fail(output + QStringLiteral(": cannot write"));
    return 0;
}
