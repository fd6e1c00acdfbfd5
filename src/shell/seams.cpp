#include "seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusFrame>
#include <QInputDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QWidget>

namespace vextor {

namespace {

// The part of a window its controls take, where a maximized window leaves most of itself
// empty: the bounding rectangle of its visible controls, the whole window without any.
QRect contentArea(const QWidget *window)
{
    // A little of the window around the controls, so that their frames are not cut.
    constexpr int margin = 8;
    QRect area;
    for (const QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && child->isVisibleTo(window))
            area |= child->geometry();
    }
    if (area.isEmpty())
        return window->rect();
    return area.adjusted(-margin, -margin, margin, margin) & window->rect();
}

} // namespace

void renderOnPage(QWidget *window, QPainter &painter, const QRectF &page)
{
    // Where the keyboard is has no place on paper: the frame that follows the focus stays
    // off the page (a dark band around a whole text box otherwise).
    QList<QPointer<QFocusFrame>> focusFrames;
    for (QFocusFrame *frame : window->findChildren<QFocusFrame *>()) {
        if (frame->isVisible()) {
            frame->hide();
            focusFrames.append(frame);
        }
    }
    const auto showFrames = qScopeGuard([&focusFrames] {
        for (const QPointer<QFocusFrame> &frame : std::as_const(focusFrames)) {
            if (frame)
                frame->show();
        }
    });
    const QRect area = contentArea(window);
    if (area.isEmpty() || page.isEmpty())
        return;
    const qreal scale = qMin(page.width() / area.width(), page.height() / area.height());
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    // Rendered onto the printer's own painter, the window is drawn at the printer's
    // resolution: sharp however far it is enlarged, where an image of the screen would blur.
    window->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.restore();
}

QMessageBox::StandardButton QtDialogs::message(const QString &text, const QString &title,
                                               QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setWindowModality(Qt::ApplicationModal);
    return QMessageBox::StandardButton(box.exec());
}

QString QtDialogs::prompt(const QString &message, const QString &title, const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, message, QLineEdit::Normal,
                                               defaultText, &ok);
    return ok ? text : QStringLiteral("");
}

InstalledPrinters systemPrinters()
{
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

DefaultPrinter::DefaultPrinter(std::function<InstalledPrinters()> installed)
    : m_installed(std::move(installed))
{
}

bool DefaultPrinter::defaultPrinter(QPrinterInfo *info, QString *error) const
{
    const InstalledPrinters printers = m_installed();
    if (printers.defaultName.isEmpty()) {
        // Another printer than the default could send the page anywhere; the user chooses.
        *error = printers.names.isEmpty()
                     ? QStringLiteral("No printer is installed.")
                     : QStringLiteral("No default printer is set. Printers installed: %1. Set one as the default to "
                                      "print.")
                           .arg(printers.names.join(QStringLiteral(", ")));
        return false;
    }
    *info = QPrinterInfo::printerInfo(printers.defaultName);
    if (info->isNull()) {
        *error = QStringLiteral("The printer \"%1\" could not be found.").arg(printers.defaultName);
        return false;
    }
    return true;
}

bool DefaultPrinter::print(QWidget *window, QString *error)
{
    QPrinterInfo info;
    if (!defaultPrinter(&info, error))
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(window->windowTitle());
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("The printer \"%1\" could not be started.").arg(info.printerName());
        return false;
    }
    // The painter's origin is the top-left corner of the printable area.
    const QSize printable = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    renderOnPage(window, painter, QRectF(QPointF(0, 0), printable));
    if (!painter.end()) {
        *error = QStringLiteral("The page could not be sent to the printer \"%1\".").arg(info.printerName());
        return false;
    }
    return true;
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopLauncher::startProgram(const QString &program, const QStringList &arguments, QString *error)
{
    if (QProcess::startDetached(program, arguments))
        return true;
    if (error)
        *error = QStringLiteral("%1 could not be started.").arg(QFileInfo(program).fileName());
    return false;
}

QString QtDialogs::saveFileName(const QString &title, const QString &suggested, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}

ReportOutcome paintReport(QPagedPaintDevice &device, const ReportPage &drawPage)
{
    QPainter painter;
    if (!painter.begin(&device))
        return ReportOutcome::NotStarted;
    // The painter's origin is the top-left corner of the printable area.
    const QRectF page(0, 0, device.width(), device.height());
    for (int index = 0;; ++index) {
        painter.save();
        const bool more = drawPage(painter, page, index);
        painter.restore();
        if (!more)
            break;
        if (!device.newPage()) {
            painter.end();
            return ReportOutcome::NotFinished;
        }
    }
    return painter.end() ? ReportOutcome::Done : ReportOutcome::NotFinished;
}

bool DefaultPrinter::printReport(const QString &title, const ReportPage &drawPage, QString *error)
{
    QPrinterInfo info;
    if (!defaultPrinter(&info, error))
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    switch (paintReport(printer, drawPage)) {
    case ReportOutcome::Done:
        return true;
    case ReportOutcome::NotStarted:
        *error = QStringLiteral("The printer \"%1\" could not be started.").arg(info.printerName());
        return false;
    case ReportOutcome::NotFinished:
        break;
    }
    *error = QStringLiteral("The pages could not be sent to the printer \"%1\".").arg(info.printerName());
    return false;
}

void MemorySecretStore::read(const QString &name, Read done)
{
    done(failure.isEmpty() ? secrets.value(name) : QString(), failure);
}

void MemorySecretStore::write(const QString &name, const QString &secret, Done done)
{
    if (failure.isEmpty())
        secrets.insert(name, secret);
    done(failure);
}

void MemorySecretStore::remove(const QString &name, Done done)
{
    if (failure.isEmpty())
        secrets.remove(name);
    done(failure);
}

} // namespace vextor
