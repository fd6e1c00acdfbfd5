// Question banks from and to other formats: each reader on fixtures of its format, the
// rules for what is refused, the safety of what the importer writes, and the round trip
// out through GIFT and Moodle XML and in again.
#include "bankfolder.h"
#include "htmltext.h"
#include "testdatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <zip.h>

using namespace vextor;

using namespace interchange;
using namespace Qt::StringLiterals;

namespace {

ProgramRun import(const QStringList &arguments)
{
    return runProgram(QStringLiteral(VEXTOR_IMPORT), arguments);
}

// Finds the fixture under data/interchange through QFINDTESTDATA, which gives an empty path when
// nothing is there. The run then stops with qFatal, so a missing fixture is never read as an empty
// input by the importer.
QString fixture(const QString &name)
{
    const QString path = QFINDTESTDATA(QStringLiteral("data/interchange/") + name);
    if (path.isEmpty())
        qFatal("no fixture %s", qPrintable(name));
    return path;
}

// Reads a whole file, or stops the run if it cannot be opened. Without that, a missing output and
// a missing fixture would both read as empty arrays, and a QCOMPARE of them would pass.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Makes the parent folders first, because tests plant files in folders that do not exist yet, such
// as out/exhibits. It truncates any earlier content, and a short write stops the run like a failed
// open.
void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Lists every file below `folder` as a path relative to it, so out/exhibits/x.png comes back as
// "exhibits/x.png". Folders add only the files inside them, so an empty folder adds nothing.
// Hidden entries are listed too, so a dot-file left behind by the importer shows up in
// comparisons.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (info.isDir()) {
            for (const QString &inner : filesBelow(info.filePath()))
                files.append(info.fileName() + QLatin1Char('/') + inner);
        } else {
            files.append(info.fileName());
        }
    }
    // Each level comes back by name, but prefixed names from inner folders are mixed with outer
    // ones. Sorting the whole list gives one order that can be compared with a sorted list of
    // wanted names.
    files.sort();
    return files;
}

// A zip package made with libzip, with names and links no packer of ours would write.
struct ZipEntry
{
    // Written into the archive as raw bytes and flagged as UTF-8, so names with "..", a leading
    // "/", a drive letter or a backslash go in exactly as given.
    QByteArray name;
    QByteArray data;
    // When set, the entry is marked as a Unix symbolic link, and its data is the path the link
    // points to.
    bool symlink = false;
};

// Builds a zip archive of `entries` in a temporary folder and returns its bytes. The folder and
// the archive are removed on return, so only the bytes leave. Any libzip failure stops the run.
QByteArray zipOf(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("package.zip")).toLocal8Bit();
    int error = 0;
    // ZIP_CREATE | ZIP_TRUNCATE starts from an empty archive; on failure libzip puts its error
    // code in `error`, which the message prints.
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        qFatal("zip_open: %d", error);
    for (const ZipEntry &entry : entries) {
        // libzip reads the bytes when the archive is closed, before `entries` goes.
        zip_source_t *source = zip_source_buffer(zip, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        // ZIP_FL_ENC_UTF_8 keeps the name as given, without conversion. The package rows depend on
        // that to put names the importer must refuse into an archive.
        const zip_int64_t index = zip_file_add(zip, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            qFatal("zip_file_add: %s", zip_strerror(zip));
        if (entry.symlink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    // The buffers from `entries` are read here, while `entries` is still alive; the archive file
    // exists on disk only after this call succeeds.
    if (zip_close(zip) != 0)
        qFatal("zip_close: %s", zip_strerror(zip));
    return contents(QString::fromLocal8Bit(path));
}

// A minimal content-package manifest that names one item resource, "q.xml". Packages that hold
// only "item.xml" therefore lack the item they name; the row "zip: item not in the package"
// depends on this, and it is reported at the manifest's resource line, 4.
const QByteArray manifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest xmlns="http://www.imsglobal.org/xsd/imscp_v1p1" identifier="m">
  <resources>
    <resource identifier="q" type="imsqti_item_xmlv2p1" href="q.xml"/>
  </resources>
</manifest>
)";

// A QTI item with one interaction, its correct values and four choices.
QByteArray qtiItem(const QString &interaction, const QString &correct)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<assessmentItem xmlns="http://www.imsglobal.org/xsd/imsqti_v2p1" identifier="i" title="t">
  <responseDeclaration identifier="R" cardinality="multiple" baseType="identifier">
    <correctResponse>%2</correctResponse>
  </responseDeclaration>
  <itemBody>
    %1
  </itemBody>
</assessmentItem>
)")
        .arg(interaction, correct)
        .toUtf8();
}

// A choice interaction with a prompt and the four choices A to D, allowing `maxChoices` picks.
// With maxChoices 1 and two <value> elements in `correct`, the item asks for one answer but has
// two correct ones.
QByteArray choiceItem(int maxChoices, const QString &correct)
{
    return qtiItem(QStringLiteral("<choiceInteraction responseIdentifier=\"R\" maxChoices=\"%1\"><prompt>Q?</prompt>"
                                  "<simpleChoice identifier=\"A\">a</simpleChoice>"
                                  "<simpleChoice identifier=\"B\">b</simpleChoice>"
                                  "<simpleChoice identifier=\"C\">c</simpleChoice>"
                                  "<simpleChoice identifier=\"D\">d</simpleChoice></choiceInteraction>")
                       .arg(maxChoices),
                   correct);
}

QByteArray moodle(const QString &questions)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n") + questions
            + QStringLiteral("\n</quiz>\n"))
        .toUtf8();
}

QByteArray moodleQuestion(const QString &type, const QString &inside = QString())
{
    return moodle(QStringLiteral("  <question type=\"%1\">\n    <questiontext format=\"html\"><text>Q?</text>%2"
                                 "</questiontext>\n  </question>")
                      .arg(type, inside));
}

QString multichoice(const QString &questionText, const QString &answers)
{
    return QStringLiteral("  <question type=\"multichoice\">\n"
                          "    <questiontext format=\"html\"><text>%1</text></questiontext>\n"
                          "%2  </question>")
        .arg(questionText, answers);
}

// One answer element per entry, with the entry as its integer fraction, numbered from 1. For
// example, {100, 0} gives "answer 1" at fraction 100 and "answer 2" at 0. The numbered texts keep
// the answers from counting as repeats of each other.
QString answers(const QList<int> &fractions)
{
    QString result;
    for (int i = 0; i < fractions.size(); ++i)
        result += QStringLiteral("    <answer fraction=\"%1\"><text>answer %2</text></answer>\n")
                      .arg(fractions.at(i))
                      .arg(i + 1);
    return result;
}

using Exhibits = QMap<QString, QString>;

// The bytes of a real PNG fixture, used wherever a test needs a valid picture on disk or inside a
// package.
QByteArray png()
{
    return contents(fixture(QStringLiteral("qti/images/router.png")));
}

} // namespace

// Qt Test runs each private slot as a test. A slot paired with a slot named like it plus "_data"
// runs once for each row that slot adds.
class TestInterchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void htmlBecomesPlainText_data();
    void htmlBecomesPlainText();
    void htmlPicturesAndMedia_data();
    void htmlPicturesAndMedia();
    void htmlTakesLinearTime_data();
    void htmlTakesLinearTime();
    void readersMakeBanks_data();
    void readersMakeBanks();
    void refusals_data();
    void refusals();
    void nothingIsWrittenWhenAQuestionIsRefused();
    void namesFromTheInputStayInsideOut();
    void inputFilesAreLimitedInSize();
    void reimportKeepsAnEditedBank();
    void failureLeavesTheEarlierBank();
    void exportNeverOverwritesItsInput();
    void exportThenImportGivesTheSameBank_data();
    void exportThenImportGivesTheSameBank();
};

// Columns: the HTML, whether line ends in the source are kept, the plain text it should become,
// and the src of each picture in the order the pictures appear.
void TestInterchange::htmlBecomesPlainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("keepLineBreaks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("images");

    // Each paragraph end and each <br> gives one line end, so "<p>One</p><p>Two<br>Three</p>"
    // becomes "One\nTwo\nThree\n", with the last "\n" coming from the closing </p>.
    QTest::newRow("paragraphs and breaks") << "<p>One</p><p>Two<br>Three</p>" << false << "One\nTwo\nThree\n" << QStringList();
    QTest::newRow("other tags dropped") << "A <b>bold</b> <span style='x'>and</span> <i>it</i>" << false
                                        << "A bold and it" << QStringList();
    // Named, decimal and hexadecimal references all decode, so &copy; and &#169; both give the
    // same character.
    QTest::newRow("entities") << "&lt;a&gt; &amp; &quot;&apos; &copy; &#169; &#x263A; &eacute;" << false
                              << "<a> & \"' \u00a9 \u00a9 \u263a \u00e9" << QStringList();
    // A reference that names no known entity, or whose hex digits do not parse, is left in the
    // text exactly as written.
    QTest::newRow("unknown entity stays") << "AT&T &nosuch; &#xZZ;" << false << "AT&T &nosuch; &#xZZ;" << QStringList();
    QTest::newRow("white space folds") << "  a \n\t b  " << false << "a b" << QStringList();
    // Characters that come from references are not folded as white space: two &nbsp; stay two
    // no-break spaces, and &#9; stays a tab.
    QTest::newRow("references do not fold") << "a&nbsp;&nbsp;b&#9;c" << false << "a\u00a0\u00a0b\tc" << QStringList();
    // With keepLineBreaks, a newline in the source is kept, and the spaces around <br> are
    // dropped, so "a\nb <br> c" gives "a\nb\nc".
    QTest::newRow("line breaks kept") << "a\nb <br> c" << true << "a\nb\nc" << QStringList();
    QTest::newRow("pre keeps blanks") << "<pre>  x\n  y</pre>z" << false << "  x\n  y\nz" << QStringList();
    // A "<" that does not start a tag stays as text, even when a letter follows, as in "c<d".
    QTest::newRow("a lone < is text") << "a < b and c<d" << false << "a < b and c<d" << QStringList();
    QTest::newRow("comments and scripts") << "a<!-- <p>x</p> --><script>alert('<p>')</script><style>p{}</style>b"
                                          << false << "ab" << QStringList();
    // Pictures drop out of the text, so the spaces on both sides fold into one: "See and". Each
    // src is listed as written, with its percent-encoding kept, and the upper-case IMG SRC is
    // found as well.
    QTest::newRow("images") << "<p>See <img src=\"@@PLUGINFILE@@/a%20b.png\" alt=\"x\"/> and <IMG SRC='c.png'></p>"
                            << false << "See and\n" << QStringList{u"@@PLUGINFILE@@/a%20b.png"_s, u"c.png"_s};
    // The object's inner content is not added to the text; only its data address is listed as a
    // picture.
    QTest::newRow("object shown, its stand-in text not") << "<p>See <object data=\"a.png\">the map</object> now</p>" << false
                                                         << "See now\n" << QStringList{u"a.png"_s};
    QTest::newRow("table cells") << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>" << false
                                 << "a b\nc\n" << QStringList();
    // A tag that never closes is kept as text up to the end of the input, including any quotes and
    // tags that seem to open inside it.
    QTest::newRow("unclosed tag is text") << "x <b" << false << "x <b" << QStringList();
    QTest::newRow("text after an unclosed tag") << "x <b y='<i>z</i>" << false << "x <b y='<i>z</i>" << QStringList();
}

void TestInterchange::htmlBecomesPlainText()
{
    QFETCH(QString, html);
    QFETCH(bool, keepLineBreaks);
    QFETCH(QString, text);
    QFETCH(QStringList, images);
    // Converts without kept line ends unless the row asks for them; the text and the list of
    // picture sources are checked separately.
    const HtmlText converted = htmlToText(html, keepLineBreaks);
    QCOMPARE(converted.text, text);
    QStringList sources;
    for (const HtmlImage &image : converted.images)
        sources.append(image.src);
    QCOMPARE(sources, images);
    // What the writers make of a text reads back as that text.
    const QString tidy = tidyText(converted.text);
    QCOMPARE(tidyText(htmlToText(textToHtml(tidy)).text), tidy);
}

// `images` lists each picture's src in order. `media` lists each played or embedded item as its
// kind, one space, then its src.
void TestInterchange::htmlPicturesAndMedia_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("images");  // src
    QTest::addColumn<QStringList>("media");   // "kind src"

    // An object whose type is a picture, and an embed, count as pictures rather than media, and
    // the object's inner "A" is not taken as text.
    QTest::newRow("object of a picture is a picture")
        << "<object type=\"image/png\" data=\"images/a.png\">A</object><embed src=\"b.svg\">" << QStringList{u"images/a.png"_s, u"b.svg"_s}
        << QStringList();
    // Of several <source> elements, only the first is listed (s.ogg, not s.mp3). A src given on
    // the video element itself is taken directly.
    QTest::newRow("sound and video with sources")
        << "<audio controls><source src=\"s.ogg\"><source src=\"s.mp3\"></audio><video src=\"v.webm\"></video>"
        << QStringList() << QStringList{u"a sound s.ogg"_s, u"a video v.webm"_s};
    // A link counts only when its address is a sound or a video. The query part is kept, the
    // upper-case ending still counts, and the page link is not listed.
    QTest::newRow("links to media, not to pages")
        << "<a href=\"talk.MP3?x=1\">hear</a> <a href=\"notes.html\">read</a> <a href=\"https://youtu.be/x\">see</a>"
        << QStringList() << QStringList{u"a sound talk.MP3?x=1"_s, u"a video https://youtu.be/x"_s};
    // The kind of an object comes from its address: a video for clip.mp4, an embedded object for
    // app.jar, and an iframe is listed as an embedded page.
    QTest::newRow("objects and pages")
        << "<object data=\"clip.mp4\"></object><object data=\"app.jar\"></object><iframe src=\"p.html\"></iframe>"
        << QStringList() << QStringList{u"a video clip.mp4"_s, u"an embedded object app.jar"_s, u"an embedded page p.html"_s};
}

// What a text shows beside its words: pictures, which a question can carry as its exhibit,
// and what it plays or embeds, which it cannot.
void TestInterchange::htmlPicturesAndMedia()
{
    QFETCH(QString, html);
    QFETCH(QStringList, images);
    QFETCH(QStringList, media);
    const HtmlText converted = htmlToText(html);
    QStringList sources;
    for (const HtmlImage &image : converted.images)
        sources.append(image.src);
    QCOMPARE(sources, images);
    QStringList played;
    for (const HtmlMedia &each : converted.media)
        played.append(each.kind + QLatin1Char(' ') + each.src);
    QCOMPARE(played, media);
}

void TestInterchange::htmlTakesLinearTime_data()
{
    QTest::addColumn<QString>("unit");
    // Each unit is an unfinished construct, repeated until the text is about a megabyte long.
    QTest::newRow("tags that never end") << u"<a "_s;
    QTest::newRow("quotes that never close") << u"<a x=\""_s;
    QTest::newRow("attributes without values") << u"<img a b "_s;
    QTest::newRow("comments that never close") << u"<!-- "_s;
    QTest::newRow("references that never end") << u"&#1234"_s;
    QTest::newRow("scripts that never close") << u"<script>"_s;
}

// A megabyte of any text converts in well under a second (a tag that never ended once
// made every '<' after it read to the end of the text).
void TestInterchange::htmlTakesLinearTime()
{
    QFETCH(QString, unit);
    // The unit is repeated 1024 * 1024 / unit.size() times. For example, "<a " (3 characters) is
    // repeated 349525 times, which gives 1048575 characters.
    const QString html = unit.repeated(1024 * 1024 / unit.size());
    QElapsedTimer timer;
    timer.start();
    const HtmlText converted = htmlToText(html);
    // One second is the bound; the message prints the time taken so a slow run shows how slow it
    // was.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    // An unclosed construct kept as text must not come out longer than the input that held it.
    QVERIFY(converted.text.size() <= html.size());
}

void TestInterchange::readersMakeBanks_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("input");
    // Each expected line is compared in order against the import's stderr split into lines; "FILE"
    // is replaced by the fixture's full path before the comparison.
    QTest::addColumn<QStringList>("refused");           // lines on stderr, FILE standing for the input
    // Key: the name written under exhibits/ in the output. Value: the fixture whose bytes that
    // file must match exactly.
    QTest::addColumn<Exhibits>("exhibits");  // written file -> fixture with its bytes

    QTest::newRow("GIFT: escapes, weights, formats, comments, category")
        << "gift" << "gift/escapes.gift" << QStringList() << Exhibits();
    QTest::newRow("GIFT: byte-order mark, Windows line ends") << "gift" << "gift/crlf_bom.gift" << QStringList()
                                                              << Exhibits();
    QTest::newRow("GIFT: true/false, three and five options, format markers on answers and feedback")
        << "gift" << "gift/shapes.gift" << QStringList() << Exhibits();
    // The shared start of each note about leaky.svg. Each note then adds the line inside the SVG
    // that was changed and what was dropped there.
    const QString safe = u"FILE:12: note: the picture \"leaky.svg\" was made safe: its line "_s;
    // The SVG with a DOCTYPE and the one that refers to outside files are kept, the second one
    // changed, and only notes are printed for them. The SVG with declared entities is refused, so
    // only vlans.svg and leaky.svg are written.
    QTest::newRow("GIFT: an SVG with a DOCTYPE, one that refers to files of the reader, one with entities")
        << "gift" << "gift/pictures.gift"
        << QStringList{safe + u"2: dropped \"@import url(\"http://example.org/theme.css\");\" from <style>"_s,
                       safe + u"4: dropped <image> that refers to \"/usr/share/pixmaps/debian-logo.png\": only pictures "
                              "embedded as data:image/png, jpeg or gif in base64 are kept"_s,
                       safe + u"5: dropped <use> that refers to \"file:///etc/passwd#x\""_s,
                       safe + u"6: dropped the event attribute onclick of <text>"_s, safe + u"7: dropped <script>"_s,
                       u"FILE:18: refused: the picture \"entities.svg\" is an SVG refused as unsafe: it declares entities "
                       "in its <!DOCTYPE> (its line 4)"_s}
        << Exhibits{{u"vlans.svg"_s, u"expected/exhibits/vlans.svg"_s}, {u"leaky.svg"_s, u"expected/exhibits/leaky.svg"_s}};
    QTest::newRow("Aiken: options without a blank, two, three and five of them")
        << "aiken" << "aiken/shapes.txt" << QStringList() << Exhibits();
    QTest::newRow("Aiken: byte-order mark, Windows line ends, two-line question")
        << "aiken" << "aiken/crlf_bom.txt" << QStringList() << Exhibits();
    QTest::newRow("Aiken: both option styles") << "aiken" << "aiken/plain.txt" << QStringList() << Exhibits();
    QTest::newRow("Moodle XML: CDATA, entities, base64 and data: pictures, nested categories, true/false")
        << "moodle-xml" << "moodle/export.xml"
        << QStringList{u"FILE:143: refused: an essay question (a Vextor question is multiple choice with two to six "
                       "answers)"_s}
        << Exhibits{{u"show_interfaces.png"_s, u"expected/exhibits/show_interfaces.png"_s},
                    {u"dot.gif"_s, u"expected/exhibits/dot.gif"_s}};
    // A picture named by a path that is not carried in the file is refused. The picture that is
    // carried comes out byte for byte equal to the router.png fixture.
    QTest::newRow("Moodle XML 1.9: <image> and <image_base64>, true/false, three and five answers")
        << "moodle-xml" << "moodle/old.xml"
        << QStringList{u"FILE:117: refused: the picture \"routing/interfaces.png\" is not in the file"_s}
        << Exhibits{{u"r1-table.png"_s, u"qti/images/router.png"_s}, {u"vlans.svg"_s, u"expected/exhibits/vlans.svg"_s}};
    // Inside a package, problems name the package path followed by the path inside it, as in
    // FILE/tests/test.xml.
    QTest::newRow("QTI: items named only by the test, feedback by outcome, MathML, a broken item")
        << "qti" << "qti/byref.zip"
        << QStringList{u"FILE/tests/test.xml:12: refused: the item \"../items/gone.xml\" is not in the package"_s,
                       u"FILE/items/broken.xml:6: refused: the item cannot be read: Opening and ending tag mismatch."_s}
        << Exhibits{{u"vlans.svg"_s, u"expected/exhibits/vlans.svg"_s}};
    QTest::newRow("QTI: a single item with its picture beside it")
        << "qti" << "qti/item.xml" << QStringList() << Exhibits{{u"router.png"_s, u"qti/images/router.png"_s}};
    QTest::newRow("QTI: a content package")
        << "qti" << "qti/package.zip"
        << QStringList{u"FILE/items/q2.xml:5: refused: a text-entry question (a Vextor question is multiple choice "
                       "with two to six answers)"_s}
        << Exhibits{{u"topology.jpg"_s, u"qti/package/images/topology.jpg"_s}};
}

// Each fixture becomes the bank in expected/<fixture>.yaml and the practice pool in
// expected/<fixture>.pool.yaml (where there is one, and only then), each valid, with its
// pictures written byte for byte.
void TestInterchange::readersMakeBanks()
{
    QFETCH(QString, format);
    QFETCH(QString, input);
    QFETCH(QStringList, refused);
    QFETCH(Exhibits, exhibits);

    QTemporaryDir out;
    const QString path = fixture(input);
    // --skip-unsupported lets the other questions be written when one is refused, so every row
    // expects exit code 0 even when it lists refusals.
    const ProgramRun result = import({QStringLiteral("--from"), format, QStringLiteral("--skip-unsupported"),
                                   QStringLiteral("--out"), out.path(), path});
    QCOMPARE(result.exitCode, 0);
    // Blank lines on stderr are dropped, so a trailing newline does not add an empty entry to the
    // comparison.
    QStringList errors = result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : refused)
        line.replace(QLatin1String("FILE"), path);
    QCOMPARE(errors, refused);

    QStringList written = filesBelow(out.path());
    QStringList wanted;
    // completeBaseName drops only the last ending, so "export.xml" becomes "export" and the output
    // is export.yaml. The expected file, by contrast, keeps the whole name:
    // expected/export.xml.yaml.
    const QString base = QFileInfo(input).completeBaseName();
    // QFINDTESTDATA needs an existing path, so the expected folder is found through its exhibits
    // subfolder and then taken as that subfolder's parent.
    const QDir expected(QFileInfo(fixture(QStringLiteral("expected/exhibits"))).path());
    for (const bool pool : {false, true}) {
        const QString name = pool ? base + QStringLiteral("-pool.yaml") : base + QStringLiteral(".yaml");
        const QString wantedFile =
            expected.filePath(QFileInfo(input).fileName() + (pool ? QStringLiteral(".pool.yaml") : QStringLiteral(".yaml")));
        // With no expected file, nothing is compared and the name is not wanted. A pool or bank
        // written anyway then fails the final comparison of the whole file list.
        if (!QFileInfo::exists(wantedFile))
            continue;
        wanted.append(name);
        // Compared as text rather than bytes, so a failure prints readable YAML.
        QCOMPARE(QString::fromUtf8(contents(out.filePath(name))), QString::fromUtf8(contents(wantedFile)));
        bank::Bank loaded;
        QStringList problems;
        // Beyond matching the expected text, each output must load without problems as a bank or
        // as a pool; any problems are printed if it does not.
        QVERIFY2(pool ? bank::loadPool(out.filePath(name), &loaded, &problems)
                      : bank::load(out.filePath(name), 0, &loaded, &problems),
                 qPrintable(problems.join(QLatin1Char('\n'))));
    }
    for (auto it = exhibits.cbegin(); it != exhibits.cend(); ++it) {
        wanted.append(QStringLiteral("exhibits/") + it.key());
        // Each exhibit has to be under exhibits/ with exactly the fixture's bytes.
        QCOMPARE(contents(out.filePath(QStringLiteral("exhibits/") + it.key())), contents(fixture(it.value())));
    }
    wanted.sort();
    // Both lists are sorted. Any extra file written, or any wanted file missing, makes them
    // differ.
    QCOMPARE(written, wanted);
}

void TestInterchange::refusals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("input");
    // The whole text of the one problem expected, as its text() gives it: the file name, the line
    // when there is one, and the message.
    QTest::addColumn<QString>("expected");  // the one problem, as "file:line: message"

    // The format goes by the file: quiz.xml is Moodle XML, item.xml and p.zip QTI.
    const auto row = [](const char *name, const char *fileName, const QByteArray &input, const QByteArray &expected) {
        // The format comes only from the name: ".gift" is GIFT, ".txt" is Aiken, "quiz.xml" is
        // Moodle XML, and any other name, such as "item.xml" or "p.zip", is QTI.
        const QString file = QString::fromUtf8(fileName);
        const QString format = file.endsWith(QLatin1String(".gift")) ? QStringLiteral("gift")
                               : file.endsWith(QLatin1String(".txt")) ? QStringLiteral("aiken")
                               : file == QLatin1String("quiz.xml")     ? QStringLiteral("moodle-xml")
                                                                       : QStringLiteral("qti");
        QTest::newRow(name) << format << file << input << QString::fromUtf8(expected);
    };
    // The common end of the refusals of a question's kind; each of those rows adds it after the
    // kind's name.
    const QByteArray kind = " question (a Vextor question is multiple choice with two to six answers)";
    // A valid set of four answers with one right, added to rows whose fault is in the question
    // text so that nothing else is refused.
    const QByteArray four = "{=a ~b ~c ~d}";

    // Questions of another kind, or another shape.
    row("GIFT short answer", "q.gift", "Name it. {=DNS =Domain Name System}", "q.gift:1: refused: a short-answer" + kind);
    row("GIFT numerical", "q.gift", "How many bits? {#32:0}", "q.gift:1: refused: a numerical" + kind);
    row("GIFT matching", "q.gift", "Match. {=a -> 1 =b -> 2 =c -> 3}", "q.gift:1: refused: a matching" + kind);
    row("GIFT essay", "q.gift", "Write. {}", "q.gift:1: refused: an essay" + kind);
    row("GIFT description", "q.gift", "\n\nJust text.\n",
        "q.gift:3: refused: a description question (text without answers; a Vextor question is multiple choice with "
        "two to six answers)");
    row("GIFT cloze", "q.gift", "A {=b ~c ~d ~e} and {=f ~g}",
        "q.gift:1: refused: a cloze question (several sets of answers; a Vextor question is multiple choice with two "
        "to six answers)");
    // Seven answers is one more than the largest number allowed, 6.
    row("GIFT seven answers", "q.gift", "Q? {=a ~b ~c ~d ~e ~f ~g}", "q.gift:1: refused: 7 answers, a question needs 2 to 6");
    // The three weights add up to 100, so all three answers give credit, and a practice question
    // allows one or two.
    row("GIFT three of three correct", "q.gift", "Q? {~%33.3%a ~%33.3%b ~%33.4%c}",
        "q.gift:1: refused: 3 correct answers of 3; a practice question has one or two");
    // " A " matches "a" once spaces are trimmed and case is ignored, so answers 1 and 3 count as
    // the same.
    row("GIFT answers not all different", "q.gift", "Q?\n{=a\n~b\n~ A \n~d}", "q.gift:1: refused: answers 1 and 3 are the same");
    row("GIFT true/false with a picture in its feedback", "q.gift", "Q? {T#[html]<img src\\=\"a.png\">#Right}",
        "q.gift:1: refused: a picture in an answer's feedback; only the question text can show one");
    row("GIFT sound in the question", "q.gift", "[html]Listen: <audio src=\"clip.mp3\"></audio> What is it? " + four,
        "q.gift:1: refused: the question text has a sound (\"clip.mp3\"), which a Vextor question cannot carry");
    row("GIFT video in an answer", "q.gift", "[html]Q? {=<video src\\=\"v.mp4\"></video> ~b ~c ~d}",
        "q.gift:1: refused: an answer has a video (\"v.mp4\"), which a Vextor question cannot carry");
    row("GIFT no correct answer", "q.gift", "Q? {~a ~b ~%0%c ~%-50%d}", "q.gift:1: refused: no correct answer");
    row("GIFT one to choose, two credited", "q.gift", "Q? {=a ~%50%b ~c ~d}",
        "q.gift:1: refused: one answer to choose (=), but 2 answers give credit");
    row("GIFT empty answer", "q.gift", "Q? {=a ~ ~c ~d}", "q.gift:1: refused: answer 2 is empty");
    row("GIFT empty question", "q.gift", "::Title::" + four, "q.gift:1: refused: the question has no text");
    row("GIFT two pictures", "q.gift", "[html]<img src=\"a.png\"><img src=\"b.png\">Q? " + four,
        "q.gift:1: refused: 2 pictures in the question text; a question has one exhibit");
    row("GIFT picture in an answer", "q.gift", "[html]Q? {=<img src\\=\"a.png\"> ~b ~c ~d}",
        "q.gift:1: refused: a picture in an answer; only the question text can show one");
    // In GIFT, "\:" escapes the colon, so after unescaping the address is the web one shown in the
    // message.
    row("GIFT picture from the web", "q.gift", "[html]<img src=\"https\\://example.org/a.png\">Q? " + four,
        "q.gift:1: refused: the picture \"https://example.org/a.png\" is not in the file");
    row("GIFT picture above the folder", "q.gift", "[html]<img src=\"../outside.png\">Q? " + four,
        "q.gift:1: refused: the picture \"../outside.png\" is outside the input's folder or package");
    // link.png is the symbolic link that refusals() makes to outside.png in the folder above. A
    // name that stays in the folder can still point out of it.
    row("GIFT picture linked out of the folder", "q.gift", "[html]<img src=\"link.png\">Q? " + four,
        "q.gift:1: refused: the picture \"link.png\" is outside the input's folder");
    // pipe.png is a FIFO that refusals() creates. It has to be refused by its type, since opening
    // it to read would wait forever.
    row("GIFT picture that is a FIFO", "q.gift", "[html]<img src=\"pipe.png\">Q? " + four,
        "q.gift:1: refused: the picture \"pipe.png\" is not a file");
    // fifo.svg refers to the FIFO from inside. Making the SVG safe drops that <image> without
    // opening it, so this is a note and not a refusal.
    row("GIFT picture that names a FIFO", "q.gift", "[html]<img src=\"fifo.svg\">Q? " + four,
        "q.gift:1: note: the picture \"fifo.svg\" was made safe: its line 1: dropped <image> that refers to "
        "\"pipe.png\": only pictures embedded as data:image/png, jpeg or gif in base64 are kept");
    row("GIFT picture missing", "q.gift", "[html]<img src=\"none.png\">Q? " + four,
        "q.gift:1: refused: the picture \"none.png\" is not found beside the input");

    // Broken input.
    row("GIFT not UTF-8", "q.gift", "Q? " + four + "\n\nR\xff? " + four, "q.gift:3: the text is not UTF-8");
    row("GIFT unclosed answers", "q.gift", "Q?\n{=a ~b", "q.gift:2: the answers' { has no closing }");
    row("GIFT weight not a number", "q.gift", "Q? {\n=a\n~%x%b\n~c\n~d}",
        "q.gift:3: answer 2: a weight is written %50%");
    row("GIFT unclosed title", "q.gift", "::Title Q? " + four, "q.gift:1: the title's :: has no closing ::");
    row("GIFT data: picture not base64", "q.gift", "[html]<img src=\"data\\:image/png;base64,@@@\">Q? " + four,
        "q.gift:1: the picture's data: address does not decode");
    row("GIFT picture that is no picture", "q.gift", "[html]<img src=\"note.png\">Q? " + four,
        "q.gift:1: the picture \"note.png\" is not a PNG, JPEG, GIF or SVG picture");

    row("Aiken one option", "q.txt", "Q?\nA)a\nANSWER: A\n", "q.txt:1: refused: 1 answer, a question needs 2 to 6");
    row("Aiken no ANSWER line", "q.txt", "Q?\nA. a\nB. b\nC. c\nD. d\n", "q.txt:1: the question has no ANSWER: line");
    row("Aiken answer names no option", "q.txt", "Q?\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n",
        "q.txt:6: ANSWER: E names no option (A to D)");
    row("Aiken options out of order", "q.txt", "Q?\nA. a\nC. c\n", "q.txt:3: expected option B) or ANSWER:");

    row("Moodle true/false without its answers", "quiz.xml", moodleQuestion(u"truefalse"_s),
        "quiz.xml:3: refused: a true/false question needs the answers \"true\" and \"false\"");
    row("Moodle short answer", "quiz.xml", moodleQuestion(u"shortanswer"_s), "quiz.xml:3: refused: a short-answer" + kind);
    row("Moodle numerical", "quiz.xml", moodleQuestion(u"numerical"_s), "quiz.xml:3: refused: a numerical" + kind);
    row("Moodle matching", "quiz.xml", moodleQuestion(u"matching"_s), "quiz.xml:3: refused: a matching" + kind);
    row("Moodle essay", "quiz.xml", moodleQuestion(u"essay"_s), "quiz.xml:3: refused: an essay" + kind);
    row("Moodle cloze", "quiz.xml", moodleQuestion(u"multianswer"_s), "quiz.xml:3: refused: a cloze" + kind);
    row("Moodle ordering", "quiz.xml", moodleQuestion(u"ordering"_s), "quiz.xml:3: refused: an ordering" + kind);
    row("Moodle multiple true/false", "quiz.xml", moodleQuestion(u"mtf"_s),
        "quiz.xml:3: refused: a multiple true/false" + kind);
    row("Moodle kind of its own", "quiz.xml", moodleQuestion(u"wordle"_s), "quiz.xml:3: refused: a \"wordle\"" + kind);
    row("Moodle seven answers", "quiz.xml", moodle(multichoice(u"Q?"_s, answers({100, 0, 0, 0, 0, 0, 0}))),
        "quiz.xml:3: refused: 7 answers, a question needs 2 to 6");
    row("Moodle picture of the old format not in the file", "quiz.xml",
        moodle(u"<question type=\"multichoice\">\n<image>course/r1.png</image>\n<questiontext><text>Q?</text></questiontext>\n"_s
               + answers({100, 0}) + u"</question>"_s),
        "quiz.xml:4: refused: the picture \"course/r1.png\" is not in the file");
    // In Moodle XML the question text is HTML escaped as XML entities; once decoded it is an <a>
    // link to an mp3, which counts as a sound.
    row("Moodle link to a sound", "quiz.xml",
        moodle(multichoice(u"&lt;a href=\"@@PLUGINFILE@@/talk.mp3\"&gt;Listen&lt;/a&gt; What is said?"_s,
                           answers({100, 0, 0}))),
        "quiz.xml:4: refused: the question text has a sound (\"@@PLUGINFILE@@/talk.mp3\"), which a Vextor question "
        "cannot carry");
    row("Moodle not UTF-8", "quiz.xml", "<quiz>\n  <question type=\"essay\">caf\xe9</question>\n</quiz>",
        "quiz.xml:2:29: the text is not UTF-8");
    row("Moodle one to choose, two credited", "quiz.xml", moodle(multichoice(u"Q?"_s, answers({100, 50, 0, 0}))),
        "quiz.xml:3: refused: one answer to choose (<single>), but 2 answers give credit");
    row("Moodle picture not among the files", "quiz.xml",
        moodle(multichoice(u"&lt;img src=\"@@PLUGINFILE@@/x.png\"&gt;Q?"_s, answers({100, 0, 0, 0}))),
        "quiz.xml:4: refused: the picture \"@@PLUGINFILE@@/x.png\" is not among the files of the question");
    row("Moodle document type declaration", "quiz.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<quiz>&x;</quiz>",
        "quiz.xml:2: a document type declaration (<!DOCTYPE ...>) is refused");
    // Only the entities that XML itself defines are known, so &nbsp; is an XML error here even
    // though HTML knows it.
    row("Moodle entity not predefined", "quiz.xml", "<quiz>\n<question type=\"multichoice\">&nbsp;</question></quiz>",
        "quiz.xml:2: Entity 'nbsp' not declared.");
    row("Moodle base64 that does not decode", "quiz.xml",
        moodleQuestion(u"multichoice"_s, u"\n<file name=\"x.png\" encoding=\"base64\">iVBO!!</file>"_s),
        "quiz.xml:5: the file \"x.png\" does not decode as base64");
    // The base64 decodes, but the bytes are not any of the four kinds of picture. This is an error
    // about the input, not a refusal.
    row("Moodle picture that is no picture", "quiz.xml",
        moodle(QStringLiteral("<question type=\"multichoice\"><questiontext><text>&lt;img "
                              "src=\"@@PLUGINFILE@@/x.png\"&gt;Q?</text>\n<file name=\"x.png\" "
                              "encoding=\"base64\">aGVsbG8=</file></questiontext>\n")
               + answers({100, 0, 0, 0}) + QStringLiteral("</question>")),
        "quiz.xml:4: the picture \"x.png\" is not a PNG, JPEG, GIF or SVG picture");
    row("Moodle not well-formed", "quiz.xml", "<quiz>\n<question>\n</quiz>",
        "quiz.xml:3: Opening and ending tag mismatch.");
    row("Moodle not a quiz", "quiz.xml", "<html/>", "quiz.xml:1: not a Moodle XML file: the root element is not <quiz>");

    row("QTI text entry", "item.xml", qtiItem(u"<p><textEntryInteraction responseIdentifier=\"R\"/></p>"_s, QString()),
        "item.xml:7: refused: a text-entry" + kind);
    row("QTI two interactions", "item.xml",
        qtiItem(u"<choiceInteraction responseIdentifier=\"R\"/><choiceInteraction responseIdentifier=\"S\"/>"_s, QString()),
        "item.xml:2: refused: 2 interactions in one item; a question has one");
    row("QTI one to choose, two correct", "item.xml", choiceItem(1, u"<value>A</value><value>B</value>"_s),
        "item.xml:2: refused: one answer to choose (maxChoices=\"1\"), but 2 are correct");
    // Empty <correctResponse>: no choice is marked correct.
    row("QTI no correct response", "item.xml", choiceItem(1, QString()), "item.xml:2: refused: no correct answer");
    row("QTI graphic association", "item.xml",
        qtiItem(u"<graphicAssociateInteraction responseIdentifier=\"R\"/>"_s, QString()),
        "item.xml:7: refused: a graphic association" + kind);
    // An interaction element the reader does not know is named from its element name, split into
    // words: "fooBarInteraction" gives "a foo bar".
    row("QTI interaction of a later version", "item.xml", qtiItem(u"<p><fooBarInteraction/></p>"_s, QString()),
        "item.xml:7: refused: a foo bar" + kind);
    row("QTI video object", "item.xml",
        qtiItem(u"<p><object type=\"video/mp4\" data=\"clip.mp4\"/></p><choiceInteraction responseIdentifier=\"R\" "
                "maxChoices=\"1\"><simpleChoice identifier=\"A\">a</simpleChoice><simpleChoice identifier=\"B\">b"
                "</simpleChoice></choiceInteraction>"_s,
                u"<value>A</value>"_s),
        "item.xml:6: refused: the question text has a video (\"clip.mp4\"), which a Vextor question cannot carry");
    row("QTI not UTF-8", "item.xml", "<?xml version=\"1.0\"?>\n<assessmentItem>\xff</assessmentItem>",
        "item.xml:2:17: the text is not UTF-8");
    row("QTI a test on its own", "item.xml", "<assessmentTest identifier=\"t\" title=\"T\"/>",
        "item.xml:1: <assessmentTest> refers to items in a package: import the package (.zip) instead");

    // Packages: names that would leave the folder, links, sizes and counts.
    const auto package = [&](const char *name, const QList<ZipEntry> &entries, const char *expected) {
        // Problems with the package as a whole carry no line, only "p.zip: " before the message.
        row(name, "p.zip", zipOf(entries), QByteArray("p.zip: ") + expected);
    };
    const ZipEntry manifestEntry{"imsmanifest.xml", manifest};
    // A valid one-choice item, but the manifest names q.xml, so packages holding it still lack
    // their resource.
    const ZipEntry item{"item.xml", choiceItem(1, u"<value>A</value>"_s)};
    package("zip: a .. step", {manifestEntry, item, {"../evil.xml", "x"}},
            "the entry \"../evil.xml\" is refused: a \"..\" step");
    package("zip: a .. step inside", {manifestEntry, {"items/../../evil.xml", "x"}},
            "the entry \"items/../../evil.xml\" is refused: a \"..\" step");
    package("zip: an absolute path", {{"/etc/evil.xml", "x"}, manifestEntry},
            "the entry \"/etc/evil.xml\" is refused: an absolute path");
    package("zip: a drive letter", {{"C:/evil.xml", "x"}}, "the entry \"C:/evil.xml\" is refused: an absolute path");
    package("zip: a backslash", {{"..\\evil.xml", "x"}}, "the entry \"..\\evil.xml\" is refused: a backslash in an entry name");
    package("zip: a symbolic link", {manifestEntry, {"link.xml", "/etc/passwd", true}},
            "the entry \"link.xml\" is refused: a symbolic link");
    package("zip: unpacks too large", {manifestEntry, {"big.png", QByteArray(MaxUnpackedBytes, '\0')}},
            "the package unpacks to more than 64 MiB");
    // The manifest plus MaxArchiveEntries more entries is one entry over the limit, which the
    // message gives as 4096.
    QList<ZipEntry> many{manifestEntry};
    for (int i = 0; i < MaxArchiveEntries; ++i)
        many.append({"f" + QByteArray::number(i), "x"});
    package("zip: too many entries", many, "more than 4096 entries in the package");
    package("zip: no manifest", {item}, "no imsmanifest.xml: not a content package");
    row("zip: item not in the package", "p.zip", zipOf({manifestEntry}),
        "p.zip/imsmanifest.xml:4: refused: the resource \"q.xml\" is not in the package");
    row("zip: item that is not well-formed", "p.zip", zipOf({manifestEntry, {"q.xml", "<assessmentItem>\n<p>"}}),
        "p.zip/q.xml:2: refused: the item cannot be read: Premature end of document.");
    // A "..": picture address inside an item in a package is refused like one above the input's
    // folder.
    row("zip: picture above the package", "p.zip",
        zipOf({manifestEntry,
               {"q.xml", qtiItem(u"<p><img src=\"../x.png\"/></p><choiceInteraction responseIdentifier=\"R\" "
                                 "maxChoices=\"1\"><simpleChoice identifier=\"A\">a</simpleChoice><simpleChoice "
                                 "identifier=\"B\">b</simpleChoice><simpleChoice identifier=\"C\">c</simpleChoice>"
                                 "<simpleChoice identifier=\"D\">d</simpleChoice></choiceInteraction>"_s,
                                 u"<value>A</value>"_s)}}),
        "p.zip/q.xml:2: refused: the picture \"../x.png\" is outside the input's folder or package");
    // Bytes that are not a zip archive are reported with libzip's own reason in parentheses.
    row("zip: damaged", "p.zip", "PK\x03\x04 not really a zip", "p.zip: the zip file is damaged (Not a zip archive)");
}

// Every rule names its file and line; refusals (of a question that does not fit) are
// marked as such, errors (broken or unsafe input) are not.
void TestInterchange::refusals()
{
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);

    // The input's folder holds a picture that is no picture, and a link to one outside.
    QTemporaryDir dir;
    // The input's folder is "in", one level below the temporary folder, so outside.png is really
    // outside it.
    const QString folder = dir.filePath(QStringLiteral("in"));
    write(dir.filePath(QStringLiteral("outside.png")), png());
    // A file with a picture's name whose bytes are plain text.
    write(QDir(folder).filePath(QStringLiteral("note.png")), "just a note");
    // link.png lies inside the folder but points to the picture outside it.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside.png")), QDir(folder).filePath(QStringLiteral("link.png"))));
    // A FIFO: whatever opens it waits for a writer that never comes.
    QVERIFY(mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("pipe.png"))).constData(), 0600) == 0);
    // An SVG whose only content is an <image> that refers to the FIFO.
    write(QDir(folder).filePath(QStringLiteral("fifo.svg")),
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"><image href=\"pipe.png\"/></svg>");

    // Calls the reader directly, without the program. Pictures are looked up in `folder`, and the
    // row's format name has to be one that formatNamed knows, since its result is dereferenced.
    const Source source = read(*formatNamed(format), input, file, folderLookup(folder));
    QStringList problems;
    for (const Problem &problem : source.problems)
        problems.append(problem.text());
    // Exactly one problem per row: the reader must stop at it or find no other.
    QCOMPARE(problems, QStringList{expected});
    // The kind has to match the text. Refused exactly when the text says ": refused: ", a note
    // exactly when it says ": note: ", and neither for errors in the input.
    QCOMPARE(source.problems.first().kind == Problem::Refused, expected.contains(QLatin1String(": refused: ")));
    QCOMPARE(source.problems.first().kind == Problem::Note, expected.contains(QLatin1String(": note: ")));
}

// All or nothing, as the builder: one refused question keeps every file from being
// written, unless --skip-unsupported writes the others; the refusal is listed either way.
void TestInterchange::nothingIsWrittenWhenAQuestionIsRefused()
{
    QTemporaryDir dir;
    const QString input = fixture(QStringLiteral("moodle/export.xml"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString refusal = input + QStringLiteral(":143: refused: an essay question");

    // Without --skip-unsupported, the import fails with exit code 1 and the --out folder is not
    // even created.
    ProgramRun result = import({QStringLiteral("--from"), QStringLiteral("moodle-xml"), QStringLiteral("--out"), out, input});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(refusal), qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QStringLiteral("nothing written: 1 question(s) refused")), qPrintable(result.errors));
    QVERIFY(!QFileInfo::exists(out));

    // An input that is broken stops the import even with --skip-unsupported.
    const QString broken = dir.filePath(QStringLiteral("broken.gift"));
    write(broken, "Q? {=a ~b ~c ~d}\n\nR? {=a ~b");
    result = import({QStringLiteral("--from"), QStringLiteral("gift"), QStringLiteral("--skip-unsupported"),
                     QStringLiteral("--out"), out, broken});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(broken + QStringLiteral(":3: the answers' { has no closing }")),
             qPrintable(result.errors));
    QVERIFY(!QFileInfo::exists(out));

    // --name sets the names of the files written, as the file list below shows, but not the exam's
    // name.
    result = import({QStringLiteral("--from"), QStringLiteral("moodle-xml"), QStringLiteral("--skip-unsupported"),
                     QStringLiteral("--name"), QStringLiteral("Routing exam"), QStringLiteral("--out"), out, input});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.errors.contains(refusal), qPrintable(result.errors));
    // Sorted: "Routing exam-pool.yaml" comes before "Routing exam.yaml" because "-" sorts before
    // ".".
    QCOMPARE(filesBelow(out), (QStringList{QStringLiteral("Routing exam-pool.yaml"), QStringLiteral("Routing exam.yaml"),
                                           QStringLiteral("exhibits/dot.gif"),
                                           QStringLiteral("exhibits/show_interfaces.png")}));
    bank::Bank written;
    QStringList problems;
    QVERIFY(bank::load(QDir(out).filePath(QStringLiteral("Routing exam.yaml")), 4, &written, &problems));
    // The source's category names the exam, not --name.
    QCOMPARE(written.information.testName, QStringLiteral("Networking / Routing & Switching"));

    // A repeat of an earlier question is refused as the builder would refuse it.
    const QString twice = dir.filePath(QStringLiteral("twice.gift"));
    write(twice, "Q? {=a ~b ~c ~d}\n\n  q?  {=e ~f ~g ~h}\n");
    result = import({QStringLiteral("--from"), QStringLiteral("gift"), QStringLiteral("--out"), out, twice});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(twice + QStringLiteral(":3: refused: the question text repeats the question at ")
                                    + twice + QStringLiteral(":1")),
             qPrintable(result.errors));
}

// File names come from the inputs; none of them chooses where a file goes, and none
// overwrites a picture of another bank in the same folder.
void TestInterchange::namesFromTheInputStayInsideOut()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    // A file already in the output's exhibits folder, which no picture of the import may replace.
    write(QDir(out).filePath(QStringLiteral("exhibits/shot.png")), "a picture of another bank");
    const QByteArray picture = png();
    QString questions;
    // Names that climb out of the folder, are absolute, are hidden, contain backslashes, clash
    // with the planted file in another case, or have no Latin letters.
    const QStringList names{QStringLiteral("../../escape.png"), QStringLiteral("/etc/cron.d/x.png"),
                            QStringLiteral(".hidden.png"), QStringLiteral("a\\..\\b.png"), QStringLiteral("shot.png"),
                            QStringLiteral("SHOT.gif"), QStringLiteral("\u65e5\u672c.png")};
    for (int i = 0; i < names.size(); ++i) {
        // Each picture differs by a byte after its end, so none is taken for another.
        const QByteArray bytes = picture + QByteArray(i, ' ');
        questions += QStringLiteral("<question type=\"multichoice\"><questiontext format=\"html\"><text>"
                                    "&lt;img src=\"@@PLUGINFILE@@/%1\"&gt;Question %2?</text>"
                                    "<file name=\"%3\" path=\"/\" encoding=\"base64\">%4</file></questiontext>%5"
                                    "</question>\n")
                         // In one call: the encoded name's "%5C" is no place for an argument.
                         .arg(QString::fromUtf8(QUrl::toPercentEncoding(names.at(i), "/")), QString::number(i + 1),
                              names.at(i).toHtmlEscaped(), QString::fromLatin1(bytes.toBase64()),
                              answers({100, 0, 0, 0}));
    }
    write(dir.filePath(QStringLiteral("names.xml")), moodle(questions));
    const ProgramRun result = import({QStringLiteral("--from"), QStringLiteral("moodle-xml"), QStringLiteral("--out"), out,
                                   dir.filePath(QStringLiteral("names.xml"))});
    // No --skip-unsupported here, so exit code 0 means none of the seven questions was refused.
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // Base names only, in letters, digits, "-" and "_", with the ending of what the bytes
    // are; "shot" is another bank's picture already, so the new ones go beside it.
    QCOMPARE(filesBelow(dir.path()),
             (QStringList{QStringLiteral("names.xml"), QStringLiteral("out/exhibits/SHOT-3.png"),
                          QStringLiteral("out/exhibits/__.png"), QStringLiteral("out/exhibits/_hidden.png"),
                          QStringLiteral("out/exhibits/a____b.png"), QStringLiteral("out/exhibits/escape.png"),
                          QStringLiteral("out/exhibits/shot-2.png"), QStringLiteral("out/exhibits/shot.png"),
                          QStringLiteral("out/exhibits/x.png"), QStringLiteral("out/names.yaml")}));
    // The planted picture still has exactly the bytes written before the import.
    QCOMPARE(contents(QDir(out).filePath(QStringLiteral("exhibits/shot.png"))), QByteArray("a picture of another bank"));
    bank::Bank written;
    QStringList problems;
    // All seven questions load from the bank that was written, each with its renamed exhibit.
    QVERIFY(bank::load(QDir(out).filePath(QStringLiteral("names.yaml")), 7, &written, &problems));
}

void TestInterchange::inputFilesAreLimitedInSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.gift"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // resize makes a file of zero bytes one byte over MaxInputBytes, without writing the bytes one
    // by one.
    QVERIFY(file.resize(MaxInputBytes + 1));
    file.close();
    const ProgramRun result = import({QStringLiteral("--from"), QStringLiteral("gift"), QStringLiteral("--out"),
                                   dir.filePath(QStringLiteral("out")), path});
    QCOMPARE(result.exitCode, 1);
    // The size alone is enough to refuse the input, which the message gives as 32 MiB.
    QVERIFY2(result.errors.contains(path + QStringLiteral(": is larger than 32 MiB")), qPrintable(result.errors));
}

// An import over the bank of an earlier one replaces it while it is as written; once the
// exam maker has edited it (or wrote it by hand), it is kept under the date of its change.
void TestInterchange::reimportKeepsAnEditedBank()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("net.gift"));
    write(input, "Q? {=a ~b ~c ~d}\n\nT? {TRUE}\n");
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString bankFile = QDir(out).filePath(QStringLiteral("net.yaml"));
    const QString poolFile = QDir(out).filePath(QStringLiteral("net-pool.yaml"));
    const QStringList arguments{QStringLiteral("--from"), QStringLiteral("gift"), QStringLiteral("--out"), out, input};
    QCOMPARE(import(arguments).exitCode, 0);
    // The bank as the import writes it, kept to check the later replacement and the copy that is
    // kept.
    const QByteArray imported = contents(bankFile);

    // Unchanged: replaced, nothing kept.
    ProgramRun result = import(arguments);
    QCOMPARE(result.exitCode, 0);
    // With the files unchanged, nothing about an edit is printed on stdout, and no kept copy
    // appears.
    QVERIFY2(!result.output.contains(QLatin1String("edited")), qPrintable(result.output));
    QCOMPARE(filesBelow(out), (QStringList{QStringLiteral("net-pool.yaml"), QStringLiteral("net.yaml")}));

    // Edited: kept under the time of the edit; the pool, unchanged, is replaced.
    write(bankFile, imported + "# my note\n");
    QFile edited(bankFile);
    QVERIFY(edited.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The name of the kept copy is made from this modification time, in the form
    // name.edited-YYYY-MM-DD-HHMMSS.yaml.
    QVERIFY(edited.setFileTime(when, QFileDevice::FileModificationTime));
    edited.close();
    result = import(arguments);
    QCOMPARE(result.exitCode, 0);
    const QString kept = QDir(out).filePath(QStringLiteral("net.edited-2026-03-04-050607.yaml"));
    QVERIFY2(result.output.contains(bankFile + QStringLiteral(" was edited since it was imported: kept as ") + kept),
             qPrintable(result.output));
    QCOMPARE(contents(kept), imported + "# my note\n");
    // The bank is written afresh from the input; only the kept copy holds the edit.
    QCOMPARE(contents(bankFile), imported);
    QCOMPARE(filesBelow(out), (QStringList{QStringLiteral("net-pool.yaml"), QStringLiteral("net.edited-2026-03-04-050607.yaml"),
                                           QStringLiteral("net.yaml")}));

    // Written by hand (no checksum), with the same time: kept beside the first one kept.
    write(poolFile, "questions: []\n");
    QFile hand(poolFile);
    QVERIFY(hand.open(QIODevice::ReadWrite));
    QVERIFY(hand.setFileTime(when, QFileDevice::FileModificationTime));
    hand.close();
    result = import(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(contents(QDir(out).filePath(QStringLiteral("net-pool.edited-2026-03-04-050607.yaml"))),
             QByteArray("questions: []\n"));
}

// Putting the files in place fails at the second exhibit (its name is taken by a folder):
// the earlier bank stays as it was and nothing new is left, not the first exhibit, not a
// temporary file.
void TestInterchange::failureLeavesTheEarlierBank()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    write(QDir(out).filePath(QStringLiteral("q.yaml")), "the earlier bank\n");
    // A folder under the name of the second exhibit, so writing router.png fails after switch.png
    // could already have been placed.
    QVERIFY(QDir(out).mkpath(QStringLiteral("exhibits/router.png")));
    const QString input = dir.filePath(QStringLiteral("q.gift"));
    // Three questions: the first two show pictures and the third shows none.
    write(input, "[html]<img src=\"switch.png\">P? {=a ~b ~c ~d}\n\n"
                 "[html]<img src=\"router.png\">Q? {=a ~b ~c ~d}\n\nR? {=a ~b ~c}\n");
    // One extra byte makes switch.png differ from router.png, so they are not taken as one
    // picture.
    write(dir.filePath(QStringLiteral("switch.png")), png() + ' ');
    write(dir.filePath(QStringLiteral("router.png")), png());
    // Taken before the import. Any file left behind, hidden ones included, shows up in the
    // comparison afterwards.
    const QStringList before = filesBelow(dir.path());

    const ProgramRun result = import({QStringLiteral("--from"), QStringLiteral("gift"), QStringLiteral("--out"), out, input});
    QCOMPARE(result.exitCode, 1);
    // The message names the exhibit that could not be written.
    QVERIFY2(result.errors.contains(QStringLiteral("exhibits/router.png: cannot write")), qPrintable(result.errors));
    QCOMPARE(contents(QDir(out).filePath(QStringLiteral("q.yaml"))), QByteArray("the earlier bank\n"));
    QCOMPARE(filesBelow(dir.path()), before);
}

// The file written is never the bank read, nor one of its exhibits, by any name.
void TestInterchange::exportNeverOverwritesItsInput()
{
    QTemporaryDir dir;
    const QString bank = dir.filePath(QStringLiteral("bank.yaml"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("bank/roundtrip.yaml")), bank));
    // A second name for the same bank file, through a symbolic link.
    QVERIFY(QFile::link(bank, dir.filePath(QStringLiteral("link.gift"))));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("exhibits")));
    for (const QString &name : QDir(fixture(QStringLiteral("bank/exhibits"))).entryList(QDir::Files))
        QVERIFY(QFile::copy(fixture(QStringLiteral("bank/exhibits/") + name), dir.filePath(QStringLiteral("exhibits/") + name)));
    const QByteArray before = contents(bank);
    // Four ways to name a file that the export reads: the bank itself, the link, the bank's path
    // with a "./" step, and one of its exhibits. Each of them has to be refused.
    for (const QString &out : {bank, dir.filePath(QStringLiteral("link.gift")), dir.filePath(QStringLiteral("./bank.yaml")),
                               dir.filePath(QStringLiteral("exhibits/screen.png"))}) {
        const ProgramRun result = runProgram(QStringLiteral(VEXTOR_EXPORT),
                                             {QStringLiteral("--to"), QStringLiteral("gift"), QStringLiteral("--out"), out, bank});
        // Each attempt must fail with exit code 1 and say that nothing was written.
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.errors.contains(QLatin1String("nothing written")), qPrintable(result.errors));
    }
    QCOMPARE(contents(bank), before);
    QCOMPARE(contents(dir.filePath(QStringLiteral("exhibits/screen.png"))),
             contents(fixture(QStringLiteral("bank/exhibits/screen.png"))));
}

void TestInterchange::exportThenImportGivesTheSameBank_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("GIFT") << QStringLiteral("gift");
    QTest::newRow("Moodle XML") << QStringLiteral("moodle-xml");
}

void TestInterchange::exportThenImportGivesTheSameBank()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString source = fixture(QStringLiteral("bank/roundtrip.yaml"));
    // The output's ending is the format's name, so the later import writes exported.yaml, named
    // after the file's base name.
    const QString exported = dir.filePath(QStringLiteral("exported.") + format);
    ProgramRun result = runProgram(QStringLiteral(VEXTOR_EXPORT),
                         {QStringLiteral("--to"), format, QStringLiteral("--out"), exported, source});
    QCOMPARE(result.exitCode, 0);
    // Neither direction of the round trip may print anything to stderr.
    QCOMPARE(result.errors, QString());
    const QString out = dir.filePath(QStringLiteral("in"));
    result = import({QStringLiteral("--from"), format, QStringLiteral("--out"), out, exported});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, QString());

    bank::Bank before;
    bank::Bank after;
    QStringList problems;
    QVERIFY(bank::load(source, 0, &before, &problems));
    QVERIFY(bank::load(QDir(out).filePath(QStringLiteral("exported.yaml")), 0, &after, &problems));
    QCOMPARE(after.information.testName, before.information.testName);
    QMap<QString, QByteArray> beforeExhibits;
    QMap<QString, QByteArray> afterExhibits;
    // Questions are compared by position. value(i) gives an empty question when the imported bank
    // is shorter, so a missing question fails the comparison rather than reading past the end.
    for (int i = 0; i < before.questions.size(); ++i) {
        const QString name = before.questions.at(i).exhibit;
        QCOMPARE(after.questions.value(i).exhibit, name);
        QCOMPARE(after.questions.value(i).question, before.questions.at(i).question);
        QCOMPARE(after.questions.value(i).answers, before.questions.at(i).answers);
        QCOMPARE(after.questions.value(i).explanation, before.questions.at(i).explanation);
        if (name.isEmpty())
            continue;
        // An SVG comes back as the importer keeps it: made safe, which leaves a safe one as it was drawn.
        beforeExhibits.insert(name,
                              checkPicture(contents(QFileInfo(source).dir().filePath(QStringLiteral("exhibits/") + name))).data);
        afterExhibits.insert(name, contents(QDir(out).filePath(QStringLiteral("exhibits/") + name)));
    }
    QString difference;
    // Compares the questions together with their exhibits' bytes, and prints the first difference
    // found.
    QVERIFY2(sameQuestions(before, beforeExhibits, after, afterExhibits, &difference), qPrintable(difference));
    // Only the bank file is in the output folder, so the round trip writes no pool file.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("exported.yaml")});
}

// The tests need no GUI, so a core application is enough to run them.
QTEST_GUILESS_MAIN(TestInterchange)
#include "tst_interchange.moc"
