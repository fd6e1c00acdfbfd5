/*
 * Rewrites untrusted SVG bytes by streaming tokens from a QXmlStreamReader into a
 * QXmlStreamWriter, copying what may stay and recording each dropped piece as a change with its
 * line. sanitizeSvg checks the total size first, then Sanitizer::run pulls tokens until the end, a
 * parse error or a refusal, and token() sends each one to the handler for its kind. A depth
 * counter, m_skipping, silences a dropped element's whole subtree. m_inStyle routes text inside
 * <style> through css(), which also filters attributes holding url(). Once a refusal is recorded,
 * reading stops and the output bytes are cleared, so only the reason and line come back.
 */
#include "svgsanitizer.h"

#include "exhibitfile.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace vextor {

namespace {

// Compared with each element's namespace URI; an element in this namespace is dropped with its
// subtree, whatever its local name.
const QString XIncludeNamespace = QStringLiteral("http://www.w3.org/2001/XInclude");

// Elements that load what their href names: without it they have nothing to draw.
bool loadsItsHref(QStringView element)
{
    // Matched by local name only, without namespace. It is consulted only for a non-<image>
    // element carrying a href that is not "#id".
    static const QSet<QString> names{
        QStringLiteral("image"),       QStringLiteral("use"),           QStringLiteral("feImage"),
        QStringLiteral("tref"),        QStringLiteral("font-face-uri"), QStringLiteral("color-profile"),
        QStringLiteral("cursor"),      QStringLiteral("mpath"),         QStringLiteral("altGlyph"),
        QStringLiteral("glyphRef"),    QStringLiteral("animation"),     QStringLiteral("handler"),
        QStringLiteral("prefetch"),    QStringLiteral("video"),         QStringLiteral("audio"),
        QStringLiteral("iframe"),      QStringLiteral("embed"),         QStringLiteral("object"),
    };
    return names.contains(element.toString());
}

bool isAnimation(QStringView element)
{
    // The prefix covers animate, animateMotion, animateTransform and animateColor; set must match
    // exactly.
    return element == QLatin1String("set") || element.startsWith(QLatin1String("animate"));
}

// A reference inside the document: "#id".
bool isInternal(QStringView target)
{
    // Leading blanks are ignored, so " #a" counts as internal; an empty target does not.
    return target.trimmed().startsWith(QLatin1Char('#'));
}

// A long reference (a data: address) shortened for a message.
QString shown(const QString &target)
{
    const QString simple = target.simplified();
    // Example: a 100-character address becomes its first 57 characters plus "...", 60 in all;
    // anything of 60 or fewer after simplified() is shown whole.
    return simple.size() <= 60 ? simple : simple.left(57) + QStringLiteral("...");
}

// Whether `href` is a picture embedded as a data: address that may stay: PNG, JPEG or GIF
// in base64, within the limit, its header readable under the exhibit rules. `why` says
// what is wrong with one that may not.
bool embeddedPicture(const QString &href, const SvgLimits &limits, QString *why)
{
    // Anchored at the start and case-insensitive, so "DATA:IMAGE/PNG;BASE64," passes; other media
    // types such as svg+xml fail. The match's end is where the base64 text begins.
    static const QRegularExpression form(QStringLiteral("^\\s*data:image/(png|jpeg|jpg|gif);base64,"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(href);
    if (!match.hasMatch()) {
        *why = QStringLiteral("only pictures embedded as data:image/png, jpeg or gif in base64 are kept");
        return false;
    }
    // Four characters of base64 carry three bytes; blanks may come between them.
    if (href.size() - match.capturedEnd() > limits.mostPictureBytes / 3 * 4 * 2 + 1024) {
        *why = QStringLiteral("the embedded picture is larger than %1 MiB").arg(limits.mostPictureBytes >> 20);
        return false;
    }
    QByteArray base64 = href.mid(match.capturedEnd()).toLatin1();
    // Only these four blank characters are removed; any other stray character makes the strict
    // decode below fail.
    base64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    // AbortOnBase64DecodingErrors makes the result false on an invalid character instead of
    // skipping it.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *why = QStringLiteral("the embedded picture is not valid base64");
        return false;
    }
    // The exact check on the decoded size; the earlier one only bounds the text length.
    if (decoded.decoded.size() > limits.mostPictureBytes) {
        *why = QStringLiteral("the embedded picture is larger than %1 MiB").arg(limits.mostPictureBytes >> 20);
        return false;
    }
    // The reader works on the decoded bytes in memory, so it sees only the embedded picture.
    QBuffer buffer;
    buffer.setData(decoded.decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    static const QList<QByteArray> formats{"png", "jpeg", "gif"};
    // The format comes from the reader, not from the media type in the address; any of the three
    // passes, whichever one the address names.
    if (checkExhibitHeader(reader) != ExhibitHeader::Readable || !formats.contains(reader.format())) {
        *why = QStringLiteral("the embedded picture is not a PNG, JPEG or GIF that decodes within %1 MB")
                   .arg(ExhibitAllocationLimitMb);
        return false;
    }
    return true;
}

// One pass over one SVG: construct it and call run() once, since the reader and writer are
// consumed.
class Sanitizer
{
public:
    // m_result is declared before m_out, so the byte array exists when the writer is given its
    // address.
    Sanitizer(const QByteArray &svg, const SvgLimits &limits) : m_xml(svg), m_out(&m_result.svg), m_limits(limits) {}

    SanitizedSvg run()
    {
        // Stops at the first refusal, so the reason and line are those of the first problem found.
        while (!m_xml.atEnd() && !m_result.refused()) {
            m_xml.readNext();
            if (m_xml.hasError())
                break;
            token();
        }
        // A reader error becomes the NotXml refusal, carrying the parser's line and message.
        if (m_xml.hasError() && !m_result.refused()) {
            m_result.refusal = SanitizedSvg::Refusal::NotXml;
            m_result.line = int(m_xml.lineNumber());
            m_result.reason = m_xml.errorString();
        }
        // Output written before the refusal is discarded, so svg is empty whenever the result is
        // refused.
        if (m_result.refused())
            m_result.svg.clear();
        return m_result;
    }

private:
    int line() const { return int(m_xml.lineNumber()); }

    void change(const QString &what) { m_result.changes.append({line(), what}); }

    void refuse(const QString &reason)
    {
        m_result.refusal = SanitizedSvg::Refusal::Unsafe;
        m_result.line = line();
        m_result.reason = reason;
    }

    void token()
    {
        // The DTD token is never written, which is how a document type is dropped; token types not
        // listed are ignored.
        switch (m_xml.tokenType()) {
        case QXmlStreamReader::StartDocument:
            m_out.writeStartDocument();
            break;
        case QXmlStreamReader::DTD:
            documentType();
            break;
        case QXmlStreamReader::EntityReference:
            // Left unresolved: only a document type could have declared it.
            refuse(QStringLiteral("uses the entity &%1; that is not XML's own").arg(m_xml.name()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            // Only a change is recorded and nothing is written, so no instruction reaches the
            // output.
            change(QStringLiteral("dropped the processing instruction <?%1?>").arg(m_xml.processingInstructionTarget()));
            break;
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            // Inside a dropped subtree, end tags only unwind the counter; the dropped element's
            // own end tag brings it from 1 to 0 and is not written either.
            if (m_skipping > 0) {
                --m_skipping;
                break;
            }
            // Cleared on every written end tag; the closing tag of a <style> holding only text is
            // the one that clears it.
            m_inStyle = false;
            m_out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (m_skipping == 0)
                characters();
            break;
        case QXmlStreamReader::Comment:
            if (m_skipping == 0)
                m_out.writeCurrentToken(m_xml);
            break;
        case QXmlStreamReader::EndDocument:
            m_out.writeEndDocument();
            break;
        default:
            break;
        }
    }

    // A document type is dropped; one that declares entities or attribute defaults is
    // refused (an entity can expand to anything; a default adds attributes the drawing does
    // not show).
    void documentType()
    {
        const QString text = m_xml.text().toString();
        // Both the parsed declarations and the raw text are checked, so a declaration the reader
        // did not report is still caught by the string search.
        if (!m_xml.entityDeclarations().isEmpty() || text.contains(QLatin1String("<!ENTITY")))
            refuse(QStringLiteral("declares entities in its <!DOCTYPE>"));
        else if (text.contains(QLatin1String("<!ATTLIST")))
            refuse(QStringLiteral("declares attribute defaults in its <!DOCTYPE>"));
    }

    void startElement()
    {
        // A start tag inside a dropped subtree deepens the counter so that its end tag can unwind
        // it.
        if (m_skipping > 0) {
            ++m_skipping;
            return;
        }
        const QString name = m_xml.name().toString();
        const QXmlStreamAttributes attributes = m_xml.attributes();
        // Records the change and starts a drop at depth 1; callers return at once, so nothing of
        // the element is written.
        const auto skip = [this](const QString &why) {
            change(why);
            m_skipping = 1;
        };
        if (name == QLatin1String("script"))
            return skip(QStringLiteral("dropped <script>"));
        if (name == QLatin1String("foreignObject"))
            return skip(QStringLiteral("dropped <foreignObject>"));
        if (m_xml.namespaceUri() == XIncludeNamespace)
            return skip(QStringLiteral("dropped the XInclude <%1>").arg(m_xml.qualifiedName()));
        // Example: <set attributeName="xlink:href" to="a.png"> ends in href and is dropped whole;
        // an animation of any other attribute stays.
        if (isAnimation(name) && attributes.value(QLatin1String("attributeName")).endsWith(QLatin1String("href")))
            return skip(QStringLiteral("dropped <%1> that changes an href").arg(name));
        // Only local names are compared, so href and xlink:href both count. An <image> whose href
        // passes embeddedPicture goes on; an external href on an element that loads nothing is
        // left for keptAttribute to remove alone.
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.name() != QLatin1String("href") || isInternal(attribute.value()))
                continue;
            const QString target = attribute.value().toString();
            QString why;
            if (name == QLatin1String("image") && embeddedPicture(target, m_limits, &why))
                continue;
            if (name == QLatin1String("image"))
                return skip(QStringLiteral("dropped <image> that refers to \"%1\": %2").arg(shown(target), why));
            if (loadsItsHref(name))
                return skip(QStringLiteral("dropped <%1> that refers to \"%2\"").arg(name, shown(target)));
        }

        // Written by qualified name, as read: the text keeps its own prefixes.
        m_out.writeStartElement(m_xml.qualifiedName().toString());
        // attributes() excludes namespace declarations, so they are written back here; without
        // them the prefixes kept by qualified name would be unbound.
        for (const QXmlStreamNamespaceDeclaration &ns : m_xml.namespaceDeclarations()) {
            m_out.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                 ns.namespaceUri().toString());
        }
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (const std::optional<QString> value = keptAttribute(name, attribute))
                m_out.writeAttribute(attribute.qualifiedName().toString(), *value);
            // A refusal from css() stops writing at once; run() then discards the partial output.
            if (m_result.refused())
                return;
        }
        m_inStyle = name == QLatin1String("style");
    }

    // The value an attribute keeps, or nothing when it is dropped.
    std::optional<QString> keptAttribute(const QString &element, const QXmlStreamAttribute &attribute)
    {
        const QString name = attribute.qualifiedName().toString();
        QString value = attribute.value().toString();
        // A case-insensitive prefix test, so onload and ONCLICK go, as would any attribute whose
        // local name begins with "on".
        if (attribute.name().startsWith(QLatin1String("on"), Qt::CaseInsensitive)) {
            change(QStringLiteral("dropped the event attribute %1 of <%2>").arg(name, element));
            return std::nullopt;
        }
        // Only <image> keeps an external href here, and only after embeddedPicture accepted it in
        // startElement.
        if (attribute.name() == QLatin1String("href") && !isInternal(value)
            && !(element == QLatin1String("image"))) {
            change(QStringLiteral("dropped the %1 of <%2> that refers to \"%3\"").arg(name, element, shown(value)));
            return std::nullopt;
        }
        if (name == QLatin1String("xml:base")) {
            change(QStringLiteral("dropped the xml:base of <%1>").arg(element));
            return std::nullopt;
        }
        // A style attribute always goes through css(), and any value containing url( does too,
        // e.g. fill="url(other.svg#g)" becomes fill="none". A refusal there drops the attribute.
        if (name == QLatin1String("style") || value.contains(QLatin1String("url("), Qt::CaseInsensitive)) {
            if (!css(&value, QStringLiteral("the %1 of <%2>").arg(name, element)))
                return std::nullopt;
        }
        return value;
    }

    void characters()
    {
        QString text = m_xml.text().toString();
        // Each text chunk inside <style> is filtered on its own; after a refusal nothing is
        // written.
        if (m_inStyle && !css(&text, QStringLiteral("<style>")))
            return;
        // CDATA is written back as CDATA, so CSS holding < or & keeps its form.
        if (m_xml.isCDATA())
            m_out.writeCDATA(text);
        else
            m_out.writeCharacters(text);
    }

    // CSS (a <style> element or an attribute, `where`) with every external url() made
    // none and every @import taken out. False when refused: an escape could write url( or
    // @import in a form no pattern here knows.
    bool css(QString *text, const QString &where)
    {
        // Takes @import up to and including the next semicolon, or to the end of the text if none
        // follows.
        static const QRegularExpression import(QStringLiteral(R"re(@import\b[^;]*;?)re"),
                                               QRegularExpression::CaseInsensitiveOption);
        // The target lands in one of three groups (double-quoted, single-quoted or bare); only one
        // is non-empty, so joining them yields the target.
        static const QRegularExpression url(QStringLiteral(R"re(url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*))\s*\))re"),
                                            QRegularExpression::CaseInsensitiveOption);
        // Any backslash refuses, wherever it stands in the CSS.
        if (text->contains(QLatin1Char('\\'))) {
            refuse(QStringLiteral("uses CSS escapes in %1").arg(where));
            return false;
        }
        for (auto it = import.globalMatch(*text); it.hasNext();)
            change(QStringLiteral("dropped \"%1\" from %2").arg(shown(it.next().captured(0)), where));
        // Every match is logged first, then all are removed in one call.
        text->remove(import);
        QString result;
        qsizetype from = 0;
        // Rebuilds the text: copies what lies between matches, keeps url(#id) as written and puts
        // none for the rest. Example: "fill: url('a.svg#g'); stroke: url(#s)" becomes "fill: none;
        // stroke: url(#s)".
        for (auto it = url.globalMatch(*text); it.hasNext();) {
            const auto match = it.next();
            const QString target = match.captured(1) + match.captured(2) + match.captured(3);
            result += text->mid(from, match.capturedStart() - from);
            if (isInternal(target)) {
                result += match.captured(0);
            } else {
                change(QStringLiteral("dropped url(%1) from %2").arg(shown(target), where));
                result += QStringLiteral("none");
            }
            from = match.capturedEnd();
        }
        *text = result + text->mid(from);
        return true;
    }

    QXmlStreamReader m_xml;
    SanitizedSvg m_result;
    QXmlStreamWriter m_out;
    SvgLimits m_limits;
    int m_skipping = 0;    // depth inside an element being dropped
    // True between a written <style> start tag and the next written end tag.
    bool m_inStyle = false;
};

} // namespace

SanitizedSvg sanitizeSvg(const QByteArray &svg, const SvgLimits &limits)
{
    if (svg.size() > limits.mostBytes) {
        SanitizedSvg result;
        result.refusal = SanitizedSvg::Refusal::TooLarge;
        result.reason = QStringLiteral("is larger than %1 MiB").arg(limits.mostBytes >> 20);
        return result;
    }
    return Sanitizer(svg, limits).run();
}

} // namespace vextor
