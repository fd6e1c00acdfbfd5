#pragma once

// A whole XML document in memory, read the safe way for files from elsewhere: a document
// type declaration (DTD) is refused, so no entity but the five predefined ones can be
// used and nothing outside the document is ever read; nesting and the number of elements
// are limited, so a small file cannot make a deep or huge tree.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

namespace vextor {

namespace interchange {

struct XmlNode
{
    QString name;                               // local name; empty for a text node
    QString text;                               // a text node's characters
    QList<QPair<QString, QString>> attributes;  // local name, value
    std::vector<XmlNode> children;
    int line = 0;

    bool isElement() const { return !name.isEmpty(); }
    QString attribute(QStringView name, const QString &otherwise = QString()) const;
    // The first child element called `name`, or null.
    const XmlNode *child(QStringView name) const;
    QList<const XmlNode *> elements(QStringView name) const;
    // The characters of every text node below this one, in document order.
    QString allText() const;
    // The content as markup (elements by local name, text escaped), for HTML within XML.
    // `replace`, when given, sees each element first: when it returns true, what it
    // appended to the markup stands for the element.
    QString innerMarkup(const std::function<bool(const XmlNode &, QString *)> &replace = {}) const;
};

constexpr int MaxXmlDepth = 256;
constexpr int MaxXmlNodes = 500000;

// Reads `data` into `document` (a node without name whose children are the top level).
// False with the line and the reason for what is not well-formed or refused.
bool parseXml(const QByteArray &data, XmlNode *document, int *errorLine, QString *error);

// The root element of a parsed document, or null.
const XmlNode *rootElement(const XmlNode &document);

} // namespace interchange

} // namespace vextor
