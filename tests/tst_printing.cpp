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
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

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

// The share of the first page's pixels that are not white.
double inkedShare(const QString &pdf, const QString &scratch)
{
    bool ok = false;
    const QString prefix = QDir(scratch).filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix},
        &ok);
    const QImage page(prefix + QStringLiteral(".png"));
    if (!ok || page.isNull())
        return -1;
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    qint64 inked = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            inked += line[x] < 240;
    }
    return double(inked) / (qint64(gray.width()) * gray.height());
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
    QTest::newRow("score sheet") << names::Form3 << QStringLiteral("cmdPrint");
    QTest::newRow("wrong-answer window") << names::wrongAnswerWindow(1) << QStringLiteral("cmdPrintQ");
}

void TestPrinting::printsAPage()
{
    QFETCH(QString, window);
    QFETCH(QString, button);

    // An exam ended with nothing ticked: every answer is wrong, so both windows have content.
    ExamRun exam(false);
    exam.startExam(1);
    exam.click(names::Form211, "cmdEndExam");
    QVERIFY(exam.visible(names::Form3));
    if (window != names::Form3)
        exam.click(names::Form3, "CmdAnswers");
    QVERIFY(exam.windows().isVisible(window));
    exam.t.dialogs().messages.clear();

    const QSet<QString> before = pdfFiles(m_folder);
    exam.t.printer().passOn = std::make_unique<DefaultPrinter>();
    exam.click(window, button.toLatin1().constData());
    QVERIFY2(exam.t.dialogs().messages.isEmpty(), qPrintable(exam.t.dialogs().texts().join(QLatin1Char('\n'))));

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
    const double inked = inkedShare(pdf, scratch.path());
    QFile::remove(pdf);
    QVERIFY2(inked > 0.01, qPrintable(QStringLiteral("the page is blank (%1 inked)").arg(inked)));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
