#pragma once

#include "core/object.h"

#include <functional>
#include <memory>
#include <string>

namespace vemi {

class connection_response_base;
namespace db {
class dicom_printer_base;
}

// The size of one image box of a film, in centimetres.
struct print_box_size
{
    double width = 0;
    double height = 0;
};

// Prints one job on one DICOM printer over one association, as a Basic
// Grayscale Print Management user.  The job asks its callbacks for the
// films, their grids and one image file per image box, and reports every
// step to the status callback (status 5 progress or error, then exactly one
// final response: 0 done, 1 failed, 4 cancelled).  print runs on the
// caller's thread (the print worker); set_cancelled and is_cancelled may be
// called from any thread.
class dicom_print_module : public base, public std::enable_shared_from_this<dicom_print_module>
{
public:
    using module_ptr = std::shared_ptr<dicom_print_module>;
    // Number of films.
    using page_count_fn = std::function<int(const module_ptr&)>;
    // Rows and columns of film `page`.
    using page_layout_fn = std::function<void(const module_ptr&, int page, int& rows, int& columns)>;
    // The image file of one box ("" for an empty box); `delete_after` set
    // to non-zero hands a temporary file to the module, which deletes it
    // after the film.
    using image_file_fn = std::function<std::wstring(const module_ptr&, int page, int box, int font_size,
                                                     int& delete_after, int original_resolution,
                                                     const print_box_size& size)>;
    using status_fn = std::function<void(const module_ptr&, const std::shared_ptr<connection_response_base>&)>;

    dicom_print_module(std::shared_ptr<application> app, std::shared_ptr<db::dicom_printer_base> printer);
    ~dicom_print_module() override;

    virtual int is_cancelled() const = 0;
    // 1 when no step failed (also after a cancel), else 0.
    virtual int print(int copies, int font_size, int original_resolution) = 0;
    virtual void set_cancelled(int flag) = 0;

    page_count_fn page_count_callback;
    page_layout_fn page_layout_callback;
    image_file_fn image_file_callback;
    status_fn status_callback;
    // The object driving the module; the callbacks reach their own data
    // through it.
    std::shared_ptr<void> client;
    std::shared_ptr<db::dicom_printer_base> printer;
};

} // namespace vemi
