#pragma once

// Making an SVG exhibit from an untrusted bank safe to draw and to hand on. Qt SVG, as a
// browser, loads what an SVG refers to: an <image> names a file on the disk of whoever
// draws it (and a FIFO there stalls the drawing). sanitizeSvg() reads the SVG once, as
// text, and opens nothing it names:
//
// - kept: the drawing itself, references inside the document ("#id", url(#id)), and
//   pictures embedded as data: addresses (PNG, JPEG or GIF, within the size limit, their
//   header checked under the exhibit rules);
// - dropped, each with a change naming its line: every external reference (an <image>,
//   <use>, <feImage> or other element that loads what it names, with the element; an href
//   or url() anywhere else, with the attribute or the CSS declaration; @import), scripts,
//   event attributes (onload ...), <foreignObject>, XInclude, processing instructions, and
//   a <!DOCTYPE> that declares nothing;
// - refused: a <!DOCTYPE> that declares entities or attribute defaults, an entity that is
//   not XML's own, CSS escapes (they could spell url( past the check), XML that is not
//   well-formed, and an SVG larger than the limit.
//
// Meant for every place an SVG enters: the bank builder calls it before it draws one, and
// an importer should before it writes one. Widget-free: Qt Core, and Qt Gui only to read
// an embedded picture's header.

#include <QByteArray>
#include <QList>
#include <QString>

namespace vextor {

struct SvgLimits
{
    qint64 mostBytes = 16 << 20;        // the SVG's own size
    qint64 mostPictureBytes = 4 << 20;  // each embedded picture, decoded
};

// One thing sanitizeSvg() took out, at its line in the SVG.
struct SvgChange
{
    int line = 0;
    QString what;  // "dropped <image> that refers to \"/usr/share/x.png\" (only embedded pictures are kept)"
};

struct SanitizedSvg
{
    enum class Refusal {
        None,
        NotXml,    // not well-formed: `reason` has the parser's message
        Unsafe,    // entities, attribute defaults or CSS escapes
        TooLarge,
    };
    Refusal refusal = Refusal::None;
    int line = 0;              // where the refusal was found; 0 for the whole file
    QString reason;            // why it was refused ("declares entities in its <!DOCTYPE>")
    QByteArray svg;            // the safe SVG (UTF-8); empty when refused
    QList<SvgChange> changes;  // what was dropped, in document order

    bool refused() const { return refusal != Refusal::None; }
};

SanitizedSvg sanitizeSvg(const QByteArray &svg, const SvgLimits &limits = {});

} // namespace vextor
