// Moodle XML: <quiz> holding <question type="...">; a "category" one names the questions
// that follow, a "multichoice" one has <questiontext>, <generalfeedback>, <single> and
// <answer fraction="..."> (fraction > 0: correct). Texts carry a format (html,
// moodle_auto_format, plain_text, markdown); pictures are <file name=... encoding="base64">
// inside the text's element, referred to as @@PLUGINFILE@@/name.
#include "readerkit.h"
#include "xmltree.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamWriter>

#include <algorithm>

namespace vextor {

namespace interchange {

namespace {

const QString pluginFile = QStringLiteral("@@PLUGINFILE@@/");

TextFormat textFormat(const QString &name)
{
    if (name == QLatin1String("plain_text") || name == QLatin1String("markdown"))
        return TextFormat::Plain;
    if (name == QLatin1String("moodle_auto_format"))
        return TextFormat::HtmlKeepingBreaks;
    return TextFormat::Html;
}

// A text field: an element with a format attribute and a <text> child.
HtmlText field(const XmlNode *node, const QString &defaultFormat)
{
    if (!node)
        return {};
    const XmlNode *text = node->child(u"text");
    return convertText(text ? text->allText() : QString(), textFormat(node->attribute(u"format", defaultFormat)));
}

QString kindName(const QString &type)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("truefalse"), QStringLiteral("true/false")},
        {QStringLiteral("shortanswer"), QStringLiteral("short-answer")},
        {QStringLiteral("numerical"), QStringLiteral("numerical")},
        {QStringLiteral("matching"), QStringLiteral("matching")},
        {QStringLiteral("essay"), QStringLiteral("essay")},
        {QStringLiteral("multianswer"), QStringLiteral("cloze")},
        {QStringLiteral("description"), QStringLiteral("description (text without answers)")},
        {QStringLiteral("calculated"), QStringLiteral("calculated")},
        {QStringLiteral("calculatedsimple"), QStringLiteral("calculated")},
        {QStringLiteral("calculatedmulti"), QStringLiteral("calculated")},
        {QStringLiteral("ddwtos"), QStringLiteral("drag-and-drop")},
        {QStringLiteral("gapselect"), QStringLiteral("select-missing-words")},
        {QStringLiteral("randomsamatch"), QStringLiteral("random matching")},
        {QStringLiteral("ordering"), QStringLiteral("ordering")},
    };
    return names.value(type, QLatin1Char('"') + type + QLatin1Char('"'));
}

class MoodleReader
{
public:
    explicit MoodleReader(const QString &path) : m_builder(path) {}

    Source read(const QByteArray &data)
    {
        XmlNode document;
        int line = 0;
        QString error;
        if (!parseXml(data, &document, &line, &error)) {
            m_builder.error(line, error);
            return m_builder.take();
        }
        const XmlNode *quiz = rootElement(document);
        if (!quiz || quiz->name != QLatin1String("quiz")) {
            m_builder.error(quiz ? quiz->line : 1, QStringLiteral("not a Moodle XML file: the root element is not <quiz>"));
            return m_builder.take();
        }
        for (const XmlNode *question : quiz->elements(u"question")) {
            const QString type = question->attribute(u"type");
            if (type == QLatin1String("category")) {
                const XmlNode *category = question->child(u"category");
                const XmlNode *text = category ? category->child(u"text") : nullptr;
                m_builder.setCategory(categoryName(text ? text->allText() : QString()));
            } else if (type == QLatin1String("multichoice")) {
                readMultichoice(*question);
            } else if (type.isEmpty()) {
                m_builder.error(question->line, QStringLiteral("a <question> without a type"));
            } else {
                m_builder.refuseKind(question->line, kindName(type));
            }
        }
        return m_builder.take();
    }

private:
    // The <file> elements of a text field, by path and name ("/a.png"). False when one
    // does not decode.
    bool readFiles(const XmlNode *node, QHash<QString, FoundPicture> *files)
    {
        if (!node)
            return true;
        for (const XmlNode *file : node->elements(u"file")) {
            const QString name = file->attribute(u"name");
            const QString encoding = file->attribute(u"encoding", QStringLiteral("base64"));
            const std::optional<QByteArray> data =
                encoding == QLatin1String("base64") ? decodeBase64(file->allText().toLatin1()) : std::nullopt;
            if (!data) {
                m_builder.error(file->line, QStringLiteral("the file \"%1\" does not decode as base64").arg(name));
                return false;
            }
            QString folder = file->attribute(u"path", QStringLiteral("/"));
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            files->insert(folder + name, FoundPicture{*data, file->line, name});
        }
        return true;
    }

    void readMultichoice(const XmlNode &node)
    {
        Question question;
        question.line = node.line;
        const XmlNode *questionText = node.child(u"questiontext");
        const QString format = questionText ? questionText->attribute(u"format", QStringLiteral("html"))
                                            : QStringLiteral("html");
        const HtmlText text = field(questionText, format);
        QHash<QString, FoundPicture> files;
        if (!readFiles(questionText, &files))
            return;
        question.text = text.text;

        const HtmlText general = field(node.child(u"generalfeedback"), format);
        if (!noPictures(general.images, node.line, QStringLiteral("the general feedback"), m_builder))
            return;
        question.generalFeedback = general.text;

        const XmlNode *singleNode = node.child(u"single");
        const QString single = singleNode ? singleNode->allText().trimmed().toLower() : QStringLiteral("true");
        int credited = 0;
        for (const XmlNode *answer : node.elements(u"answer")) {
            bool ok = false;
            const double fraction = answer->attribute(u"fraction").trimmed().toDouble(&ok);
            if (!ok) {
                m_builder.error(answer->line, QStringLiteral("the answer's fraction \"%1\" is not a number")
                                                  .arg(answer->attribute(u"fraction")));
                return;
            }
            const HtmlText answerText = field(answer, QStringLiteral("moodle_auto_format"));
            const HtmlText feedback = field(answer->child(u"feedback"), QStringLiteral("moodle_auto_format"));
            if (!noPictures(answerText.images, answer->line, QStringLiteral("an answer"), m_builder)
                || !noPictures(feedback.images, answer->line, QStringLiteral("an answer's feedback"), m_builder))
                return;
            question.answers.append(answerText.text);
            question.answerFeedback.append(feedback.text);
            question.correct.append(fraction > 0);
            credited += fraction > 0;
        }
        if ((single == QLatin1String("true") || single == QLatin1String("1")) && credited > 1) {
            m_builder.refuse(node.line, QStringLiteral("one answer to choose (<single>), but %1 answers give credit")
                                            .arg(credited));
            return;
        }

        const PictureFinder finder = [&files](const QString &src, QString *why) -> std::optional<FoundPicture> {
            if (!src.startsWith(pluginFile)) {
                *why = QStringLiteral("is not in the file");
                return std::nullopt;
            }
            QString name = src.mid(pluginFile.size());
            const qsizetype query = name.indexOf(QRegularExpression(QStringLiteral("[?#]")));
            if (query >= 0)
                name.truncate(query);
            const auto it = files.constFind(QLatin1Char('/') + QUrl::fromPercentEncoding(name.toUtf8()));
            if (it == files.constEnd()) {
                *why = QStringLiteral("is not among the files of the question");
                return std::nullopt;
            }
            return *it;
        };
        if (takeExhibit(text.images, node.line, finder, &question, m_builder))
            m_builder.add(question);
    }

    SourceBuilder m_builder;
};

void writeText(QXmlStreamWriter &xml, const QString &element, const QString &format, const QString &text)
{
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("format"), format);
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

} // namespace

Source readMoodleXml(const QByteArray &data, const QString &path)
{
    return MoodleReader(path).read(data);
}

QByteArray writeMoodleXml(const bank::Bank &bank, const QMap<QString, QByteArray> &exhibits)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    const QString name = bank.information.testName.simplified();
    if (!name.isEmpty()) {
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        xml.writeStartElement(QStringLiteral("category"));
        xml.writeTextElement(QStringLiteral("text"),
                             QStringLiteral("$course$/top/") + QString(name).replace(QLatin1Char('/'), QLatin1String("//")));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    const QString plain = QStringLiteral("plain_text");
    int number = 0;
    for (const bank::Question &question : bank.questions) {
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
        xml.writeStartElement(QStringLiteral("name"));
        xml.writeTextElement(QStringLiteral("text"), QStringLiteral("Question %1").arg(++number));
        xml.writeEndElement();

        xml.writeStartElement(QStringLiteral("questiontext"));
        if (question.exhibit.isEmpty()) {
            xml.writeAttribute(QStringLiteral("format"), plain);
            xml.writeTextElement(QStringLiteral("text"), question.question);
        } else {
            // The exhibit goes inside the text as a picture, so the text is HTML.
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
            xml.writeTextElement(QStringLiteral("text"),
                                 QStringLiteral("<p>%1</p><p><img src=\"%2%3\" alt=\"%4\"></p>")
                                     .arg(textToHtml(question.question), pluginFile,
                                          QString::fromUtf8(QUrl::toPercentEncoding(question.exhibit)),
                                          question.exhibit.toHtmlEscaped()));
            xml.writeStartElement(QStringLiteral("file"));
            xml.writeAttribute(QStringLiteral("name"), question.exhibit);
            xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
            xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            xml.writeCharacters(QString::fromLatin1(exhibits.value(question.exhibit).toBase64()));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        writeText(xml, QStringLiteral("generalfeedback"), plain, question.explanation);
        const int correct = int(std::count(question.key.begin(), question.key.end(), 1));
        xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0.3333333"));
        xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        xml.writeTextElement(QStringLiteral("single"), correct == 1 ? QStringLiteral("true") : QStringLiteral("false"));
        xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
        xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("123"));
        for (int i = 0; i < question.answers.size(); ++i) {
            const double value = question.key[i] ? 100.0 / correct : correct == 1 ? 0 : -100;
            xml.writeStartElement(QStringLiteral("answer"));
            xml.writeAttribute(QStringLiteral("fraction"), shortDecimal(value));
            xml.writeAttribute(QStringLiteral("format"), plain);
            xml.writeTextElement(QStringLiteral("text"), question.answers.at(i));
            writeText(xml, QStringLiteral("feedback"), plain, QString());
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace interchange

} // namespace vextor
