// GIFT, the plain-text question format of learning platforms: questions separated by blank
// lines, "//" comment lines, "$CATEGORY:" lines, an optional "::title::" and "[format]",
// then the text with its answers in braces: "=" the right one, "~" the others, "~%50%" a
// weight (positive: correct), "#" an answer's feedback, "####" the general feedback; or
// "T" / "F" (true/false) with the feedback for a wrong and for a right answer after "#".
// Every answer and feedback may start with its own "[format]"; without one it has the
// question's. A backslash escapes ~ = # { } : and itself; \n is a line break.
#include "readerkit.h"

#include <algorithm>

namespace vextor {

namespace interchange {

namespace {

// One character of a question, after escapes: `literal` when it was escaped, and so is
// never part of the syntax.
struct Char
{
    // The character as written or, after a backslash, the one it escapes.
    char16_t c;
    bool literal;
    // The input line the character came from, so errors can point at it.
    int line;
};

using Chars = QList<Char>;

// One non-blank input line with its number; `text` is a view into the decoded content, which must
// outlive it.
struct Line
{
    int number;
    QStringView text;
};

// Lines are joined by an unescaped '\n' carrying the next line's number. A backslash before ~ = #
// { } : or itself gives that character as literal, "\n" a literal line break, and a backslash
// before anything else stays as a literal backslash with the next character read normally.
// Example: "a\~b" gives 'a', literal '~', 'b'. A backslash at a line's end stays a plain
// character.
Chars characters(const QList<Line> &lines)
{
    static const QString escapable = QStringLiteral("~=#{}:");
    Chars result;
    for (const Line &line : lines) {
        if (!result.isEmpty())
            result.append({u'\n', false, line.number});
        const QStringView text = line.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
            if (c != '\\' || !next) {
                result.append({c, false, line.number});
            } else if (escapable.contains(QChar(next)) || next == '\\') {
                result.append({next, true, line.number});
                ++i;
            } else if (next == 'n') {
                result.append({u'\n', true, line.number});
                ++i;
            } else {
                result.append({c, true, line.number});
            }
        }
    }
    return result;
}

// True only for an unescaped `c`; out-of-range indices give false, so callers may probe at + 1 or
// beyond the end freely.
bool isSyntax(const Chars &chars, qsizetype i, char16_t c)
{
    return i >= 0 && i < chars.size() && !chars.at(i).literal && chars.at(i).c == c;
}

// Escaped characters, such as a "\n" break, count as text, never as blanks.
bool isBlank(const Char &c)
{
    return !c.literal && QChar::isSpace(c.c);
}

// The first syntax character `c` in [from, to), or -1.
qsizetype find(const Chars &chars, char16_t c, qsizetype from, qsizetype to)
{
    for (qsizetype i = qMax<qsizetype>(from, 0); i < to; ++i) {
        if (isSyntax(chars, i, c))
            return i;
    }
    return -1;
}

// The first run of `count` syntax characters `c` in [from, to), or -1.
qsizetype findRun(const Chars &chars, char16_t c, int count, qsizetype from, qsizetype to)
{
    // The first position wins, so in "#####" a run of four is found at the first '#'.
    for (qsizetype i = qMax<qsizetype>(from, 0); i + count <= to; ++i) {
        bool run = true;
        for (int k = 0; k < count && run; ++k)
            run = isSyntax(chars, i + k, c);
        if (run)
            return i;
    }
    return -1;
}

// Literal flags are dropped: the result is the text as shown. `from` and `to` must lie within
// `chars`.
QString text(const Chars &chars, qsizetype from, qsizetype to)
{
    QString result;
    for (qsizetype i = from; i < to; ++i)
        result += QChar(chars.at(i).c);
    return result;
}

// An empty range counts as blank.
bool blank(const Chars &chars, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!isBlank(chars.at(i)))
            return false;
    }
    return true;
}

// read splits the input into blank-line blocks, readBlock takes off a category line, readQuestion
// finds the title, format and braces, and readAnswers parses the answer set into the question.
// Every question, error and refusal goes to m_builder, whose take() gives the result.
class GiftReader
{
public:
    GiftReader(const QString &path, const FileLookup &files, const Sink &sink)
        : m_builder(path, sink), m_files(files)
    {
    }

    Source read(const QByteArray &data)
    {
        QString content;
        int badLine = 0;
        // Undecodable input gives one error and no questions.
        if (!decodeText(data, &content, &badLine)) {
            m_builder.error(badLine, QStringLiteral("the text is not UTF-8"));
            return m_builder.take();
        }
        // One question at a time: a block of lines up to a blank one.
        QList<Line> block;
        LineReader lines(content);
        QStringView line;
        int number = 0;
        // After the last line, `more` is false and `trimmed` empty, so one more pass flushes the
        // final block.
        for (bool more = true; more;) {
            more = lines.next(&line, &number);
            const QStringView trimmed = more ? line.trimmed() : QStringView();
            // Comment lines are dropped even inside a block, without ending it.
            if (trimmed.startsWith(QLatin1String("//")))
                continue;
            if (!trimmed.isEmpty()) {
                // The line is kept untrimmed, so blanks within a question's lines reach the
                // converter.
                block.append({number, line});
                continue;
            }
            if (!block.isEmpty())
                readBlock(block);
            block.clear();
        }
        return m_builder.take();
    }

private:
    void readBlock(QList<Line> block)
    {
        const QStringView first = block.first().text.trimmed();
        if (first.startsWith(QLatin1String("$CATEGORY:"))) {
            // A block holding only the category line ends here, with nothing else read from it.
            m_builder.setCategory(categoryName(first.mid(int(qstrlen("$CATEGORY:"))).toString()));
            block.removeFirst();
            if (block.isEmpty())
                return;
        }
        // Messages for the question use the number of its first remaining line.
        readQuestion(characters(block), block.first().number);
    }

    void readQuestion(const Chars &chars, int line)
    {
        const qsizetype end = chars.size();
        qsizetype at = 0;
        while (at < end && isBlank(chars.at(at)))
            ++at;
        // The title is skipped, not kept; the search for its end starts after the opening "::", so
        // that pair cannot close itself.
        if (isSyntax(chars, at, ':') && isSyntax(chars, at + 1, ':')) {
            const qsizetype close = findRun(chars, ':', 2, at + 2, end);
            if (close < 0) {
                m_builder.error(line, QStringLiteral("the title's :: has no closing ::"));
                return;
            }
            at = close + 2;
        }
        // Without a marker the text is read as HTML that keeps its line breaks.
        const TextFormat format = formatMarker(chars, &at, end, TextFormat::HtmlKeepingBreaks);

        // Only one set of braces is accepted: the checks below refuse an unclosed, nested or
        // second set.
        const qsizetype open = find(chars, '{', at, end);
        if (open < 0) {
            m_builder.refuseKind(line, QStringLiteral("description"), QStringLiteral("text without answers"));
            return;
        }
        const qsizetype close = find(chars, '}', open + 1, end);
        if (close < 0) {
            m_builder.error(chars.at(open).line, QStringLiteral("the answers' { has no closing }"));
            return;
        }
        if (const qsizetype inner = find(chars, '{', open + 1, close); inner >= 0) {
            m_builder.error(chars.at(inner).line, QStringLiteral("a { inside the answers; write \\{"));
            return;
        }
        if (find(chars, '{', close + 1, end) >= 0) {
            m_builder.refuseKind(line, QStringLiteral("cloze"), QStringLiteral("several sets of answers"));
            return;
        }

        Question question;
        question.line = line;
        // Text after the answers makes a missing-word question: the answers fill the gap.
        QString raw = text(chars, at, open);
        // Example: "The sky is {=blue ~red} today." gives the text "The sky is _____ today."
        if (!blank(chars, close + 1, end))
            raw += QStringLiteral("_____") + text(chars, close + 1, end);
        const HtmlText body = convertText(raw, format);
        question.text = body.text;
        // readAnswers reports its own errors and refusals; false drops the question.
        if (!readAnswers(chars, open + 1, close, format, &question))
            return;
        // The question is added only when its text holds no sound, video or other media and its
        // images become its exhibit; both helpers report to the builder.
        if (noMedia(body.media, line, QStringLiteral("the question text"), m_builder)
            && takeExhibit(body.images, line, lookupFinder(m_files, QString()), &question, m_builder))
            m_builder.add(question);
    }

    // The text in [from, to) in its own format, where it starts with a marker, else in `format`.
    static HtmlText formatted(const Chars &chars, qsizetype from, qsizetype to, TextFormat format)
    {
        // formatMarker may move `from` past a marker before the text is taken.
        format = formatMarker(chars, &from, to, format);
        return convertText(text(chars, from, to), format);
    }

    // The format a "[html]", "[moodle]", "[plain]" or "[markdown]" after blanks at `*at`
    // gives, moving `*at` past it; `otherwise` where there is none.
    static TextFormat formatMarker(const Chars &chars, qsizetype *at, qsizetype to, TextFormat otherwise)
    {
        qsizetype i = *at;
        while (i < to && isBlank(chars.at(i)))
            ++i;
        if (!isSyntax(chars, i, '['))
            return otherwise;
        // The ']' must come within ten characters of the '[', which is room for the longest known
        // name, "markdown".
        const qsizetype close = find(chars, ']', i, qMin(to, i + 10));
        const QString name = close < 0 ? QString() : text(chars, i + 1, close).toLower();
        static const QStringList known{QStringLiteral("html"), QStringLiteral("plain"), QStringLiteral("markdown"),
                                       QStringLiteral("moodle")};
        // An unknown bracket such as "[1]" leaves `*at` where it was and stays in the text.
        if (!known.contains(name))
            return otherwise;
        *at = close + 1;
        // "plain" and "markdown" both give plain text.
        return name == QLatin1String("html")     ? TextFormat::Html
               : name == QLatin1String("moodle") ? TextFormat::HtmlKeepingBreaks
                                                 : TextFormat::Plain;
    }

    // "T" or "F" with the feedback for a wrong answer and for a right one: True and False,
    // each with the feedback its choice gets.
    bool readTrueFalse(const Chars &chars, qsizetype from, qsizetype to, TextFormat format, Question *question)
    {
        // At most two '#' are taken; a third stays in the second feedback's text.
        QList<qsizetype> hashes;
        for (qsizetype i = from; i < to && hashes.size() < 2; ++i) {
            if (isSyntax(chars, i, '#'))
                hashes.append(i);
        }
        // T, F, TRUE and FALSE are accepted in any case, with surrounding blanks trimmed.
        const QString value = text(chars, from, hashes.isEmpty() ? to : hashes.first()).trimmed().toUpper();
        if (!QStringList{QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("TRUE"), QStringLiteral("FALSE")}
                 .contains(value))
            return false;
        const bool isTrue = value.startsWith(QLatin1Char('T'));
        // The first feedback is for a wrong choice and the second for a right one. Example:
        // "F#no#yes" gives True the feedback "no" and False the feedback "yes".
        const HtmlText wrong = hashes.isEmpty() ? HtmlText()
                                                : formatted(chars, hashes.first() + 1,
                                                            hashes.size() > 1 ? hashes.at(1) : to, format);
        const HtmlText right = hashes.size() > 1 ? formatted(chars, hashes.at(1) + 1, to, format) : HtmlText();
        // Feedback that is not plain text is reported by plainOnly; returning true with no answers
        // lets readAnswers drop the question without a second error.
        if (!plainOnly(wrong, question->line, QStringLiteral("an answer's feedback"), m_builder)
            || !plainOnly(right, question->line, QStringLiteral("an answer's feedback"), m_builder))
            return true;
        question->answers = {QStringLiteral("True"), QStringLiteral("False")};
        question->correct = {isTrue, !isTrue};
        question->answerFeedback = isTrue ? QStringList{right.text, wrong.text} : QStringList{wrong.text, right.text};
        return true;
    }

    // The answer set in [from, to): false when it is no multiple choice or does not read.
    bool readAnswers(const Chars &chars, qsizetype from, qsizetype to, TextFormat format, Question *question)
    {
        const int line = question->line;
        // The "####" general feedback is taken first, and the answers end where it starts.
        // Example: in "{=a ~b ####Well done}" the answers are read from "=a ~b ".
        if (const qsizetype general = findRun(chars, '#', 4, from, to); general >= 0) {
            const HtmlText feedback = formatted(chars, general + 4, to, format);
            if (!plainOnly(feedback, line, QStringLiteral("the general feedback"), m_builder))
                return false;
            question->generalFeedback = feedback.text;
            to = general;
        }
        qsizetype first = from;
        while (first < to && isBlank(chars.at(first)))
            ++first;
        // Empty braces make an essay; a '#' first makes a numerical question.
        if (first == to) {
            m_builder.refuseKind(line, QStringLiteral("essay"));
            return false;
        }
        if (isSyntax(chars, first, '#')) {
            m_builder.refuseKind(line, QStringLiteral("numerical"));
            return false;
        }
        // Without any '~': T or F for true/false, "->" with '=' for matching, and '=' alone, as in
        // "{=a =b}", for a short answer; only true/false reads.
        if (find(chars, '~', from, to) < 0) {
            const QString all = text(chars, from, to);
            if (find(chars, '=', from, to) < 0) {
                if (readTrueFalse(chars, from, to, format, question))
                    return !question->answers.isEmpty();
                m_builder.error(line, QStringLiteral("answers not understood: mark the right one with = and "
                                                     "the others with ~"));
            } else if (all.contains(QLatin1String("->"))) {
                m_builder.refuseKind(line, QStringLiteral("matching"));
            } else {
                m_builder.refuseKind(line, QStringLiteral("short-answer"));
            }
            return false;
        }

        QList<qsizetype> markers;
        for (qsizetype i = from; i < to; ++i) {
            if (isSyntax(chars, i, '~') || isSyntax(chars, i, '='))
                markers.append(i);
        }
        // The loop below needs markers.first(), which exists because a '~' was found.
        if (!blank(chars, from, markers.first())) {
            m_builder.error(chars.at(first).line, QStringLiteral("text before the first answer (~ or =)"));
            return false;
        }
        bool single = false;
        int credited = 0;
        for (qsizetype m = 0; m < markers.size(); ++m) {
            const qsizetype marker = markers.at(m);
            // Each answer's span runs up to the next marker, or to the general feedback.
            const qsizetype end = m + 1 < markers.size() ? markers.at(m + 1) : to;
            const bool right = chars.at(marker).c == '=';
            // Any '=' answer makes a question with one answer to choose.
            single = single || right;
            // '=' weighs 100 and '~' 0 unless a "%w%" follows the marker. An answer is correct
            // exactly when its weight is above zero: "~%50%half" counts, "~%-25%no" does not, and
            // the weight itself is not kept.
            double weight = right ? 100 : 0;
            qsizetype at = marker + 1;
            if (isSyntax(chars, at, '%')) {
                const qsizetype close = find(chars, '%', at + 1, end);
                bool ok = close >= 0;
                if (ok)
                    weight = text(chars, at + 1, close).trimmed().toDouble(&ok);
                if (!ok) {
                    m_builder.error(chars.at(marker).line, QStringLiteral("answer %1: a weight is written %50%")
                                                               .arg(m + 1));
                    return false;
                }
                at = close + 1;
            }
            // An answer's feedback follows its first '#'.
            const qsizetype hash = find(chars, '#', at, end);
            const HtmlText answer = formatted(chars, at, hash < 0 ? end : hash, format);
            const HtmlText feedback = hash < 0 ? HtmlText() : formatted(chars, hash + 1, end, format);
            if (!plainOnly(answer, chars.at(marker).line, QStringLiteral("an answer"), m_builder)
                || !plainOnly(feedback, chars.at(marker).line, QStringLiteral("an answer's feedback"),
                               m_builder))
                return false;
            question->answers.append(answer.text);
            question->answerFeedback.append(feedback.text);
            question->correct.append(weight > 0);
            credited += weight > 0;
        }
        // Example: "{=a ~%50%b}" is refused, since two answers give credit.
        if (single && credited > 1) {
            m_builder.refuse(line, QStringLiteral("one answer to choose (=), but %1 answers give credit").arg(credited));
            return false;
        }
        return true;
    }

    SourceBuilder m_builder;
    FileLookup m_files;
};

// The inverse of characters(): a line break is written "\n", and the special characters and the
// backslash are prefixed with a backslash.
QString escaped(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (QStringView(u"~=#{}:\\").contains(c))
            result += QLatin1Char('\\') + c;
        else
            result += c;
    }
    return result;
}

// A weight in the "%w%" form readAnswers reads back.
QString weight(double value)
{
    return QLatin1Char('%') + shortDecimal(value) + QLatin1Char('%');
}

// Takes a type as checkPicture reports it and gives the MIME type for a data URL.
QString mimeType(const QString &type)
{
    if (type == QLatin1String("jpg"))
        return QStringLiteral("image/jpeg");
    if (type == QLatin1String("svg"))
        return QStringLiteral("image/svg+xml");
    return QStringLiteral("image/") + type;
}

} // namespace

Source readGift(const QByteArray &data, const QString &path, const FileLookup &files, const Sink &sink)
{
    return GiftReader(path, files, sink).read(data);
}

QByteArray writeGift(const bank::Bank &bank, const QMap<QString, QByteArray> &exhibits)
{
    const QString name = bank.information.testName.simplified();
    QString out = QStringLiteral("// %1\n// %2 questions, written by vextor-export\n\n")
                      .arg(name.isEmpty() ? QStringLiteral("Vextor bank") : name)
                      .arg(bank.questions.size());
    // Each '/' in the name is doubled, keeping it apart from the '/' between the path's steps.
    if (!name.isEmpty())
        out += QStringLiteral("$CATEGORY: $course$/top/") + QString(name).replace(QLatin1Char('/'), QLatin1String("//"))
               + QStringLiteral("\n\n");
    int number = 0;
    for (const bank::Question &question : bank.questions) {
        // Without an exhibit every text goes as written; with one, as HTML with the picture.
        const bool html = !question.exhibit.isEmpty();
        const QString marker = html ? QStringLiteral("[html]") : QStringLiteral("[plain]");
        // Text becomes HTML only with an exhibit, and is then escaped for GIFT in both cases.
        const auto field = [html](const QString &text) { return escaped(html ? textToHtml(text) : text); };
        // An answer or feedback that starts with "[" gets its format written, so that
        // its own "[...]" is not taken for one.
        const auto part = [&](const QString &text) {
            const QString written = field(text);
            return written.trimmed().startsWith(QLatin1Char('[')) ? marker + written : written;
        };
        QString body = field(question.question);
        if (html) {
            const QByteArray picture = exhibits.value(question.exhibit);
            QString reason;
            // The picture is embedded as a data URL with the exhibit's name as alt text; the tag
            // is escaped because its ':' and '=' would otherwise be read as syntax.
            body += escaped(QStringLiteral("<br><img src=\"data:%1;base64,%2\" alt=\"%3\">")
                                .arg(mimeType(pictureType(picture, &reason)), QString::fromLatin1(picture.toBase64()),
                                     question.exhibit.toHtmlEscaped()));
        }
        // The format marker follows the title directly, where readQuestion's formatMarker looks
        // for it.
        out += QStringLiteral("::Question %1::%2%3{\n").arg(++number).arg(marker, body);
        // Only key entries equal to 1 are counted as right answers.
        const int correct = int(std::count(question.key.begin(), question.key.end(), 1));
        for (int i = 0; i < question.answers.size(); ++i) {
            const QString answer = part(question.answers.at(i));
            const bool right = question.key[i];
            // With several right answers all are written with '~': each right one weighs 100 /
            // correct and each wrong one -100; three right give 33.33… each. An answer starting
            // with '%' would be read as a weight, so an explicit one is written before it.
            if (correct > 1)
                out += QLatin1Char('~') + weight(right ? 100.0 / correct : -100) + answer;
            else if (answer.startsWith(QLatin1Char('%')))
                out += right ? QStringLiteral("=%100%") + answer : QStringLiteral("~%0%") + answer;
            else
                out += (right ? QLatin1Char('=') : QLatin1Char('~')) + answer;
            out += QLatin1Char('\n');
        }
        // The explanation is always written as the general feedback, even when empty.
        out += QStringLiteral("####") + part(question.explanation) + QStringLiteral("\n}\n\n");
    }
    return out.toUtf8();
}

} // namespace interchange

} // namespace vextor
