#pragma once

// An XML document in memory, read the safe way for files from elsewhere: a document type
// declaration (DTD) is refused, so no entity but the five predefined ones can be used and
// nothing outside the document is ever read; nesting and the number of elements are
// limited, so a small file cannot make a deep or huge tree. A document that declares no
// other encoding must be UTF-8, and the first byte that is not is named by line and column.
// A large document can be read one child of its root element at a time.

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

// Where and why a document does not read.
struct XmlError
{
    int line = 0;
    int column = 0;  // 0: not known
    QString message;
};

// Reads `data` into `document` (a node without name whose children are the top level).
// False with what is not well-formed or refused.
bool parseXml(const QByteArray &data, XmlNode *document, XmlError *error);

// Reads `data` as parseXml() does, holding one child element of the root at a time: `each`
// is called with the root element (without its other children) and each child element in
// turn (the text between them is dropped), and may stop the reading by returning false;
// `root` gets the root element without its children. The limits of depth and elements
// apply to each child.
using EachChild = std::function<bool(const XmlNode &root, const XmlNode &child)>;
bool parseXmlChildren(const QByteArray &data, XmlNode *root, const EachChild &each, XmlError *error);

// The root element of a parsed document, or null.
const XmlNode *rootElement(const XmlNode &document);

} // namespace interchange

} // namespace vextor
