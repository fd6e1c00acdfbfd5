#include "bankfolder.h"

#include "htmltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace vextor {

namespace interchange {

namespace {

QString explanationOf(const Question &question)
{
    QStringList parts;
    if (!question.generalFeedback.isEmpty())
        parts.append(question.generalFeedback);
    QStringList feedback;
    for (int i = 0; i < question.answerFeedback.size(); ++i) {
        if (!question.answerFeedback.at(i).isEmpty())
            feedback.append(QStringLiteral("Answer %1: %2").arg(i + 1).arg(question.answerFeedback.at(i)));
    }
    if (!feedback.isEmpty())
        parts.append(feedback.join(QLatin1Char('\n')));
    if (!parts.isEmpty())
        return parts.join(QStringLiteral("\n\n"));
    QStringList right;
    for (int i = 0; i < question.answers.size(); ++i) {
        if (question.correct.value(i))
            right.append(QStringLiteral("%1 (%2)").arg(i + 1).arg(question.answers.at(i)));
    }
    if (right.size() == 1)
        return QStringLiteral("The correct answer is %1.").arg(right.first());
    const QString last = right.takeLast();
    return QStringLiteral("The correct answers are %1 and %2.").arg(right.join(QStringLiteral(", ")), last);
}

// Names the exhibits of one bank: one name per picture, none used twice (also not with
// another ending: the build names each drawn exhibit after its base name) and none that a
// file with other bytes has in the folder already.
class ExhibitNames
{
public:
    explicit ExhibitNames(const QString &folder) : m_folder(folder)
    {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            for (const QString &file : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                m_inFolder.insert(QFileInfo(file).completeBaseName().toLower(), file);
        }
    }

    QString name(const Picture &picture, QMap<QString, QByteArray> *exhibits)
    {
        if (const auto it = m_named.constFind(picture.data); it != m_named.constEnd())
            return *it;
        QString base;
        for (const QChar c : QFileInfo(picture.name).completeBaseName()) {
            const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                              || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                              || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
                              || c == QLatin1Char('_');
            base += safe ? c : QLatin1Char('_');
        }
        while (base.startsWith(QLatin1Char('-')))
            base.remove(0, 1);
        base.truncate(60);
        if (base.isEmpty())
            base = QStringLiteral("exhibit");
        for (int n = 1;; ++n) {
            const QString candidate = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
            const QString key = candidate.toLower();
            if (m_taken.contains(key))
                continue;
            const QString name = candidate + QLatin1Char('.') + picture.type;
            const auto present = m_inFolder.constFind(key);
            if (present != m_inFolder.constEnd() && (*present != name || !sameBytes(name, picture.data)))
                continue;
            m_taken.insert(key);
            m_named.insert(picture.data, name);
            exhibits->insert(name, picture.data);
            return name;
        }
    }

private:
    bool sameBytes(const QString &name, const QByteArray &data) const
    {
        QFile file(QDir(m_folder).filePath(name));
        return file.size() == data.size() && file.open(QIODevice::ReadOnly) && file.readAll() == data;
    }

    QString m_folder;
    QHash<QString, QString> m_inFolder;  // lower-case base name -> file name
    QSet<QString> m_taken;               // lower-case base names given
    QHash<QByteArray, QString> m_named;  // picture -> name given
};

// A YAML text: a literal block (|-) where it keeps the lines as they are, else in double
// quotes with escapes.
QString quoted(const QString &text)
{
    QString result = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case '\\': result += QLatin1String("\\\\"); break;
        case '"': result += QLatin1String("\\\""); break;
        case '\n': result += QLatin1String("\\n"); break;
        case '\t': result += QLatin1String("\\t"); break;
        case 0x85: result += QLatin1String("\\N"); break;
        case 0x2028: result += QLatin1String("\\L"); break;
        case 0x2029: result += QLatin1String("\\P"); break;
        default:
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                result += text.at(i);
                result += text.at(++i);
            } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
                result += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
            } else if (c == 0xfeff || c == 0xfffe || c == 0xffff || QChar::isSurrogate(c)) {
                // Not a character a YAML file may hold as it is; a lone surrogate is none at all.
                result += c == 0xfeff ? QStringLiteral("\\ufeff") : QStringLiteral("\\ufffd");
            } else {
                result += QChar(c);
            }
        }
    }
    return result + QLatin1Char('"');
}

bool fitsLiteralBlock(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')))
        return false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.first().isEmpty() || lines.first().front().isSpace() || lines.last().isEmpty())
        return false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('\t')) || line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\t')))
            return false;
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != '\t') || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0xfeff
                || u >= 0xfffe || c.isSurrogate())
                return false;
        }
    }
    return true;
}

QString scalar(const QString &text, int indent)
{
    if (!fitsLiteralBlock(text))
        return quoted(text);
    const QString margin(indent, QLatin1Char(' '));
    QString block = QStringLiteral("|-");
    for (const QString &line : text.split(QLatin1Char('\n')))
        block += QLatin1Char('\n') + (line.isEmpty() ? QString() : margin + line);
    return block;
}

} // namespace

Assembly assemble(const QList<Source> &sources, const bank::TestInformation &information,
                  const QString &exhibitsFolder)
{
    Assembly result;
    result.bank.information = information;
    ExhibitNames names(exhibitsFolder);
    QHash<QString, QPair<QString, int>> seen;  // question text -> where first
    for (const Source &source : sources) {
        for (const Question &question : source.questions) {
            const QString key = question.text.simplified().toCaseFolded();
            if (const auto first = seen.constFind(key); first != seen.constEnd()) {
                result.problems.append({Problem::Refused, question.file, question.line,
                                        QStringLiteral("refused: the question text repeats the question at %1:%2")
                                            .arg(first->first)
                                            .arg(first->second)});
                continue;
            }
            seen.insert(key, {question.file, question.line});
            bank::Question entry;
            entry.id = result.bank.questions.size() + 1;
            entry.question = question.text;
            entry.answers = question.answers;
            for (int i = 0; i < 4; ++i)
                entry.key[i] = question.correct.value(i) ? 1 : 0;
            entry.explanation = explanationOf(question);
            if (!question.exhibit.isNull())
                entry.exhibit = names.name(question.exhibit, &result.exhibits);
            result.bank.questions.append(entry);
        }
    }
    result.bank.information.numberOfQuestions = QString::number(result.bank.questions.size());
    return result;
}

QByteArray bankYaml(const bank::Bank &bank)
{
    const bank::TestInformation &info = bank.information;
    QString out = QStringLiteral("test_information:\n");
    const QList<QPair<const char *, QString>> fields{
        {"test_name", info.testName},           {"author_name", info.authorName},
        {"copyright_date", info.copyrightDate}, {"test_description", info.testDescription},
        {"test_disclaimer", info.testDisclaimer}, {"number_of_questions", info.numberOfQuestions}};
    for (const auto &field : fields)
        out += QStringLiteral("  %1: %2\n").arg(QLatin1String(field.first), scalar(field.second, 4));
    out += QStringLiteral("questions:\n");
    for (const bank::Question &question : bank.questions) {
        out += QStringLiteral("  - id: %1\n").arg(question.id);
        out += QStringLiteral("    question: %1\n").arg(scalar(question.question, 6));
        out += QStringLiteral("    answers:\n");
        for (const QString &answer : question.answers)
            out += QStringLiteral("      - %1\n").arg(scalar(answer, 8));
        QStringList correct;
        for (int i = 0; i < 4; ++i) {
            if (question.key[i])
                correct.append(QString::number(i + 1));
        }
        out += QStringLiteral("    correct: [%1]\n").arg(correct.join(QStringLiteral(", ")));
        out += QStringLiteral("    explanation: %1\n").arg(scalar(question.explanation, 6));
        if (!question.exhibit.isEmpty())
            out += QStringLiteral("    exhibit: %1\n").arg(quoted(question.exhibit));
    }
    return out.toUtf8();
}

bool checkBankYaml(const QByteArray &yaml, const bank::Bank &bank, QString *difference)
{
    bank::Bank read;
    QStringList errors;
    if (!bank::loadText(yaml, QStringLiteral("bank"), 0, &read, &errors)) {
        *difference = errors.join(QLatin1Char('\n'));
        return false;
    }
    const bank::TestInformation &a = bank.information;
    const bank::TestInformation &b = read.information;
    if (QStringList{a.testName, a.authorName, a.copyrightDate, a.testDescription, a.testDisclaimer, a.numberOfQuestions}
        != QStringList{b.testName, b.authorName, b.copyrightDate, b.testDescription, b.testDisclaimer,
                       b.numberOfQuestions}) {
        *difference = QStringLiteral("test_information differs");
        return false;
    }
    for (int i = 0; i < qMin(bank.questions.size(), read.questions.size()); ++i) {
        const bank::Question &x = bank.questions.at(i);
        const bank::Question &y = read.questions.at(i);
        if (x.id != y.id || x.exhibit != y.exhibit) {
            *difference = QStringLiteral("question %1 reads back with id %2 and exhibit \"%3\"")
                              .arg(x.id)
                              .arg(y.id)
                              .arg(y.exhibit);
            return false;
        }
    }
    return sameQuestions(bank, {}, read, {}, difference);
}

bool sameQuestions(const bank::Bank &a, const QMap<QString, QByteArray> &aExhibits, const bank::Bank &b,
                   const QMap<QString, QByteArray> &bExhibits, QString *difference)
{
    if (a.questions.size() != b.questions.size()) {
        *difference = QStringLiteral("%1 questions, then %2").arg(a.questions.size()).arg(b.questions.size());
        return false;
    }
    const auto texts = [](const bank::Question &q) {
        QStringList all{q.question, q.explanation};
        all += q.answers;
        for (QString &text : all)
            text = tidyText(text);
        return all;
    };
    for (int i = 0; i < a.questions.size(); ++i) {
        const bank::Question &x = a.questions.at(i);
        const bank::Question &y = b.questions.at(i);
        const bool sameExhibit = x.exhibit.isEmpty() == y.exhibit.isEmpty()
                                 && aExhibits.value(x.exhibit) == bExhibits.value(y.exhibit);
        if (texts(x) != texts(y) || x.key != y.key || !sameExhibit) {
            *difference = QStringLiteral("question %1 (id %2) differs").arg(i + 1).arg(x.id);
            return false;
        }
    }
    return true;
}

QString safeFileName(const QString &name, const QString &otherwise)
{
    QString result;
    for (const QChar c : name.simplified()) {
        const bool safe = c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-')
                          || c == QLatin1Char('_') || c == QLatin1Char('.');
        result += safe ? c : QLatin1Char('_');
    }
    while (result.startsWith(QLatin1Char('.')) || result.startsWith(QLatin1Char('-')))
        result.remove(0, 1);
    result.truncate(100);
    result = result.trimmed();
    return result.isEmpty() ? otherwise : result;
}

bool writeBankFolder(const QString &folder, const QString &bankName, const QByteArray &yaml,
                     const QMap<QString, QByteArray> &exhibits, QString *error)
{
    const QDir dir(folder);
    const QString exhibitsFolder = dir.filePath(QStringLiteral("exhibits"));
    if (!QDir().mkpath(folder) || (!exhibits.isEmpty() && !QDir().mkpath(exhibitsFolder))) {
        *error = QStringLiteral("%1: cannot create the folder").arg(exhibits.isEmpty() ? folder : exhibitsFolder);
        return false;
    }
    QList<QPair<QString, QByteArray>> files{{dir.filePath(bankName), yaml}};
    for (auto it = exhibits.cbegin(); it != exhibits.cend(); ++it) {
        const QString target = QDir(exhibitsFolder).filePath(it.key());
        QFile present(target);
        if (present.size() == it.value().size() && present.open(QIODevice::ReadOnly) && present.readAll() == it.value())
            continue;
        files.append({target, it.value()});
    }

    QStringList written;  // temporary files, renamed only when all are good
    const auto fail = [&](const QString &message) {
        for (const QString &part : std::as_const(written))
            QFile::remove(part);
        *error = message;
        return false;
    };
    for (const auto &file : std::as_const(files)) {
        const QString part = file.first + QStringLiteral(".part");
        QFile::remove(part);
        QFile out(part);
        // NewOnly: a link planted under the temporary name is never followed.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(part + QStringLiteral(": cannot write: ") + out.errorString());
        written.append(part);
        if (out.write(file.second) != file.second.size() || !out.flush())
            return fail(part + QStringLiteral(": cannot write: ") + out.errorString());
        out.close();
    }
    for (const auto &file : std::as_const(files)) {
        QFile::remove(file.first);
        if (!QFile::rename(file.first + QStringLiteral(".part"), file.first))
            return fail(file.first + QStringLiteral(": cannot write"));
        written.removeOne(file.first + QStringLiteral(".part"));
    }
    return true;
}

} // namespace interchange

} // namespace vextor
