/*
 * Shared helpers for the question readers. A format name maps to a Format, and read() sends the
 * bytes to that format's reader. LineReader splits text into numbered lines. SourceBuilder checks
 * each question and reports problems, passing both to the sink's callbacks when they are set and
 * otherwise keeping them in the Source. Picture helpers take at most one image from the question
 * text, from a data: address or from a file resolved against the input's path, and run it through
 * checkPicture before attaching it; path helpers also turn category paths into titles.
 */
#include "readerkit.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace vextor {

namespace interchange {

// Matching is exact and case-sensitive, so "GIFT" gives nullopt just like an unknown name.
std::optional<Format> formatNamed(const QString &name)
{
    if (name == QLatin1String("gift"))
        return Format::Gift;
    if (name == QLatin1String("aiken"))
        return Format::Aiken;
    if (name == QLatin1String("moodle-xml"))
        return Format::MoodleXml;
    if (name == QLatin1String("qti"))
        return Format::Qti;
    return std::nullopt;
}

// Both line and column must be positive to get the file:line:column form; a line alone goes
// through bank::at, and with no line the result is "file: message".
QString Problem::text() const
{
    if (line > 0 && column > 0)
        return QStringLiteral("%1:%2:%3: %4").arg(file).arg(line).arg(column).arg(message);
    return line > 0 ? bank::at(file, line, message) : QStringLiteral("%1: %2").arg(file, message);
}

// Only the GIFT and QTI readers receive the file lookup. A value outside the enum falls through to
// an empty Source.
Source read(Format format, const QByteArray &data, const QString &path, const FileLookup &files, const Sink &sink)
{
    switch (format) {
    case Format::Gift: return readGift(data, path, files, sink);
    case Format::Aiken: return readAiken(data, path, sink);
    case Format::MoodleXml: return readMoodleXml(data, path, sink);
    case Format::Qti: return readQti(data, path, files, sink);
    }
    return {};
}

HtmlText convertText(const QString &raw, TextFormat format)
{
    switch (format) {
    case TextFormat::Plain: return {raw, {}, {}};
    case TextFormat::Html: return htmlToText(raw, false);
    case TextFormat::HtmlKeepingBreaks: return htmlToText(raw, true);
    }
    return {};
}

bool LineReader::next(QStringView *line, int *number)
{
    if (m_done)
        return false;
    qsizetype end = m_at;
    while (end < m_text.size() && m_text.at(end) != QLatin1Char('\n') && m_text.at(end) != QLatin1Char('\r'))
        ++end;
    *line = m_text.mid(m_at, end - m_at);
    *number = ++m_number;
    if (end >= m_text.size())
        m_done = true;
    else if (m_text.at(end) == QLatin1Char('\r') && end + 1 < m_text.size() && m_text.at(end + 1) == QLatin1Char('\n'))
        m_at = end + 2;
    else
        m_at = end + 1;
    return true;
}

// While m_refusingErrors is set, an Error is downgraded to Refused with that text in front. Every
// Refused message then gets "refused: " in front. m_errors counts only problems still of kind
// Error after this step.
void SourceBuilder::problem(Problem::Kind kind, int line, const QString &text, int column)
{
    QString message = text;
    if (kind == Problem::Error && !m_refusingErrors.isEmpty()) {
        kind = Problem::Refused;
        message = m_refusingErrors + message;
    }
    Problem problem{kind, m_file, line, kind == Problem::Refused ? QStringLiteral("refused: ") + message : message,
                    column};
    ++m_problems;
    m_errors += kind == Problem::Error;
    // A sink callback takes the problem instead of the Source, so problems delivered this way
    // never show up in m_source.problems.
    if (m_sink.problem)
        m_sink.problem(problem);
    else
        m_source.problems.append(std::move(problem));
}

// The article is picked from the first letter or digit. For example, "essay" gives "an essay",
// while "8-way" and text with no letter or digit both take "a".
QString withArticle(const QString &words)
{
    for (const QChar c : words) {
        if (c.isLetterOrNumber())
            return (QStringView(u"aeiouAEIOU").contains(c) ? QStringLiteral("an ") : QStringLiteral("a ")) + words;
    }
    return QStringLiteral("a ") + words;
}

// A non-empty detail is followed by "; " so that it reads before the fixed explanation inside the
// parentheses.
void SourceBuilder::refuseKind(int line, const QString &kind, const QString &detail)
{
    refuse(line, QStringLiteral("%1 question (%2a Vextor question is multiple choice with two to six answers)")
                     .arg(withArticle(kind), detail.isEmpty() ? QString() : detail + QStringLiteral("; ")));
}

void SourceBuilder::add(Question question)
{
    // The text is tidied before any check, so a question or answer that tidies down to nothing
    // counts as empty.
    question.file = m_file;
    question.text = tidyText(question.text);
    question.generalFeedback = tidyText(question.generalFeedback);
    for (QString &answer : question.answers)
        answer = tidyText(answer);
    for (QString &feedback : question.answerFeedback)
        feedback = tidyText(feedback);
    // Feedback is padded to the answer count so later code can index answerFeedback by answer
    // number; extra feedback entries are kept.
    while (question.answerFeedback.size() < question.answers.size())
        question.answerFeedback.append(QString());

    const int answers = int(question.answers.size());
    if (question.text.isEmpty()) {
        refuse(question.line, QStringLiteral("the question has no text"));
        return;
    }
    if (answers < bank::LeastAnswers || answers > bank::MostAnswers) {
        refuse(question.line, QStringLiteral("%1 %2, a question needs %3 to %4")
                                  .arg(answers)
                                  .arg(answers == 1 ? QStringLiteral("answer") : QStringLiteral("answers"))
                                  .arg(bank::LeastAnswers)
                                  .arg(bank::MostAnswers));
        return;
    }
    // counts the true entries in question.correct. An entry that has no matching answer is still
    // counted.
    const int credited = int(question.correct.count(true));
    if (credited == 0) {
        refuse(question.line, QStringLiteral("no correct answer"));
        return;
    }
    QHash<QString, int> seen;  // answer, blanks and letter case aside -> its number
    for (int i = 0; i < answers; ++i) {
        if (question.answers.at(i).isEmpty()) {
            refuse(question.line, QStringLiteral("answer %1 is empty").arg(i + 1));
            return;
        }
        // Answers are compared after collapsing blanks and folding case. For example, "Paris " and
        // "paris" as answers 1 and 2 give "answers 1 and 2 are the same".
        const QString key = question.answers.at(i).simplified().toCaseFolded();
        if (const auto first = seen.constFind(key); first != seen.constEnd()) {
            refuse(question.line, QStringLiteral("answers %1 and %2 are the same").arg(*first).arg(i + 1));
            return;
        }
        seen.insert(key, i + 1);
    }
    // More than two correct answers is allowed only when the answer count equals
    // bank::ExamAnswers.
    if (answers != bank::ExamAnswers && credited > 2) {
        refuse(question.line, QStringLiteral("%1 correct answers of %2; a practice question has one or two")
                                  .arg(credited)
                                  .arg(answers));
        return;
    }
    // The title comes from the category the first time a question passes every check. A source
    // whose questions are all refused keeps an empty title.
    if (m_source.title.isEmpty())
        m_source.title = m_category;
    if (m_sink.question)
        m_sink.question(std::move(question));
    else
        m_source.questions.append(std::move(question));
}

// Whitespace is dropped before strict decoding, so wrapped base64 is accepted. A result that
// decodes to zero bytes counts as a failure, just like malformed input.
std::optional<QByteArray> decodeBase64(QByteArrayView text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            compact += c;
    }
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return result.decoded;
}

PictureFinder lookupFinder(const FileLookup &files, const QString &base)
{
    return [files, base](const QString &src, QString *why) -> std::optional<FoundPicture> {
        const QString path = resolvedReference(base, src);
        QByteArray data;
        // An empty resolved path means resolvedReference rejected the reference.
        if (path.isEmpty()) {
            *why = QStringLiteral("is outside the input's folder or package");
            return std::nullopt;
        }
        if (!files) {
            *why = QStringLiteral("is not found beside the input");
            return std::nullopt;
        }
        if (!files(path, &data, why))
            return std::nullopt;
        return FoundPicture{data, 0, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)};
    };
}

bool takeExhibit(const QList<HtmlImage> &images, int line, const PictureFinder &find, Question *question,
                 SourceBuilder &builder)
{
    if (images.isEmpty())
        return true;
    if (images.size() > 1) {
        builder.refuse(line, QStringLiteral("%1 pictures in the question text; a question has one exhibit")
                                 .arg(images.size()));
        return false;
    }
    const HtmlImage &image = images.first();
    // Long sources are cut to 77 characters plus "..." so that messages stay at 80 characters.
    const QString shown = image.src.size() > 80 ? image.src.left(77) + QStringLiteral("...") : image.src;
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    FoundPicture found;
    // For data: addresses, meta is the text between "data:" and the first comma. Payloads marked
    // ;base64 are base64-decoded, and the rest are percent-decoded. With no comma, data stays
    // empty and an error is reported.
    if (image.src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = image.src.indexOf(QLatin1Char(','));
        const QString meta = image.src.mid(5, comma - 5);
        std::optional<QByteArray> data;
        if (comma >= 0 && meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            data = decodeBase64(image.src.mid(comma + 1).toUtf8());
        else if (comma >= 0)
            data = QByteArray::fromPercentEncoding(image.src.mid(comma + 1).toUtf8());
        if (!data || data->isEmpty()) {
            builder.error(line, QStringLiteral("the picture's data: address does not decode"));
            return false;
        }
        found.data = *data;
        // The alt text names the picture only when bank::isExhibitName accepts it; otherwise the
        // name stays empty.
        if (bank::isExhibitName(image.alt))
            found.name = image.alt;
    } else if (image.src.isEmpty() || scheme.match(image.src).hasMatch()) {
        builder.refuse(line, QStringLiteral("the picture \"%1\" is not in the file").arg(shown));
        return false;
    } else {
        QString why;
        const std::optional<FoundPicture> picture = find(image.src, &why);
        if (!picture) {
            builder.refuse(line, QStringLiteral("the picture \"%1\" %2").arg(shown, why));
            return false;
        }
        found = *picture;
    }
    return takePicture(found, shown, line, question, builder);
}

bool takePicture(const FoundPicture &found, const QString &shown, int line, Question *question,
                 SourceBuilder &builder)
{
    const CheckedPicture picture = checkPicture(found.data);
    const QString name = found.name.isEmpty() ? shown : found.name;
    const int where = found.line > 0 ? found.line : line;
    // An empty type means the check failed. Unsafe data is refused, and other failures are errors.
    if (picture.type.isEmpty()) {
        builder.problem(picture.unsafe ? Problem::Refused : Problem::Error, where,
                        QStringLiteral("the picture \"%1\" %2").arg(name, picture.reason));
        return false;
    }
    for (const QString &change : picture.changes)
        builder.problem(Problem::Note, where, QStringLiteral("note: the picture \"%1\" was made safe: %2").arg(name, change));
    // The stored name is found.name, which may be empty. The display text shown appears only in
    // messages.
    question->exhibit = Picture{picture.data, found.name, picture.type};
    return true;
}

bool noPictures(const QList<HtmlImage> &images, int line, const QString &where, SourceBuilder &builder)
{
    if (images.isEmpty())
        return true;
    builder.refuse(line, QStringLiteral("a picture in %1; only the question text can show one").arg(where));
    return false;
}

bool noMedia(const QList<HtmlMedia> &media, int line, const QString &where, SourceBuilder &builder)
{
    if (media.isEmpty())
        return true;
    // Only the first media item is named, even when there are several.
    const HtmlMedia &first = media.first();
    const QString src = first.src.size() > 80 ? first.src.left(77) + QStringLiteral("...") : first.src;
    builder.refuse(line, QStringLiteral("%1 has %2%3, which a Vextor question cannot carry")
                             .arg(where, first.kind, src.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(src)));
    return false;
}

bool plainOnly(const HtmlText &text, int line, const QString &where, SourceBuilder &builder)
{
    return noPictures(text.images, line, where, builder) && noMedia(text.media, line, where, builder);
}

QString resolvedReference(const QString &base, const QString &src)
{
    QString reference = src;
    // The query and fragment are dropped, then the rest is percent-decoded, so "img%20a.png?v=2"
    // becomes "img a.png".
    const qsizetype end = reference.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        reference.truncate(end);
    reference = QUrl::fromPercentEncoding(reference.toUtf8());
    if (reference.startsWith(QLatin1Char('/')))
        return QString();
    // base with no slash gives slash = -1, so left(0) is empty and the reference is used alone.
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    return confinedPath(base.left(slash + 1) + reference);
}

QString categoryName(const QString &path)
{
    // Removes a leading "$name$" context with its optional slash. A doubled slash stands for a
    // literal slash inside a name. For example, "$course$/top/Maths//Stats/ Algebra" splits into
    // "top", "Maths/Stats" and "Algebra", then becomes "Maths/Stats / Algebra".
    static const QRegularExpression context(QStringLiteral("^\\$[^$/]*\\$/?"));
    const QString full = path.trimmed().remove(context);
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < full.size(); ++i) {
        if (full.at(i) != QLatin1Char('/')) {
            part += full.at(i);
        } else if (i + 1 < full.size() && full.at(i + 1) == QLatin1Char('/')) {
            part += QLatin1Char('/');
            ++i;
        } else {
            parts.append(part);
            part.clear();
        }
    }
    parts.append(part);
    for (QString &each : parts)
        each = tidyText(each).simplified();
    // Parts left empty after tidying are dropped, and only a leading "top" is removed.
    parts.removeAll(QString());
    if (!parts.isEmpty() && parts.first() == QLatin1String("top"))
        parts.removeFirst();
    return parts.join(QStringLiteral(" / "));
}

// Formats with five decimals, then trims trailing zeros and the dot: 0.5 gives "0.50000", which
// becomes "0.5". 2.0 becomes "2", and 0.000001 rounds to "0.00000", which becomes "0".
QString shortDecimal(double value)
{
    QString number = QString::number(value, 'f', 5);
    // The dot test stops the chopping once the dot is gone, so the zeros in "100" are kept.
    while (number.contains(QLatin1Char('.')) && (number.endsWith(QLatin1Char('0')) || number.endsWith(QLatin1Char('.'))))
        number.chop(1);
    return number;
}

} // namespace interchange

} // namespace vextor
