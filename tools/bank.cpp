#include "bank.h"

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

#include <map>
#include <optional>
#include <string>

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
    YAML::Node key;
    YAML::Node value;
};

class Reporter
{
public:
    Reporter(const QString &path, QStringList *errors) : m_path(path), m_errors(errors) {}

    void add(int line, const QString &message)
    {
        m_errors->append(at(m_path, line, message));
        ++m_count;
    }
    int count() const { return m_count; }

private:
    QString m_path;
    QStringList *m_errors;
    int m_count = 0;
};

// A mapping's entries by key. Reports unknown and repeated keys; yaml-cpp itself takes a
// repeated key silently.
std::map<std::string, Entry> entries(const YAML::Node &map, const QStringList &known, Reporter &report)
{
    std::map<std::string, Entry> result;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const YAML::Node key = it->first;
        const std::string name = key.IsScalar() ? key.Scalar() : std::string();
        const QString qname = QString::fromStdString(name);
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
    return QString::fromStdString(node.Scalar());
}

// A text entry: a scalar, or nothing at all (read as empty). Reports anything else.
std::optional<QString> text(const Entry &entry, const char *name, Reporter &report)
{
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
    if (!header.value.IsMap()) {
        report.add(lineOf(header.key), QStringLiteral("\"test_information\" must hold the six fields of the exam"));
        return;
    }
    struct Field
    {
        const char *name;
        QString TestInformation::*member;
    };
    static const Field fields[] = {
        {"test_name", &TestInformation::testName},
        {"author_name", &TestInformation::authorName},
        {"copyright_date", &TestInformation::copyrightDate},
        {"test_description", &TestInformation::testDescription},
        {"test_disclaimer", &TestInformation::testDisclaimer},
        {"number_of_questions", &TestInformation::numberOfQuestions},
    };
    QStringList known;
    for (const Field &field : fields)
        known.append(QLatin1String(field.name));
    const auto found = entries(header.value, known, report);
    for (const Field &field : fields) {
        const auto it = found.find(field.name);
        if (it == found.end()) {
            report.add(lineOf(header.key), QStringLiteral("missing key \"%1\"").arg(QLatin1String(field.name)));
            continue;
        }
        if (const auto value = text(it->second, field.name, report))
            information->*field.member = *value;
    }
}

void readQuestion(const YAML::Node &node, Question *question, Reporter &report)
{
    question->line = lineOf(node);
    if (!node.IsMap()) {
        report.add(question->line, QStringLiteral("a question must be a set of keys starting with \"- id:\""));
        return;
    }
    static const QStringList known{QStringLiteral("id"),       QStringLiteral("question"),
                                   QStringLiteral("answers"),  QStringLiteral("correct"),
                                   QStringLiteral("explanation"), QStringLiteral("exhibit")};
    const auto found = entries(node, known, report);
    const auto get = [&](const char *name) -> const Entry * {
        const auto it = found.find(name);
        if (it != found.end())
            return &it->second;
        if (qstrcmp(name, "exhibit") != 0)
            report.add(question->line, QStringLiteral("missing key \"%1\"").arg(QLatin1String(name)));
        return nullptr;
    };

    if (const Entry *id = get("id")) {
        long long value = 0;
        if (!id->value.IsScalar() || !YAML::convert<long long>::decode(id->value, value) || value < 1)
            report.add(lineOf(id->key), QStringLiteral("\"id\" must be a whole number from 1 up"));
        else
            question->id = value;
    }

    if (const Entry *entry = get("question")) {
        if (const auto value = text(*entry, "question", report)) {
            question->question = *value;
            if (value->trimmed().isEmpty())
                report.add(lineOf(entry->key), QStringLiteral("empty question"));
        }
    }

    if (const Entry *entry = get("answers")) {
        const YAML::Node &list = entry->value;
        if (!list.IsSequence()) {
            report.add(lineOf(entry->key), QStringLiteral("\"answers\" must be a list of four texts"));
        } else if (list.size() != 4) {
            report.add(lineOf(entry->key), QStringLiteral("%1 answers, a question needs 4").arg(list.size()));
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) {
                const YAML::Node answer = list[i];
                if (!answer.IsScalar() && !answer.IsNull()) {
                    report.add(lineOf(answer), QStringLiteral("answer %1 must be a text").arg(i + 1));
                    continue;
                }
                const QString value = answer.IsNull() ? QString() : scalarText(answer);
                if (value.trimmed().isEmpty())
                    report.add(lineOf(answer), QStringLiteral("answer %1 is empty").arg(i + 1));
                question->answers.append(value);
            }
        }
    }

    if (const Entry *entry = get("correct")) {
        const YAML::Node &list = entry->value;
        if (!list.IsSequence()) {
            report.add(lineOf(entry->key), QStringLiteral("\"correct\" must be a list of answer numbers, such as [2]"));
        } else if (list.size() == 0) {
            report.add(lineOf(entry->key), QStringLiteral("no correct answer"));
        } else {
            for (const YAML::Node &number : list) {
                int value = 0;
                if (!number.IsScalar() || !YAML::convert<int>::decode(number, value) || value < 1 || value > 4) {
                    report.add(lineOf(number), QStringLiteral("correct answer \"%1\" is not a number from 1 to 4")
                                                   .arg(number.IsScalar() ? scalarText(number) : QString()));
                } else if (question->key[value - 1]) {
                    report.add(lineOf(number), QStringLiteral("correct answer %1 is listed twice").arg(value));
                } else {
                    question->key[value - 1] = 1;
                }
            }
        }
    }

    if (const Entry *entry = get("explanation")) {
        if (const auto value = text(*entry, "explanation", report)) {
            question->explanation = *value;
            if (value->trimmed().isEmpty())
                report.add(lineOf(entry->key), QStringLiteral("empty explanation"));
        }
    }

    if (const Entry *entry = get("exhibit")) {
        question->exhibitLine = lineOf(entry->key);
        const std::optional<QString> value = text(*entry, "exhibit", report);
        if (value && !value->isEmpty()) {
            if (!isExhibitName(*value) || value->contains(QLatin1Char('/')) || value->contains(QLatin1Char('\\'))) {
                report.add(question->exhibitLine,
                           QStringLiteral("exhibit \"%1\" must name an .svg, .png, .jpg, .jpeg or .gif file in the "
                                          "exhibits folder")
                               .arg(*value));
            } else {
                question->exhibit = *value;
            }
        }
    }
}

QString normalized(const QString &text)
{
    return text.simplified().toCaseFolded();
}

// Qt SVG takes a font-family list such as "Courier New, monospace" as one unknown
// family and falls back to the default font; a browser takes the first font it has,
// and so does this.
QString firstAvailableFamily(const QString &list)
{
    static const QStringList generic{QStringLiteral("serif"), QStringLiteral("sans-serif"),
                                     QStringLiteral("monospace"), QStringLiteral("cursive"),
                                     QStringLiteral("fantasy")};
    QStringList names;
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
    for (const QString &name : std::as_const(names)) {
        if (generic.contains(name, Qt::CaseInsensitive) || QFontDatabase::hasFamily(name)
            || QFontInfo(QFont(name)).family() != fallback)
            return name;
    }
    return names.value(0);
}

// A CSS text (a style attribute or a <style> element) with each font-family list made one
// family. Qt's CSS reads an unquoted "Courier New" as two names, so names are quoted.
QString plainCssFamilies(const QString &css)
{
    static const QRegularExpression property(
        QStringLiteral(R"re(font-family\s*:\s*((?:'[^']*'|"[^"]*"|[^;}'"])+))re"));
    QString result;
    qsizetype from = 0;
    auto it = property.globalMatch(css);
    while (it.hasNext()) {
        const auto match = it.next();
        result += css.mid(from, match.capturedStart() - from);
        result += QStringLiteral("font-family: '") + firstAvailableFamily(match.captured(1)) + QLatin1Char('\'');
        from = match.capturedEnd();
    }
    return result + css.mid(from);
}

// Qt SVG (SVG Tiny 1.2) skips or draws wrong, without a word, some features that
// browsers show: positioned <tspan> lines run together, markers (arrowheads) vanish, and
// colours with an alpha part come out black. The SVG is read once here: each such feature
// becomes a problem "svg:line: ...", and the text handed to Qt SVG gets one font family
// wherever a list was given. An XML error leaves `xmlError` set.
QByteArray prepareSvg(const QString &path, const QByteArray &svg, QStringList *problems, QString *xmlError)
{
    static const QRegularExpression alphaColour(
        QStringLiteral(R"re(\b(?:rgba|hsla?)\s*\(|(?<![(\w])#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{4})(?![\w-]))re"));
    static const QRegularExpression markerProperty(QStringLiteral(R"re(\bmarker(?:-start|-mid|-end)?\s*:)re"));
    static const QStringList colourAttributes{QStringLiteral("fill"),       QStringLiteral("stroke"),
                                              QStringLiteral("stop-color"), QStringLiteral("color"),
                                              QStringLiteral("style"),      QStringLiteral("solid-color")};
    static const QString markerMessage = QStringLiteral("markers are not drawn by Qt SVG; draw arrowheads as <polygon>");
    static const QString colourMessage = QStringLiteral(
        "colour %1: Qt SVG draws rgba(), hsl() and #RRGGBBAA colours wrong; use #RRGGBB with fill-opacity or "
        "stroke-opacity");

    QByteArray prepared;
    QXmlStreamReader xml(svg);
    QXmlStreamWriter out(&prepared);
    bool inStyle = false;
    const auto report = [&](const QString &message) {
        problems->append(at(path, int(xml.lineNumber()), message));
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            break;
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            inStyle = name == QLatin1String("style");
            if (name == QLatin1String("tspan")
                && (xml.attributes().hasAttribute(QLatin1String("x")) || xml.attributes().hasAttribute(QLatin1String("y"))
                    || xml.attributes().hasAttribute(QLatin1String("dx"))
                    || xml.attributes().hasAttribute(QLatin1String("dy"))))
                report(QStringLiteral("<tspan> with x, y, dx or dy: Qt SVG ignores the position, so the lines run "
                                      "together; write one <text> per line"));
            bool marker = name == QLatin1String("marker");
            // Written by qualified name, as read: the text keeps its own prefixes.
            out.writeStartElement(xml.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : xml.namespaceDeclarations()) {
                out.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                         : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                   ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                const QStringView attributeName = attribute.qualifiedName();
                QString value = attribute.value().toString();
                if (attributeName.startsWith(QLatin1String("marker"))
                    || (attributeName == QLatin1String("style") && markerProperty.match(value).hasMatch()))
                    marker = true;
                if (colourAttributes.contains(attributeName) && alphaColour.match(value).hasMatch())
                    report(colourMessage.arg(QLatin1Char('"') + value + QLatin1Char('"')));
                if (attributeName == QLatin1String("font-family"))
                    value = firstAvailableFamily(value);
                else if (attributeName == QLatin1String("style"))
                    value = plainCssFamilies(value);
                out.writeAttribute(attributeName.toString(), value);
            }
            if (marker)
                report(markerMessage);
        } else if (xml.isCharacters() && inStyle) {
            const QString css = xml.text().toString();
            if (markerProperty.match(css).hasMatch())
                report(markerMessage);
            if (alphaColour.match(css).hasMatch())
                report(colourMessage.arg(QStringLiteral("in <style>")));
            out.writeCharacters(plainCssFamilies(css));
        } else {
            if (xml.isEndElement())
                inStyle = false;
            out.writeCurrentToken(xml);
        }
    }
    if (xml.hasError())
        *xmlError = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    problems->removeDuplicates();
    return prepared;
}

// The size an exhibit is drawn at: its own, or smaller to fit within `fit`.
QSize fitted(const QSize &size, const QSize &fit)
{
    return fit.isValid() && (size.width() > fit.width() || size.height() > fit.height())
               ? size.scaled(fit, Qt::KeepAspectRatio)
               : size;
}

// The viewer shows the image on its own background; white keeps an exhibit as its author
// saw it in a browser.
bool startOnWhite(const QSize &drawn, Exhibit *exhibit, QString *reason)
{
    exhibit->image = QImage(drawn, QImage::Format_RGB32);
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
    if (!checkPictureHeader(reader, reason))
        return false;
    QImage picture;
    if (!reader.read(&picture)) {
        *reason = QStringLiteral("does not load as an image (%1)").arg(reader.errorString());
        return false;
    }
    exhibit->ownSize = picture.size();
    const QSize drawn = fitted(picture.size(), fit);
    if (!startOnWhite(drawn, exhibit, reason))
        return false;
    QPainter painter(&exhibit->image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), drawn), picture);
    return true;
}

} // namespace

QString at(const QString &path, int line, const QString &message)
{
    return QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(message);
}

bool load(const QString &path, int expectedCount, Bank *bank, QStringList *errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        bank->path = path;
        errors->append(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
        return false;
    }
    return loadText(file.readAll(), path, expectedCount, bank, errors);
}

bool loadText(const QByteArray &yaml, const QString &path, int expectedCount, Bank *bank, QStringList *errors)
{
    bank->path = path;
    Reporter report(path, errors);
    YAML::Node root;
    try {
        root = YAML::Load(yaml.toStdString());
    } catch (const YAML::Exception &e) {
        report.add(e.mark.line + 1, QStringLiteral("YAML syntax error: %1").arg(QString::fromStdString(e.msg)));
        return false;
    }
    if (!root.IsMap()) {
        report.add(root.IsDefined() && !root.IsNull() ? lineOf(root) : 1,
                   QStringLiteral("a bank needs the keys \"test_information\" and \"questions\""));
        return false;
    }

    const auto found = entries(root, {QStringLiteral("test_information"), QStringLiteral("questions")}, report);
    const auto header = found.find("test_information");
    if (header == found.end())
        report.add(1, QStringLiteral("missing key \"test_information\""));
    else
        readInformation(header->second, &bank->information, report);

    const auto questions = found.find("questions");
    if (questions == found.end()) {
        report.add(1, QStringLiteral("missing key \"questions\""));
        return false;
    }
    const Entry &list = questions->second;
    if (!list.value.IsSequence() && !list.value.IsNull()) {
        report.add(lineOf(list.key), QStringLiteral("\"questions\" must be a list of questions"));
        return false;
    }

    QHash<qint64, int> firstLine;
    for (const YAML::Node &node : list.value) {
        Question question;
        readQuestion(node, &question, report);
        if (question.id > 0) {
            if (firstLine.contains(question.id))
                report.add(question.line, QStringLiteral("duplicate id %1 (first at line %2)")
                                              .arg(question.id)
                                              .arg(firstLine.value(question.id)));
            else
                firstLine.insert(question.id, question.line);
        }
        bank->questions.append(question);
    }
    const int count = list.value.IsSequence() ? int(list.value.size()) : 0;
    if (expectedCount > 0 && count != expectedCount)
        report.add(lineOf(list.key), QStringLiteral("the exam needs %1 questions, this file has %2").arg(expectedCount).arg(count));
    return report.count() == 0;
}

bool checkDistinct(const QList<Bank> &banks, QStringList *errors)
{
    struct Where
    {
        QString path;
        int line;
    };
    QHash<QString, Where> seen;
    bool ok = true;
    for (const Bank &bank : banks) {
        for (const Question &question : bank.questions) {
            const QString key = normalized(question.question);
            if (key.isEmpty())
                continue;
            const auto it = seen.constFind(key);
            if (it == seen.constEnd()) {
                seen.insert(key, {bank.path, question.line});
                continue;
            }
            errors->append(at(bank.path, question.line,
                              QStringLiteral("question text repeats the question at %1:%2")
                                  .arg(QFileInfo(it->path).fileName())
                                  .arg(it->line)));
            ok = false;
        }
    }
    return ok;
}

bool isExhibitName(const QString &name)
{
    static const QRegularExpression ending(QStringLiteral("\\.(svg|png|jpg|jpeg|gif)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return ending.match(name).hasMatch();
}

// The rules of the program's own exhibit reader (readExhibit in src/shell/exhibit.cpp): the
// header must be an image's, and the image must decode within its allocation limit,
// checked from the header before any decoding.
bool checkPictureHeader(QImageReader &reader, QString *reason)
{
    QImageReader::setAllocationLimit(PictureAllocationLimitMb);
    static const QList<QByteArray> pictureFormats{"png", "jpeg", "gif"};
    if (!reader.canRead() || !pictureFormats.contains(reader.format())) {
        *reason = QStringLiteral("is not a PNG, JPEG or GIF picture");
        return false;
    }
    const QSize size = reader.size();
    if (size.isValid()) {
        const QImage::Format format = reader.imageFormat();
        const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
        const qint64 bytes = qint64(size.width()) * size.height() * qMax(bits, 8) / 8;
        if (bytes > qint64(PictureAllocationLimitMb) * 1024 * 1024) {
            *reason = QStringLiteral("is too large to show (%1 x %2 pixels)").arg(size.width()).arg(size.height());
            return false;
        }
    }
    return true;
}

bool renderExhibit(const QString &path, const QSize &fit, Exhibit *exhibit, QString *reason)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("not found");
        return false;
    }
    if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        file.close();
        return renderPicture(path, fit, exhibit, reason);
    }
    QString xmlError;
    const QByteArray svg = prepareSvg(path, file.readAll(), &exhibit->problems, &xmlError);
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    if (!xmlError.isEmpty() || !renderer.isValid() || size.isEmpty()) {
        *reason = QStringLiteral("does not load as an image");
        if (!xmlError.isEmpty())
            *reason += QStringLiteral(" (") + xmlError + QLatin1Char(')');
        return false;
    }
    exhibit->ownSize = size;
    const QSize drawn = fitted(size, fit);
    if (!startOnWhite(drawn, exhibit, reason))
        return false;
    QPainter painter(&exhibit->image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(drawn)));
    return true;
}

QString diagramPath(const QString &name)
{
    return QStringLiteral("exhibits/") + QFileInfo(name).completeBaseName() + QStringLiteral(".png");
}

} // namespace bank
