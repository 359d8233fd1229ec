/*
 * Runs print jobs through Qt's QPrinter. run either asks an installed responder for a PDF path
 * without showing a dialog, or shows QPrintDialog and clamps the chosen range to min_page ...
 * max_page. print_pages then opens one QPainter on the printer, wraps each page in a platform dc
 * and calls the page painter. It answers cancelled when the dialog is dismissed or the responder
 * gives an empty path. It answers failed when the painter cannot begin, a new page cannot be
 * started or the job cannot end.
 */
#include "platform/printing.h"

#include "platform/dc_qt.h"
#include "platform/host_widget.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace vemi::platform::printing {
namespace {

constexpr int pdf_resolution = 300;

std::shared_ptr<responder>& installed_print_responder()
{
    // A function-local static, so the slot exists on first use; set_responder and get_responder
    // both go through it.
    static std::shared_ptr<responder> r; // GUI thread
    return r;
}

// A PDF file is laid out on the whole sheet at 300 dpi.
void prepare_pdf_output(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(pdf_resolution);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

result print_pages(QPrinter& printer, int first, int last, const page_painter& paint)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return result::failed;
    // Images go into the file as they are (the toolkit would compress them
    // lossily otherwise).
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int n = first; n <= last; ++n) {
        // The printer is already on the first page, so newPage is needed only between pages.
        if (n != first && !printer.newPage()) {
            // The later pages never reach the printer: no "printed".
            painter.end();
            return result::failed;
        }
        page p;
        p.number = n;
        p.printable = {0, 0, area.width(), area.height()};
        p.dpi_x = printer.logicalDpiX();
        p.dpi_y = printer.logicalDpiY();
        // Saving and restoring around each page keeps one page's pen, clip or transform from
        // carrying into the next.
        painter.save();
        {
            // The inner block destroys the dc before restore, so it never outlives the page's
            // painter state.
            const std::unique_ptr<platform::dc> d = qt::make_dc(painter, true);
            // With no painter the pages are still started, so blank pages come out.
            if (paint)
                paint(*d, p);
        }
        painter.restore();
    }
    return painter.end() ? result::printed : result::failed;
}

} // namespace

responder::~responder() = default;

void set_responder(std::shared_ptr<responder> r) { installed_print_responder() = std::move(r); }

std::shared_ptr<responder> get_responder() { return installed_print_responder(); }

result run(window_handle owner, int min_page, int max_page, const page_painter& paint)
{
    // A maximum below the minimum is raised to it, so min 3 and max 1 print page 3 only.
    max_page = std::max(max_page, min_page);
    QPrinter printer(QPrinter::HighResolution);
    if (const auto& r = installed_print_responder()) {
        const std::wstring path = r->answer_pdf_path(min_page, max_page);
        if (path.empty())
            return result::cancelled;
        prepare_pdf_output(printer, QString::fromStdWString(path));
        return print_pages(printer, min_page, max_page, paint);
    }
    printer.setFromTo(min_page, max_page);
    QPrintDialog dialog(&printer, owner_widget_of(owner));
    dialog.setMinMax(min_page, max_page);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return result::cancelled;
    // When the user picks PDF in the dialog, the 300 dpi full-page layout is applied and the
    // chosen file name is kept.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        prepare_pdf_output(printer, printer.outputFileName());
    int first = min_page;
    int last = max_page;
    // With pages 1 to 10, an entry of 4 to 0 gives 4 to 10, because toPage 0 means up to max. An
    // entry of 12 to 15 gives 10 to 10. When all pages are chosen, or fromPage is 0, the whole
    // range prints.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage(), min_page, max_page);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() : max_page, first, max_page);
    }
    return print_pages(printer, first, last, paint);
}

} // namespace vemi::platform::printing
