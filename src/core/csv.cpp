/*
 * Writes attempt results as CSV tables for spreadsheets. attemptsTable gives one row per attempt
 * and itemsTable one row per question, both keyed by the attempt UUID. Each hands a header and
 * rows of variants to table. table turns every value into a field through cell, joins fields with
 * commas and lines with CRLF, and puts a UTF-8 byte order mark in front.
 */
#include "csv.h"

namespace vextor {

namespace csv {

namespace {

bool isNumber(const QVariant &value)
{
    // Only these types are written bare; anything else, bool and strings of digits included, takes
    // the text path in cell.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString utc(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// Answers 1 and 3 as "1 3".
QString answers(int bits)
{
    QStringList numbers;
    for (int n : answerNumbers(bits))
        numbers.append(QString::number(n));
    return numbers.join(QLatin1Char(' '));
}

} // namespace

QString cell(const QVariant &value)
{
    if (isNumber(value))
        return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
    QString text = value.toString();
    // A text starting with =, +, -, @, tab or carriage return gets a leading apostrophe so a
    // spreadsheet shows it as text. It is then always quoted: =1+1 becomes "'=1+1".
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool formula = !text.isEmpty() && formulaStarts.contains(text.at(0));
    if (formula)
        text.prepend(QLatin1Char('\''));
    // Quotes inside a quoted field are doubled: a"b is written as "a""b".
    if (formula || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

QByteArray table(const QStringList &header, const QList<QVariantList> &rows)
{
    QString text;
    auto line = [&text](const QVariantList &cells) {
        QStringList out;
        for (const QVariant &value : cells)
            out.append(cell(value));
        text += out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QVariantList head;
    for (const QString &name : header)
        head.append(name);
    line(head);
    for (const QVariantList &row : rows)
        line(row);
    // The byte order mark lets spreadsheet programs read the bytes as UTF-8 rather than a local
    // code page.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray attemptsTable(const QList<AttemptResult> &attempts)
{
    QList<QVariantList> rows;
    for (const AttemptResult &a : attempts) {
        // Counts every item not exactly right, so a partly right answer counts as wrong.
        const int wrong = int(std::count_if(a.items.cbegin(), a.items.cend(), [](const ResultItem &i) { return !i.right(); }));
        // passed is written as 1 or 0, as is right in itemsTable.
        rows.append({a.uuid, a.edition, a.exam, a.candidate, utc(a.startedUtc), utc(a.endedUtc), a.endedBy,
                     a.secondsUsed, int(a.items.size()), wrong, a.score, a.passed ? 1 : 0});
    }
    return table({QStringLiteral("attempt"), QStringLiteral("edition"), QStringLiteral("exam"),
                  QStringLiteral("candidate"), QStringLiteral("started_utc"), QStringLiteral("ended_utc"),
                  QStringLiteral("ended_by"), QStringLiteral("seconds_used"), QStringLiteral("questions"),
                  QStringLiteral("wrong"), QStringLiteral("score"), QStringLiteral("passed")},
                 rows);
}

QByteArray itemsTable(const QList<AttemptResult> &attempts)
{
    QList<QVariantList> rows;
    for (const AttemptResult &a : attempts) {
        // chosen and key list answer numbers separated by spaces: bits 0b101 give 1 3. An item
        // with no answer chosen gives an empty field.
        for (const ResultItem &i : a.items)
            rows.append({a.uuid, i.seq, i.sourceExam, i.question, i.objective, answers(i.chosen), answers(i.correct),
                         i.right() ? 1 : 0});
    }
    return table({QStringLiteral("attempt"), QStringLiteral("seq"), QStringLiteral("source_exam"),
                  QStringLiteral("question"), QStringLiteral("objective"), QStringLiteral("chosen"),
                  QStringLiteral("key"), QStringLiteral("right")},
                 rows);
}

} // namespace csv

} // namespace vextor
