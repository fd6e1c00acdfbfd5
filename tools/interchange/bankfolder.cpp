/*
 * Turns imported questions into an exam bank and a practice pool and writes them as YAML files in
 * a folder. Assembler refuses a question whose text repeats an earlier one, numbers the rest,
 * sends four-answer questions to the bank and all others to the pool, and names their exhibit
 * pictures. checkBankYaml() reads the written YAML back through the bank loaders to confirm it.
 * BankFolderWriter takes entries one at a time through add(), writes them to ".part" files after
 * reading back each ChunkEntries of them, and commit() puts the exhibits, then the pool, then the
 * bank in place. discard(), also run by the destructor, removes whatever was left partial.
 */
#include "bankfolder.h"

#include "htmltext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace vextor {

namespace interchange {

namespace {

// Joins general feedback and each answer's feedback ("Answer 2: ...") with a blank line between
// them. With no feedback, it names the correct answers instead: key {0,1,0,1} gives "The correct
// answers are 2 (...) and 4 (...).", and a single one gives "The correct answer is 2 (...).".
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

// A YAML text: a literal block (|-) where it keeps the lines as they are, else in double
// quotes with escapes.
QString quoted(const QString &text)
{
    // 0x85, U+2028 and U+2029 are line breaks in YAML, so they are escaped. A valid surrogate pair
    // is copied unchanged. Other C0 and C1 controls become "\xNN", so 0x07 becomes "\x07".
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
    // Only text with more than one line goes in a literal block. A first line that is empty or
    // starts with a blank would change how the block's indentation is read. |- drops trailing
    // newlines, so text ending in a newline would lose it. Lines that start with a tab or end with
    // a blank or tab, and any control or non-character code, also send the text to quoted().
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

// Each non-empty line is indented by `indent` blanks and empty lines stay empty. For example,
// "a\nb" at indent 6 becomes "|-", then "      a" and "      b".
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

// Names the exhibits of one import: one name per picture, none used twice (also not with
// another ending: the build names each drawn exhibit after its base name) and none that a
// file with other bytes has in the folder already. Knows a picture again by its digest.
class Assembler::ExhibitNames
{
public:
    // The files already in the folder are indexed by lower-case base name, without the ending.
    explicit ExhibitNames(const QString &folder) : m_folder(folder)
    {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            for (const QString &file : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                m_inFolder.insert(QFileInfo(file).completeBaseName().toLower(), file);
        }
    }

    // The name of `picture`; `fresh` tells whether it is the first time it is named and
    // not in the folder with the same bytes already.
    QString name(const Picture &picture, bool *fresh)
    {
        // The digest lets the same picture get one name, even when it comes under several file
        // names.
        const QByteArray digest = QCryptographicHash::hash(picture.data, QCryptographicHash::Sha256);
        *fresh = false;
        if (const auto it = m_named.constFind(digest); it != m_named.constEnd())
            return *it;
        QString base;
        // Every character other than an ASCII letter, digit, '-' or '_' becomes '_'. Leading '-'
        // are removed, the base is cut to 60 characters, and an empty result becomes "exhibit".
        // For example, "My chart.png" gives "My_chart".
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
        // Tries base, base-2, base-3 and so on. A candidate is skipped when this import has
        // already given that base name, with any ending and ignoring case, or when the folder
        // holds the base under another file name or with other bytes. For example, chart.png
        // already in the folder with other bytes leads to chart-2.png.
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
            m_named.insert(digest, name);
            *fresh = present == m_inFolder.constEnd();
            return name;
        }
    }

    int count() const { return int(m_named.size()); }

private:
    bool sameBytes(const QString &name, const QByteArray &data) const
    {
        QFile file(QDir(m_folder).filePath(name));
        // Comparing sizes first avoids reading a file whose size already differs.
        return file.size() == data.size() && file.open(QIODevice::ReadOnly) && file.readAll() == data;
    }

    QString m_folder;
    QHash<QString, QString> m_inFolder;  // lower-case base name -> file name
    QSet<QString> m_taken;               // lower-case base names given
    QHash<QByteArray, QString> m_named;  // digest of a picture -> name given
};

Assembler::Assembler(const QString &exhibitsFolder) : m_names(std::make_unique<ExhibitNames>(exhibitsFolder)) {}

Assembler::~Assembler() = default;

int Assembler::exhibitCount() const
{
    return m_names->count();
}

bool Assembler::add(const Question &question, Entry *entry, Problem *problem)
{
    // A digest stands for the text: a large import holds no question texts.
    const QByteArray key =
        QCryptographicHash::hash(question.text.simplified().toCaseFolded().toUtf8(), QCryptographicHash::Sha256).left(16);
    if (const auto first = m_seen.constFind(key); first != m_seen.constEnd()) {
        *problem = {Problem::Refused, question.file, question.line,
                    QStringLiteral("refused: the question text repeats the question at %1:%2")
                        .arg(m_files.at(first->file))
                        .arg(first->line)};
        return false;
    }
    // A file name is stored once for each run of consecutive questions from it, and m_seen keeps
    // only its index.
    if (m_files.isEmpty() || m_files.last() != question.file)
        m_files.append(question.file);
    m_seen.insert(key, {int(m_files.size()) - 1, question.line});

    *entry = Entry();
    // Exactly four answers sends a question to the exam bank, and any other count sends it to the
    // pool with ImportedDifficulty. Each side numbers its ids separately, starting at 1.
    entry->pool = question.answers.size() != bank::ExamAnswers;
    bank::Question &out = entry->question;
    out.id = entry->pool ? ++m_poolCount : ++m_bankCount;
    out.question = question.text;
    out.answers = question.answers;
    // Key slots beyond the answers are 0.
    for (int i = 0; i < bank::MostAnswers; ++i)
        out.key[i] = question.correct.value(i) ? 1 : 0;
    out.explanation = explanationOf(question);
    if (entry->pool)
        out.difficulty = ImportedDifficulty;
    if (!question.exhibit.isNull()) {
        bool fresh = false;
        out.exhibit = m_names->name(question.exhibit, &fresh);
        entry->exhibitData = question.exhibit.data;
        // A picture is written only when it is named for the first time and is not already in the
        // folder with the same bytes.
        entry->writeExhibit = fresh;
    }
    return true;
}

Assembly assemble(const QList<Source> &sources, const bank::TestInformation &information,
                  const QString &exhibitsFolder)
{
    Assembly result;
    result.bank.information = information;
    result.pool.pool = true;
    Assembler assembler(exhibitsFolder);
    for (const Source &source : sources) {
        for (const Question &question : source.questions) {
            Assembler::Entry entry;
            Problem problem;
            if (!assembler.add(question, &entry, &problem)) {
                result.problems.append(problem);
                continue;
            }
            (entry.pool ? result.pool : result.bank).questions.append(entry.question);
            if (!entry.question.exhibit.isEmpty())
                result.exhibits.insert(entry.question.exhibit, entry.exhibitData);
        }
    }
    // Replaces whatever count the given information held with the number of exam questions
    // actually accepted.
    result.bank.information.numberOfQuestions = QString::number(result.bank.questions.size());
    return result;
}

QByteArray informationYaml(const bank::TestInformation &info)
{
    QString out = QStringLiteral("test_information:\n");
    // The keys are written in this fixed order, each value through scalar() at indent 4.
    const QList<QPair<const char *, QString>> fields{
        {"test_name", info.testName},           {"author_name", info.authorName},
        {"copyright_date", info.copyrightDate}, {"test_description", info.testDescription},
        {"test_disclaimer", info.testDisclaimer}, {"number_of_questions", info.numberOfQuestions}};
    for (const auto &field : fields)
        out += QStringLiteral("  %1: %2\n").arg(QLatin1String(field.first), scalar(field.second, 4));
    return out.toUtf8();
}

QByteArray questionYaml(const bank::Question &question, bool pool)
{
    // Writes the id, the difficulty (pool files only), the question, the answers, the 1-based
    // correct list, the explanation and any exhibit. For example, key {0,1,0,1,0,0} gives
    // "correct: [2, 4]". The exhibit name is always double-quoted.
    QString out = QStringLiteral("  - id: %1\n").arg(question.id);
    if (pool)
        out += QStringLiteral("    difficulty: %1\n").arg(question.difficulty);
    out += QStringLiteral("    question: %1\n").arg(scalar(question.question, 6));
    out += QStringLiteral("    answers:\n");
    for (const QString &answer : question.answers)
        out += QStringLiteral("      - %1\n").arg(scalar(answer, 8));
    QStringList correct;
    for (int i = 0; i < bank::MostAnswers; ++i) {
        if (question.key[i])
            correct.append(QString::number(i + 1));
    }
    out += QStringLiteral("    correct: [%1]\n").arg(correct.join(QStringLiteral(", ")));
    out += QStringLiteral("    explanation: %1\n").arg(scalar(question.explanation, 6));
    if (!question.exhibit.isEmpty())
        out += QStringLiteral("    exhibit: %1\n").arg(quoted(question.exhibit));
    return out.toUtf8();
}

QByteArray bankYaml(const bank::Bank &bank)
{
    // A pool file has no test_information.
    QByteArray out = bank.pool ? QByteArray() : informationYaml(bank.information);
    out += "questions:\n";
    for (const bank::Question &question : bank.questions)
        out += questionYaml(question, bank.pool);
    return out;
}

// Loads the YAML with the same loader as a real file, with no fixed question count. It then
// compares the test information, each question's id, exhibit name and difficulty in order, and
// finally the texts and keys through sameQuestions(). The loop stops at the shorter list; a
// difference in count is caught by sameQuestions().
bool checkBankYaml(const QByteArray &yaml, const bank::Bank &bank, QString *difference)
{
    bank::Bank read;
    QStringList errors;
    const bool loaded = bank.pool ? bank::loadPoolText(yaml, QStringLiteral("pool"), &read, &errors)
                                  : bank::loadText(yaml, QStringLiteral("bank"), 0, &read, &errors);
    if (!loaded) {
        *difference = errors.join(QLatin1Char('\n'));
        return false;
    }
    const bank::TestInformation &a = bank.information;
    const bank::TestInformation &b = read.information;
    if (!bank.pool
        && QStringList{a.testName, a.authorName, a.copyrightDate, a.testDescription, a.testDisclaimer,
                       a.numberOfQuestions}
               != QStringList{b.testName, b.authorName, b.copyrightDate, b.testDescription, b.testDisclaimer,
                              b.numberOfQuestions}) {
        *difference = QStringLiteral("test_information differs");
        return false;
    }
    for (int i = 0; i < qMin(bank.questions.size(), read.questions.size()); ++i) {
        const bank::Question &x = bank.questions.at(i);
        const bank::Question &y = read.questions.at(i);
        if (x.id != y.id || x.exhibit != y.exhibit || x.difficulty != y.difficulty) {
            *difference = QStringLiteral("question %1 reads back with id %2, difficulty \"%3\" and exhibit \"%4\"")
                              .arg(x.id)
                              .arg(y.id)
                              .arg(y.difficulty, y.exhibit);
            return false;
        }
    }
    // Empty exhibit maps make every exhibit's bytes compare equal. The names have already been
    // compared above, so only their presence is left to check.
    return sameQuestions(bank, {}, read, {}, difference);
}

bool sameQuestions(const bank::Bank &a, const QMap<QString, QByteArray> &aExhibits, const bank::Bank &b,
                   const QMap<QString, QByteArray> &bExhibits, QString *difference)
{
    if (a.questions.size() != b.questions.size()) {
        *difference = QStringLiteral("%1 questions, then %2").arg(a.questions.size()).arg(b.questions.size());
        return false;
    }
    // Texts are compared after tidyText(), so differences it removes do not count.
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
        // Exhibits are compared by presence and by the bytes each side's map holds, not by name.
        const bool sameExhibit = x.exhibit.isEmpty() == y.exhibit.isEmpty()
                                 && aExhibits.value(x.exhibit) == bExhibits.value(y.exhibit);
        if (texts(x) != texts(y) || x.key != y.key || !sameExhibit) {
            *difference = QStringLiteral("question %1 (id %2) differs").arg(i + 1).arg(x.id);
            return false;
        }
    }
    return true;
}

// Blanks are simplified first. Then every character other than a letter, digit, blank, '-', '_' or
// '.' becomes '_', leading '.' and '-' are removed, and the result is cut to 100 characters and
// trimmed. An empty result gives `otherwise`.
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

namespace {

// The first line of a bank or pool file the import writes: the checksum of what follows.
const QByteArray checksumTag = "# vextor-import sha256:";
// 23 bytes of tag, 64 hex digits of SHA-256, and the newline.
constexpr int ChecksumLineLength = 23 + 64 + 1;
// Entries read back at a time, so that an import holds a few of them, not all.
constexpr int ChunkEntries = 256;

QString partName(const QString &path)
{
    return path + QStringLiteral(".part");
}

// Renames `from` to `to`, replacing `to` at once where it exists.
bool replaceFile(const QString &from, const QString &to)
{
    // On POSIX systems, rename replaces an existing target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Opens `file` as a new file under its name; one left from an earlier run is removed
// first, and a link planted under the name is never followed.
bool openNew(QFile &file, QString *error)
{
    // The old file is removed first because NewOnly fails when the name exists.
    QFile::remove(file.fileName());
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    *error = file.fileName() + QStringLiteral(": cannot write: ") + file.errorString();
    return false;
}

bool writeAll(QFile &file, const QByteArray &data, QString *error)
{
    if (file.write(data) == data.size())
        return true;
    *error = file.fileName() + QStringLiteral(": cannot write: ") + file.errorString();
    return false;
}

// True when the file at `path` is as an import wrote it: its first line holds the checksum
// of the rest.
bool unchangedSinceImport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A first line of any other length, or one without the tag, means the file was not written by
    // an import. The hash then covers everything after that first line.
    const QByteArray first = file.readLine(ChecksumLineLength + 1);
    if (first.size() != ChecksumLineLength || !first.startsWith(checksumTag) || !first.endsWith('\n'))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    // finish() writes the digest in lower-case hex, the same form toHex() gives here.
    return hash.result().toHex() == first.mid(checksumTag.size(), 64);
}

} // namespace

// One output file of the writer, bank or pool. Checked entries go to `body`, pending ones wait in
// `chunk`, and `first` keeps the first question so that commit() can check the exam header with
// it.
struct BankFolderWriter::Part
{
    // The body is kept beside the target as "<target>.body.part".
    Part(bool isPool, const QString &path) : pool(isPool), target(path), body(path + QStringLiteral(".body.part"))
    {
        chunk.pool = isPool;
    }

    bool pool;
    QString target;
    QFile body;               // the entries read back so far
    bank::Bank chunk;         // the entries not yet read back
    QByteArray chunkYaml;
    bank::Question first;     // to read the header back with
    int count = 0;
    bool finished = false;    // the file is written whole under partName(target)
};

// Only paths are set up here. No file or folder is touched until the first add().
BankFolderWriter::BankFolderWriter(const QString &folder, const QString &bankName, const QString &poolName)
    : m_folder(folder),
      m_bank(std::make_unique<Part>(false, QDir(folder).filePath(bankName))),
      m_pool(std::make_unique<Part>(true, QDir(folder).filePath(poolName)))
{
}

BankFolderWriter::~BankFolderWriter()
{
    // Removes whatever commit() has not put in place. After a successful commit there is nothing
    // left for it to remove.
    discard();
}

QString BankFolderWriter::bankPath() const
{
    return m_bank->target;
}

QString BankFolderWriter::poolPath() const
{
    return m_pool->target;
}

// Collects the missing folders from the deepest up before mkpath() creates them. With only "a"
// existing, "a/b/c" records a/b/c and then a/b. Prepending keeps m_madeFolders deepest first for
// discard().
bool BankFolderWriter::openFolder(const QString &path, QString *error)
{
    if (QFileInfo(path).isDir())
        return true;
    QStringList missing;
    for (QString step = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(step);
         step = QFileInfo(step).path())
        missing.append(step);
    if (!QDir().mkpath(path)) {
        *error = path + QStringLiteral(": cannot create the folder");
        return false;
    }
    m_madeFolders = missing + m_madeFolders;  // deepest first
    return true;
}

bool BankFolderWriter::add(const Assembler::Entry &entry, QString *error)
{
    const QString exhibits = QDir(m_folder).filePath(QStringLiteral("exhibits"));
    // The folder is created on the first entry, and the result is cached in m_folderReady.
    if (!m_folderReady && !(m_folderReady = openFolder(m_folder, error)))
        return false;
    if (entry.writeExhibit) {
        if (!m_exhibitsReady && !(m_exhibitsReady = openFolder(exhibits, error)))
            return false;
        const QString &folder = exhibits;
        QFile exhibit(partName(QDir(folder).filePath(entry.question.exhibit)));
        if (!openNew(exhibit, error))
            return false;
        // Recorded before writing, so discard() also removes an exhibit that is only half written.
        m_exhibitParts.append(exhibit.fileName());
        if (!writeAll(exhibit, entry.exhibitData, error))
            return false;
    }
    Part &part = entry.pool ? *m_pool : *m_bank;
    if (!part.body.isOpen() && !openNew(part.body, error))
        return false;
    // The first entry is kept for the header check in commit().
    if (part.count++ == 0)
        part.first = entry.question;
    part.chunk.questions.append(entry.question);
    part.chunkYaml += questionYaml(entry.question, part.pool);
    // Every ChunkEntries entries are read back and moved to the body, so at most that many wait in
    // memory.
    return part.chunk.questions.size() < ChunkEntries || checkChunk(part, error);
}

bool BankFolderWriter::checkChunk(Part &part, QString *error)
{
    if (part.chunk.questions.isEmpty())
        return true;
    // part.chunk.information is never set, so an exam chunk is read back under empty test
    // information. The real header is checked on its own in commit().
    const QByteArray yaml = (part.pool ? QByteArray() : informationYaml(part.chunk.information)) + "questions:\n"
                            + part.chunkYaml;
    QString difference;
    if (!checkBankYaml(yaml, part.chunk, &difference)) {
        *error = QStringLiteral("the bank does not read back as written (%1)").arg(difference);
        return false;
    }
    // Entries reach the body only after they read back as written.
    if (!writeAll(part.body, part.chunkYaml, error))
        return false;
    part.chunk.questions.clear();
    part.chunkYaml.clear();
    return true;
}

bool BankFolderWriter::finish(Part &part, const QByteArray &header, QString *error)
{
    // The last, partial chunk is checked and written before the body is copied.
    if (!checkChunk(part, error) || !part.body.flush()) {
        if (error->isEmpty())
            *error = part.body.fileName() + QStringLiteral(": cannot write: ") + part.body.errorString();
        return false;
    }
    QFile out(partName(part.target));
    if (!openNew(out, error))
        return false;
    // Set as soon as the file exists, so discard() removes it on any later failure.
    part.finished = true;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto put = [&](const QByteArray &data) {
        hash.addData(data);
        return writeAll(out, data, error);
    };
    // A placeholder line of 64 zeros is written first. It is not hashed, so the hash covers the
    // header and the body only.
    if (!writeAll(out, checksumTag + QByteArray(64, '0') + '\n', error) || !put(header))
        return false;
    part.body.close();
    if (!part.body.open(QIODevice::ReadOnly)) {
        *error = part.body.fileName() + QStringLiteral(": cannot read: ") + part.body.errorString();
        return false;
    }
    while (!part.body.atEnd()) {
        const QByteArray block = part.body.read(1 << 20);
        // An empty block before the end means the read failed.
        if (block.isEmpty() || !put(block)) {
            if (error->isEmpty())
                *error = part.body.fileName() + QStringLiteral(": cannot read: ") + part.body.errorString();
            return false;
        }
    }
    part.body.close();
    part.body.remove();
    // The hex digest is the same length as the zeros it overwrites, so nothing after it moves.
    if (!out.seek(checksumTag.size()) || !writeAll(out, hash.result().toHex(), error) || !out.flush()) {
        if (error->isEmpty())
            *error = out.fileName() + QStringLiteral(": cannot write: ") + out.errorString();
        return false;
    }
    return true;
}

bool BankFolderWriter::keepEdited(const QString &path, QString *kept, QString *error)
{
    // Nothing to do when there is no file, or when it is as an import left it; in those cases it
    // is simply replaced.
    if (!QFileInfo::exists(path) || unchangedSinceImport(path))
        return true;
    const QFileInfo info(path);
    QString base = info.fileName();
    if (base.endsWith(QLatin1String(".yaml")))
        base.chop(5);
    // The name is built from the file's modification time. A taken name gets "-2", "-3" and so on:
    // bank.yaml becomes bank.edited-<stamp>.yaml, then bank.edited-<stamp>-2.yaml.
    const QString stamp = info.lastModified().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (int n = 1;; ++n) {
        *kept = info.dir().filePath(QStringLiteral("%1.edited-%2%3.yaml")
                                        .arg(base, stamp, n == 1 ? QString() : QStringLiteral("-%1").arg(n)));
        // isSymLink() also catches a link whose target is missing, which exists() does not report.
        if (QFileInfo::exists(*kept) || QFileInfo(*kept).isSymLink())
            continue;
        if (!QFile::rename(path, *kept)) {
            *error = path + QStringLiteral(": was edited since it was imported, and cannot be kept as ") + *kept;
            kept->clear();
            return false;
        }
        return true;
    }
}

bool BankFolderWriter::commit(const bank::TestInformation &information, QStringList *notes, QString *error)
{
    // Exhibits that replaced an existing file are not in this list and stay in place on a failure.
    QStringList placed;  // exhibits put in place: new files, taken out again on a failure
    const auto fail = [&] {
        for (const QString &exhibit : std::as_const(placed))
            QFile::remove(exhibit);
        discard();
        return false;
    };
    if (m_bank->count > 0) {
        bank::Bank head;
        head.information = information;
        head.questions.append(m_bank->first);
        const QByteArray header = informationYaml(information);
        QString difference;
        // The header is checked on its own, together with the first question, because the chunks
        // were read back without it.
        if (!checkBankYaml(header + "questions:\n" + questionYaml(m_bank->first, false), head, &difference)) {
            *error = QStringLiteral("the bank does not read back as written (%1)").arg(difference);
            return fail();
        }
        if (!finish(*m_bank, QByteArrayLiteral("# An import under the same name replaces this file while it is "
                                               "unchanged; once edited, it is kept under a dated name.\n")
                                 + header + "questions:\n",
                    error))
            return fail();
    }
    if (m_pool->count > 0
        && !finish(*m_pool,
                   QByteArrayLiteral("# Practice pool questions (two, three, five or six answers). No format says how "
                                     "hard a question is:\n# each has difficulty ")
                       + ImportedDifficulty.toUtf8()
                       + QByteArrayLiteral(" until you set easy, medium or hard.\n# An import under the same name "
                                           "replaces this file while it is unchanged; once edited, it is kept under "
                                           "a dated name.\nquestions:\n"),
                   error))
        return fail();

    // The exhibits first and the bank file last: a bank in place never lacks a picture.
    while (!m_exhibitParts.isEmpty()) {
        const QString part = m_exhibitParts.first();
        // chopped(5) removes ".part".
        const QString target = part.chopped(5);
        const bool isNew = !QFileInfo::exists(target);
        if (!replaceFile(part, target)) {
            *error = target + QStringLiteral(": cannot write");
            return fail();
        }
        if (isNew)
            placed.append(target);
        m_exhibitParts.removeFirst();
    }
    // The pool goes before the bank, so the bank file is always the last one put in place.
    for (Part *part : {m_pool.get(), m_bank.get()}) {
        if (!part->finished)
            continue;
        QString kept;
        if (!keepEdited(part->target, &kept, error))
            return fail();
        if (!replaceFile(partName(part->target), part->target)) {
            // The edited file that was set aside is put back under its own name.
            if (!kept.isEmpty())
                QFile::rename(kept, part->target);
            *error = part->target + QStringLiteral(": cannot write");
            return fail();
        }
        if (!kept.isEmpty())
            notes->append(QStringLiteral("%1 was edited since it was imported: kept as %2").arg(part->target, kept));
        part->finished = false;
    }
    // The folders are in use now, so a later discard() leaves them.
    m_madeFolders.clear();
    return true;
}

// Removes the body files, the finished ".part" files, the exhibit parts, and then the folders this
// writer made. rmdir() removes only empty folders, so folders that hold other files stay.
// Everything is reset, so add() starts over from scratch.
void BankFolderWriter::discard()
{
    for (Part *part : {m_bank.get(), m_pool.get()}) {
        if (part->body.isOpen() || part->body.exists()) {
            part->body.close();
            part->body.remove();
        }
        if (part->finished)
            QFile::remove(partName(part->target));
        part->finished = false;
        part->chunk.questions.clear();
        part->chunkYaml.clear();
        part->count = 0;
    }
    for (const QString &part : std::as_const(m_exhibitParts))
        QFile::remove(part);
    m_exhibitParts.clear();
    for (const QString &folder : std::as_const(m_madeFolders))
        QDir().rmdir(folder);
    m_madeFolders.clear();
    m_folderReady = m_exhibitsReady = false;
}

} // namespace interchange

} // namespace vextor
