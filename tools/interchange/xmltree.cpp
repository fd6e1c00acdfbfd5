#include "xmltree.h"

#include <QXmlStreamReader>

namespace vextor {

namespace interchange {

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

using Replace = std::function<bool(const XmlNode &, QString *)>;

void appendMarkup(const XmlNode &node, const Replace &replace, QString *markup)
{
    if (!node.isElement()) {
        *markup += escaped(node.text);
        return;
    }
    if (replace && replace(node, markup))
        return;
    *markup += QLatin1Char('<') + node.name;
    for (const auto &attribute : node.attributes)
        *markup += QLatin1Char(' ') + attribute.first + QStringLiteral("=\"") + escaped(attribute.second)
                   + QLatin1Char('"');
    *markup += QLatin1Char('>');
    for (const XmlNode &child : node.children)
        appendMarkup(child, replace, markup);
    *markup += QStringLiteral("</") + node.name + QLatin1Char('>');
}

void appendText(const XmlNode &node, QString *text)
{
    if (!node.isElement())
        *text += node.text;
    for (const XmlNode &child : node.children)
        appendText(child, text);
}

} // namespace

QString XmlNode::attribute(QStringView name, const QString &otherwise) const
{
    for (const auto &attribute : attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return otherwise;
}

const XmlNode *XmlNode::child(QStringView name) const
{
    for (const XmlNode &node : children) {
        if (node.name == name)
            return &node;
    }
    return nullptr;
}

QList<const XmlNode *> XmlNode::elements(QStringView name) const
{
    QList<const XmlNode *> result;
    for (const XmlNode &node : children) {
        if (node.name == name)
            result.append(&node);
    }
    return result;
}

QString XmlNode::allText() const
{
    QString text;
    appendText(*this, &text);
    return text;
}

QString XmlNode::innerMarkup(const Replace &replace) const
{
    QString markup;
    for (const XmlNode &child : children)
        appendMarkup(child, replace, &markup);
    return markup;
}

bool parseXml(const QByteArray &data, XmlNode *document, int *errorLine, QString *error)
{
    *document = XmlNode();
    QXmlStreamReader xml(data);
    std::vector<XmlNode *> open{document};  // each is the last child of the one before
    int nodes = 0;
    const auto fail = [&](const QString &message) {
        *errorLine = int(qMax<qint64>(1, xml.lineNumber()));
        *error = message;
        return false;
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("a document type declaration (<!DOCTYPE ...>) is refused"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("the entity &%1; is refused").arg(xml.name()));
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) > MaxXmlDepth)
                return fail(QStringLiteral("elements nested more than %1 deep").arg(MaxXmlDepth));
            if (++nodes > MaxXmlNodes)
                return fail(QStringLiteral("more than %1 elements").arg(MaxXmlNodes));
            XmlNode node;
            node.name = xml.name().toString();
            node.line = int(xml.lineNumber());
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                node.attributes.append({attribute.name().toString(), attribute.value().toString()});
            open.back()->children.push_back(std::move(node));
            open.push_back(&open.back()->children.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            std::vector<XmlNode> &siblings = open.back()->children;
            if (!siblings.empty() && !siblings.back().isElement()) {
                siblings.back().text += xml.text();
                break;
            }
            if (++nodes > MaxXmlNodes)
                return fail(QStringLiteral("more than %1 elements").arg(MaxXmlNodes));
            XmlNode text;
            text.text = xml.text().toString();
            text.line = int(xml.lineNumber());
            siblings.push_back(std::move(text));
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError())
        return fail(xml.errorString());
    return true;
}

const XmlNode *rootElement(const XmlNode &document)
{
    for (const XmlNode &node : document.children) {
        if (node.isElement())
            return &node;
    }
    return nullptr;
}

} // namespace interchange

} // namespace vextor
