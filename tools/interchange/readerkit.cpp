#include "readerkit.h"

#include <QRegularExpression>
#include <QUrl>

namespace vextor {

namespace interchange {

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

QString Problem::text() const
{
    return line > 0 ? bank::at(file, line, message) : QStringLiteral("%1: %2").arg(file, message);
}

Source read(Format format, const QByteArray &data, const QString &path, const FileLookup &files)
{
    switch (format) {
    case Format::Gift: return readGift(data, path, files);
    case Format::Aiken: return readAiken(data, path);
    case Format::MoodleXml: return readMoodleXml(data, path);
    case Format::Qti: return readQti(data, path, files);
    }
    return {};
}

HtmlText convertText(const QString &raw, TextFormat format)
{
    switch (format) {
    case TextFormat::Plain: return {raw, {}};
    case TextFormat::Html: return htmlToText(raw, false);
    case TextFormat::HtmlKeepingBreaks: return htmlToText(raw, true);
    }
    return {};
}

QStringList textLines(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.split(QLatin1Char('\n'));
}

void SourceBuilder::problem(Problem::Kind kind, int line, const QString &message)
{
    m_source.problems.append(
        {kind, m_file, line, kind == Problem::Refused ? QStringLiteral("refused: ") + message : message});
}

void SourceBuilder::refuseKind(int line, const QString &kind)
{
    refuse(line, QStringLiteral("a %1 question (a Vextor question is multiple choice with four answers)").arg(kind));
}

bool SourceBuilder::hasErrors() const
{
    for (const Problem &problem : m_source.problems) {
        if (problem.kind == Problem::Error)
            return true;
    }
    return false;
}

void SourceBuilder::add(Question question)
{
    question.file = m_file;
    question.text = tidyText(question.text);
    question.generalFeedback = tidyText(question.generalFeedback);
    for (QString &answer : question.answers)
        answer = tidyText(answer);
    for (QString &feedback : question.answerFeedback)
        feedback = tidyText(feedback);
    while (question.answerFeedback.size() < question.answers.size())
        question.answerFeedback.append(QString());

    if (question.text.isEmpty()) {
        refuse(question.line, QStringLiteral("the question has no text"));
        return;
    }
    if (question.answers.size() != 4) {
        refuse(question.line, QStringLiteral("%1 answers, a question needs 4").arg(question.answers.size()));
        return;
    }
    if (!question.correct.contains(true)) {
        refuse(question.line, QStringLiteral("no correct answer"));
        return;
    }
    for (int i = 0; i < question.answers.size(); ++i) {
        if (question.answers.at(i).isEmpty()) {
            refuse(question.line, QStringLiteral("answer %1 is empty").arg(i + 1));
            return;
        }
    }
    if (m_source.title.isEmpty())
        m_source.title = m_category;
    m_source.questions.append(std::move(question));
}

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
    const QString shown = image.src.size() > 80 ? image.src.left(77) + QStringLiteral("...") : image.src;
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    FoundPicture found;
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
    QString reason;
    const QString type = pictureType(found.data, &reason);
    if (type.isEmpty()) {
        builder.error(found.line > 0 ? found.line : line,
                      QStringLiteral("the picture \"%1\" %2").arg(found.name.isEmpty() ? shown : found.name,
                                                                              reason));
        return false;
    }
    question->exhibit = Picture{found.data, found.name, type};
    return true;
}

bool noPictures(const QList<HtmlImage> &images, int line, const QString &where, SourceBuilder &builder)
{
    if (images.isEmpty())
        return true;
    builder.refuse(line, QStringLiteral("a picture in %1; only the question text can show one").arg(where));
    return false;
}

QString resolvedReference(const QString &base, const QString &src)
{
    QString reference = src;
    const qsizetype end = reference.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        reference.truncate(end);
    reference = QUrl::fromPercentEncoding(reference.toUtf8());
    if (reference.startsWith(QLatin1Char('/')))
        return QString();
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    return confinedPath(base.left(slash + 1) + reference);
}

QString categoryName(const QString &path)
{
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
    parts.removeAll(QString());
    if (!parts.isEmpty() && parts.first() == QLatin1String("top"))
        parts.removeFirst();
    return parts.join(QStringLiteral(" / "));
}

QString shortDecimal(double value)
{
    QString number = QString::number(value, 'f', 5);
    while (number.contains(QLatin1Char('.')) && (number.endsWith(QLatin1Char('0')) || number.endsWith(QLatin1Char('.'))))
        number.chop(1);
    return number;
}

} // namespace interchange

} // namespace vextor
