// Banks from other formats all the way to an exam: a Moodle XML export with pictures and a
// GIFT file go through vextor-import and the builder (--edition, no blueprint: an imported
// bank has no objectives) into each edition's database file, and the program takes a whole
// exam on it. The inputs are made here, one question after
// another, with the things exports hold: HTML, entities, CDATA, several right answers,
// pictures of each kind, a true/false question, which the practice pool takes, and
// questions of other kinds, which are left out.
#include "wholeexam.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vextor;

namespace {

// A picture of `size` in `format`, different for every `seed`.
QByteArray picture(const QSize &size, const char *format, int seed)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), QColor::fromHsv(seed * 37 % 360, 200, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray gif()
{
    QFile file(QFINDTESTDATA("data/mkdb/exhibits/small.gif"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no GIF fixture");
    return file.readAll();
}

// A word no other question has: the questions made here share their wording, and the
// builder refuses near-repeats within an exam.
QString own(int question, int part)
{
    return QStringLiteral("w%1x%2").arg(question).arg(part);
}

QString answer(double fraction, const QString &text, const QString &format = QStringLiteral("html"))
{
    return QStringLiteral("    <answer fraction=\"%1\" format=\"%2\"><text><![CDATA[%3]]></text>"
                          "<feedback format=\"html\"><text></text></feedback></answer>\n")
        .arg(fraction)
        .arg(format, text);
}

// A Moodle XML export of `count` multiple-choice questions (and two of other kinds).
QByteArray moodleExport(int count)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
                                 "  <question type=\"category\"><category><text>$course$/top/Imported "
                                 "practice</text></category></question>\n");
    for (int i = 1; i <= count; ++i) {
        QString text = QStringLiteral("<p>Moodle question %1 on %2 %3 %4: which answer is right &amp; why?</p>")
                           .arg(QString::number(i), own(i, 0), own(i, 1), own(i, 2));
        QString files;
        const auto addPicture = [&](const QString &name, const QByteArray &bytes) {
            text += QStringLiteral("<p><img src=\"@@PLUGINFILE@@/%1\" alt=\"\"></p>").arg(name);
            files += QStringLiteral("<file name=\"%1\" path=\"/\" encoding=\"base64\">%2</file>")
                         .arg(name, QString::fromLatin1(bytes.toBase64()));
        };
        if (i % 10 == 1)
            addPicture(QStringLiteral("diagram-%1.png").arg(i), picture(QSize(800, 500), "PNG", i));
        else if (i % 10 == 4)
            addPicture(QStringLiteral("photo-%1.jpg").arg(i), picture(QSize(320, 200), "JPG", i));
        else if (i % 10 == 7)
            addPicture(QStringLiteral("icon-%1.gif").arg(i), gif());
        xml += QStringLiteral("  <question type=\"multichoice\">\n    <name><text>Q%1</text></name>\n"
                              "    <questiontext format=\"html\"><text><![CDATA[%2]]></text>%3</questiontext>\n"
                              "    <generalfeedback format=\"html\"><text>Because of rule %1.</text></generalfeedback>\n")
                   .arg(i)
                   .arg(text, files);
        if (i % 3 == 0) {
            xml += QStringLiteral("    <single>false</single>\n") + answer(50, QStringLiteral("<b>first</b> ") + own(i, 3))
                   + answer(-100, QStringLiteral("second ") + own(i, 4))
                   + answer(50, QStringLiteral("third &lt;3&gt; ") + own(i, 5))
                   + answer(-100, QStringLiteral("fourth ") + own(i, 6), QStringLiteral("plain_text"));
        } else {
            xml += QStringLiteral("    <single>true</single>\n") + answer(0, QStringLiteral("first ") + own(i, 3))
                   + answer(100, QStringLiteral("second<br>line ") + own(i, 4))
                   + answer(0, QStringLiteral("third ") + own(i, 5)) + answer(0, QStringLiteral("fourth ") + own(i, 6));
        }
        xml += QStringLiteral("  </question>\n");
        if (i == 5)
            xml += QStringLiteral("  <question type=\"truefalse\"><questiontext><text>A hub repeats bits.</text>"
                                  "</questiontext><answer fraction=\"100\"><text>true</text></answer>"
                                  "<answer fraction=\"0\"><text>false</text></answer></question>\n");
    }
    xml += QStringLiteral("  <question type=\"essay\"><questiontext><text>Left out too.</text></questiontext>"
                          "</question>\n</quiz>\n");
    return xml.toUtf8();
}

// A GIFT file of `count` questions; its pictures are files beside it or data: addresses.
QByteArray giftFile(int count, const QDir &folder)
{
    QString gift = QStringLiteral("// A GIFT file\n$CATEGORY: $course$/top/Demo practice\n\n");
    for (int i = 1; i <= count; ++i) {
        QString text = QStringLiteral("::Q%1::[html]<p>GIFT question %1 on %2 %3 %4\\: which one \\= right?</p>")
                           .arg(QString::number(i), own(i, 0), own(i, 1), own(i, 2));
        if (i % 5 == 1) {
            const QString name = QStringLiteral("pictures/screen-%1.png").arg(i);
            QFile file(folder.filePath(name));
            if (!folder.mkpath(QStringLiteral("pictures")) || !file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(name));
            file.write(picture(QSize(600, 420), "PNG", i));
            text += QStringLiteral("<img src\\=\"%1\">").arg(name);
        } else if (i % 5 == 3) {
            text += QStringLiteral("<img src\\=\"data\\:image/jpeg;base64,%1\">")
                        .arg(QString::fromLatin1(picture(QSize(200, 100), "JPG", i).toBase64()).replace(
                            QLatin1Char('='), QLatin1String("\\=")));
        }
        gift += text;
        if (i % 4 == 0)
            gift += QStringLiteral("{\n~%50%first %2\n~%50%second %3\n~%-100%third %4\n~%-100%fourth %5\n####Rule %1.\n}\n\n")
                        .arg(QString::number(i), own(i, 3), own(i, 4), own(i, 5), own(i, 6));
        else
            gift += QStringLiteral("{\n~first %1#No.\n~second %2\n=third %3#Yes.\n~fourth %4\n}\n\n")
                        .arg(own(i, 3), own(i, 4), own(i, 5), own(i, 6));
    }
    gift += QStringLiteral("::Pool::A hub repeats bits. {TRUE}\n\n::Left out::Explain why. {}\n");
    return gift.toUtf8();
}

} // namespace

class TestImportExam : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importedBankTakesAnExam_data();
    void importedBankTakesAnExam();
};

void TestImportExam::importedBankTakesAnExam_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("format");
    QTest::newRow("full edition from a Moodle XML export") << false << QStringLiteral("moodle-xml");
    QTest::newRow("demo edition from a GIFT file") << true << QStringLiteral("gift");
}

void TestImportExam::importedBankTakesAnExam()
{
    QFETCH(bool, demo);
    QFETCH(QString, format);
    const EditionProfile &profile = demo ? demoEdition() : fullEdition();
    QTemporaryDir dir;
    const QDir work(dir.path());
    const QString input = work.filePath(format == QLatin1String("gift") ? QStringLiteral("practice.gift")
                                                                        : QStringLiteral("practice.xml"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(format == QLatin1String("gift") ? giftFile(profile.examLength, work) : moodleExport(profile.examLength));
    file.close();

    const QString bank = work.filePath(QStringLiteral("bank"));
    ProgramRun result = runProgram(QStringLiteral(VEXTOR_IMPORT), {QStringLiteral("--from"), format,
                                                                    QStringLiteral("--skip-unsupported"),
                                                                    QStringLiteral("--out"), bank, input});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // The questions of other kinds are listed, with their line, and left out.
    QCOMPARE(result.errors.count(QStringLiteral(": refused: an essay question")), 1);
    QVERIFY2(result.errors.startsWith(input + QLatin1Char(':')), qPrintable(result.errors));

    const QString database = work.filePath(QStringLiteral("shipped/") + profile.databaseFile);
    QVERIFY(work.mkpath(QStringLiteral("shipped")));
    // As the shipped files are built: the edition gives the exam length and the viewer's box.
    result = runProgram(QStringLiteral(VEXTOR_MKDB),
                        {QStringLiteral("--edition"), demo ? QStringLiteral("demo") : QStringLiteral("full"),
                         QStringLiteral("--exhibits"), QDir(bank).filePath(QStringLiteral("exhibits")), database,
                         QStringLiteral(VEXTOR_SCHEMA_FILE), QDir(bank).filePath(QStringLiteral("practice.yaml")),
                         QStringLiteral("--pool"), QDir(bank).filePath(QStringLiteral("practice-pool.yaml"))});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    {
        // The true/false question is in the practice pool, its two answers and key with it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pool"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery query(QStringLiteral("SELECT question, answer1, answer2, answer3, correctanswer1, correctanswer2 "
                                       "FROM practice"),
                        db);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("A hub repeats bits."));
        QCOMPARE(query.value(1).toString(), QStringLiteral("True"));
        QCOMPARE(query.value(2).toString(), QStringLiteral("False"));
        QVERIFY(query.value(3).isNull());
        QCOMPARE(query.value(4).toInt(), 1);
        QCOMPARE(query.value(5).toInt(), 0);
        QVERIFY(!query.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pool"));
    // The larger pictures are drawn smaller, within the least scale.
    QVERIFY2(result.errors.contains(QStringLiteral("to fit the exhibit viewer")), qPrintable(result.errors));

    takeWholeExam(profile, work.filePath(QStringLiteral("shipped")), 1);
}

QTEST_MAIN(TestImportExam)
#include "tst_importexam.moc"
