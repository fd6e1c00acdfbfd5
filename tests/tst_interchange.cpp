// Question banks from and to other formats: each reader on fixtures of its format, the
// rules for what is refused, the safety of what the importer writes, and the round trip
// out through GIFT and Moodle XML and in again.
#include "bankfolder.h"
#include "htmltext.h"
#include "testdatabase.h"

#include <QDir>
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

QString fixture(const QString &name)
{
    const QString path = QFINDTESTDATA(QStringLiteral("data/interchange/") + name);
    if (path.isEmpty())
        qFatal("no fixture %s", qPrintable(name));
    return path;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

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
    files.sort();
    return files;
}

// A zip package made with libzip, with names and links no packer of ours would write.
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    bool symlink = false;
};

QByteArray zipOf(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("package.zip")).toLocal8Bit();
    int error = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        qFatal("zip_open: %d", error);
    for (const ZipEntry &entry : entries) {
        // libzip reads the bytes when the archive is closed, before `entries` goes.
        zip_source_t *source = zip_source_buffer(zip, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index = zip_file_add(zip, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            qFatal("zip_file_add: %s", zip_strerror(zip));
        if (entry.symlink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    if (zip_close(zip) != 0)
        qFatal("zip_close: %s", zip_strerror(zip));
    return contents(QString::fromLocal8Bit(path));
}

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

QByteArray png()
{
    return contents(fixture(QStringLiteral("qti/images/router.png")));
}

} // namespace

class TestInterchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void htmlBecomesPlainText_data();
    void htmlBecomesPlainText();
    void readersMakeBanks_data();
    void readersMakeBanks();
    void refusals_data();
    void refusals();
    void nothingIsWrittenWhenAQuestionIsRefused();
    void namesFromTheInputStayInsideOut();
    void inputFilesAreLimitedInSize();
    void exportThenImportGivesTheSameBank_data();
    void exportThenImportGivesTheSameBank();
};

void TestInterchange::htmlBecomesPlainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("keepLineBreaks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("images");

    QTest::newRow("paragraphs and breaks") << "<p>One</p><p>Two<br>Three</p>" << false << "One\nTwo\nThree\n" << QStringList();
    QTest::newRow("other tags dropped") << "A <b>bold</b> <span style='x'>and</span> <i>it</i>" << false
                                        << "A bold and it" << QStringList();
    QTest::newRow("entities") << "&lt;a&gt; &amp; &quot;&apos; &copy; &#169; &#x263A; &eacute;" << false
                              << "<a> & \"' \u00a9 \u00a9 \u263a \u00e9" << QStringList();
    QTest::newRow("unknown entity stays") << "AT&T &nosuch; &#xZZ;" << false << "AT&T &nosuch; &#xZZ;" << QStringList();
    QTest::newRow("white space folds") << "  a \n\t b  " << false << "a b" << QStringList();
    QTest::newRow("references do not fold") << "a&nbsp;&nbsp;b&#9;c" << false << "a\u00a0\u00a0b\tc" << QStringList();
    QTest::newRow("line breaks kept") << "a\nb <br> c" << true << "a\nb\nc" << QStringList();
    QTest::newRow("pre keeps blanks") << "<pre>  x\n  y</pre>z" << false << "  x\n  y\nz" << QStringList();
    QTest::newRow("a lone < is text") << "a < b and c<d" << false << "a < b and c<d" << QStringList();
    QTest::newRow("comments and scripts") << "a<!-- <p>x</p> --><script>alert('<p>')</script><style>p{}</style>b"
                                          << false << "ab" << QStringList();
    QTest::newRow("images") << "<p>See <img src=\"@@PLUGINFILE@@/a%20b.png\" alt=\"x\"/> and <IMG SRC='c.png'></p>"
                            << false << "See and\n" << QStringList{u"@@PLUGINFILE@@/a%20b.png"_s, u"c.png"_s};
    QTest::newRow("table cells") << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>" << false
                                 << "a b\nc\n" << QStringList();
    QTest::newRow("unclosed tag is text") << "x <b" << false << "x <b" << QStringList();
}

void TestInterchange::htmlBecomesPlainText()
{
    QFETCH(QString, html);
    QFETCH(bool, keepLineBreaks);
    QFETCH(QString, text);
    QFETCH(QStringList, images);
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

void TestInterchange::readersMakeBanks_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("refused");           // lines on stderr, FILE standing for the input
    QTest::addColumn<Exhibits>("exhibits");  // written file -> fixture with its bytes

    QTest::newRow("GIFT: escapes, weights, formats, comments, category")
        << "gift" << "gift/escapes.gift" << QStringList() << Exhibits();
    QTest::newRow("GIFT: byte-order mark, Windows line ends") << "gift" << "gift/crlf_bom.gift" << QStringList()
                                                              << Exhibits();
    QTest::newRow("Aiken: byte-order mark, Windows line ends, two-line question")
        << "aiken" << "aiken/crlf_bom.txt" << QStringList() << Exhibits();
    QTest::newRow("Aiken: both option styles") << "aiken" << "aiken/plain.txt" << QStringList() << Exhibits();
    QTest::newRow("Moodle XML: CDATA, entities, base64 and data: pictures, nested categories")
        << "moodle-xml" << "moodle/export.xml"
        << QStringList{u"FILE:132: refused: a true/false question (a Vextor question is multiple choice with four "
                       "answers)"_s}
        << Exhibits{{u"show_interfaces.png"_s, u"expected/exhibits/show_interfaces.png"_s},
                    {u"dot.gif"_s, u"expected/exhibits/dot.gif"_s}};
    QTest::newRow("QTI: a single item with its picture beside it")
        << "qti" << "qti/item.xml" << QStringList() << Exhibits{{u"router.png"_s, u"qti/images/router.png"_s}};
    QTest::newRow("QTI: a content package")
        << "qti" << "qti/package.zip"
        << QStringList{u"FILE/items/q2.xml:5: refused: a text-entry question (a Vextor question is multiple choice "
                       "with four answers)"_s}
        << Exhibits{{u"topology.jpg"_s, u"qti/package/images/topology.jpg"_s}};
}

// Each fixture becomes the bank in expected/<fixture>.yaml, a valid bank, with its pictures
// written byte for byte.
void TestInterchange::readersMakeBanks()
{
    QFETCH(QString, format);
    QFETCH(QString, input);
    QFETCH(QStringList, refused);
    QFETCH(Exhibits, exhibits);

    QTemporaryDir out;
    const QString path = fixture(input);
    const ProgramRun result = import({QStringLiteral("--from"), format, QStringLiteral("--skip-unsupported"),
                                   QStringLiteral("--out"), out.path(), path});
    QCOMPARE(result.exitCode, 0);
    QStringList errors = result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : refused)
        line.replace(QLatin1String("FILE"), path);
    QCOMPARE(errors, refused);

    const QString bankFile = out.filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".yaml"));
    const QString expected = fixture(QStringLiteral("expected/") + QFileInfo(input).fileName() + QStringLiteral(".yaml"));
    QCOMPARE(QString::fromUtf8(contents(bankFile)), QString::fromUtf8(contents(expected)));
    bank::Bank loaded;
    QStringList problems;
    QVERIFY2(bank::load(bankFile, 0, &loaded, &problems), qPrintable(problems.join(QLatin1Char('\n'))));

    QStringList written = filesBelow(out.path());
    written.removeAll(QFileInfo(bankFile).fileName());
    QStringList wanted;
    for (auto it = exhibits.cbegin(); it != exhibits.cend(); ++it) {
        wanted.append(QStringLiteral("exhibits/") + it.key());
        QCOMPARE(contents(out.filePath(QStringLiteral("exhibits/") + it.key())), contents(fixture(it.value())));
    }
    QCOMPARE(written, wanted);
}

void TestInterchange::refusals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");  // the one problem, as "file:line: message"

    // The format goes by the file: quiz.xml is Moodle XML, item.xml and p.zip QTI.
    const auto row = [](const char *name, const char *fileName, const QByteArray &input, const QByteArray &expected) {
        const QString file = QString::fromUtf8(fileName);
        const QString format = file.endsWith(QLatin1String(".gift")) ? QStringLiteral("gift")
                               : file.endsWith(QLatin1String(".txt")) ? QStringLiteral("aiken")
                               : file == QLatin1String("quiz.xml")     ? QStringLiteral("moodle-xml")
                                                                       : QStringLiteral("qti");
        QTest::newRow(name) << format << file << input << QString::fromUtf8(expected);
    };
    const QByteArray kind = " question (a Vextor question is multiple choice with four answers)";
    const QByteArray four = "{=a ~b ~c ~d}";

    // Questions of another kind, or another shape.
    row("GIFT true/false", "q.gift", "// c\n::T::A hub is a layer 1 device. {TRUE#Yes}\n",
        "q.gift:2: refused: a true/false" + kind);
    row("GIFT short answer", "q.gift", "Name it. {=DNS =Domain Name System}", "q.gift:1: refused: a short-answer" + kind);
    row("GIFT numerical", "q.gift", "How many bits? {#32:0}", "q.gift:1: refused: a numerical" + kind);
    row("GIFT matching", "q.gift", "Match. {=a -> 1 =b -> 2 =c -> 3}", "q.gift:1: refused: a matching" + kind);
    row("GIFT essay", "q.gift", "Write. {}", "q.gift:1: refused: a essay" + kind);
    row("GIFT description", "q.gift", "\n\nJust text.\n", "q.gift:3: refused: a description (text without answers)" + kind);
    row("GIFT cloze", "q.gift", "A {=b ~c ~d ~e} and {=f ~g}", "q.gift:1: refused: a cloze (several sets of answers)" + kind);
    row("GIFT three answers", "q.gift", "Q? {=a ~b ~c}", "q.gift:1: refused: 3 answers, a question needs 4");
    row("GIFT five answers", "q.gift", "Q? {=a ~b ~c ~d ~e}", "q.gift:1: refused: 5 answers, a question needs 4");
    row("GIFT no correct answer", "q.gift", "Q? {~a ~b ~%0%c ~%-50%d}", "q.gift:1: refused: no correct answer");
    row("GIFT one to choose, two credited", "q.gift", "Q? {=a ~%50%b ~c ~d}",
        "q.gift:1: refused: one answer to choose (=), but 2 answers give credit");
    row("GIFT empty answer", "q.gift", "Q? {=a ~ ~c ~d}", "q.gift:1: refused: answer 2 is empty");
    row("GIFT empty question", "q.gift", "::Title::" + four, "q.gift:1: refused: the question has no text");
    row("GIFT two pictures", "q.gift", "[html]<img src=\"a.png\"><img src=\"b.png\">Q? " + four,
        "q.gift:1: refused: 2 pictures in the question text; a question has one exhibit");
    row("GIFT picture in an answer", "q.gift", "[html]Q? {=<img src\\=\"a.png\"> ~b ~c ~d}",
        "q.gift:1: refused: a picture in an answer; only the question text can show one");
    row("GIFT picture from the web", "q.gift", "[html]<img src=\"https\\://example.org/a.png\">Q? " + four,
        "q.gift:1: refused: the picture \"https://example.org/a.png\" is not in the file");
    row("GIFT picture above the folder", "q.gift", "[html]<img src=\"../outside.png\">Q? " + four,
        "q.gift:1: refused: the picture \"../outside.png\" is outside the input's folder or package");
    row("GIFT picture linked out of the folder", "q.gift", "[html]<img src=\"link.png\">Q? " + four,
        "q.gift:1: refused: the picture \"link.png\" is outside the input's folder");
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

    row("Aiken three options", "q.txt", "Q?\nA. a\nB. b\nC. c\nANSWER: A\n", "q.txt:1: refused: 3 answers, a question needs 4");
    row("Aiken no ANSWER line", "q.txt", "Q?\nA. a\nB. b\nC. c\nD. d\n", "q.txt:1: the question has no ANSWER: line");
    row("Aiken answer names no option", "q.txt", "Q?\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n",
        "q.txt:6: ANSWER: E names no option (A to D)");
    row("Aiken options out of order", "q.txt", "Q?\nA. a\nC. c\n", "q.txt:3: expected option B) or ANSWER:");

    row("Moodle true/false", "quiz.xml", moodleQuestion(u"truefalse"_s), "quiz.xml:3: refused: a true/false" + kind);
    row("Moodle short answer", "quiz.xml", moodleQuestion(u"shortanswer"_s), "quiz.xml:3: refused: a short-answer" + kind);
    row("Moodle numerical", "quiz.xml", moodleQuestion(u"numerical"_s), "quiz.xml:3: refused: a numerical" + kind);
    row("Moodle matching", "quiz.xml", moodleQuestion(u"matching"_s), "quiz.xml:3: refused: a matching" + kind);
    row("Moodle essay", "quiz.xml", moodleQuestion(u"essay"_s), "quiz.xml:3: refused: a essay" + kind);
    row("Moodle cloze", "quiz.xml", moodleQuestion(u"multianswer"_s), "quiz.xml:3: refused: a cloze" + kind);
    row("Moodle five answers", "quiz.xml", moodle(multichoice(u"Q?"_s, answers({100, 0, 0, 0, 0}))),
        "quiz.xml:3: refused: 5 answers, a question needs 4");
    row("Moodle one to choose, two credited", "quiz.xml", moodle(multichoice(u"Q?"_s, answers({100, 50, 0, 0}))),
        "quiz.xml:3: refused: one answer to choose (<single>), but 2 answers give credit");
    row("Moodle picture not among the files", "quiz.xml",
        moodle(multichoice(u"&lt;img src=\"@@PLUGINFILE@@/x.png\"&gt;Q?"_s, answers({100, 0, 0, 0}))),
        "quiz.xml:3: refused: the picture \"@@PLUGINFILE@@/x.png\" is not among the files of the question");
    row("Moodle document type declaration", "quiz.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<quiz>&x;</quiz>",
        "quiz.xml:2: a document type declaration (<!DOCTYPE ...>) is refused");
    row("Moodle entity not predefined", "quiz.xml", "<quiz>\n<question type=\"multichoice\">&nbsp;</question></quiz>",
        "quiz.xml:2: Entity 'nbsp' not declared.");
    row("Moodle base64 that does not decode", "quiz.xml",
        moodleQuestion(u"multichoice"_s, u"\n<file name=\"x.png\" encoding=\"base64\">iVBO!!</file>"_s),
        "quiz.xml:5: the file \"x.png\" does not decode as base64");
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
    row("QTI no correct response", "item.xml", choiceItem(1, QString()), "item.xml:2: refused: no correct answer");
    row("QTI a test on its own", "item.xml", "<assessmentTest identifier=\"t\" title=\"T\"/>",
        "item.xml:1: <assessmentTest> refers to items in a package: import the package (.zip) instead");

    // Packages: names that would leave the folder, links, sizes and counts.
    const auto package = [&](const char *name, const QList<ZipEntry> &entries, const char *expected) {
        row(name, "p.zip", zipOf(entries), QByteArray("p.zip: ") + expected);
    };
    const ZipEntry manifestEntry{"imsmanifest.xml", manifest};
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
    QList<ZipEntry> many{manifestEntry};
    for (int i = 0; i < MaxArchiveEntries; ++i)
        many.append({"f" + QByteArray::number(i), "x"});
    package("zip: too many entries", many, "more than 4096 entries in the package");
    package("zip: no manifest", {item}, "no imsmanifest.xml: not a content package");
    row("zip: item not in the package", "p.zip", zipOf({manifestEntry}),
        "p.zip/imsmanifest.xml:4: the resource \"q.xml\" is not in the package");
    row("zip: picture above the package", "p.zip",
        zipOf({manifestEntry,
               {"q.xml", qtiItem(u"<p><img src=\"../x.png\"/></p><choiceInteraction responseIdentifier=\"R\" "
                                 "maxChoices=\"1\"><simpleChoice identifier=\"A\">a</simpleChoice><simpleChoice "
                                 "identifier=\"B\">b</simpleChoice><simpleChoice identifier=\"C\">c</simpleChoice>"
                                 "<simpleChoice identifier=\"D\">d</simpleChoice></choiceInteraction>"_s,
                                 u"<value>A</value>"_s)}}),
        "p.zip/q.xml:2: refused: the picture \"../x.png\" is outside the input's folder or package");
    row("zip: damaged", "p.zip", "PK\x03\x04 not really a zip", "p.zip: not a zip package: Not a zip archive");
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
    const QString folder = dir.filePath(QStringLiteral("in"));
    write(dir.filePath(QStringLiteral("outside.png")), png());
    write(QDir(folder).filePath(QStringLiteral("note.png")), "just a note");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside.png")), QDir(folder).filePath(QStringLiteral("link.png"))));

    const Source source = read(*formatNamed(format), input, file, folderLookup(folder));
    QStringList problems;
    for (const Problem &problem : source.problems)
        problems.append(problem.text());
    QCOMPARE(problems, QStringList{expected});
    QCOMPARE(source.problems.first().kind == Problem::Refused, expected.contains(QLatin1String(": refused: ")));
}

// All or nothing, as the builder: one refused question keeps every file from being
// written, unless --skip-unsupported writes the others; the refusal is listed either way.
void TestInterchange::nothingIsWrittenWhenAQuestionIsRefused()
{
    QTemporaryDir dir;
    const QString input = fixture(QStringLiteral("moodle/export.xml"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString refusal = input + QStringLiteral(":132: refused: a true/false question");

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

    result = import({QStringLiteral("--from"), QStringLiteral("moodle-xml"), QStringLiteral("--skip-unsupported"),
                     QStringLiteral("--name"), QStringLiteral("Routing exam"), QStringLiteral("--out"), out, input});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.errors.contains(refusal), qPrintable(result.errors));
    QCOMPARE(filesBelow(out), (QStringList{QStringLiteral("Routing exam.yaml"), QStringLiteral("exhibits/dot.gif"),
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
    write(QDir(out).filePath(QStringLiteral("exhibits/shot.png")), "a picture of another bank");
    const QByteArray picture = png();
    QString questions;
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
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // Base names only, in letters, digits, "-" and "_", with the ending of what the bytes
    // are; "shot" is another bank's picture already, so the new ones go beside it.
    QCOMPARE(filesBelow(dir.path()),
             (QStringList{QStringLiteral("names.xml"), QStringLiteral("out/exhibits/SHOT-3.png"),
                          QStringLiteral("out/exhibits/__.png"), QStringLiteral("out/exhibits/_hidden.png"),
                          QStringLiteral("out/exhibits/a____b.png"), QStringLiteral("out/exhibits/escape.png"),
                          QStringLiteral("out/exhibits/shot-2.png"), QStringLiteral("out/exhibits/shot.png"),
                          QStringLiteral("out/exhibits/x.png"), QStringLiteral("out/names.yaml")}));
    QCOMPARE(contents(QDir(out).filePath(QStringLiteral("exhibits/shot.png"))), QByteArray("a picture of another bank"));
    bank::Bank written;
    QStringList problems;
    QVERIFY(bank::load(QDir(out).filePath(QStringLiteral("names.yaml")), 7, &written, &problems));
}

void TestInterchange::inputFilesAreLimitedInSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.gift"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(MaxInputBytes + 1));
    file.close();
    const ProgramRun result = import({QStringLiteral("--from"), QStringLiteral("gift"), QStringLiteral("--out"),
                                   dir.filePath(QStringLiteral("out")), path});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(path + QStringLiteral(": is larger than 32 MiB")), qPrintable(result.errors));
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
    const QString exported = dir.filePath(QStringLiteral("exported.") + format);
    ProgramRun result = runProgram(QStringLiteral(VEXTOR_EXPORT),
                         {QStringLiteral("--to"), format, QStringLiteral("--out"), exported, source});
    QCOMPARE(result.exitCode, 0);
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
    for (int i = 0; i < before.questions.size(); ++i) {
        const QString name = before.questions.at(i).exhibit;
        QCOMPARE(after.questions.value(i).exhibit, name);
        QCOMPARE(after.questions.value(i).question, before.questions.at(i).question);
        QCOMPARE(after.questions.value(i).answers, before.questions.at(i).answers);
        QCOMPARE(after.questions.value(i).explanation, before.questions.at(i).explanation);
        if (name.isEmpty())
            continue;
        beforeExhibits.insert(name, contents(QFileInfo(source).dir().filePath(QStringLiteral("exhibits/") + name)));
        afterExhibits.insert(name, contents(QDir(out).filePath(QStringLiteral("exhibits/") + name)));
    }
    QString difference;
    QVERIFY2(sameQuestions(before, beforeExhibits, after, afterExhibits, &difference), qPrintable(difference));
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("exported.yaml")});
}

QTEST_GUILESS_MAIN(TestInterchange)
#include "tst_interchange.moc"
