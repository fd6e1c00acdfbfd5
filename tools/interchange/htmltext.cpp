/*
 * Turns HTML fragments into text, collecting the pictures and media they refer to, and goes the
 * other way for plain text; it also tidies text and decodes input bytes. A Converter walks its
 * input once: readMarkup consumes each tag, comment or declaration and hands tags to tag(),
 * readReference decodes character references, and blanks are folded through a pending-space flag,
 * so m_at is the one cursor all of them share. decodeText and findBadUtf8 both rely on
 * firstBadUtf8, which checks well-formed UTF-8 byte by byte. htmlToText is the only way in to a
 * Converter, which is built and run once per call.
 */
#include "htmltext.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace vextor {

namespace interchange {

namespace {

// Only the ASCII blanks HTML folds; other Unicode spaces are kept as text.
bool isAsciiSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char16_t c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// Zero, values beyond U+10FFFF and surrogate values become U+FFFD.
QString fromCodePoint(char32_t code)
{
    if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        code = 0xfffd;
    return QString::fromUcs4(&code, 1);
}

// The character reference at `html[at]` ('&'): its text and length, or false when the '&'
// starts none (an '&' of its own, as in "AT&T", stays as written).
bool readReference(QStringView html, qsizetype at, QString *text, qsizetype *length)
{
    // A numeric reference is "&#" with decimal digits or "&#x" with hex digits, ending in ';'.
    qsizetype i = at + 1;
    if (i < html.size() && html.at(i) == QLatin1Char('#')) {
        ++i;
        const bool hex = i < html.size() && (html.at(i) == QLatin1Char('x') || html.at(i) == QLatin1Char('X'));
        if (hex)
            ++i;
        const qsizetype digitsFrom = i;
        char32_t code = 0;
        for (; i < html.size(); ++i) {
            const char16_t c = html.at(i).unicode();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            // Once the value passes U+10FFFF it stops growing, so a long run of digits cannot
            // overflow char32_t and ends as U+FFFD.
            code = code > 0x10ffff ? code : code * (hex ? 16 : 10) + char32_t(digit);
        }
        // No digits or no ';' means no reference: "&#65" stays as written.
        if (i == digitsFrom || i >= html.size() || html.at(i) != QLatin1Char(';'))
            return false;
        *text = fromCodePoint(code);
        *length = i + 1 - at;
        return true;
    }
    const qsizetype nameFrom = i;
    // Up to nine letters or digits are read before a ';' is required, so longer names are left as
    // written.
    while (i < html.size() && i - nameFrom <= 8 && isAsciiAlnum(html.at(i).unicode()))
        ++i;
    if (i >= html.size() || html.at(i) != QLatin1Char(';'))
        return false;
    // A zero from namedEntity means an unknown name, which stays as written.
    const char16_t code = namedEntity(html.mid(nameFrom, i - nameFrom));
    if (!code)
        return false;
    *text = QString(QChar(code));
    *length = i + 1 - at;
    return true;
}

// Used for attribute values: only references are decoded, and nothing else is touched.
QString decodeReferences(QStringView text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString decoded;
        qsizetype length = 0;
        if (text.at(i) == QLatin1Char('&') && readReference(text, i, &decoded, &length)) {
            result += decoded;
            // One less than the length, because the loop adds one.
            i += length - 1;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

// Elements that start and end a line of their own.
bool isBlock(const QString &name)
{
    // Each of these, opening or closing, ends the current line.
    static const QStringList blocks{
        QStringLiteral("address"), QStringLiteral("article"), QStringLiteral("aside"),
        QStringLiteral("blockquote"), QStringLiteral("caption"), QStringLiteral("center"),
        QStringLiteral("dd"),      QStringLiteral("div"),     QStringLiteral("dl"),
        QStringLiteral("dt"),      QStringLiteral("fieldset"), QStringLiteral("figcaption"),
        QStringLiteral("figure"),  QStringLiteral("footer"),  QStringLiteral("form"),
        QStringLiteral("h1"),      QStringLiteral("h2"),      QStringLiteral("h3"),
        QStringLiteral("h4"),      QStringLiteral("h5"),      QStringLiteral("h6"),
        QStringLiteral("header"),  QStringLiteral("hr"),      QStringLiteral("li"),
        QStringLiteral("main"),    QStringLiteral("nav"),     QStringLiteral("ol"),
        QStringLiteral("p"),       QStringLiteral("pre"),     QStringLiteral("section"),
        QStringLiteral("table"),   QStringLiteral("tbody"),   QStringLiteral("tfoot"),
        QStringLiteral("thead"),   QStringLiteral("tr"),      QStringLiteral("ul")};
    return blocks.contains(name);
}

// Elements whose content is not text to show.
bool isHidden(const QString &name)
{
    // tag() skips everything up to the matching end tag.
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("title");
}

// The attributes of a tag that say what it shows or plays, entities decoded.
struct Attributes
{
    // Set for img, audio, video, source, embed and iframe.
    QString src;
    QString alt;
    QString data;  // <object>'s
    QString type;
    // Set for a.
    QString href;
};

// Elements whose attributes are read: what they show or play.
bool showsSomething(const QString &name)
{
    // Attributes of other tags are still parsed to find the tag's end, but not kept.
    static const QStringList names{QStringLiteral("img"),   QStringLiteral("audio"),  QStringLiteral("video"),
                                   QStringLiteral("source"), QStringLiteral("object"), QStringLiteral("embed"),
                                   QStringLiteral("iframe"), QStringLiteral("a")};
    return names.contains(name);
}

// What a media address or MIME type is: "a picture", "a sound", "a video" or empty.
QString mediaKind(const QString &address, const QString &type)
{
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("svg")};
    static const QStringList sounds{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                    QStringLiteral("oga"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                    QStringLiteral("flac"), QStringLiteral("opus"), QStringLiteral("weba"),
                                    QStringLiteral("mid"), QStringLiteral("midi")};
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("webm"),
                                    QStringLiteral("ogv"), QStringLiteral("mov"), QStringLiteral("avi"),
                                    QStringLiteral("wmv"), QStringLiteral("mkv"), QStringLiteral("flv"),
                                    QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("swf")};
    static const QStringList videoSites{QStringLiteral("youtube.com/"), QStringLiteral("youtu.be/"),
                                        QStringLiteral("vimeo.com/")};
    // A MIME type is checked first and wins over the address's ending.
    const QString mime = type.trimmed().toLower();
    if (mime.startsWith(QLatin1String("image/")))
        return QStringLiteral("a picture");
    if (mime.startsWith(QLatin1String("audio/")))
        return QStringLiteral("a sound");
    if (mime.startsWith(QLatin1String("video/")) || mime == QLatin1String("application/x-shockwave-flash"))
        return QStringLiteral("a video");
    QString path = address.trimmed().toLower();
    // Query and fragment are cut first: "clip.mp3?x=1" is judged as "clip.mp3".
    const qsizetype query = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        path.truncate(query);
    // The sites are matched anywhere in the address.
    for (const QString &site : videoSites) {
        if (path.contains(site))
            return QStringLiteral("a video");
    }
    // The MIME type of a data URL decides: "data:image/png;base64,…" gives "image/png" and so a
    // picture. With an empty address the recursion ends at the type checks.
    if (path.startsWith(QLatin1String("data:")))
        return mediaKind(QString(), path.mid(5).section(QLatin1Char(';'), 0, 0).section(QLatin1Char(','), 0, 0));
    // With no '.', lastIndexOf gives -1 and `ending` is the whole path, hence the check below; an
    // ending such as "b/c" in "a.b/c" matches no list.
    const QString ending = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
    if (!path.contains(QLatin1Char('.')))
        return QString();
    if (pictures.contains(ending))
        return QStringLiteral("a picture");
    if (sounds.contains(ending))
        return QStringLiteral("a sound");
    if (videos.contains(ending))
        return QStringLiteral("a video");
    return QString();
}

class Converter
{
public:
    // `html` is a view and must outlive the converter.
    Converter(QStringView html, bool keepLineBreaks) : m_html(html), m_keepLineBreaks(keepLineBreaks) {}

    HtmlText run()
    {
        // m_at is moved by readMarkup, by a reference's length, or by one character.
        for (m_at = 0; m_at < m_html.size();) {
            const char16_t c = m_html.at(m_at).unicode();
            if (c == '<' && readMarkup())
                continue;
            QString decoded;
            qsizetype length = 0;
            if (c == '&' && readReference(m_html, m_at, &decoded, &length)) {
                append(decoded);
                m_at += length;
                continue;
            }
            if (isAsciiSpace(c))
                whiteSpace(c);
            else
                append(QChar(c));
            ++m_at;
        }
        // The text is not trimmed, but never starts with a folded blank.
        return {m_text, m_images, m_media};
    }

private:
    template<typename Text>
    void append(const Text &text)
    {
        // A pending blank is written only between text on one line: never at the start or after a
        // line break, so "a   b" becomes "a b".
        if (m_pendingSpace && !m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
            m_text += QLatin1Char(' ');
        m_pendingSpace = false;
        m_text += text;
    }

    // Inside <pre> every blank and break is kept as written; '\r' is always dropped.
    void whiteSpace(char16_t c)
    {
        if (c == '\r')
            return;
        if (m_pre > 0)
            m_text += QChar(c);
        else if (c == '\n' && m_keepLineBreaks)
            lineBreak();
        else
            m_pendingSpace = true;
    }

    void lineBreak()
    {
        m_text += QLatin1Char('\n');
        m_pendingSpace = false;
    }

    // Ends the current line unless it has just ended, so adjacent blocks add no empty lines.
    void blockBoundary()
    {
        if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
            m_text += QLatin1Char('\n');
        m_pendingSpace = false;
    }

    // Skips to just past `end`, or to the end of the text.
    void skipPast(QStringView end)
    {
        // Case-insensitive, so "</SCRIPT" ends a script.
        const qsizetype found = m_html.indexOf(end, m_at, Qt::CaseInsensitive);
        m_at = found < 0 ? m_html.size() : found + end.size();
    }

    // The markup at m_at ('<'): a tag, comment or declaration, consumed and acted on. False
    // when the '<' starts none ("a < b"): it is then text.
    bool readMarkup()
    {
        // A tag that ran to the end of the text without ending: every '<' after it would
        // run there too, so the rest is text (and the work stays linear).
        if (m_tagsEnded)
            return false;
        const QStringView rest = m_html.mid(m_at);
        // A comment without "-->" takes the rest of the text.
        if (rest.startsWith(QLatin1String("<!--"))) {
            m_at += 4;
            skipPast(u"-->");
            return true;
        }
        if (rest.startsWith(QLatin1String("<![CDATA["))) {
            m_at += 9;
            const qsizetype end = m_html.indexOf(u"]]>", m_at);
            // CDATA content is kept as written, with no references decoded and no blanks folded.
            append(m_html.mid(m_at, (end < 0 ? m_html.size() : end) - m_at));
            m_at = end < 0 ? m_html.size() : end + 3;
            return true;
        }
        // Declarations and processing instructions are skipped up to the next '>'.
        if (rest.startsWith(QLatin1String("<!")) || rest.startsWith(QLatin1String("<?"))) {
            skipPast(u">");
            return true;
        }
        qsizetype i = m_at + 1;
        const bool closing = i < m_html.size() && m_html.at(i) == QLatin1Char('/');
        if (closing)
            ++i;
        // A '<' not followed by a letter, as in "a < b" or "<3", is text.
        if (i >= m_html.size() || !isAsciiLetter(m_html.at(i).unicode()))
            return false;
        const qsizetype nameFrom = i;
        while (i < m_html.size() && (isAsciiAlnum(m_html.at(i).unicode()) || m_html.at(i) == QLatin1Char(':')
                                     || m_html.at(i) == QLatin1Char('-')))
            ++i;
        // Tag names are compared in lower case and may hold ':' and '-'.
        const QString name = m_html.mid(nameFrom, i - nameFrom).toString().toLower();
        Attributes attributes;
        // A tag without its '>' marks the rest as text, and this '<' is written as text.
        if (!readAttributes(&i, showsSomething(name) ? &attributes : nullptr)) {
            m_tagsEnded = true;
            return false;
        }
        m_at = i;
        tag(name, closing, attributes);
        return true;
    }

    // Reads the attributes up to and past the tag's '>'; keeps those that say what it
    // shows when asked. False when the tag never ends.
    bool readAttributes(qsizetype *at, Attributes *attributes)
    {
        qsizetype i = *at;
        while (i < m_html.size()) {
            const QChar c = m_html.at(i);
            if (c == QLatin1Char('>')) {
                *at = i + 1;
                return true;
            }
            // A '/' is skipped, so "<br/>" and "<img … />" end normally.
            if (isAsciiSpace(c.unicode()) || c == QLatin1Char('/')) {
                ++i;
                continue;
            }
            const qsizetype nameFrom = i;
            while (i < m_html.size() && !isAsciiSpace(m_html.at(i).unicode()) && m_html.at(i) != QLatin1Char('>')
                   && m_html.at(i) != QLatin1Char('=') && m_html.at(i) != QLatin1Char('/'))
                ++i;
            const QStringView name = m_html.mid(nameFrom, i - nameFrom);
            while (i < m_html.size() && isAsciiSpace(m_html.at(i).unicode()))
                ++i;
            // An attribute without a value is passed over; the loop goes on from the character
            // after its name.
            if (i >= m_html.size() || m_html.at(i) != QLatin1Char('='))
                continue;
            ++i;
            while (i < m_html.size() && isAsciiSpace(m_html.at(i).unicode()))
                ++i;
            // A '=' at the end of the text means the tag never ends.
            if (i >= m_html.size())
                break;
            qsizetype valueFrom = i;
            qsizetype valueEnd;
            const QChar quote = m_html.at(i);
            if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                valueFrom = i + 1;
                // An unclosed quote also means the tag never ends.
                valueEnd = m_html.indexOf(quote, valueFrom);
                if (valueEnd < 0)
                    return false;
                i = valueEnd + 1;
            } else {
                // An unquoted value ends at a blank or '>'.
                while (i < m_html.size() && !isAsciiSpace(m_html.at(i).unicode()) && m_html.at(i) != QLatin1Char('>'))
                    ++i;
                valueEnd = i;
            }
            if (!attributes)
                continue;
            // Names are matched without regard to case; a later duplicate overwrites an earlier
            // one.
            QString *target = name.compare(u"src", Qt::CaseInsensitive) == 0    ? &attributes->src
                              : name.compare(u"alt", Qt::CaseInsensitive) == 0  ? &attributes->alt
                              : name.compare(u"data", Qt::CaseInsensitive) == 0 ? &attributes->data
                              : name.compare(u"type", Qt::CaseInsensitive) == 0 ? &attributes->type
                              : name.compare(u"href", Qt::CaseInsensitive) == 0 ? &attributes->href
                                                                                : nullptr;
            if (target)
                *target = decodeReferences(m_html.mid(valueFrom, valueEnd - valueFrom)).trimmed();
        }
        return false;
    }

    void tag(const QString &name, bool closing, const Attributes &attributes)
    {
        // Opening and closing <br> both break the line.
        if (name == QLatin1String("br")) {
            lineBreak();
        } else if (name == QLatin1String("img")) {
            // Only opening tags add an image; closing ones carry no attributes.
            if (!closing)
                m_images.append({attributes.src, attributes.alt});
        } else if (name == QLatin1String("audio") || name == QLatin1String("video")) {
            // The address is the element's own, or that of its first <source>.
            if (!closing)
                m_media.append({name == QLatin1String("audio") ? QStringLiteral("a sound") : QStringLiteral("a video"),
                                attributes.src});
            // True between an <audio> or <video> and the next end tag of either.
            m_inPlayer = !closing;
        } else if (name == QLatin1String("source")) {
            // Only the first <source> fills an address the player left empty.
            if (m_inPlayer && !m_media.isEmpty() && m_media.last().src.isEmpty())
                m_media.last().src = attributes.src;
        } else if (name == QLatin1String("object") || name == QLatin1String("embed")) {
            const QString address = name == QLatin1String("object") ? attributes.data : attributes.src;
            const QString kind = mediaKind(address, attributes.type);
            // Closing tags add nothing.
            if (closing)
                return;
            if (kind == QLatin1String("a picture"))
                m_images.append({address, attributes.alt});
            else
                m_media.append({kind.isEmpty() ? QStringLiteral("an embedded object") : kind, address});
            // What an <object> holds shows only where it cannot be shown itself.
            if (name == QLatin1String("object")) {
                // Everything up to the first "</object" and its '>' is skipped, fallback text
                // included.
                skipPast(u"</object");
                skipPast(u">");
            }
        } else if (name == QLatin1String("iframe")) {
            if (!closing) {
                // An iframe is a video only when its address says so; otherwise it is an embedded
                // page.
                const QString kind = mediaKind(attributes.src, QString());
                m_media.append({kind == QLatin1String("a video") ? kind : QStringLiteral("an embedded page"),
                                attributes.src});
            }
        } else if (name == QLatin1String("a")) {
            // A link to a sound or a video is played where the question is shown.
            const QString kind = closing ? QString() : mediaKind(attributes.href, attributes.type);
            // Links to pictures or pages add nothing; their text is kept.
            if (kind == QLatin1String("a sound") || kind == QLatin1String("a video"))
                m_media.append({kind, attributes.href});
        } else if (isHidden(name)) {
            if (!closing) {
                // The skip runs to the end tag, or to the end of the text when there is none.
                skipPast(QString(QStringLiteral("</") + name));
                skipPast(u">");
            }
        } else if (isBlock(name)) {
            blockBoundary();
            // m_pre counts nested <pre> and never drops below zero.
            if (name == QLatin1String("pre"))
                m_pre = closing ? qMax(0, m_pre - 1) : m_pre + 1;
        } else if ((name == QLatin1String("td") || name == QLatin1String("th")) && !closing) {
            // Table cells are separated by a blank.
            m_pendingSpace = true;
        }
    }

    QStringView m_html;
    bool m_keepLineBreaks;
    qsizetype m_at = 0;
    QString m_text;
    QList<HtmlImage> m_images;
    QList<HtmlMedia> m_media;
    bool m_pendingSpace = false;
    // Once set, every later '<' is text.
    bool m_tagsEnded = false;
    bool m_inPlayer = false;
    int m_pre = 0;
};

// The offset of the first byte that does not belong to a UTF-8 sequence, or -1.
qsizetype firstBadUtf8(const QByteArray &data, qsizetype from)
{
    // Past the end, a read gives zero, which fails every continuation check, so a sequence cut
    // short at the end is reported at its lead byte.
    const auto byte = [&](qsizetype i) { return i < data.size() ? uchar(data.at(i)) : 0u; };
    for (qsizetype i = from; i < data.size();) {
        const uint lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uint low = 0x80;
        uint high = 0xbf;
        // The ranges are those of well-formed UTF-8: leads 0xc0, 0xc1 and above 0xf4 are refused,
        // and the second byte is narrowed after 0xe0 and 0xf0 (overlong forms), 0xed (surrogates)
        // and 0xf4 (beyond U+10FFFF).
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        } else {
            // A stray continuation byte, 0x80 to 0xbf, is refused here too.
            return i;
        }
        if (byte(i + 1) < low || byte(i + 1) > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (byte(i + k) < 0x80 || byte(i + k) > 0xbf)
                return i;
        }
        i += length;
    }
    return -1;
}

} // namespace

HtmlText htmlToText(QStringView html, bool keepLineBreaks)
{
    return Converter(html, keepLineBreaks).run();
}

QString textToHtml(QStringView text)
{
    // The blanks HTML would merge with a space beside them.
    const auto folds = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t'); };
    QString html;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': html += QLatin1String("&amp;"); break;
        case '<': html += QLatin1String("&lt;"); break;
        case '>': html += QLatin1String("&gt;"); break;
        case '"': html += QLatin1String("&quot;"); break;
        case '\n': html += QLatin1String("<br>"); break;
        case '\t': html += QLatin1String("&#9;"); break;
        // A space is kept as such only between two characters that do not fold: "a  b" gives
        // "a&nbsp;&nbsp;b".
        case ' ':
            // HTML folds a blank at a line's ends or beside another one.
            if (i > 0 && i + 1 < text.size() && !folds(text.at(i - 1)) && !folds(text.at(i + 1)))
                html += c;
            else
                html += QLatin1String("&nbsp;");
            break;
        default: html += c;
        }
    }
    return html;
}

QString tidyText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // "\r\n" becomes one '\n', and a lone '\r' becomes '\n'.
        if (c == '\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))
                result += QLatin1Char('\n');
        } else if (c == 0x2028 || c == 0x2029 || c == 0x85) {
            result += QLatin1Char('\n');
        } else if (c == 0xa0) {
            result += QLatin1Char(' ');
        } else if (c == '\t' || c == '\n') {
            result += QChar(c);
        } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xfeff || c == 0xfffe || c == 0xffff) {
            continue;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                result += text.at(i);
                result += text.at(++i);
            }
        } else if (!QChar::isLowSurrogate(c)) {
            result += QChar(c);
        }
    }
    // Blanks at both ends are trimmed.
    return result.trimmed();
}

bool findBadUtf8(const QByteArray &data, int *line, int *column)
{
    const qsizetype bad = firstBadUtf8(data, 0);
    if (bad < 0)
        return false;
    // The column counts characters, not bytes: each byte that is not a continuation byte starts
    // one. Example: "é" as two bytes followed by a bad byte gives column 2.
    const qsizetype lineStart = bad == 0 ? 0 : data.lastIndexOf('\n', bad - 1) + 1;
    *line = int(QByteArrayView(data).first(bad).count('\n')) + 1;
    *column = 1;
    for (qsizetype i = lineStart; i < bad; ++i)
        *column += (uchar(data.at(i)) & 0xc0) != 0x80;
    return true;
}

bool decodeText(const QByteArray &data, QString *text, int *badLine)
{
    // Counts the '\n' bytes before the offset, giving the line it is on.
    const auto lineAt = [&](qsizetype offset) { return int(data.left(offset).count('\n')) + 1; };
    // A UTF-16 byte order mark selects UTF-16; otherwise only UTF-8 is accepted, with its own mark
    // skipped.
    if (data.startsWith("\xff\xfe") || data.startsWith("\xfe\xff")) {
        QStringDecoder decoder(data.startsWith("\xff\xfe") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        *text = decoder.decode(data.mid(2));
        if (!decoder.hasError())
            return true;
        const qsizetype bad = text->indexOf(QChar(QChar::ReplacementCharacter));
        *badLine = int(text->left(qMax<qsizetype>(bad, 0)).count(QLatin1Char('\n'))) + 1;
        return false;
    }
    const qsizetype from = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    const qsizetype bad = firstBadUtf8(data, from);
    if (bad >= 0) {
        *badLine = lineAt(bad);
        return false;
    }
    *text = QString::fromUtf8(data.constData() + from, data.size() - from);
    return true;
}

} // namespace interchange

} // namespace vextor
