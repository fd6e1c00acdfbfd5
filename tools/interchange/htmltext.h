#pragma once

// Texts between the formats and a bank: every text a bank holds is plain text, shown as it
// stands. The learning platforms write HTML; these functions turn it into plain text and
// back so that a text survives the trip out and in again unchanged.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vextor {

namespace interchange {

// A picture an HTML fragment shows: its <img> element's src and alt, entities decoded.
struct HtmlImage
{
    QString src;
    QString alt;
};

// Something an HTML fragment plays or embeds that plain text cannot carry: a sound, a
// video (<audio>, <video>, a link to a media file or a video site), an embedded page or
// another object.
struct HtmlMedia
{
    QString kind;  // "a sound", "a video", "an embedded page", "an embedded object"
    QString src;   // where it comes from; may be empty
};

// What an HTML fragment says as plain text, and the pictures and media it shows.
struct HtmlText
{
    QString text;
    QList<HtmlImage> images;  // in order: <img>, and <object> or <embed> of a picture
    QList<HtmlMedia> media;   // in order
};

// Character references are decoded (named ones of HTML 4, decimal and hexadecimal ones);
// <br> is a line break, and so is the start and end of a paragraph or other block (<p>,
// <div>, <li>, <tr>, <h1>...); other tags are dropped, with the content of <script> and
// <style>, and comments. Runs of white space in the source are one blank, except inside
// <pre>, or where `keepLineBreaks` is set (Moodle's own text format) a line break stays
// one. A character written as a reference (&nbsp;, &#9;) always stays as written. A tag
// that does not end before the end of the text is text, and so is all that follows it.
// Takes time in proportion to the length of `html`, whatever it holds.
HtmlText htmlToText(QStringView html, bool keepLineBreaks = false);

// The HTML fragment that htmlToText() reads back as `text`: markup characters escaped,
// line breaks as <br>, and blanks that HTML would fold written as &nbsp;.
QString textToHtml(QStringView text);

// A text as a bank keeps it: line breaks as \n, no-break spaces as blanks, no control
// characters other than tab and line break, no stray surrogates, trimmed at both ends.
QString tidyText(QStringView text);

// The text of a whole input file: UTF-8 (a byte-order mark is skipped) or, after its
// byte-order mark, UTF-16. False with the line of the first byte that is not UTF-8.
bool decodeText(const QByteArray &data, QString *text, int *badLine);

// Where the first byte of `data` that is not UTF-8 is (line and column from 1, the column
// counted in characters); false when every byte is.
bool findBadUtf8(const QByteArray &data, int *line, int *column);

// The code of the named character reference `name` (without & and ;), or 0.
char16_t namedEntity(QStringView name);

} // namespace interchange

} // namespace vextor
