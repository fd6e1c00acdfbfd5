/*
 * Reads exam banks, question pools and blueprints written in YAML, checks them within and across
 * files, and draws exhibit pictures. Loading runs readFile, then parseMapping, then entries, then
 * one reader per field. Each step reports through a Reporter, which adds "path:line: message"
 * lines to the caller's list and goes on reading, so one pass lists every problem; a load succeeds
 * only when its own Reporter added nothing. The cross-file checks work on finished Bank lists:
 * repeated text, near repeats found through a ranked shingle index, objective coverage and the
 * spread of hard and calculation questions. renderExhibit sends SVG through sanitizeSvg and
 * prepareSvg, and other pictures through a header check, then draws either on a white image fitted
 * to a given size.
 */
#include "bank.h"

#include "exhibitfile.h"
#include "svgsanitizer.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vextor {

namespace bank {

namespace {

// A mark's line counts from 0; editors count from 1.
int lineOf(const YAML::Node &node)
{
    return node.Mark().line + 1;
}

// A mapping's entry, with the key node, whose line a message names.
struct Entry
{
    // The key is kept beside the value because a message about a bad value names the key's line,
    // which exists even when the value is null or missing.
    YAML::Node key;
    YAML::Node value;
};

// Collects the messages of one file into a list the caller owns and may share across files; it
// counts only what it added itself, so earlier entries in the list do not make this file's load
// fail.
class Reporter
{
public:
    // `errors` is dereferenced on every add and must outlive the Reporter.
    Reporter(const QString &path, QStringList *errors) : m_path(path), m_errors(errors) {}

    void add(int line, const QString &message)
    {
        // Uses at(), so the line reads "path:line: message", the same form as the cross-file
        // checks.
        m_errors->append(at(m_path, line, message));
        ++m_count;
    }
    // For problems that have no line, such as a file that cannot be opened: "path: message".
    void addWithoutLine(const QString &message)
    {
        m_errors->append(m_path + QStringLiteral(": ") + message);
        ++m_count;
    }
    // Compared against 0 by the loaders to decide success.
    int count() const { return m_count; }

private:
    QString m_path;
    QStringList *m_errors;
    int m_count = 0;
};

// The bytes of the file `path`; nothing (reported) when it cannot be read.
std::optional<QByteArray> readFile(const QString &path, Reporter &report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The message carries QFile's own error text; no line is named because nothing was read.
        report.addWithoutLine(QStringLiteral("cannot read: %1").arg(file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// The mapping at the top of the YAML text `yaml`. Nothing when it is not YAML or holds no
// mapping (reported, the latter as `wanted`).
std::optional<YAML::Node> parseMapping(const QByteArray &yaml, const QString &wanted, Reporter &report)
{
    YAML::Node root;
    try {
        // YAML::Load throws on a syntax error; the exception's mark is 0-based like a node's, so
        // one is added when reporting.
        root = YAML::Load(yaml.toStdString());
    } catch (const YAML::Exception &e) {
        report.add(e.mark.line + 1, QStringLiteral("YAML syntax error: %1").arg(QString::fromStdString(e.msg)));
        return std::nullopt;
    }
    if (!root.IsMap()) {
        report.add(root.IsDefined() && !root.IsNull() ? lineOf(root) : 1, wanted);
        return std::nullopt;
    }
    return root;
}

// A mapping's entries by key. Reports unknown and repeated keys; yaml-cpp itself takes a
// repeated key silently.
std::map<std::string, Entry> entries(const YAML::Node &map, const QStringList &known, Reporter &report)
{
    // std::map keeps the entries ordered by key name; callers look fields up by name rather than
    // walking them.
    std::map<std::string, Entry> result;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const YAML::Node key = it->first;
        // A key that is not a scalar, such as a list used as a key, gets an empty name, which no
        // known list holds, so it is reported as an unknown key "".
        const std::string name = key.IsScalar() ? key.Scalar() : std::string();
        const QString qname = QString::fromStdString(name);
        // Unknown keys are reported and dropped, so the field readers never see them.
        if (!known.contains(qname)) {
            report.add(lineOf(key), QStringLiteral("unknown key \"%1\" (known: %2)").arg(qname, known.join(QStringLiteral(", "))));
        } else if (result.count(name)) {
            report.add(lineOf(key), QStringLiteral("key \"%1\" given twice").arg(qname));
        } else {
            result[name] = Entry{key, it->second};
        }
    }
    return result;
}

QString scalarText(const YAML::Node &node)
{
    // The scalar's bytes are taken as UTF-8 by QString::fromStdString.
    return QString::fromStdString(node.Scalar());
}

// A text entry: a scalar, or nothing at all (read as empty). Reports anything else.
std::optional<QString> text(const Entry &entry, const char *name, Reporter &report)
{
    // A key written with nothing after it reads as an empty text, not an error; callers that need
    // content, such as readFilledText and the titles, test emptiness themselves.
    if (entry.value.IsNull())
        return QString();
    if (!entry.value.IsScalar()) {
        report.add(lineOf(entry.key), QStringLiteral("\"%1\" must be a text").arg(QLatin1String(name)));
        return std::nullopt;
    }
    return scalarText(entry.value);
}

void readInformation(const Entry &header, TestInformation *information, Reporter &report)
{
    // The header's fields are read only from a mapping; a scalar or list there is reported at the
    // header key and leaves `information` untouched.
    if (!header.value.IsMap()) {
        report.add(lineOf(header.key), QStringLiteral("\"test_information\" must hold the six fields of the exam"));
        return;
    }
    struct Field
    {
        const char *name;
        QString TestInformation::*member;
    };
    // One table gives both the list of known keys and the member each one fills, so the two cannot
    // fall out of step.
    static const Field fields[] = {
        {"test_name", &TestInformation::testName},
        {"author_name", &TestInformation::authorName},
        {"copyright_date", &TestInformation::copyrightDate},
        {"test_description", &TestInformation::testDescription},
        {"test_disclaimer", &TestInformation::testDisclaimer},
        {"number_of_questions", &TestInformation::numberOfQuestions},
    };
    // Built from the table on each call, unlike readQuestion's static list.
    QStringList known;
    for (const Field &field : fields)
        known.append(QLatin1String(field.name));
    const auto found = entries(header.value, known, report);
    for (const Field &field : fields) {
        const auto it = found.find(field.name);
        if (it == found.end()) {
            // A missing field has no line of its own, so it is reported at the "test_information"
            // key.
            report.add(lineOf(header.key), QStringLiteral("missing key \"%1\"").arg(QLatin1String(field.name)));
            continue;
        }
        // When the value is not a text, the error is already reported and the member keeps what it
        // held.
        if (const auto value = text(it->second, field.name, report))
            information->*field.member = *value;
    }
}

// A text as the repeat checks compare it: blanks and letter case do not count.
QString normalized(const QString &text)
{
    // simplified() trims and turns every run of whitespace into one space; for example, "  What IS
    // x? " and "what is x?" normalize alike.
    return text.simplified().toCaseFolded();
}

// What a question of the file being read may hold: an exam's four answers, or a pool's
// two to six of which one or two are correct and whose difficulty is required.
struct Shape
{
    // False for an exam file (Shape{false}) and true for a pool (Shape{true}); the bounds come
    // from the header's constants.
    bool pool = false;
    int leastAnswers() const { return pool ? LeastAnswers : ExamAnswers; }
    int mostAnswers() const { return pool ? MostAnswers : ExamAnswers; }
    QString answerCount() const
    {
        // Gives the range in words for messages, for example "%1 to %2" filled with LeastAnswers
        // and MostAnswers for a pool.
        return pool ? QStringLiteral("%1 to %2").arg(LeastAnswers).arg(MostAnswers) : QString::number(ExamAnswers);
    }
};

// The fields of a question, each read on its own from its entry.
void readId(const Entry &entry, Question *question, const Shape &, Reporter &report)
{
    // A value such as "1.5", "abc" or 0 is refused; on refusal question->id is not written.
    long long value = 0;
    if (!entry.value.IsScalar() || !YAML::convert<long long>::decode(entry.value, value) || value < 1)
        report.add(lineOf(entry.key), QStringLiteral("\"id\" must be a whole number from 1 up"));
    else
        question->id = value;
}

void readObjective(const Entry &entry, Question *question, const Shape &, Reporter &report)
{
    // Set before the value is read, so a question whose objective is present but not a text still
    // counts as having the key; checkObjectives then reports its value rather than a missing key.
    question->objectiveLine = lineOf(entry.key);
    if (const auto value = text(entry, "objective", report))
        question->objective = value->trimmed();
}

void readDifficulty(const Entry &entry, Question *question, const Shape &, Reporter &report)
{
    // An invalid text has already been reported by text(), so nothing more is said.
    const std::optional<QString> value = text(entry, "difficulty", report);
    if (!value)
        return;
    // isDifficulty compares exactly, so "Easy" or "HARD" is refused.
    if (!isDifficulty(*value))
        report.add(lineOf(entry.key), QStringLiteral("difficulty \"%1\" must be easy, medium or hard").arg(*value));
    else
        question->difficulty = *value;
}

// A text that may not be blank: the question, the explanation and a calculation.
void readFilledText(const Entry &entry, QString *target, Reporter &report)
{
    // The key's own name is used in messages, so one function serves "question", "explanation" and
    // "calculation" alike.
    const std::string name = entry.key.Scalar();
    if (const auto value = text(entry, name.c_str(), report)) {
        *target = *value;
        // A blank text is still stored in the target; the error alone makes the load fail.
        if (value->trimmed().isEmpty())
            report.add(lineOf(entry.key), QStringLiteral("empty %1").arg(QString::fromStdString(name)));
    }
}

void readQuestionText(const Entry &entry, Question *question, const Shape &, Reporter &report)
{
    readFilledText(entry, &question->question, report);
}

void readAnswers(const Entry &entry, Question *question, const Shape &shape, Reporter &report)
{
    const YAML::Node &list = entry.value;
    // A scalar or mapping under "answers" leaves question->answers empty, which readCorrect then
    // treats as an unknown count.
    if (!list.IsSequence()) {
        report.add(lineOf(entry.key), QStringLiteral("\"answers\" must be a list of %1 texts").arg(shape.answerCount()));
        return;
    }
    // A count outside the shape's range is reported and no answer is read, so the question keeps
    // no answers.
    if (int(list.size()) < shape.leastAnswers() || int(list.size()) > shape.mostAnswers()) {
        // The middle word follows the count: "1 answer, a question needs …" but "7 answers, …".
        report.add(lineOf(entry.key), QStringLiteral("%1 %2, a question needs %3")
                                          .arg(list.size())
                                          .arg(list.size() == 1 ? QStringLiteral("answer") : QStringLiteral("answers"),
                                               shape.answerCount()));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const YAML::Node answer = list[i];
        // A list or mapping in place of an answer is reported and, because of the continue, is not
        // appended.
        if (!answer.IsScalar() && !answer.IsNull()) {
            report.add(lineOf(answer), QStringLiteral("answer %1 must be a text").arg(i + 1));
            continue;
        }
        // A null item ("- " with nothing after it) becomes an empty text and is reported as empty
        // below.
        const QString value = answer.IsNull() ? QString() : scalarText(answer);
        if (value.trimmed().isEmpty()) {
            report.add(lineOf(answer), QStringLiteral("answer %1 is empty").arg(i + 1));
        } else {
            // Two answers alike would make one of them right and wrong at once.
            const auto same = std::find_if(question->answers.cbegin(), question->answers.cend(),
                                           [&](const QString &earlier) { return normalized(earlier) == normalized(value); });
            if (same != question->answers.cend())
                report.add(lineOf(answer), QStringLiteral("answer %1 repeats answer %2")
                                               .arg(i + 1)
                                               .arg(same - question->answers.cbegin() + 1));
        }
        // Empty and repeated answers are still appended, so in the usual case each kept answer
        // stays at its file position.
        question->answers.append(value);
    }
}

// Read after the answers, so that a pool question's key is checked against its own number
// of answers.
void readCorrect(const Entry &entry, Question *question, const Shape &shape, Reporter &report)
{
    const YAML::Node &list = entry.value;
    // A null value or a single scalar such as `correct: 2` is refused; the form asked for is a
    // list.
    if (!list.IsSequence()) {
        report.add(lineOf(entry.key), QStringLiteral("\"correct\" must be a list of answer numbers, such as [2]"));
        return;
    }
    // Only an empty list gets this message; a list whose items are all invalid reports each item
    // instead.
    if (list.size() == 0) {
        report.add(lineOf(entry.key), QStringLiteral("no correct answer"));
        return;
    }
    // A pool question is checked against the answers it actually has, and an exam question or a
    // pool question without readable answers against the most allowed; for example, a pool
    // question with three answers and correct [4] gives "not a number from 1 to 3".
    const int answers = shape.pool && !question->answers.isEmpty() ? int(question->answers.size()) : shape.mostAnswers();
    for (const YAML::Node &number : list) {
        int value = 0;
        // YAML::convert<int> fails on texts and fractions, so "b" or 2.5 is reported; the message
        // shows the scalar as written, or nothing for a nested list.
        if (!number.IsScalar() || !YAML::convert<int>::decode(number, value) || value < 1 || value > answers) {
            report.add(lineOf(number), QStringLiteral("correct answer \"%1\" is not a number from 1 to %2")
                                           .arg(number.IsScalar() ? scalarText(number) : QString())
                                           .arg(answers));
        } else if (question->key[value - 1]) {
            report.add(lineOf(number), QStringLiteral("correct answer %1 is listed twice").arg(value));
        } else {
            question->key[value - 1] = 1;
        }
    }
    // The pool limit counts the list's items, including any rejected above; an exam question may
    // name any number of correct answers from one up.
    if (shape.pool && list.size() > 2)
        report.add(lineOf(entry.key),
                   QStringLiteral("%1 correct answers, a pool question has one or two").arg(list.size()));
}

void readExplanation(const Entry &entry, Question *question, const Shape &, Reporter &report)
{
    readFilledText(entry, &question->explanation, report);
}

void readCalculation(const Entry &entry, Question *question, const Shape &, Reporter &report)
{
    readFilledText(entry, &question->calculation, report);
}

void readExhibitName(const Entry &entry, Question *question, const Shape &, Reporter &report)
{
    // The line is kept even when the value is empty or invalid.
    question->exhibitLine = lineOf(entry.key);
    const std::optional<QString> value = text(entry, "exhibit", report);
    // An empty or null "exhibit" means the question has no exhibit and is not an error.
    if (!value || value->isEmpty())
        return;
    // Besides the ending (compared without regard to case), a slash or backslash is refused, so
    // the name stays a bare file name within the exhibits folder.
    if (!isExhibitName(*value) || value->contains(QLatin1Char('/')) || value->contains(QLatin1Char('\\'))) {
        report.add(question->exhibitLine,
                   QStringLiteral("exhibit \"%1\" must name an .svg, .png, .jpg, .jpeg or .gif file in the exhibits "
                                  "folder")
                       .arg(*value));
        return;
    }
    question->exhibit = *value;
}

void readQuestion(const YAML::Node &node, const Shape &shape, Question *question, Reporter &report)
{
    // RequiredInPool makes "difficulty" required only in pools; for exams readQuestions adds its
    // own all-or-none rule.
    enum Need { Optional, Required, RequiredInPool };
    struct Field
    {
        const char *name;
        Need need;
        // Every reader shares this signature, so the table can dispatch to each one in turn.
        void (*read)(const Entry &, Question *, const Shape &, Reporter &);
    };
    // In this order: the key is read after the answers it names.
    static const Field fields[] = {
        {"id", Required, readId},
        {"objective", Optional, readObjective},
        {"difficulty", RequiredInPool, readDifficulty},
        {"question", Required, readQuestionText},
        {"answers", Required, readAnswers},
        {"correct", Required, readCorrect},
        {"explanation", Required, readExplanation},
        {"exhibit", Optional, readExhibitName},
        {"calculation", Optional, readCalculation},
    };
    // Built once from the table the first time any question is read.
    static const QStringList known = [] {
        QStringList names;
        for (const Field &field : fields)
            names.append(QLatin1String(field.name));
        return names;
    }();

    // Set before the mapping check, so even a malformed item has a line for its message and for
    // the duplicate-id and difficulty checks in readQuestions.
    question->line = lineOf(node);
    if (!node.IsMap()) {
        // For example, an item written as a plain text under "questions" is reported here and its
        // Question stays empty.
        report.add(question->line, QStringLiteral("a question must be a set of keys starting with \"- id:\""));
        return;
    }
    const auto found = entries(node, known, report);
    // Fields are read in table order, not file order, so "answers" is always read before "correct"
    // whatever order the file uses.
    for (const Field &field : fields) {
        const auto it = found.find(field.name);
        if (it != found.end())
            field.read(it->second, question, shape, report);
        else if (field.need == Required || (field.need == RequiredInPool && shape.pool))
            report.add(question->line, QStringLiteral("missing key \"%1\"").arg(QLatin1String(field.name)));
    }
}

// Qt SVG takes a font-family list such as "Courier New, monospace" as one unknown
// family and falls back to the default font; a browser takes the first font it has,
// and so does this.
QString firstAvailableFamily(const QString &list)
{
    // Generic families are taken as given, since Qt resolves them without a named font.
    static const QStringList generic{QStringLiteral("serif"), QStringLiteral("sans-serif"),
                                     QStringLiteral("monospace"), QStringLiteral("cursive"),
                                     QStringLiteral("fantasy")};
    QStringList names;
    // Splits on every comma and drops matching single or double quotes; for example, " 'Courier
    // New' " becomes Courier New.
    for (QString name : list.split(QLatin1Char(','))) {
        name = name.trimmed();
        if (name.size() >= 2 && (name.front() == QLatin1Char('\'') || name.front() == QLatin1Char('"'))
            && name.back() == name.front())
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            names.append(name);
    }
    // fontconfig maps some missing fonts to look-alikes (Arial to Liberation Sans); an
    // unknown one ends on the same fallback as a name no font has.
    static const QString fallback = QFontInfo(QFont(QStringLiteral("vextor-no-such-font"))).family();
    // The first name that is generic, installed or resolves differently from the fallback wins;
    // for "Foo Sans, 'Courier New', monospace" with Foo Sans absent and Courier New resolvable,
    // the result is Courier New.
    for (const QString &name : std::as_const(names)) {
        if (generic.contains(name, Qt::CaseInsensitive) || QFontDatabase::hasFamily(name)
            || QFontInfo(QFont(name)).family() != fallback)
            return name;
    }
    // When no name is found, the first one is kept; an empty list gives an empty text.
    return names.value(0);
}

// A CSS text (a style attribute or a <style> element) with each font-family list made one
// family. Qt's CSS reads an unquoted "Courier New" as two names, so names are quoted.
QString plainCssFamilies(const QString &css)
{
    // Captures a font-family value up to the next ';' or '}', letting quoted names contain those
    // characters.
    static const QRegularExpression property(
        QStringLiteral(R"re(font-family\s*:\s*((?:'[^']*'|"[^"]*"|[^;}'"])+))re"));
    // Copies the text between matches unchanged and replaces each value, so "font-family: Arial,
    // sans-serif; fill: red" becomes "font-family: 'Arial'; fill: red" when Arial resolves.
    QString result;
    qsizetype from = 0;
    auto it = property.globalMatch(css);
    while (it.hasNext()) {
        const auto match = it.next();
        result += css.mid(from, match.capturedStart() - from);
        result += QStringLiteral("font-family: '") + firstAvailableFamily(match.captured(1)) + QLatin1Char('\'');
        from = match.capturedEnd();
    }
    // Text after the last match, or the whole text when nothing matched, is appended unchanged.
    return result + css.mid(from);
}

// Qt SVG (SVG Tiny 1.2) skips or draws wrong, without a word, some features that
// browsers show: positioned <tspan> lines run together, markers (arrowheads) vanish, and
// colours with an alpha part come out black. The SVG is read once here: each such feature
// becomes a problem "svg:line: ...", and the text handed to Qt SVG gets one font family
// wherever a list was given. `smallestFont` gets the smallest font-size given anywhere (in
// an attribute, a style attribute or a <style> element), 0 when none is. An XML error
// leaves `xmlError` set.
QByteArray prepareSvg(const QString &path, const QByteArray &svg, QStringList *problems, double *smallestFont,
                      QString *xmlError)
{
    // Matches rgba(, hsl( and hsla( calls and hex colours of 8 or 4 digits not inside a longer
    // word, so plain hsl() is flagged as well.
    static const QRegularExpression alphaColour(
        QStringLiteral(R"re(\b(?:rgba|hsla?)\s*\(|(?<![(\w])#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{4})(?![\w-]))re"));
    static const QRegularExpression markerProperty(QStringLiteral(R"re(\bmarker(?:-start|-mid|-end)?\s*:)re"));
    static const QStringList colourAttributes{QStringLiteral("fill"),       QStringLiteral("stroke"),
                                              QStringLiteral("stop-color"), QStringLiteral("color"),
                                              QStringLiteral("style"),      QStringLiteral("solid-color")};
    // Used on CSS text only; attribute values go through `notNumber` instead, so "12px" there
    // becomes "12".
    static const QRegularExpression fontSizeProperty(QStringLiteral(R"re(font-size\s*:\s*([0-9.]+))re"));
    static const QRegularExpression notNumber(QStringLiteral("[^0-9.]"));
    static const QString markerMessage = QStringLiteral("markers are not drawn by Qt SVG; draw arrowheads as <polygon>");
    static const QString colourMessage = QStringLiteral(
        "colour %1: Qt SVG draws rgba(), hsl() and #RRGGBBAA colours wrong; use #RRGGBB with fill-opacity or "
        "stroke-opacity");

    // The document is copied token by token from `xml` to `out`, changing only font families, so
    // the prepared bytes keep the original structure.
    QByteArray prepared;
    QXmlStreamReader xml(svg);
    QXmlStreamWriter out(&prepared);
    bool inStyle = false;
    // Each problem names the line the reader has reached, which is the line of the element or text
    // being looked at.
    const auto report = [&](const QString &message) {
        problems->append(at(path, int(xml.lineNumber()), message));
    };
    *smallestFont = 0;
    // Keeps the smallest number that parses; texts that do not parse, such as an empty one, are
    // ignored.
    const auto fontSize = [smallestFont](const QString &number) {
        bool ok = false;
        const double size = number.toDouble(&ok);
        if (ok && (*smallestFont == 0 || size < *smallestFont))
            *smallestFont = size;
    };
    const auto cssFontSizes = [&](const QString &css) {
        for (auto it = fontSizeProperty.globalMatch(css); it.hasNext();)
            fontSize(it.next().captured(1));
    };
    // On the first XML error the copy stops where it is, leaving `prepared` incomplete; the error
    // is turned into `xmlError` after the loop.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            break;
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            // Any start element sets or clears the flag, so only character data directly inside
            // <style> is treated as CSS.
            inStyle = name == QLatin1String("style");
            if (name == QLatin1String("tspan")
                && (xml.attributes().hasAttribute(QLatin1String("x")) || xml.attributes().hasAttribute(QLatin1String("y"))
                    || xml.attributes().hasAttribute(QLatin1String("dx"))
                    || xml.attributes().hasAttribute(QLatin1String("dy"))))
                report(QStringLiteral("<tspan> with x, y, dx or dy: Qt SVG ignores the position, so the lines run "
                                      "together; write one <text> per line"));
            // A <marker> element counts, and so does any element that uses markers through an
            // attribute or style.
            bool marker = name == QLatin1String("marker");
            // Written by qualified name, as read: the text keeps its own prefixes.
            out.writeStartElement(xml.qualifiedName().toString());
            // The reader gives namespace declarations apart from the attributes; writing them back
            // as xmlns attributes keeps the copied prefixes bound.
            for (const QXmlStreamNamespaceDeclaration &ns : xml.namespaceDeclarations()) {
                out.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                         : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                   ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                const QStringView attributeName = attribute.qualifiedName();
                QString value = attribute.value().toString();
                // Covers marker, marker-start, marker-mid and marker-end attributes and the same
                // properties inside a style attribute.
                if (attributeName.startsWith(QLatin1String("marker"))
                    || (attributeName == QLatin1String("style") && markerProperty.match(value).hasMatch()))
                    marker = true;
                // `style` is among the colour attributes, so an alpha colour anywhere in a style
                // attribute is reported, quoting the whole value.
                if (colourAttributes.contains(attributeName) && alphaColour.match(value).hasMatch())
                    report(colourMessage.arg(QLatin1Char('"') + value + QLatin1Char('"')));
                if (attributeName == QLatin1String("font-size"))
                    fontSize(QString(value).remove(notNumber));
                if (attributeName == QLatin1String("font-family")) {
                    value = firstAvailableFamily(value);
                } else if (attributeName == QLatin1String("style")) {
                    cssFontSizes(value);
                    value = plainCssFamilies(value);
                }
                out.writeAttribute(attributeName.toString(), value);
            }
            // One report per element, however many of its attributes use markers.
            if (marker)
                report(markerMessage);
        } else if (xml.isCharacters() && inStyle) {
            const QString css = xml.text().toString();
            if (markerProperty.match(css).hasMatch())
                report(markerMessage);
            if (alphaColour.match(css).hasMatch())
                report(colourMessage.arg(QStringLiteral("in <style>")));
            cssFontSizes(css);
            out.writeCharacters(plainCssFamilies(css));
        } else {
            // All other tokens, such as end elements, comments and plain text, are copied
            // unchanged; an end element also ends the <style> text.
            if (xml.isEndElement())
                inStyle = false;
            out.writeCurrentToken(xml);
        }
    }
    if (xml.hasError())
        *xmlError = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    // Repeated identical messages, such as the same colour value flagged twice on one line, appear
    // once.
    problems->removeDuplicates();
    return prepared;
}

// The words of a text for the near-repeat rule: case folded as Unicode's full folding does
// (Qt folds one character to one, so the few characters whose full folding gives letters
// a-z are spelt out first), every run of other characters a separator.
QStringList words(const QString &text)
{
    // Each listed character is replaced by its text before folding; a space in a value makes the
    // part before it a word of its own.
    static const QHash<char16_t, QLatin1String> fullFolding{
        {0x00DF, QLatin1String("ss")},  {0x1E9E, QLatin1String("ss")}, {0x0130, QLatin1String("i ")},
        {0x0149, QLatin1String(" n")},  {0x01F0, QLatin1String("j ")}, {0x1E96, QLatin1String("h ")},
        {0x1E97, QLatin1String("t ")},  {0x1E98, QLatin1String("w ")}, {0x1E99, QLatin1String("y ")},
        {0x1E9A, QLatin1String("a ")},  {0xFB00, QLatin1String("ff")}, {0xFB01, QLatin1String("fi")},
        {0xFB02, QLatin1String("fl")},  {0xFB03, QLatin1String("ffi")}, {0xFB04, QLatin1String("ffl")},
        {0xFB05, QLatin1String("st")},  {0xFB06, QLatin1String("st")},
    };
    QString spelt;
    spelt.reserve(text.size());
    for (const QChar c : text) {
        const auto it = fullFolding.constFind(c.unicode());
        if (it != fullFolding.constEnd())
            spelt += *it;
        else
            spelt += c;
    }
    QStringList result;
    QString word;
    // After folding, only a to z and 0 to 9 form words; everything else, accented letters
    // included, separates them. For example, "Don't stop!" gives don, t and stop.
    for (const QChar c : spelt.toCaseFolded()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            word += c;
        } else if (!word.isEmpty()) {
            result.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        result.append(word);
    return result;
}

// Characters as a reader counts them: a pair of surrogates is one.
qsizetype characters(const QString &text)
{
    // Each low surrogate ends a pair, so subtracting them counts pairs once; one ASCII letter
    // followed by a character outside the Basic Multilingual Plane has size 3 and counts 2.
    return text.size() - std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
}

// A number in a YAML scalar, or nothing.
std::optional<double> number(const YAML::Node &node)
{
    double value = 0;
    // Infinite and not-a-number values that YAML can spell are refused along with non-numbers.
    if (!node.IsScalar() || !YAML::convert<double>::decode(node, value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void readObjectives(const Entry &list, Domain *domain, Blueprint *blueprint, QHash<QString, int> *firstLine,
                    Reporter &report)
{
    // Two whole numbers joined by a dot, the first being the domain; "3.2" gives 3, while "3.2.1"
    // and "3" do not match.
    static const QRegularExpression keyForm(QStringLiteral("^(\\d+)\\.\\d+$"));
    // A missing value, a scalar or an empty list are all refused, and no objective of the domain
    // is kept.
    if (!list.value.IsSequence() || list.value.size() == 0) {
        report.add(lineOf(list.key), QStringLiteral("\"objectives\" must be a list of objectives"));
        return;
    }
    for (const YAML::Node &node : list.value) {
        if (!node.IsMap()) {
            report.add(lineOf(node), QStringLiteral("an objective must be a set of keys: objective, title"));
            continue;
        }
        // The brace list builds the known-key list for this mapping, so an unknown key inside an
        // objective is reported by entries().
        const auto found = entries(node, {QStringLiteral("objective"), QStringLiteral("title")}, report);
        Objective objective;
        objective.line = lineOf(node);
        objective.domain = domain->number;
        for (const char *name : {"objective", "title"}) {
            if (!found.count(name))
                report.add(objective.line, QStringLiteral("missing key \"%1\"").arg(QLatin1String(name)));
        }
        // An empty or non-text title is reported but the objective is still kept if its key
        // passes.
        if (found.count("title")) {
            const Entry &title = found.at("title");
            objective.title = text(title, "title", report).value_or(QString()).trimmed();
            if (objective.title.isEmpty())
                report.add(lineOf(title.key), QStringLiteral("empty title"));
        }
        // Without a key the objective cannot be looked up, so it is dropped after its missing key
        // was reported.
        if (!found.count("objective"))
            continue;
        const Entry &key = found.at("objective");
        objective.key = text(key, "objective", report).value_or(QString()).trimmed();
        // Only the first failing rule is reported; an objective is added only when its form, its
        // domain and its first use all pass.
        const auto match = keyForm.match(objective.key);
        if (!match.hasMatch()) {
            report.add(lineOf(key.key),
                       QStringLiteral("objective \"%1\" must be written N.M, N being its domain").arg(objective.key));
        } else if (match.captured(1).toInt() != domain->number) {
            report.add(lineOf(key.key), QStringLiteral("objective \"%1\" is listed under domain %2")
                                            .arg(objective.key)
                                            .arg(domain->number));
        } else if (firstLine->contains(objective.key)) {
            report.add(lineOf(key.key), QStringLiteral("objective \"%1\" given twice (first at line %2)")
                                            .arg(objective.key)
                                            .arg(firstLine->value(objective.key)));
        } else {
            firstLine->insert(objective.key, lineOf(key.key));
            blueprint->objectives.append(objective);
        }
    }
}

void readDomain(const YAML::Node &node, Blueprint *blueprint, QHash<QString, int> *objectiveLines,
                Reporter &report)
{
    if (!node.IsMap()) {
        report.add(lineOf(node), QStringLiteral("a domain must be a set of keys: domain, title, weight, objectives"));
        return;
    }
    static const QStringList known{QStringLiteral("domain"), QStringLiteral("title"), QStringLiteral("weight"),
                                   QStringLiteral("objectives")};
    const auto found = entries(node, known, report);
    Domain domain;
    domain.line = lineOf(node);
    // Each of the four keys is required; a missing one is reported at the domain's own line.
    for (const QString &name : known) {
        if (!found.count(name.toStdString()))
            report.add(domain.line, QStringLiteral("missing key \"%1\"").arg(name));
    }
    if (found.count("domain")) {
        const Entry &entry = found.at("domain");
        int value = 0;
        // A repeated number is found among the domains already appended, and the message points to
        // the first one's line.
        if (!entry.value.IsScalar() || !YAML::convert<int>::decode(entry.value, value) || value < 1)
            report.add(lineOf(entry.key), QStringLiteral("\"domain\" must be a whole number from 1 up"));
        else if (const Domain *first = blueprint->domain(value))
            report.add(lineOf(entry.key), QStringLiteral("domain %1 given twice (first at line %2)").arg(value).arg(first->line));
        else
            domain.number = value;
    }
    if (found.count("title")) {
        const Entry &entry = found.at("title");
        domain.title = text(entry, "title", report).value_or(QString()).trimmed();
        if (domain.title.isEmpty())
            report.add(lineOf(entry.key), QStringLiteral("empty title"));
    }
    if (found.count("weight")) {
        const Entry &entry = found.at("weight");
        const std::optional<double> weight = number(entry.value);
        // A weight must lie above 0 and at most 100; for example, 0, -5, 120 or "a lot" are
        // refused.
        if (!weight || *weight <= 0 || *weight > 100)
            report.add(lineOf(entry.key), QStringLiteral("\"weight\" must be a per cent above 0, such as 25"));
        else
            domain.weight = *weight;
    }
    // A domain whose number is still 0 here is dropped before its objectives are read, since each
    // objective's key must start with the domain's number.
    if (domain.number == 0)
        return;
    if (found.count("objectives"))
        readObjectives(found.at("objectives"), &domain, blueprint, objectiveLines, report);
    // Appended after its objectives are read, so the duplicate-number check above never finds the
    // domain being read.
    blueprint->domains.append(domain);
}

// The size an exhibit is drawn at: its own, or smaller to fit within `fit`; `scale` gets
// the drawn size over the own size.
QSize fitted(const QSize &size, const QSize &fit, double *scale)
{
    // An invalid `fit`, such as a default QSize, means no limit, and a picture that fits is never
    // enlarged; 1600x900 fitted to 800x800 gets scale min(0.5, 0.889) = 0.5 and is drawn 800x450.
    const bool larger = fit.isValid() && (size.width() > fit.width() || size.height() > fit.height());
    *scale = larger ? std::min(double(fit.width()) / size.width(), double(fit.height()) / size.height()) : 1.0;
    return larger ? size.scaled(fit, Qt::KeepAspectRatio) : size;
}

// The viewer shows the image on its own background; white keeps an exhibit as its author
// saw it in a browser.
bool startOnWhite(const QSize &drawn, Exhibit *exhibit, QString *reason)
{
    // RGB32 has no alpha, so whatever the picture leaves transparent shows as the white fill.
    exhibit->image = QImage(drawn, QImage::Format_RGB32);
    // QImage stays null when the pixels cannot be allocated, which is how an oversized drawing is
    // caught.
    if (exhibit->image.isNull()) {
        *reason = QStringLiteral("is too large to draw (%1 x %2)").arg(drawn.width()).arg(drawn.height());
        return false;
    }
    exhibit->image.fill(Qt::white);
    return true;
}

// A PNG, JPEG or GIF exhibit.
bool renderPicture(const QString &path, const QSize &fit, Exhibit *exhibit, QString *reason)
{
    QImageReader reader(path);
    // The header is checked before reading, so a picture that is not PNG, JPEG or GIF, or one too
    // large, is refused without being decoded.
    if (!checkPictureHeader(reader, reason))
        return false;
    QImage picture;
    if (!reader.read(&picture)) {
        *reason = QStringLiteral("does not load as an image (%1)").arg(reader.errorString());
        return false;
    }
    // ownSize is the picture's own size; `scale` relates it to the drawn image.
    exhibit->ownSize = picture.size();
    const QSize drawn = fitted(picture.size(), fit, &exhibit->scale);
    if (!startOnWhite(drawn, exhibit, reason))
        return false;
    QPainter painter(&exhibit->image);
    // Smooth scaling, since a picture larger than `fit` is drawn smaller.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), drawn), picture);
    return true;
}

} // namespace

QString at(const QString &path, int line, const QString &message)
{
    // For example, at("exam1.yaml", 12, "empty question") gives "exam1.yaml:12: empty question".
    return QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(message);
}

namespace {

// The questions under `list`, read in the file's shape; an exam needs `expectedCount` of them
// (0: any number).
void readQuestions(const Entry &list, const Shape &shape, int expectedCount, Bank *bank, Reporter &report)
{
    // A null value is let through and read as no questions, since iterating a null node yields
    // nothing; an exam with an expected count then fails the count check below.
    if (!list.value.IsSequence() && !list.value.IsNull()) {
        report.add(lineOf(list.key), QStringLiteral("\"questions\" must be a list of questions"));
        return;
    }
    // Ids are compared within this file only; other files may reuse them.
    QHash<qint64, int> firstLine;
    for (const YAML::Node &node : list.value) {
        Question question;
        readQuestion(node, shape, &question, report);
        // Only accepted ids take part; a repeated one is reported at its own line, naming the
        // first, and the question is still kept.
        if (question.id > 0) {
            if (firstLine.contains(question.id))
                report.add(question.line, QStringLiteral("duplicate id %1 (first at line %2)")
                                              .arg(question.id)
                                              .arg(firstLine.value(question.id)));
            else
                firstLine.insert(question.id, question.line);
        }
        // Every item is appended, even a malformed one, so the bank keeps one Question per item of
        // the list.
        bank->questions.append(question);
    }
    // The exams' mix counts the hard questions: a file that tells one question's difficulty
    // tells every one's.
    const auto tagged = [](const Question &question) { return !question.difficulty.isEmpty(); };
    // In an exam file, once any question gives a difficulty, each question lacking one is
    // reported; a file giving none passes this rule.
    if (!shape.pool && std::any_of(bank->questions.cbegin(), bank->questions.cend(), tagged)) {
        for (const Question &question : std::as_const(bank->questions)) {
            if (!tagged(question) && question.line > 0)
                report.add(question.line,
                           QStringLiteral("missing key \"difficulty\" (other questions of the file give theirs)"));
        }
    }
    // Counts the items in the file, not the questions that read without error; for example, an
    // expected count of 60 with 59 items gives "the exam needs 60 questions, this file has 59".
    const int count = list.value.IsSequence() ? int(list.value.size()) : 0;
    if (expectedCount > 0 && count != expectedCount)
        report.add(lineOf(list.key), QStringLiteral("the exam needs %1 questions, this file has %2").arg(expectedCount).arg(count));
}

// An exam's text (test information and questions) or a pool's (questions alone).
bool loadShaped(const QByteArray &yaml, const QString &path, const Shape &shape, int expectedCount, Bank *bank,
                QStringList *errors)
{
    // Path and shape are set before parsing, so a caller sees them even when the load fails.
    bank->path = path;
    bank->pool = shape.pool;
    Reporter report(path, errors);
    const std::optional<YAML::Node> root =
        parseMapping(yaml,
                     shape.pool ? QStringLiteral("a pool needs the key \"questions\"")
                                : QStringLiteral("a bank needs the keys \"test_information\" and \"questions\""),
                     report);
    if (!root)
        return false;
    // A pool knows only "questions", so a pool file with "test_information" reports it as unknown
    // and fails.
    const QStringList known = shape.pool ? QStringList{QStringLiteral("questions")}
                                         : QStringList{QStringLiteral("test_information"), QStringLiteral("questions")};
    const auto found = entries(*root, known, report);
    if (!shape.pool) {
        const auto header = found.find("test_information");
        if (header == found.end())
            report.add(1, QStringLiteral("missing key \"test_information\""));
        else
            readInformation(header->second, &bank->information, report);
    }
    const auto questions = found.find("questions");
    if (questions == found.end()) {
        report.add(1, QStringLiteral("missing key \"questions\""));
        // Without questions there is nothing more to read, so the load stops at once.
        return false;
    }
    readQuestions(questions->second, shape, expectedCount, bank, report);
    // Success means this file added no message, unknown keys and missing test information
    // included.
    return report.count() == 0;
}

// Reads the file `path` and hands its text to `loadText`.
template<class LoadText>
bool loadFile(const QString &path, Bank *bank, QStringList *errors, LoadText loadText)
{
    // The path is set even when the file cannot be read; the text loader then sets it again.
    bank->path = path;
    Reporter report(path, errors);
    const std::optional<QByteArray> yaml = readFile(path, report);
    // An unreadable file has already been reported and gives false without calling `loadText`.
    return yaml && loadText(*yaml);
}

} // namespace

bool isDifficulty(const QString &value)
{
    // HardDifficulty is the same constant checkMix counts, so the two agree on what hard is.
    return value == QLatin1String("easy") || value == QLatin1String("medium") || value == HardDifficulty;
}

bool load(const QString &path, int expectedCount, Bank *bank, QStringList *errors)
{
    // Reads the file and hands its bytes to loadText, with the same path for the messages.
    return loadFile(path, bank, errors,
                    [&](const QByteArray &yaml) { return loadText(yaml, path, expectedCount, bank, errors); });
}

bool loadText(const QByteArray &yaml, const QString &path, int expectedCount, Bank *bank, QStringList *errors)
{
    // An exam: test information required and exactly `expectedCount` questions unless it is 0.
    return loadShaped(yaml, path, Shape{false}, expectedCount, bank, errors);
}

bool loadPool(const QString &path, Bank *bank, QStringList *errors)
{
    // As load(), for a pool file.
    return loadFile(path, bank, errors, [&](const QByteArray &yaml) { return loadPoolText(yaml, path, bank, errors); });
}

bool loadPoolText(const QByteArray &yaml, const QString &path, Bank *bank, QStringList *errors)
{
    // A pool has no fixed count, so 0 is passed.
    return loadShaped(yaml, path, Shape{true}, 0, bank, errors);
}

bool loadAny(const QString &path, Bank *bank, QStringList *errors)
{
    return loadFile(path, bank, errors, [&](const QByteArray &yaml) {
        bool exam = false;
        try {
            const YAML::Node root = YAML::Load(yaml.toStdString());
            // A file counts as an exam when its top level is a mapping with a "test_information"
            // key; anything else is read as a pool.
            exam = root.IsMap() && root["test_information"];
        } catch (const YAML::Exception &) {
            // Reported by the reading that follows.
        }
        // Exams read this way are not held to any question count.
        return exam ? loadText(yaml, path, 0, bank, errors) : loadPoolText(yaml, path, bank, errors);
    });
}

bool checkDistinct(const QList<Bank> &banks, const QList<Bank> &apart, QStringList *errors)
{
    struct Where
    {
        QString path;
        int line;
    };
    QHash<QString, Where> seen;
    // Questions of `apart` are entered first without being checked against one another; when two
    // of them repeat, the later one's place is kept.
    for (const Bank &bank : apart) {
        for (const Question &question : bank.questions)
            seen.insert(normalized(question.question), {bank.path, question.line});
    }
    bool ok = true;
    for (const Bank &bank : banks) {
        for (const Question &question : bank.questions) {
            const QString key = normalized(question.question);
            // A question with no text matches nothing, so blank questions (already reported by the
            // loader) are not also called repeats.
            if (key.isEmpty())
                continue;
            const auto it = seen.constFind(key);
            if (it == seen.constEnd()) {
                // The first question with a text keeps its place; each later one with the same
                // normalized text is reported against it, in order of banks and then questions.
                seen.insert(key, {bank.path, question.line});
                continue;
            }
            // The message names only the file name of the first question, while the repeat is
            // reported under its full path.
            errors->append(at(bank.path, question.line,
                              QStringLiteral("question text repeats the question at %1:%2")
                                  .arg(QFileInfo(it->path).fileName())
                                  .arg(it->line)));
            ok = false;
        }
    }
    return ok;
}

const Objective *Blueprint::objective(const QString &key) const
{
    // A linear search; the pointer refers into `objectives` and lasts only while that list is
    // unchanged.
    const auto it = std::find_if(objectives.cbegin(), objectives.cend(),
                                 [&key](const Objective &objective) { return objective.key == key; });
    return it == objectives.cend() ? nullptr : &*it;
}

const Domain *Blueprint::domain(int number) const
{
    // The same search by number, used by readDomain to find a repeated domain.
    const auto it = std::find_if(domains.cbegin(), domains.cend(),
                                 [number](const Domain &domain) { return domain.number == number; });
    return it == domains.cend() ? nullptr : &*it;
}

bool loadBlueprint(const QString &path, Blueprint *blueprint, QStringList *errors)
{
    blueprint->path = path;
    Reporter report(path, errors);
    const std::optional<QByteArray> yaml = readFile(path, report);
    // A file that cannot be read gives no root, so the two failures share one return.
    const std::optional<YAML::Node> root =
        yaml ? parseMapping(*yaml, QStringLiteral("a blueprint needs the key \"domains\""), report) : std::nullopt;
    if (!root)
        return false;
    // "domains" is the only known top-level key.
    const auto found = entries(*root, {QStringLiteral("domains")}, report);
    const auto domains = found.find("domains");
    if (domains == found.end()) {
        report.add(1, QStringLiteral("missing key \"domains\""));
        return false;
    }
    const Entry &list = domains->second;
    if (!list.value.IsSequence() || list.value.size() == 0) {
        report.add(lineOf(list.key), QStringLiteral("\"domains\" must be a list of domains"));
        return false;
    }
    QHash<QString, int> objectiveLines;
    for (const YAML::Node &node : list.value)
        readDomain(node, blueprint, &objectiveLines, report);
    // The weights are summed only when everything else passed, so a total is never reported over
    // domains that were dropped.
    if (report.count() == 0) {
        double total = 0;
        for (const Domain &domain : std::as_const(blueprint->domains))
            total += domain.weight;
        // The tolerance absorbs rounding in sums such as 33.3 + 33.3 + 33.4; 25 + 25 + 40 gives
        // "the weights add up to 90, not 100".
        if (std::abs(total - 100) > 1e-9)
            report.add(lineOf(list.key), QStringLiteral("the weights add up to %1, not 100").arg(total));
    }
    return report.count() == 0;
}

bool checkObjectives(const Bank &bank, const Blueprint &blueprint, QStringList *errors)
{
    bool ok = true;
    for (const Question &question : bank.questions) {
        // readObjective sets objectiveLine from a key's line, which starts at 1, so 0 here means
        // the question has no "objective" key.
        if (question.objectiveLine == 0) {
            errors->append(at(bank.path, question.line, QStringLiteral("missing key \"objective\"")));
            ok = false;
        } else if (!blueprint.objective(question.objective)) {
            errors->append(at(bank.path, question.objectiveLine,
                              QStringLiteral("objective \"%1\" is not in the blueprint %2")
                                  .arg(question.objective, QFileInfo(blueprint.path).fileName())));
            ok = false;
        }
    }
    return ok;
}

bool checkObjectiveCounts(const QList<Bank> &banks, const Blueprint &blueprint, int least, QStringList *errors)
{
    QHash<QString, int> asked;
    for (const Bank &bank : banks) {
        // Counts by objective text over every bank given; objectives the blueprint lacks are
        // counted but never looked at.
        for (const Question &question : bank.questions)
            ++asked[question.objective];
    }
    bool ok = true;
    for (const Objective &objective : blueprint.objectives) {
        // An objective no question names counts 0 and is reported when `least` is above 0.
        const int count = asked.value(objective.key);
        if (count >= least)
            continue;
        // Reported at the objective's line in the blueprint, since the fix is more questions for
        // it.
        errors->append(at(blueprint.path, objective.line,
                          QStringLiteral("objective \"%1\" is asked by %2 questions of the exams and the pool, "
                                         "%3 wanted")
                              .arg(objective.key)
                              .arg(count)
                              .arg(least)));
        ok = false;
    }
    return ok;
}

bool checkMix(const QList<Bank> &exams, QStringList *errors)
{
    bool ok = true;
    const auto spread = [&](const QString &what, const auto &counts) {
        // minmax_element gives the first smallest and the last largest count; on an empty list
        // both are the end, and nothing is reported.
        const auto [least, most] = std::minmax_element(counts.cbegin(), counts.cend());
        if (least == counts.cend() || *most - *least <= MixSpread)
            return;
        // For example, hard counts 10, 14 and 11 differ by 4; when that exceeds MixSpread, the
        // message names the exam with 14 by its path and the one with 10 by its file name.
        errors->append(QStringLiteral("%1: %2 %3 questions against %4 in %5; the exams' counts of %3 questions must "
                                      "lie within %6 of each other")
                           .arg(exams.at(int(most - counts.cbegin())).path)
                           .arg(*most)
                           .arg(what)
                           .arg(*least)
                           .arg(QFileInfo(exams.at(int(least - counts.cbegin())).path).fileName())
                           .arg(MixSpread));
        ok = false;
    };
    QList<int> hard;
    QList<int> calculations;
    for (const Bank &exam : exams) {
        // Hard is an exact match with HardDifficulty; a calculation question is one with any
        // calculation text.
        hard.append(int(std::count_if(exam.questions.cbegin(), exam.questions.cend(),
                                      [](const Question &q) { return q.difficulty == HardDifficulty; })));
        calculations.append(int(std::count_if(exam.questions.cbegin(), exam.questions.cend(),
                                              [](const Question &q) { return !q.calculation.isEmpty(); })));
    }
    spread(QStringLiteral("hard"), hard);
    spread(QStringLiteral("calculation"), calculations);
    return ok;
}

QSet<QString> shingles(const Question &question)
{
    // The words of the question and of all its answers together, as words() splits them.
    const QStringList w = words(question.question + QLatin1Char(' ') + question.answers.join(QLatin1Char(' ')));
    // One word gives a single shingle of that word, and no words a single empty shingle, so every
    // question has at least one.
    if (w.size() < 2)
        return {w.join(QLatin1Char(' '))};
    QSet<QString> result;
    // Consecutive word pairs; "a b c" gives {"a b", "b c"}, and a pair that occurs twice counts
    // once in the set.
    for (qsizetype i = 0; i + 1 < w.size(); ++i)
        result.insert(w.at(i) + QLatin1Char(' ') + w.at(i + 1));
    return result;
}

double similarity(const QSet<QString> &a, const QSet<QString> &b)
{
    // Looks up the smaller set in the larger, which gives the same count whichever is passed
    // first.
    const QSet<QString> &smaller = a.size() <= b.size() ? a : b;
    const QSet<QString> &larger = a.size() <= b.size() ? b : a;
    const auto shared = std::count_if(smaller.cbegin(), smaller.cend(),
                                      [&larger](const QString &shingle) { return larger.contains(shingle); });
    // Shared over union; {"a b", "b c"} against {"b c", "c d"} gives 1 / 3, and two empty sets
    // give 0 rather than dividing by zero.
    return double(shared) / double(std::max<qsizetype>(1, a.size() + b.size() - shared));
}

namespace {

// The near-repeat index. A question's shingles become numbers: each word gets a number, a
// pair of words the pair of numbers (a lone word, or no word at all, a number no pair
// has), each shingle then its rank among all shingles of the build, rarest first. Two
// questions whose Jaccard index reaches NearRepeat share at least NearRepeat x |x| of
// their shingles, and so share a shingle among the first |x| - ceil(NearRepeat x |x|) + 1
// of each in rank order (their prefixes): only the questions that share a prefix shingle
// are compared, exactly as similarity() does. Memory grows with the number of shingles.
class NearRepeatIndex
{
public:
    // Points at the caller's Bank and Question, so those lists must stay alive and unchanged while
    // the index is used.
    struct Item
    {
        const Bank *bank;
        const Question *question;
        QString text;                 // normalized, for telling exact repeats
        std::vector<quint32> ranks;   // the shingles' ranks, ascending
    };

    // Must be called for every question before rank(); items are numbered in the order they are
    // added.
    void add(const Bank &bank, const Question &question)
    {
        const QStringList w = words(question.question + QLatin1Char(' ') + question.answers.join(QLatin1Char(' ')));
        std::vector<quint64> tokens;
        // Mirrors shingles(): no words is all ones; a lone word has its number in the high half
        // and all ones in the low half, which no word pair has while word numbers stay below
        // 0xFFFFFFFF.
        if (w.isEmpty())
            tokens.push_back(~quint64(0));
        else if (w.size() == 1)
            tokens.push_back(quint64(wordNumber(w.at(0))) << 32 | 0xFFFFFFFFu);
        for (qsizetype i = 0; i + 1 < w.size(); ++i)
            tokens.push_back(quint64(wordNumber(w.at(i))) << 32 | wordNumber(w.at(i + 1)));
        std::sort(tokens.begin(), tokens.end());
        // Sorting and removing repeats makes the tokens a set, as in shingles().
        tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
        for (const quint64 token : tokens)
            ++m_rank[token];  // counted first, made a rank by rank()
        m_tokens.push_back(std::move(tokens));
        m_items.push_back({&bank, &question, normalized(question.question), {}});
    }

    // Once every question is added: the shingles in rank order, and the posting lists.
    void rank()
    {
        // Sorted by (count, token) ascending: rarest shingles first, with ties in token order so
        // the ranks do not depend on hash order.
        std::vector<std::pair<quint32, quint64>> byCount;  // (count, token)
        byCount.reserve(std::size_t(m_rank.size()));
        for (auto it = m_rank.cbegin(); it != m_rank.cend(); ++it)
            byCount.emplace_back(it.value(), it.key());
        std::sort(byCount.begin(), byCount.end());
        // The count stored for each token is overwritten by its position in that order.
        for (std::size_t r = 0; r < byCount.size(); ++r)
            m_rank[byCount[r].second] = quint32(r);
        // One posting list per rank, filled by index().
        m_postings.resize(byCount.size());
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            std::vector<quint32> &ranks = m_items[i].ranks;
            // Each item's tokens become ranks, sorted ascending so its rarest shingles come first
            // and jaccard() can merge two lists.
            for (const quint64 token : m_tokens[i])
                ranks.push_back(m_rank.value(token));
            std::sort(ranks.begin(), ranks.end());
            // Swapping with an empty vector frees the token memory, which is no longer needed.
            std::vector<quint64>().swap(m_tokens[i]);
        }
        m_rank.clear();
        // quint32(-1) stands for no item, since no item index reaches it.
        m_stamp.assign(m_items.size(), quint32(-1));
    }

    const Item &item(std::size_t i) const { return m_items[i]; }
    std::size_t size() const { return m_items.size(); }

    // Makes item `i` a candidate for the items after it.
    void index(std::size_t i)
    {
        const std::vector<quint32> &ranks = m_items[i].ranks;
        // Only the prefix of rarest shingles is posted; a later near-repeat must share one of
        // them.
        for (std::size_t k = 0; k < prefix(ranks.size()); ++k)
            m_postings[ranks[k]].push_back(quint32(i));
    }

    // The items indexed so far that item `i` nearly repeats, each with its similarity, in
    // the order they were indexed; with `first`, only the first one found.
    std::vector<std::pair<quint32, double>> nearRepeats(std::size_t i, bool first)
    {
        std::vector<std::pair<quint32, double>> found;
        const Item &x = m_items[i];
        // Candidates come from the postings of this item's own prefix shingles, which hold only
        // items indexed before it.
        for (std::size_t k = 0; k < prefix(x.ranks.size()); ++k) {
            for (const quint32 j : m_postings[x.ranks[k]]) {
                // An earlier item found under several shared shingles is looked at once per query.
                if (m_stamp[j] == i)
                    continue;
                m_stamp[j] = quint32(i);
                const Item &y = m_items[j];
                // By value: std::minmax of two temporaries would hand back references to them.
                const double small = double(std::min(x.ranks.size(), y.ranks.size()));
                const double large = double(std::max(x.ranks.size(), y.ranks.size()));
                // The same normalized question text is an exact repeat, left to checkDistinct, and
                // is not listed again here.
                if (small / large < NearRepeat - 1e-12 || y.text == x.text)
                    continue;
                const double index = jaccard(x.ranks, y.ranks);
                if (index < NearRepeat)
                    continue;
                found.emplace_back(j, index);
                // With `first`, the one found is returned at once, unsorted.
                if (first)
                    return found;
            }
        }
        // Sorting by item number puts the finds in the order the items were indexed.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    quint32 wordNumber(const QString &word)
    {
        const auto it = m_words.constFind(word);
        if (it != m_words.constEnd())
            return *it;
        // Words are numbered 0, 1, 2, … in the order they are first met across all questions.
        const quint32 number = quint32(m_words.size());
        m_words.insert(word, number);
        return number;
    }

    // The shingles a question shares with any near-repeat of it lie among its first ones.
    static std::size_t prefix(std::size_t size)
    {
        // `least` is how many shingles a near-repeat must share, and any set of that many within
        // `size` includes one of the first size - least + 1; for example, 8 of 10 needs a prefix
        // of 3. The -1e-9 keeps a product that is whole except for rounding from gaining one.
        const auto least = std::max<std::size_t>(1, std::size_t(std::ceil(NearRepeat * double(size) - 1e-9)));
        return size - least + 1;
    }

    // As similarity() counts it.
    static double jaccard(const std::vector<quint32> &a, const std::vector<quint32> &b)
    {
        std::size_t shared = 0;
        // A merge of two ascending lists, counting equal ranks once each.
        for (auto p = a.cbegin(), q = b.cbegin(); p != a.cend() && q != b.cend();) {
            if (*p < *q) {
                ++p;
            } else if (*q < *p) {
                ++q;
            } else {
                ++shared;
                ++p;
                ++q;
            }
        }
        // The same shared-over-union count as similarity(), on ranks instead of texts.
        return double(shared) / double(std::max<std::size_t>(1, a.size() + b.size() - shared));
    }

    QHash<QString, quint32> m_words;
    QHash<quint64, quint32> m_rank;          // a shingle's count, then its rank
    std::vector<std::vector<quint64>> m_tokens;
    std::vector<Item> m_items;
    std::vector<std::vector<quint32>> m_postings;
    std::vector<quint32> m_stamp;            // the item a candidate was last looked at for
};

} // namespace

QList<NearRepeatPair> findNearRepeats(const QList<Bank> &banks, const QList<Bank> &apart, int most, qsizetype *rest)
{
    // The index takes pointers to the questions in `apart` and `banks`, which must stay unchanged
    // until the pairs are used.
    NearRepeatIndex index;
    // Questions of `apart` are numbered first and indexed before any query, so they are compared
    // with the questions of `banks` but not with one another.
    for (const Bank &bank : apart) {
        for (const Question &question : bank.questions)
            index.add(bank, question);
    }
    const std::size_t apartCount = index.size();
    for (const Bank &bank : banks) {
        for (const Question &question : bank.questions)
            index.add(bank, question);
    }
    // Ranks must be known before any item is indexed, since postings are kept by rank.
    index.rank();
    for (std::size_t i = 0; i < apartCount; ++i)
        index.index(i);

    QList<NearRepeatPair> pairs;
    *rest = 0;
    // Each question of `banks` is queried before being indexed, so it never finds itself and finds
    // only questions of `apart` and earlier questions of `banks`.
    for (std::size_t i = apartCount; i < index.size(); ++i) {
        const NearRepeatIndex::Item &current = index.item(i);
        // Once the list is full, one near-repeat tells a question has one.
        const bool full = pairs.size() >= most;
        const auto found = index.nearRepeats(i, full);
        index.index(i);
        if (full) {
            *rest += !found.empty();
            continue;
        }
        // Pairs are taken in indexed order until `most` are listed; any the current question has
        // beyond that are left out of both the list and `rest`.
        for (const auto &[j, similarity] : found) {
            if (pairs.size() >= most)
                break;
            const NearRepeatIndex::Item &earlier = index.item(j);
            pairs.append({current.bank, current.question, earlier.bank, earlier.question, similarity});
        }
    }
    return pairs;
}

bool checkSimilar(const QList<Bank> &banks, const QList<Bank> &apart, QStringList *errors)
{
    qsizetype rest = 0;
    const QList<NearRepeatPair> pairs = findNearRepeats(banks, apart, MostNearRepeatsListed, &rest);
    for (const NearRepeatPair &pair : pairs) {
        // A repeat within the same file names only the line; one in another file names that file
        // and line.
        const QString where = pair.earlierBank == pair.bank ? QStringLiteral("line %1").arg(pair.earlier->line)
                                                            : QStringLiteral("%1:%2")
                                                                  .arg(QFileInfo(pair.earlierBank->path).fileName())
                                                                  .arg(pair.earlier->line);
        errors->append(at(pair.bank->path, pair.question->line,
                          QStringLiteral("near-repeat of id %1 at %2 (similarity %3; no two questions of a database "
                                         "share %4 or more)")
                              .arg(pair.earlier->id)
                              .arg(where, QString::number(pair.similarity, 'f', 2),
                                   QString::number(NearRepeat, 'f', 2))));
    }
    if (rest > 0)
        errors->append(QStringLiteral("... and %1 more questions near-repeat an earlier one (the first %2 near-repeats "
                                      "are listed)")
                           .arg(rest)
                           .arg(MostNearRepeatsListed));
    // The check passes only when no pair was listed.
    return pairs.isEmpty();
}

bool keyIsLongest(const Question &question)
{
    // A question with fewer than two answers, or more than MostAnswers, is never counted, which
    // also keeps the index within the key.
    if (question.answers.size() < 2 || question.answers.size() > MostAnswers)
        return false;
    qsizetype longest = -1;
    int longestAt = -1;
    bool tied = false;
    // Finds the strictly longest answer in characters; a later answer of equal length marks a tie,
    // and a longer one clears it.
    for (int i = 0; i < question.answers.size(); ++i) {
        const qsizetype length = characters(question.answers.at(i));
        if (length > longest) {
            longest = length;
            longestAt = i;
            tied = false;
        } else if (length == longest) {
            tied = true;
        }
    }
    // True only when one answer is strictly longest and it is correct; lengths 5, 12, 7 and 12 tie
    // and give false.
    return !tied && question.key[std::size_t(longestAt)] == 1;
}

bool isExhibitName(const QString &name)
{
    static const QRegularExpression ending(QStringLiteral("\\.(svg|png|jpg|jpeg|gif)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The ending is matched without regard to case, so "Map.PNG" passes.
    return ending.match(name).hasMatch();
}

bool checkPictureHeader(QImageReader &reader, QString *reason)
{
    static const QList<QByteArray> pictureFormats{"png", "jpeg", "gif"};
    const ExhibitHeader header = checkExhibitHeader(reader);
    // Besides checkExhibitHeader's verdict, the reader must report png, jpeg or gif, so a file
    // with a picture ending but another format is refused.
    if (header == ExhibitHeader::NotAnImage || header == ExhibitHeader::Unreadable
        || !pictureFormats.contains(reader.format())) {
        *reason = QStringLiteral("is not a PNG, JPEG or GIF picture");
        return false;
    }
    if (header == ExhibitHeader::TooLarge) {
        // The reported size is the one the reader gives from the header, since the picture is
        // never decoded.
        const QSize size = reader.size();
        *reason = QStringLiteral("is too large to show (%1 x %2 pixels)").arg(size.width()).arg(size.height());
        return false;
    }
    return true;
}

bool renderExhibit(const QString &path, const QSize &fit, Exhibit *exhibit, QString *reason)
{
    QFile file(path);
    // isFile() makes a folder of that name count as not found.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("not found");
        return false;
    }
    // Anything not ending in .svg is taken as a picture; the file is closed because QImageReader
    // opens the path itself.
    if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        file.close();
        return renderPicture(path, fit, exhibit, reason);
    }
    const vextor::SvgLimits limits;
    // The size is checked before anything is read; the limit is shown in MiB by dropping 20 bits,
    // so 4194304 bytes shows as 4.
    if (file.size() > limits.mostBytes) {
        *reason = QStringLiteral("is refused: it is larger than %1 MiB").arg(limits.mostBytes >> 20);
        return false;
    }
    // Reads at most one byte beyond the limit.
    const vextor::SanitizedSvg safe = vextor::sanitizeSvg(file.read(limits.mostBytes + 1), limits);
    // Text that is not XML is told apart from a refused SVG, so its message reads like any other
    // picture that does not load.
    if (safe.refusal == vextor::SanitizedSvg::Refusal::NotXml) {
        *reason = QStringLiteral("does not load as an image (line %1: %2)").arg(safe.line).arg(safe.reason);
        return false;
    }
    if (safe.refused()) {
        *reason = QStringLiteral("is refused: it %1").arg(safe.reason)
                  + (safe.line > 0 ? QStringLiteral(" (line %1)").arg(safe.line) : QString());
        return false;
    }
    // Each change the sanitizer made to the SVG becomes a note naming its line, kept apart from
    // the problems prepareSvg reports.
    for (const vextor::SvgChange &change : safe.changes)
        exhibit->changes.append(at(path, change.line, QStringLiteral("note: ") + change.what));
    QString xmlError;
    // prepareSvg sees the sanitized text, so its problems and font sizes describe what is actually
    // drawn.
    const QByteArray svg = prepareSvg(path, safe.svg, &exhibit->problems, &exhibit->smallestFont, &xmlError);
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    // An XML error, an SVG Qt cannot render, or one with no size of its own all give the same
    // refusal, with the XML error's line added when there is one.
    if (!xmlError.isEmpty() || !renderer.isValid() || size.isEmpty()) {
        *reason = QStringLiteral("does not load as an image");
        if (!xmlError.isEmpty())
            *reason += QStringLiteral(" (") + xmlError + QLatin1Char(')');
        return false;
    }
    exhibit->ownSize = size;
    const QSize drawn = fitted(size, fit, &exhibit->scale);
    if (!startOnWhite(drawn, exhibit, reason))
        return false;
    QPainter painter(&exhibit->image);
    // The SVG is drawn at the fitted size, so scaling it down stays sharp rather than shrinking
    // pixels.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(drawn)));
    return true;
}

QString diagramPath(const QString &name)
{
    // Only the last suffix is dropped and ".png" is added under "exhibits/"; "net.diagram.svg"
    // gives "exhibits/net.diagram.png".
    return QStringLiteral("exhibits/") + QFileInfo(name).completeBaseName() + QStringLiteral(".png");
}

} // namespace bank

} // namespace vextor
