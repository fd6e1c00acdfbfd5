// QTI 2.1 (and 2.2): an <assessmentItem> file, or a content package, a zip whose
// imsmanifest.xml lists the items as resources of type imsqti_item_xmlv2p1. An item that
// fits has one <choiceInteraction> (maxChoices 1: one answer to choose) with its
// <simpleChoice>s and a <correctResponse> in its <responseDeclaration>. The text around the
// interaction and its <prompt> make the question; <modalFeedback> makes the explanation.
#include "archive.h"
#include "readerkit.h"
#include "xmltree.h"

#include <QHash>

namespace vextor {

namespace interchange {

namespace {

// Elements that show only under conditions, which a bank has no place for.
bool isConditional(const XmlNode &node)
{
    static const QStringList names{QStringLiteral("feedbackBlock"), QStringLiteral("feedbackInline"),
                                   QStringLiteral("rubricBlock"), QStringLiteral("templateBlock"),
                                   QStringLiteral("templateInline")};
    return names.contains(node.name);
}

void findInteractions(const XmlNode &node, QList<const XmlNode *> *interactions)
{
    for (const XmlNode &child : node.children) {
        if (child.name.endsWith(QLatin1String("Interaction")))
            interactions->append(&child);
        else if (child.isElement())
            findInteractions(child, interactions);
    }
}

QString kindName(const QString &interaction)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("textEntryInteraction"), QStringLiteral("text-entry")},
        {QStringLiteral("extendedTextInteraction"), QStringLiteral("extended-text (essay)")},
        {QStringLiteral("orderInteraction"), QStringLiteral("ordering")},
        {QStringLiteral("matchInteraction"), QStringLiteral("matching")},
        {QStringLiteral("associateInteraction"), QStringLiteral("associate")},
        {QStringLiteral("gapMatchInteraction"), QStringLiteral("gap-match")},
        {QStringLiteral("inlineChoiceInteraction"), QStringLiteral("inline-choice (cloze)")},
        {QStringLiteral("hottextInteraction"), QStringLiteral("hot-text")},
        {QStringLiteral("hotspotInteraction"), QStringLiteral("hotspot")},
        {QStringLiteral("sliderInteraction"), QStringLiteral("slider")},
        {QStringLiteral("uploadInteraction"), QStringLiteral("upload")},
        {QStringLiteral("drawingInteraction"), QStringLiteral("drawing")},
    };
    return names.value(interaction, interaction);
}

// HTML within the item, without what shows only under conditions.
QString markup(const XmlNode &node)
{
    return node.innerMarkup([](const XmlNode &element, QString *) { return isConditional(element); });
}

class QtiReader
{
public:
    QtiReader(const QString &path, const FileLookup &files) : m_path(path), m_builder(path), m_files(files) {}

    Source read(const QByteArray &data)
    {
        if (looksLikeZip(data)) {
            readPackage(data);
            return m_builder.take();
        }
        XmlNode document;
        if (const XmlNode *root = parse(data, &document)) {
            if (root->name == QLatin1String("assessmentItem"))
                readItem(*root, lookupFinder(m_files, QString()));
            else if (root->name == QLatin1String("assessmentTest") || root->name == QLatin1String("manifest"))
                m_builder.error(root->line, QStringLiteral("<%1> refers to items in a package: import the package "
                                                           "(.zip) instead")
                                                .arg(root->name));
            else
                m_builder.error(root->line, QStringLiteral("not a QTI item: the root element is <%1>").arg(root->name));
        }
        return m_builder.take();
    }

private:
    const XmlNode *parse(const QByteArray &data, XmlNode *document)
    {
        int line = 0;
        QString error;
        if (!parseXml(data, document, &line, &error)) {
            m_builder.error(line, error);
            return nullptr;
        }
        const XmlNode *root = rootElement(*document);
        if (!root)
            m_builder.error(1, QStringLiteral("no root element"));
        return root;
    }

    void readPackage(const QByteArray &data)
    {
        Archive archive;
        QString error;
        if (!readArchive(data, &archive, &error)) {
            m_builder.error(0, error);
            return;
        }
        const QString manifestName = QStringLiteral("imsmanifest.xml");
        if (!archive.contains(manifestName)) {
            m_builder.error(0, QStringLiteral("no imsmanifest.xml: not a content package"));
            return;
        }
        m_builder.setFile(m_path + QLatin1Char('/') + manifestName);
        XmlNode manifest;
        const XmlNode *root = parse(archive.value(manifestName), &manifest);
        if (!root)
            return;
        struct Item
        {
            QString path;
            int line;
        };
        QList<Item> items;
        QString testPath;
        for (const XmlNode *resources : root->elements(u"resources")) {
            for (const XmlNode *resource : resources->elements(u"resource")) {
                const QString type = resource->attribute(u"type");
                const QString href = resource->attribute(u"href");
                const QString path = resolvedReference(QString(), href);
                const bool item = type.startsWith(QLatin1String("imsqti_item_xmlv2p"));
                if (!item && !type.startsWith(QLatin1String("imsqti_test_xmlv2p")))
                    continue;
                if (path.isEmpty() || !archive.contains(path)) {
                    m_builder.error(resource->line,
                                    QStringLiteral("the resource \"%1\" is not in the package").arg(href));
                    continue;
                }
                if (item)
                    items.append({path, resource->line});
                else if (testPath.isEmpty())
                    testPath = path;
            }
        }
        if (items.isEmpty() && !m_builder.hasErrors())
            m_builder.error(root->line, QStringLiteral("the manifest lists no QTI 2 item"));
        if (!testPath.isEmpty()) {
            m_builder.setFile(m_path + QLatin1Char('/') + testPath);
            XmlNode test;
            if (const XmlNode *testRoot = parse(archive.value(testPath), &test))
                m_builder.setTitle(tidyText(testRoot->attribute(u"title")).simplified());
        }
        const FileLookup entries = [&archive](const QString &path, QByteArray *content, QString *why) {
            if (!archive.contains(path)) {
                *why = QStringLiteral("is not in the package");
                return false;
            }
            *content = archive.value(path);
            return true;
        };
        for (const Item &item : std::as_const(items)) {
            m_builder.setFile(m_path + QLatin1Char('/') + item.path);
            XmlNode document;
            const XmlNode *itemRoot = parse(archive.value(item.path), &document);
            if (itemRoot && itemRoot->name != QLatin1String("assessmentItem"))
                m_builder.error(itemRoot->line, QStringLiteral("not a QTI item: the root element is <%1>")
                                                    .arg(itemRoot->name));
            else if (itemRoot)
                readItem(*itemRoot, lookupFinder(entries, item.path));
        }
    }

    void readItem(const XmlNode &item, const PictureFinder &finder)
    {
        Question question;
        question.line = item.line;
        const XmlNode *body = item.child(u"itemBody");
        if (!body) {
            m_builder.error(item.line, QStringLiteral("the item has no <itemBody>"));
            return;
        }
        QList<const XmlNode *> interactions;
        findInteractions(*body, &interactions);
        if (interactions.isEmpty()) {
            m_builder.refuse(item.line, QStringLiteral("the item has no interaction: it asks nothing"));
            return;
        }
        if (interactions.size() > 1) {
            m_builder.refuse(item.line, QStringLiteral("%1 interactions in one item; a question has one")
                                            .arg(interactions.size()));
            return;
        }
        const XmlNode &interaction = *interactions.first();
        if (interaction.name != QLatin1String("choiceInteraction")) {
            m_builder.refuseKind(interaction.line, kindName(interaction.name));
            return;
        }
        bool ok = false;
        const int maxChoices = interaction.attribute(u"maxChoices", QStringLiteral("1")).trimmed().toInt(&ok);
        if (!ok || maxChoices < 0) {
            m_builder.error(interaction.line, QStringLiteral("maxChoices \"%1\" is not a whole number")
                                                  .arg(interaction.attribute(u"maxChoices")));
            return;
        }

        // The text around the interaction, with its prompt where the interaction stands.
        const HtmlText text = convertText(body->innerMarkup([&](const XmlNode &element, QString *out) {
            if (&element == &interaction) {
                const XmlNode *prompt = interaction.child(u"prompt");
                *out += QStringLiteral("<div>") + (prompt ? markup(*prompt) : QString()) + QStringLiteral("</div>");
                return true;
            }
            return isConditional(element);
        }),
                                          TextFormat::Html);
        question.text = text.text;

        QStringList correctIds;
        const QString response = interaction.attribute(u"responseIdentifier");
        for (const XmlNode *declaration : item.elements(u"responseDeclaration")) {
            const XmlNode *correct = declaration->child(u"correctResponse");
            if (declaration->attribute(u"identifier") != response || !correct)
                continue;
            for (const XmlNode *value : correct->elements(u"value"))
                correctIds.append(value->allText().trimmed());
        }
        int credited = 0;
        for (const XmlNode *choice : interaction.elements(u"simpleChoice")) {
            const HtmlText answer = convertText(markup(*choice), TextFormat::Html);
            if (!noPictures(answer.images, choice->line, QStringLiteral("an answer"), m_builder))
                return;
            QString feedback;
            for (const XmlNode *inline_ : choice->elements(u"feedbackInline"))
                feedback += convertText(inline_->innerMarkup(), TextFormat::Html).text + QLatin1Char(' ');
            const bool correct = correctIds.contains(choice->attribute(u"identifier").trimmed());
            question.answers.append(answer.text);
            question.answerFeedback.append(feedback);
            question.correct.append(correct);
            credited += correct;
        }
        if (maxChoices == 1 && credited > 1) {
            m_builder.refuse(item.line, QStringLiteral("one answer to choose (maxChoices=\"1\"), but %1 are correct")
                                            .arg(credited));
            return;
        }

        QStringList explanation;
        for (const XmlNode *feedback : item.elements(u"modalFeedback")) {
            const HtmlText feedbackText = convertText(markup(*feedback), TextFormat::Html);
            if (!noPictures(feedbackText.images, feedback->line, QStringLiteral("the feedback"), m_builder))
                return;
            explanation.append(feedbackText.text.trimmed());
        }
        explanation.removeAll(QString());
        question.generalFeedback = explanation.join(QStringLiteral("\n\n"));
        if (takeExhibit(text.images, item.line, finder, &question, m_builder))
            m_builder.add(question);
    }

    QString m_path;
    SourceBuilder m_builder;
    FileLookup m_files;
};

} // namespace

Source readQti(const QByteArray &data, const QString &path, const FileLookup &files)
{
    return QtiReader(path, files).read(data);
}

} // namespace interchange

} // namespace vextor
