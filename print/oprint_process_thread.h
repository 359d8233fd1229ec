#pragma once

#include "core/runtime/thread.h"
#include "graphics/dicom_print_module.h"
#include "print/print_cell.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

class connection_response_base;
namespace db {
class dicom_printer_base;
template <typename Char>
class annotation_set_base;
}
namespace graphics {
class container_wnd;
class renderer;
} // namespace graphics
namespace platform {
class bitmap;
}

// What a DICOM print job takes from the print container and the printer
// selection.  Made on the GUI thread (print_job_of), so that the worker
// never reads the windows or the renderers on screen: the renderers are
// copies, in the container controller's order.
struct print_job
{
    int rows = 0;
    int columns = 0;
    std::vector<std::shared_ptr<graphics::renderer>> renderers;
    // The container's display switches.
    int show_dicom_info = 1;
    std::shared_ptr<db::annotation_set_base<wchar_t>> information_set;
    int show_overlays = 1;
    int show_rulers = 1;
    int show_annotations = 1;
    int filter = 1; // 1 linear, 0 nearest neighbour
    std::shared_ptr<db::dicom_printer_base> printer;
    int font_size = 10;
    int copies = 1;
    int original_resolution = 0;
    // Image box 0 of the source container on screen (x, y, width, height):
    // the view anchored images keep their place from.
    double reference_rect[4] = {0, 0, 0, 0};
};

// The job of `container` (may be null: an empty job); GUI thread.
print_job print_job_of(graphics::container_wnd* container);

// Receives the worker's responses (the progress window); any thread.
class print_response_sink
{
public:
    virtual ~print_response_sink();
    virtual void push_response(const std::shared_ptr<connection_response_base>& response) = 0;
};

// The worker of one DICOM print job: the whole job runs in on_start, on
// the worker; every response goes to the sink.  cancel may be called from
// any thread.  Always ends with exactly one final response, also without a
// module or when the job throws.
class oprint_process_thread : public core::thread
{
public:
    oprint_process_thread(std::shared_ptr<application> app, print_job job,
                          std::weak_ptr<print_response_sink> sink);
    ~oprint_process_thread() override;

    void on_start() override;
    void on_exit() override;
    // Sets the module's cancel flag; false until the module exists, when
    // the cancel is kept and given to the module once it is made.
    bool cancel();

    // The callbacks of the module (public for the tests).
    int count_pages() const;
    void get_page_grid(int& rows, int& columns) const;
    std::wstring make_image_file(int page, int cell, int& delete_after, int original_resolution,
                                 const print_box_size& size);
    void report_status(const std::shared_ptr<connection_response_base>& response);

private:
    // The 32-bit picture of a cell: the one of the previous cell when the
    // size is the same (every cell of a film is), so that its memory is
    // neither mapped nor cleared again; the renderer paints it all over.
    std::shared_ptr<platform::bitmap> cell_picture(int width, int height);

    print_job m_job;
    std::shared_ptr<platform::bitmap> m_cell_picture; // worker
    print_cell_scratch m_cell_scratch;                // worker
    std::weak_ptr<print_response_sink> m_sink;
    mutable std::mutex m_module_lock;
    std::shared_ptr<dicom_print_module> m_module; // guarded by m_module_lock
    bool m_cancel_asked = false;                  // guarded by m_module_lock
};

} // namespace vemi
