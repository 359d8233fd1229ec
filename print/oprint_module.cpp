/*
 * Runs a platform print job for a print module: print makes the host frame on first use, lets the
 * client veto the job, then runs the platform print dialog and pages, reporting a failure to the
 * user. Each page refreshes the shared print_info before the client callbacks draw it. close drops
 * the host frame after telling the client.
 */
#include "print/oprint_module.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "platform/dc.h"
#include "platform/printing.h"

namespace vemi {

oprint_module::~oprint_module() = default;

int oprint_module::print()
{
    // Held for the whole call so every callback receives a live pointer to this module.
    const module_ptr self = shared_from_this();
    if (!m_frame) {
        m_frame = std::make_unique<print_host_frame>();
        // Counts the frames this module has made: the frame created after a close gets the next
        // number, e.g. 1 and then 2.
        m_frame->serial = ++m_frames_made;
        if (frame_created_callback)
            frame_created_callback(self, *m_frame);
    }
    // A veto ends the call quietly with 1, the same value as a finished job.
    if (before_print_callback && !before_print_callback(self))
        return 1;
    // A cancelled dialog counts as success; only a failed job reaches the message below.
    if (run_standard_print() != platform::printing::result::failed)
        return 1;
    // Pages that never reached the printer: the user is told so.
    if (const auto app = get_application())
        app->show_message_box(nullptr, app->get_localisation_table()["DICOM_PRINT_MODULE_ERR_PAGE_PRINT"],
                              app->get_localisation_table()["GEN_OK"], L"", L"", 0);
    return 0;
}

void oprint_module::close()
{
    if (!m_frame)
        return;
    if (frame_destroyed_callback)
        frame_destroyed_callback(shared_from_this(), *m_frame);
    m_frame.reset();
}

platform::printing::result oprint_module::run_standard_print()
{
    const module_ptr self = shared_from_this();
    print_info info;
    // A false from the preparation callback means no dialog opens and no error is shown.
    if (prepare_printing_callback && !prepare_printing_callback(self, info))
        return platform::printing::result::cancelled;
    // The page range comes from the preparation callback; the lambda captures info by reference,
    // so each page overwrites the page fields in the same struct before the callbacks run in this
    // order: prepare_dc, print_page, draw.
    return platform::printing::run(owner_window, info.min_page, info.max_page,
                            [&](platform::dc& d, const platform::printing::page& page) {
                                info.current_page = page.number;
                                info.draw_rect = page.printable;
                                info.dpi_x = page.dpi_x;
                                info.dpi_y = page.dpi_y;
                                if (prepare_dc_callback)
                                    prepare_dc_callback(self, d, info);
                                if (print_page_callback)
                                    print_page_callback(self, d, info);
                                if (draw_callback)
                                    draw_callback(self, &d);
                            });
}

} // namespace vemi
