/*
 * Test doubles for the seams an Application is built with. The fake dialogs, printer and launcher
 * record every call and give scripted answers, and StandIn windows count how often their form is
 * made. TestApp hands the Application these fakes together with a seeded random source, an
 * in-memory secret store and a clock read from its own `now`. It keeps raw pointers to each fake
 * after handing over ownership, so tests can script and inspect them while the Application lives.
 * Process-wide set-up (message filter, font substitutions, focus style) runs once, however many
 * TestApps are made.
 */
#include "testsupport.h"

#include "exhibitnavigation.h"
#include "focusstyle.h"
#include "programicon.h"
#include "ui.h"

#include <QPainter>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTest>
#include <QWidget>

namespace vextor {

QMessageBox::StandardButton FakeDialogs::message(const QString &text, const QString &title,
                                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                                 QMessageBox::StandardButton defaultButton)
{
    // Recorded before anything else, so onMessage and a forwarded call both see the message
    // already listed.
    messages.append({text, title, buttons, icon, defaultButton});
    if (onMessage)
        onMessage(messages.last());
    if (passOn)
        return passOn->message(text, title, buttons, icon, defaultButton);
    // Scripted answers are used in order, one per message.
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Without a script the lowest-valued button offered is pressed: for Yes | No that is Yes
    // (0x4000 before 0x10000). With no buttons, Ok.
    for (int bit = 0; bit < 32; ++bit) {
        if (buttons & (1u << bit))
            return QMessageBox::StandardButton(1u << bit);
    }
    return QMessageBox::Ok;
}

QString FakeDialogs::prompt(const QString &message, const QString &title, const QString &defaultText)
{
    prompts.append({message, title, defaultText});
    if (promptAnswers.isEmpty())
        return defaultText;
    const QString answer = promptAnswers.takeFirst();
    // A null entry in the script comes back as an empty but non-null string; with the script used
    // up, the default text is accepted.
    return answer.isNull() ? QStringLiteral("") : answer;
}

QString FakeDialogs::saveFileName(const QString &title, const QString &, const QString &)
{
    saveTitles.append(title);
    // With no scripted name the result is a null string.
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QStringList FakeDialogs::texts() const
{
    QStringList result;
    for (const Message &m : messages)
        result.append(m.text);
    return result;
}

bool FakePrinter::print(QWidget *window, QString *error)
{
    // A set failure wins over everything: nothing is forwarded or recorded.
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    // A forwarded printer that fails stops the recording too.
    if (passOn && !passOn->print(window, error))
        return false;
    printed.append(window->windowTitle());
    if (!pdfPath.isEmpty()) {
        QPdfWriter writer(pdfPath);
        QPainter painter(&writer);
        // The window is drawn over the whole PDF page.
        renderOnPage(window, painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())));
    }
    return true;
}

bool FakePrinter::printReport(const QString &title, const ReportPage &drawPage, QString *error)
{
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    if (passOn && !passOn->printReport(title, drawPage, error))
        return false;
    reports.append(title);
    int pages = 0;
    if (!pdfPath.isEmpty()) {
        QPdfWriter writer(pdfPath);
        writer.setResolution(reportDpi);
        // Pages are counted in the callback, as paintReport asks for them.
        if (paintReport(writer, [&](QPainter &painter, const QRectF &page, int index) {
                ++pages;
                return drawPage(painter, page, index);
            }) != ReportOutcome::Done) {
            *error = QStringLiteral("cannot write %1").arg(pdfPath);
            return false;
        }
    } else {
        // A4 at the resolution asked, margins of 10 mm, as a printer's page would be.
        const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                 QPageLayout::Millimeter);
        const QRect full = layout.fullRectPixels(reportDpi);
        const QRect paint = layout.paintRectPixels(reportDpi);
        QImage image(full.size(), QImage::Format_RGB32);
        // Dots per inch to dots per metre: 300 dpi gives 11811.
        image.setDotsPerMeterX(qRound(reportDpi / 0.0254));
        image.setDotsPerMeterY(qRound(reportDpi / 0.0254));
        // The increment runs after the last page too, so `pages` ends as the number drawn: a
        // one-page report gives 1. Each page is indexed from 0.
        for (bool more = true; more; ++pages) {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(paint.topLeft());
            more = drawPage(painter, QRectF(QPointF(0, 0), QSizeF(paint.size())), pages);
            painter.end();
            // Only the first keptPages pages are kept as images; the rest are just counted.
            if (pages < keptPages)
                reportPages.append(image.copy());
            // A report that never ends would be a fault of its own.
            if (pages > 10000) {
                *error = QStringLiteral("the report does not end");
                return false;
            }
        }
    }
    reportPageCounts.append(pages);
    return true;
}

bool FakeLauncher::openUrl(const QUrl &url)
{
    urls.append(url);
    return openSucceeds;
}

bool FakeLauncher::startProgram(const QString &program, const QStringList &arguments, QString *error)
{
    started.append(QStringList{program} + arguments);
    // The error text is written only when asked for and only on failure.
    if (!startSucceeds && error)
        *error = QStringLiteral("cannot start %1").arg(program);
    return startSucceeds;
}

// `loads` may be null, as from addStandIns.
StandIn::StandIn(Application &app, const QString &name, int *loads)
    : Window(app, name)
    , m_loads(loads)
{
}

void StandIn::Picture1_Click()
{
    openExhibit(*this, diagram1);
}

QWidget *StandIn::createForm()
{
    // Counts each form creation, that is each load, not each StandIn made.
    if (m_loads)
        ++*m_loads;
    return newForm(Frame::Maximized, name());
}

void addStandIns(Windows &windows, const QStringList &names)
{
    for (const QString &name : names)
        windows.add(name, [name](Application &a) { return new StandIn(a, name); });
}

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns about every raise() and size hint; nothing to learn there.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Every other message goes to the handler that was installed before this one.
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

TestApp::TestApp(const EditionProfile &profile, const QString &folder, quint32 seed,
                 std::unique_ptr<KeyStore> keyStore)
{
    // Runs once per process, however many TestApps are built.
    static const bool once = [] {
        previousHandler = qInstallMessageHandler(quietOffscreen);
        // The faces the program shows its windows in, as main() maps them.
        ui::installFontSubstitutions();
        installFocusStyle();
        return true;
    }();
    Q_UNUSED(once);
    installProgramIcon();
    Application::Seams seams;
    auto dialogs = std::make_unique<FakeDialogs>();
    auto printer = std::make_unique<FakePrinter>();
    auto launcher = std::make_unique<FakeLauncher>();
    auto random = std::make_unique<StandardRandomSource>(seed);
    auto secrets = std::make_unique<MemorySecretStore>();
    // Raw pointers are taken before the fakes move into the seams.
    m_dialogs = dialogs.get();
    m_printer = printer.get();
    m_launcher = launcher.get();
    m_random = random.get();
    m_secrets = secrets.get();
    seams.dialogs = std::move(dialogs);
    seams.printer = std::move(printer);
    seams.launcher = std::move(launcher);
    seams.random = std::move(random);
    seams.secrets = std::move(secrets);
    // Each read returns the current `now`, so a test moves time by assigning to it.
    seams.now = [this] { return now; };
    seams.keyStore = std::move(keyStore);
    m_app = std::make_unique<Application>(profile, folder, std::move(seams));
    QObject::connect(m_app.get(), &Application::ended, [this] { ended = true; });
}

TestApp::~TestApp()
{
    // The Application goes first, then the deletes it posted are delivered.
    m_app.reset();
    // Windows and controls go with deferred deletes; let them go before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace vextor
