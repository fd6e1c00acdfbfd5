// Moodle XML: <quiz> holding <question type="...">; a "category" one names the questions
// that follow, a "multichoice" one has <questiontext>, <generalfeedback>, <single> and
// <answer fraction="..."> (fraction > 0: correct); a "truefalse" one has the answers "true"
// and "false". Texts carry a format (html, moodle_auto_format, plain_text, markdown);
// pictures are <file name=... encoding="base64"> inside the text's element, referred to as
// @@PLUGINFILE@@/name, or in files of the older format (1.9) the question's <image> (its
// path) and <image_base64>. Read one question at a time.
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

// Maps a Moodle format name to how convertText treats it: markdown is read as plain text, and any
// name not listed here, "html" and the empty string included, is read as HTML.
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
    // A missing element gives an empty text, so callers can pass an optional child such as
    // <generalfeedback> straight in.
    if (!node)
        return {};
    const XmlNode *text = node->child(u"text");
    // A missing <text> converts as an empty string, and a missing format attribute takes the
    // caller's default.
    return convertText(text ? text->allText() : QString(), textFormat(node->attribute(u"format", defaultFormat)));
}

// The kinds of question Moodle has besides multiple choice and true/false, in words.
QString kindName(const QString &type)
{
    // Built once, on the first call; "match" and "matching" give the same words, and so do
    // "multianswer" and "cloze".
    static const QHash<QString, QString> names{
        {QStringLiteral("shortanswer"), QStringLiteral("short-answer")},
        {QStringLiteral("numerical"), QStringLiteral("numerical")},
        {QStringLiteral("matching"), QStringLiteral("matching")},
        {QStringLiteral("match"), QStringLiteral("matching")},
        {QStringLiteral("essay"), QStringLiteral("essay")},
        {QStringLiteral("multianswer"), QStringLiteral("cloze")},
        {QStringLiteral("cloze"), QStringLiteral("cloze")},
        {QStringLiteral("description"), QStringLiteral("description")},
        {QStringLiteral("calculated"), QStringLiteral("calculated")},
        {QStringLiteral("calculatedsimple"), QStringLiteral("simple calculated")},
        {QStringLiteral("calculatedmulti"), QStringLiteral("calculated multiple-choice")},
        {QStringLiteral("ddwtos"), QStringLiteral("drag-and-drop into text")},
        {QStringLiteral("ddimageortext"), QStringLiteral("drag-and-drop onto image")},
        {QStringLiteral("ddmarker"), QStringLiteral("drag-and-drop markers")},
        {QStringLiteral("gapselect"), QStringLiteral("select missing words")},
        {QStringLiteral("randomsamatch"), QStringLiteral("random short-answer matching")},
        {QStringLiteral("random"), QStringLiteral("random")},
        {QStringLiteral("ordering"), QStringLiteral("ordering")},
        {QStringLiteral("multichoiceset"), QStringLiteral("all-or-nothing multiple-choice")},
        {QStringLiteral("mtf"), QStringLiteral("multiple true/false")},
        {QStringLiteral("kprime"), QStringLiteral("Kprime (four true/false statements)")},
        {QStringLiteral("coderunner"), QStringLiteral("program code")},
        {QStringLiteral("stack"), QStringLiteral("computer algebra (STACK)")},
        {QStringLiteral("formulas"), QStringLiteral("formulas")},
    };
    // An unlisted type such as foo comes back as its own name in double quotes.
    return names.value(type, QLatin1Char('"') + type + QLatin1Char('"'));
}

// Reads one file into one SourceBuilder. read() parses the <quiz> and hands each <question> to
// readQuestion as soon as it is parsed, then ends with take(), so categories, questions and
// problems are gathered in file order.
class MoodleReader
{
public:
    MoodleReader(const QString &path, const Sink &sink) : m_builder(path, sink) {}

    Source read(const QByteArray &data)
    {
        XmlNode quiz;
        XmlError error;
        // Returns false once the root proves not to be a <quiz>; within a <quiz>, only <question>
        // children are read and all others are passed over.
        const auto question = [&](const XmlNode &root, const XmlNode &node) {
            if (root.name != QLatin1String("quiz"))
                return false;
            if (node.name == QLatin1String("question"))
                readQuestion(node);
            return true;
        };
        const bool read = parseXmlChildren(data, &quiz, question, &error);
        // A parse failure is reported at its line and column, and the builder is still taken,
        // after the questions parsed before the failure were already added.
        if (!read) {
            m_builder.error(error.line, error.message, error.column);
            return m_builder.take();
        }
        if (quiz.name != QLatin1String("quiz")) {
            m_builder.error(quiz.isElement() ? quiz.line : 1,
                            QStringLiteral("not a Moodle XML file: the root element is not <quiz>"));
        }
        return m_builder.take();
    }

private:
    void readQuestion(const XmlNode &question)
    {
        const QString type = question.attribute(u"type");
        // A category question only sets the category for the questions after it; a missing
        // <category> or <text> passes an empty name to categoryName.
        if (type == QLatin1String("category")) {
            const XmlNode *category = question.child(u"category");
            const XmlNode *text = category ? category->child(u"text") : nullptr;
            m_builder.setCategory(categoryName(text ? text->allText() : QString()));
        } else if (type == QLatin1String("multichoice") || type == QLatin1String("truefalse")) {
            readChoices(question, type == QLatin1String("truefalse"));
        } else if (type.isEmpty()) {
            m_builder.error(question.line, QStringLiteral("a <question> without a type"));
        } else {
            // Every other non-empty type is refused by its name in words, not reported as an
            // error.
            m_builder.refuseKind(question.line, kindName(type));
        }
    }

    // The <file> elements of a text field, by path and name ("/a.png"). False when one
    // does not decode.
    bool readFiles(const XmlNode *node, QHash<QString, FoundPicture> *files)
    {
        // A text that has no element has no files, which is not a failure.
        if (!node)
            return true;
        for (const XmlNode *file : node->elements(u"file")) {
            const QString name = file->attribute(u"name");
            // The encoding defaults to base64; any other encoding gives no data and so the same
            // decode error as bad base64.
            const QString encoding = file->attribute(u"encoding", QStringLiteral("base64"));
            const std::optional<QByteArray> data =
                encoding == QLatin1String("base64") ? decodeBase64(file->allText().toLatin1()) : std::nullopt;
            if (!data) {
                m_builder.error(file->line, QStringLiteral("the file \"%1\" does not decode as base64").arg(name));
                return false;
            }
            // The key is the folder, ending in "/", plus the name. Path "/img" and name "a.png"
            // give "/img/a.png", the same key the picture finder builds from
            // "@@PLUGINFILE@@/img/a.png".
            QString folder = file->attribute(u"path", QStringLiteral("/"));
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            // A second file with the same key replaces the first.
            files->insert(folder + name, FoundPicture{*data, file->line, name});
        }
        return true;
    }

    // The picture of the older format: <image_base64> holds it, <image> its path. False
    // when the question cannot be had; `found` stays empty where there is none.
    bool readOldImage(const XmlNode &node, FoundPicture *found)
    {
        const XmlNode *path = node.child(u"image");
        const XmlNode *encoded = node.child(u"image_base64");
        const QString name = path ? path->allText().trimmed() : QString();
        const QByteArray base64 = encoded ? encoded->allText().toLatin1().trimmed() : QByteArray();
        // Data wins over the path: with <image_base64> present, the picture is taken from it and
        // named by the path's last segment. "images/cat.png" gives "cat.png", and a name without
        // "/" stays whole.
        if (!base64.isEmpty()) {
            const std::optional<QByteArray> data = decodeBase64(base64);
            if (!data) {
                m_builder.error(encoded->line, QStringLiteral("the <image_base64> does not decode as base64"));
                return false;
            }
            *found = FoundPicture{*data, encoded->line, name.mid(name.lastIndexOf(QLatin1Char('/')) + 1)};
        } else if (!name.isEmpty()) {
            // A path with no data means the picture was not put into the file, so the question is
            // refused.
            m_builder.refuse(path->line, QStringLiteral("the picture \"%1\" is not in the file").arg(name));
            return false;
        }
        return true;
    }

    void readChoices(const XmlNode &node, bool trueFalse)
    {
        Question question;
        question.line = node.line;
        const XmlNode *questionText = node.child(u"questiontext");
        // Messages about the question text point at <questiontext>, or at the <question> when it
        // is missing.
        const int textLine = questionText ? questionText->line : node.line;
        // This format, html by default, is also the default for <generalfeedback> below.
        const QString format = questionText ? questionText->attribute(u"format", QStringLiteral("html"))
                                            : QStringLiteral("html");
        const HtmlText text = field(questionText, format);
        QHash<QString, FoundPicture> files;
        FoundPicture oldImage;
        // A file that does not decode, or an old image that is only a path, ends the question
        // without adding it; the reason has already been reported.
        if (!readFiles(questionText, &files) || !readOldImage(node, &oldImage))
            return;
        question.text = text.text;

        const HtmlText general = field(node.child(u"generalfeedback"), format);
        // A false from plainOnly ends the question, and plainOnly has already reported why.
        if (!plainOnly(general, node.line, QStringLiteral("the general feedback"), m_builder))
            return;
        question.generalFeedback = general.text;

        const XmlNode *singleNode = node.child(u"single");
        // A missing <single> counts as "true". The value is trimmed and lowercased, so " TRUE "
        // and "1" both mean one answer to choose.
        const QString single = singleNode ? singleNode->allText().trimmed().toLower() : QStringLiteral("true");
        int credited = 0;
        for (const XmlNode *answer : node.elements(u"answer")) {
            bool ok = false;
            // A missing or empty fraction fails to parse and is an error. Any positive fraction,
            // "50" as well as "100", marks the answer correct.
            const double fraction = answer->attribute(u"fraction").trimmed().toDouble(&ok);
            if (!ok) {
                m_builder.error(answer->line, QStringLiteral("the answer's fraction \"%1\" is not a number")
                                                  .arg(answer->attribute(u"fraction")));
                return;
            }
            // Answers and their feedback default to moodle_auto_format, which textFormat maps to
            // HtmlKeepingBreaks.
            const HtmlText answerText = field(answer, QStringLiteral("moodle_auto_format"));
            const HtmlText feedback = field(answer->child(u"feedback"), QStringLiteral("moodle_auto_format"));
            if (!plainOnly(answerText, answer->line, QStringLiteral("an answer"), m_builder)
                || !plainOnly(feedback, answer->line, QStringLiteral("an answer's feedback"), m_builder))
                return;
            question.answers.append(answerText.text);
            question.answerFeedback.append(feedback.text);
            question.correct.append(fraction > 0);
            // With the fractions "100", "0" and "-50", credited ends at 1.
            credited += fraction > 0;
        }
        // True/false answers are first rewritten into a fixed order. <single> is checked only for
        // multichoice, and having no credited answer passes either check.
        if (trueFalse && !asTrueFalse(&question)) {
            m_builder.refuse(node.line, QStringLiteral("a true/false question needs the answers \"true\" and \"false\""));
            return;
        }
        if (!trueFalse && (single == QLatin1String("true") || single == QLatin1String("1")) && credited > 1) {
            m_builder.refuse(node.line, QStringLiteral("one answer to choose (<single>), but %1 answers give credit")
                                            .arg(credited));
            return;
        }
        if (!noMedia(text.media, textLine, QStringLiteral("the question text"), m_builder))
            return;
        // An <image_base64> picture together with pictures in the text is more than one exhibit:
        // one <img> in the text gives "2 pictures".
        if (!oldImage.data.isEmpty()) {
            if (!text.images.isEmpty()) {
                m_builder.refuse(node.line, QStringLiteral("%1 pictures in the question; a question has one exhibit")
                                                .arg(text.images.size() + 1));
                return;
            }
            // The question is added only when its picture is taken; in either case, the finder
            // below is not used.
            if (takePicture(oldImage, QStringLiteral("<image_base64>"), node.line, &question, m_builder))
                m_builder.add(question);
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
        // The question is added only if takeExhibit accepts the text's pictures through the
        // finder.
        if (takeExhibit(text.images, textLine, finder, &question, m_builder))
            m_builder.add(question);
    }

    // The answers "true" and "false" of a true/false question as True and False, in that
    // order. False when they are not these two.
    static bool asTrueFalse(Question *question)
    {
        // Exactly two answers are needed; they are matched without regard to case or order.
        if (question->answers.size() != 2)
            return false;
        const int first = question->answers.indexOf(QRegularExpression(QStringLiteral("^true$"),
                                                                       QRegularExpression::CaseInsensitiveOption));
        // second is the other index: 0 gives 1, and 1 gives 0. With first at -1, second is 2,
        // which is why first < 0 is tested before at(second).
        const int second = 1 - first;
        if (first < 0 || question->answers.at(second).compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
            return false;
        // Answers, correctness and feedback are all put in the same True, False order, so the file
        // answers "false", "TRUE" swap their flags and their feedback too.
        question->answers = {QStringLiteral("True"), QStringLiteral("False")};
        question->correct = {question->correct.at(first), question->correct.at(second)};
        question->answerFeedback = {question->answerFeedback.at(first), question->answerFeedback.at(second)};
        return true;
    }

    // Collects every category, question and problem of the read until read() takes them.
    SourceBuilder m_builder;
};

// Writes a Moodle text field: the element, its format attribute, and a <text> child holding the
// text, escaped by the writer.
void writeText(QXmlStreamWriter &xml, const QString &element, const QString &format, const QString &text)
{
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("format"), format);
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

} // namespace

Source readMoodleXml(const QByteArray &data, const QString &path, const Sink &sink)
{
    // Each call uses its own reader, so nothing carries over between files.
    return MoodleReader(path, sink).read(data);
}

QByteArray writeMoodleXml(const bank::Bank &bank, const QMap<QString, QByteArray> &exhibits)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    // A test name, with its whitespace collapsed, becomes a leading category question; an empty
    // name writes no category.
    const QString name = bank.information.testName.simplified();
    if (!name.isEmpty()) {
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        xml.writeStartElement(QStringLiteral("category"));
        // Each "/" in the name is doubled: the name "A/B" is written as "$course$/top/A//B".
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
        // Questions are named "Question 1", "Question 2" and so on, in bank order.
        xml.writeTextElement(QStringLiteral("text"), QStringLiteral("Question %1").arg(++number));
        xml.writeEndElement();

        xml.writeStartElement(QStringLiteral("questiontext"));
        if (question.exhibit.isEmpty()) {
            xml.writeAttribute(QStringLiteral("format"), plain);
            xml.writeTextElement(QStringLiteral("text"), question.question);
        } else {
            // The exhibit goes inside the text as a picture, so the text is HTML.
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
            // The question is turned into HTML. The exhibit's name is percent-encoded in the src
            // and escaped in the alt, so the reader's decoding gets the same name back.
            xml.writeTextElement(QStringLiteral("text"),
                                 QStringLiteral("<p>%1</p><p><img src=\"%2%3\" alt=\"%4\"></p>")
                                     .arg(textToHtml(question.question), pluginFile,
                                          QString::fromUtf8(QUrl::toPercentEncoding(question.exhibit)),
                                          question.exhibit.toHtmlEscaped()));
            xml.writeStartElement(QStringLiteral("file"));
            xml.writeAttribute(QStringLiteral("name"), question.exhibit);
            xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
            xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            // An exhibit name that is not in the map writes empty file content.
            xml.writeCharacters(QString::fromLatin1(exhibits.value(question.exhibit).toBase64()));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        writeText(xml, QStringLiteral("generalfeedback"), plain, question.explanation);
        // The correct answers are the key entries equal to 1.
        const int correct = int(std::count(question.key.begin(), question.key.end(), 1));
        xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0.3333333"));
        xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        // <single> is true only when exactly one answer is correct.
        xml.writeTextElement(QStringLiteral("single"), correct == 1 ? QStringLiteral("true") : QStringLiteral("false"));
        xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
        xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("123"));
        for (int i = 0; i < question.answers.size(); ++i) {
            // Correct answers share 100. Wrong ones get 0 when one answer is correct, else -100:
            // the key 1, 0, 1, 0 gives 50, -100, 50, -100.
            const double value = question.key[i] ? 100.0 / correct : correct == 1 ? 0 : -100;
            xml.writeStartElement(QStringLiteral("answer"));
            xml.writeAttribute(QStringLiteral("fraction"), shortDecimal(value));
            xml.writeAttribute(QStringLiteral("format"), plain);
            xml.writeTextElement(QStringLiteral("text"), question.answers.at(i));
            // Each answer gets an empty plain-text feedback element.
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
