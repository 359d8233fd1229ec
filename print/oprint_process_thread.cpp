/*
 * Prints a window's layout on a DICOM printer from a worker thread. print_job_of takes a snapshot
 * of the window: its grid, copies of its visible renderers and its display switches. The worker
 * creates the DICOM print module for the job's printer, wires the module's callbacks back to
 * itself, and starts the print; the module then asks for the page count, the grid and one image
 * file per cell, and its status responses are passed on to a sink held weakly. Cancel requests
 * pass through m_module_lock and can arrive before the module exists.
 */
#include "print/oprint_process_thread.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/graphic_manager.h"
#include "graphics/image.h"
#include "graphics/print_manager.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"
#include "print/print_cell.h"
#include "sources/connection_response_base.h"

namespace vemi {

// Hidden renderers are skipped and the rest are cloned, so later changes in the window do not
// reach the job; a null container gives an empty job.
print_job print_job_of(graphics::container_wnd* container)
{
    print_job job;
    if (!container)
        return job;
    container->get_matrix(job.rows, job.columns);
    std::shared_ptr<graphics::container_controller> controller;
    container->get_controller(controller);
    if (auto* list = controller ? controller->get_renderers() : nullptr)
        for (const auto& r : *list)
            if (r && !r->is_hidden())
                if (auto copy = r->clone())
                    job.renderers.push_back(std::move(copy));
    // Returns the switch and also fills the job's information set.
    job.show_dicom_info = container->get_dicom_annotations_shown(&job.information_set);
    job.show_overlays = container->get_overlays_shown();
    job.show_rulers = container->get_rulers_shown();
    job.show_annotations = container->get_graphics_shown();
    job.filter = container->get_filter_mode();
    return job;
}

print_response_sink::~print_response_sink() = default;

oprint_process_thread::oprint_process_thread(std::shared_ptr<application> app, print_job job,
                                             std::weak_ptr<print_response_sink> sink)
    : core::thread(std::move(app)), m_job(std::move(job)), m_sink(std::move(sink))
{
}

oprint_process_thread::~oprint_process_thread() = default;

void oprint_process_thread::on_start()
{
    const auto app = get_application();
    const auto manager = app ? app->get_print_manager() : nullptr;
    std::shared_ptr<dicom_print_module> module =
        manager && m_job.printer ? manager->create_dicom_print_module(m_job.printer) : nullptr;
    if (!module) {
        // Nothing would answer: the window still gets an error and its end.
        auto error = std::make_shared<connection_response_base>(-1);
        error->status = response_part;
        error->error_code = 101;
        error->parameters().set_string(L"info1", app ? app->get_localisation_table()["GEN_ERR_INTERNAL"] : std::wstring());
        report_status(error);
        auto final = std::make_shared<connection_response_base>(-1);
        final->status = response_failure;
        final->error_code = 101;
        report_status(final);
        return;
    }
    {
        // A Cancel pressed before the module existed is handed to it now.
        std::lock_guard<std::mutex> guard(m_module_lock);
        m_module = module;
        if (m_cancel_asked)
            module->set_cancelled(1);
    }
    // The module holds the worker weakly through the callbacks: the worker
    // owns the module, never the other way round.
    const std::weak_ptr<thread> weak_self = shared_from_this();
    // The lambda returns null once the worker is gone, and each callback then answers with a
    // neutral value: 0 pages, an unchanged grid, an empty path, or no report.
    auto self = [weak_self] { return std::static_pointer_cast<oprint_process_thread>(weak_self.lock()); };
    module->page_count_callback = [self](const dicom_print_module::module_ptr&) {
        const auto t = self();
        return t ? t->count_pages() : 0;
    };
    module->page_layout_callback = [self](const dicom_print_module::module_ptr&, int, int& rows, int& columns) {
        if (const auto t = self())
            t->get_page_grid(rows, columns);
    };
    module->image_file_callback = [self](const dicom_print_module::module_ptr&, int page, int cell, int,
                                         int& delete_after, int original_resolution, const print_box_size& size) {
        const auto t = self();
        return t ? t->make_image_file(page, cell, delete_after, original_resolution, size) : std::wstring();
    };
    module->status_callback = [self](const dicom_print_module::module_ptr&,
                                     const std::shared_ptr<connection_response_base>& response) {
        if (const auto t = self())
            t->report_status(response);
    };
    // The copies, font size and resolution all come from the job as taken at creation.
    module->print(m_job.copies, m_job.font_size, m_job.original_resolution);
}

// The module is released under the lock, so a concurrent cancel sees either the module or null.
void oprint_process_thread::on_exit()
{
    core::thread::on_exit();
    std::lock_guard<std::mutex> guard(m_module_lock);
    m_module.reset();
}

// Returns false when no module exists yet; the request is still recorded and applied in on_start.
bool oprint_process_thread::cancel()
{
    std::lock_guard<std::mutex> guard(m_module_lock);
    m_cancel_asked = true;
    if (!m_module)
        return false;
    m_module->set_cancelled(1);
    return true;
}

int oprint_process_thread::count_pages() const
{
    const int cells = m_job.rows * m_job.columns;
    if (cells <= 0)
        return 0;
    // Rounds up: 7 renderers on a 2×2 grid give (7 + 3) / 4 = 2 pages, 9 give 3, none give 0.
    return int((m_job.renderers.size() + std::size_t(cells) - 1) / std::size_t(cells));
}

void oprint_process_thread::get_page_grid(int& rows, int& columns) const
{
    rows = m_job.rows;
    columns = m_job.columns;
}

namespace {

// Fonts, switches, camera and output kind of the copy drawn into a cell.
void dress_cell_renderer(application& app, graphics::renderer& r, const print_job& job, const print_cell_size& size,
                         double text_scale)
{
    // Truncated: 12 points at a scale of 1.5 gives 18, and at 1.3 gives 15.
    const int text_size = int(job.font_size * text_scale);
    const int white = int(0xFFFFFFFFu);
    // Both font kinds are set to white at the scaled size; an empty face falls back to the
    // application's default font for kind 0 and the annotation font for kind 1.
    for (int kind = 0; kind < 2; ++kind) {
        int size_now = 0;
        int colour = 0;
        std::wstring face = r.get_font(kind, &size_now, &colour);
        if (face.empty())
            face = kind == 0 ? app.get_default_font() : app.get_annotation_font();
        r.set_font(kind, face, text_size, &white);
    }
    graphics::renderer::annotation_set_ptr own;
    r.get_show_dicom_info(&own);
    r.set_show_dicom_info(1, own);
    r.set_show_annotations(1);
    r.set_show_rulers(1);
    r.set_show_overlays(1);
    // The job's switches are applied last and decide what the printed cell shows.
    r.set_show_dicom_info(job.show_dicom_info, job.information_set);
    r.set_show_overlays(job.show_overlays);
    r.set_show_rulers(job.show_rulers);
    r.set_show_annotations(job.show_annotations);
    r.set_smoothing(job.filter);
    // True size sets the zoom from the cell's physical width; otherwise the camera is fitted from
    // the job's reference rectangle to the cell's pixel size.
    if (size.true_size)
        r.set_zoom(size.physical_width, 0, 0, 1); // the cell is physical_width centimetres wide
    else
        anchor_print_camera(r, job.reference_rect[2], job.reference_rect[3], size.width, size.height);
    r.set_mode(3, text_scale);
}

} // namespace

// The renderer index is rows × columns × page + cell: on a 2×3 grid, page 1, cell 2 gives 8. An
// index outside the job's renderers yields an empty path.
std::wstring oprint_process_thread::make_image_file(int page, int cell, int& delete_after, int original_resolution,
                                                    const print_box_size& box)
{
    // Cleared first so that every early return tells the module there is no file to delete.
    delete_after = 0;
    const long long n = (long long)m_job.rows * m_job.columns * page + cell;
    if (n < 0 || n >= (long long)m_job.renderers.size())
        return {};
    const auto app = get_application();
    const auto& r = m_job.renderers[std::size_t(n)];
    if (!app || !r)
        return {};
    const auto item = r->get_current_image();
    const auto image = item ? item->get_opened_image() : nullptr;
    const auto source = image ? image->get_file() : nullptr;
    if (!image || !source)
        return {};
    const print_cell_size size = size_print_cell(describe_print_source(*image), box, original_resolution);
    const auto manager = app->get_graphic_manager();
    // Cells are drawn only with the driver registered as "GDIPLUS"; without it, or with an empty
    // cell size, no file is made.
    const auto registered = manager ? manager->find_driver(L"GDIPLUS") : nullptr;
    const auto driver = registered ? registered->create_instance() : nullptr;
    if (!driver || size.width <= 0 || size.height <= 0)
        return {};
    // One bitmap is reused across cells of the same size.
    auto picture = cell_picture(size.width, size.height);
    const double text_scale = print_text_scale(size);
    dress_cell_renderer(*app, *r, m_job, size, text_scale);
    if (!draw_print_renderer(driver, r, picture))
        return {};
    const auto dicom = app->get_dicom_manager();
    const std::wstring path = dicom ? app->make_temporary_path() : std::wstring();
    const std::wstring written = dicom ? write_print_cell_file(*dicom, source, *picture, size, path, &m_cell_scratch) : std::wstring();
    // 1 only when a file was written, so the module removes the temporary files it was given.
    delete_after = written.empty() ? 0 : 1;
    return written;
}

std::shared_ptr<platform::bitmap> oprint_process_thread::cell_picture(int width, int height)
{
    // Cells of the same size reuse the bitmap; a new size replaces it.
    if (!m_cell_picture || m_cell_picture->width() != width || m_cell_picture->height() != height) {
        m_cell_picture.reset(); // the old picture goes before the new one is made
        m_cell_picture =
            std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    }
    return m_cell_picture;
}

void oprint_process_thread::report_status(const std::shared_ptr<connection_response_base>& response)
{
    // Responses are dropped once the sink has gone.
    if (const auto sink = m_sink.lock())
        sink->push_response(response);
}

} // namespace vemi
