// Real printing: the score sheet and a wrong-answer window go through the production
// printer to a CUPS queue that writes PDF files, and the page that comes out is looked at.
// ./test.sh starts cupsd and sets up the queue; where it could not, the test says why and
// skips: it never passes without a page printed.

#include "examdriver.h"
#include "seams.h"
#include "names.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace vextor;

namespace {

const QString queueVariable = QStringLiteral("VEXTOR_PDF_QUEUE");

QString pdfQueue()
{
    const QString name = qEnvironmentVariable(qPrintable(queueVariable));
    return name.isEmpty() ? QStringLiteral("VextorPDF") : name;
}

// Where the PDF backend writes the jobs of this user: its configuration's Out folder.
QString pdfFolder()
{
    QString out = QStringLiteral("${HOME}/PDF");
    QFile config(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (config.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression line(QStringLiteral("^\\s*Out\\s+(\\S.*?)\\s*$"));
        while (!config.atEnd()) {
            const auto match = line.match(QString::fromUtf8(config.readLine()));
            if (match.hasMatch())
                out = match.captured(1);
        }
    }
    return out.replace(QStringLiteral("${HOME}"), QDir::homePath());
}

QSet<QString> pdfFiles(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

QString run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page count of a finished PDF; 0 while it is still being written or unreadable.
int pageCount(const QString &pdf)
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto match = pages.match(info);
    return ok && match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The first page at `dpi` dots per inch, or a null image.
QImage pageImage(const QString &pdf, int dpi, const QString &scratch)
{
    bool ok = false;
    const QString prefix = QDir(scratch).filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-gray"), pdf, prefix},
        &ok);
    return ok ? QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8) : QImage();
}

// Darker than the windows' light grey (224): the controls, their frames and their text,
// not the window's own background around them.
bool inked(uchar pixel)
{
    return pixel < 208;
}

// The share of the page's pixels that show controls, and the rectangle they lie in.
double inkedShare(const QImage &page, QRect *extent)
{
    qint64 count = 0;
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (!inked(line[x]))
                continue;
            ++count;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    *extent = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    return double(count) / (qint64(page.width()) * page.height());
}

// How soft the page's dark strokes are: the pixels between the dark of text and lines and
// the grey of the labels, per dark pixel. Drawn at the page's resolution this stays under
// 1; an image of the screen enlarged to the page spreads every stroke over several grey
// pixels and gives 2.5 or more.
double softness(const QImage &page)
{
    qint64 dark = 0, between = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            dark += line[x] < 64;
            between += line[x] >= 64 && line[x] < 176;
        }
    }
    return dark ? double(between) / dark : 0;
}

// The printed words, when the page carries its text as text.
QString pageText(const QString &pdf)
{
    bool ok = false;
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), pdf, QStringLiteral("-")}, &ok);
    return ok ? text.simplified() : QString();
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsAPage_data();
    void printsAPage();

private:
    QString m_folder;
};

void TestPrinting::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    const QString queue = pdfQueue();
    // The queue is this process's default printer, whatever the machine's default is.
    qputenv("PRINTER", queue.toLocal8Bit());
    if (QPrinterInfo::printerInfo(queue).isNull())
        QSKIP(qPrintable(QStringLiteral("Real printing was not tried: there is no print queue \"%1\" (cupsd is not "
                                        "running, or the PDF queue was not set up; ./test.sh does both as root or "
                                        "with sudo, %2 names another queue).")
                             .arg(queue, queueVariable)));
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), queue);
    m_folder = pdfFolder();
    qInfo("Printing to the queue %s, which writes into %s", qPrintable(queue), qPrintable(m_folder));
}

void TestPrinting::printsAPage_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("words");  // printed on the page
    QTest::newRow("score sheet") << names::Form3 << controls::cmdPrint << QStringLiteral("Ann Lee");
    QTest::newRow("wrong-answer window") << names::wrongAnswerWindow(1) << controls::cmdPrintQ
                                         << QStringLiteral("Correct Answers With Explanations");
}

void TestPrinting::printsAPage()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QString, words);

    // An exam ended with nothing ticked: every answer is wrong, so both windows have content.
    ExamRun exam(false);
    exam.startExam(1);
    exam.click(names::Form211, controls::cmdEndExam);
    QVERIFY(exam.visible(names::Form3));
    if (window != names::Form3)
        exam.click(names::Form3, controls::CmdAnswers);
    QVERIFY(exam.windows().isVisible(window));
    // The candidate sees the window before printing it: its layouts have settled.
    QVERIFY(QTest::qWaitForWindowExposed(exam.windows().instance(window)->form()));
    QCoreApplication::processEvents();
    exam.t().dialogs().messages.clear();

    const QSet<QString> before = pdfFiles(m_folder);
    exam.t().printer().passOn = std::make_unique<DefaultPrinter>();
    exam.click(window, button.toLatin1().constData());
    QVERIFY2(exam.t().dialogs().messages.isEmpty(), qPrintable(exam.t().dialogs().texts().join(QLatin1Char('\n'))));

    // The queue writes the file once the job has gone through its filters.
    QString pdf;
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            const QSet<QString> added = pdfFiles(m_folder) - before;
            if (added.size() != 1)
                return false;
            pdf = QDir(m_folder).filePath(*added.begin());
            return pageCount(pdf) > 0;
        }(),
        qPrintable(QStringLiteral("no PDF appeared in %1; see /var/log/cups/error_log").arg(m_folder)), 120000);

    QCOMPARE(pageCount(pdf), 1);
    QTemporaryDir scratch;
    constexpr int dpi = 300;
    const QImage page = pageImage(pdf, dpi, scratch.path());
    const QString text = pageText(pdf);
    QFile::remove(pdf);
    QVERIFY(!page.isNull());
    QRect extent;
    const double share = inkedShare(page, &extent);
    QVERIFY2(share > 0.002, qPrintable(QStringLiteral("the page is blank (%1 inked)").arg(share)));

    // The window's controls fill the printable width, not a corner of the sheet.
    const QPageLayout layout = QPrinter(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution).pageLayout();
    const double printableWidth = layout.paintRect(QPageLayout::Inch).width() * dpi;
    const double widthShare = extent.width() / printableWidth;
    qInfo("%s: the print spans %.0f %% of the printable width at %d dpi", qPrintable(window), 100 * widthShare, dpi);
    QVERIFY2(widthShare >= 0.8, qPrintable(QStringLiteral("the print spans %1 % of the printable width")
                                               .arg(100 * widthShare, 0, 'f', 0)));

    // Drawn onto the page rather than as an image of the screen, the words are text, or
    // where the queue turns the page into an image of its own, sharp at its resolution.
    const double soft = softness(page);
    qInfo("text on the page: %s; softness at %d dpi: %.2f", text.contains(words) ? "yes" : "no", dpi, soft);
    QVERIFY2(text.contains(words) || soft < 1.5,
             qPrintable(QStringLiteral("\"%1\" is not text on the page, and its strokes are soft (%2)")
                            .arg(words).arg(soft, 0, 'f', 2)));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
