// bench-mkbank distinct|templated N OUT.yaml [SEED]
//
// Writes a synthetic question bank of N questions for the bank builder (syntheticbank.h):
// build it with vextor-mkdb --count N OUT.db data/schema.sql OUT.yaml.
#include "syntheticbank.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int questions = args.value(1).toInt();
    if (args.size() < 3 || questions < 1
        || (args.at(0) != QLatin1String("distinct") && args.at(0) != QLatin1String("templated"))) {
        QTextStream(stderr) << "usage: bench-mkbank distinct|templated N OUT.yaml [SEED]\n";
        return 2;
    }
    const QByteArray bank = args.at(0) == QLatin1String("distinct")
                                ? vextor::distinctBank(questions, args.value(3, QStringLiteral("1")).toUInt())
                                : vextor::templatedBank(questions);
    QFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bank) != bank.size()) {
        QTextStream(stderr) << "bench-mkbank: cannot write " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
