/*
 * Builds an in-memory tree of XmlNode from bytes with QXmlStreamReader, and turns a node back into
 * plain text or markup. readXml() keeps a stack of open nodes: a start tag appends a child to the
 * deepest one and pushes it, and an end tag pops it. A document type declaration or entity
 * reference ends the read, and depth and element counts are capped. When a callback is given, each
 * finished child of the root is handed over and then dropped, so only one is held at a time. The
 * lookups search direct children only, by exact local name.
 */
#include "xmltree.h"

#include "htmltext.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vextor {

namespace interchange {

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

using Replace = std::function<bool(const XmlNode &, QString *)>;

// Text is escaped and elements are rebuilt from name, escaped attributes and children. The end tag
// is always explicit, so an empty element comes out as a start and end pair. When replace returns
// true, the children are skipped too.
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

// A text node gives its own characters, and an element gives only those of its descendants.
void appendText(const XmlNode &node, QString *text)
{
    if (!node.isElement())
        *text += node.text;
    for (const XmlNode &child : node.children)
        appendText(child, text);
}

} // namespace

// The first attribute with that name wins, and `otherwise` is returned when none matches.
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

namespace {

// True when the document's XML declaration names an encoding other than UTF-8, or it
// starts as UTF-16 does; its bytes are then the reader's to decode.
bool declaresOtherEncoding(const QByteArray &data)
{
    // These are the UTF-16 byte order marks; such a document is left to QXmlStreamReader to
    // decode.
    if (data.startsWith("\xff\xfe") || data.startsWith("\xfe\xff"))
        return true;
    static const QRegularExpression declaration(
        QStringLiteral("^(?:\\x{feff})?<\\?xml[^>]*?\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Latin-1 maps every byte to one character, so any bytes can be searched; the first 200 are
    // enough to reach the declaration.
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(data.left(200)));
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1).toLower();
    // For example, encoding="ISO-8859-1" gives true and skips the UTF-8 check, while "UTF8" gives
    // false and the check runs.
    return name != QLatin1String("utf-8") && name != QLatin1String("utf8");
}

// The reading of parseXml() and parseXmlChildren(): with `each`, the children of the root
// are handed over one by one instead of kept.
bool readXml(const QByteArray &data, XmlNode *document, const EachChild &each, XmlError *error)
{
    *document = XmlNode();
    *error = XmlError();
    if (!declaresOtherEncoding(data) && findBadUtf8(data, &error->line, &error->column)) {
        error->message = QStringLiteral("the text is not UTF-8");
        return false;
    }
    QXmlStreamReader xml(data);
    // The pointers stay valid because only the deepest node's children grow, and no pointer on the
    // stack points into that vector.
    std::vector<XmlNode *> open{document};  // each is the last child of the one before
    int nodes = 0;
    const auto fail = [&](const QString &message) {
        error->line = int(qMax<qint64>(1, xml.lineNumber()));
        error->message = message;
        return false;
    };
    // Where a child of the root is handed over: the depth of the root's children.
    const std::size_t handOver = each ? 3 : 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("a document type declaration (<!DOCTYPE ...>) is refused"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("the entity &%1; is refused").arg(xml.name()));
        case QXmlStreamReader::StartElement: {
            // The stack counts the document node too, so this measures the new element's depth
            // before it is pushed.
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
            if (open.size() + 1 == handOver) {
                std::vector<XmlNode> &children = open.back()->children;
                const bool more = each(*open.back(), children.back());
                // Dropping the finished child and zeroing the count makes both the memory and the
                // element limit apply per child.
                children.clear();
                nodes = 0;
                if (!more)
                    return true;
            }
            break;
        case QXmlStreamReader::Characters: {
            if (handOver && open.size() + 1 == handOver)
                break;  // text between the root's children
            std::vector<XmlNode> &siblings = open.back()->children;
            // Successive character tokens, such as text followed by CDATA, join into one text node
            // and count as one node.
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
    // A truncated or malformed document ends the loop with the reader's own message.
    if (xml.hasError())
        return fail(xml.errorString());
    return true;
}

} // namespace

bool parseXml(const QByteArray &data, XmlNode *document, XmlError *error)
{
    return readXml(data, document, {}, error);
}

bool parseXmlChildren(const QByteArray &data, XmlNode *root, const EachChild &each, XmlError *error)
{
    XmlNode document;
    const bool ok = readXml(data, &document, each, error);
    // The root is given back even when reading failed or a callback stopped it; in the callback
    // mode its children have already been cleared.
    if (const XmlNode *element = rootElement(document))
        *root = *element;
    else
        *root = XmlNode();
    return ok;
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
