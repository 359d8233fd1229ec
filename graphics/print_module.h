#pragma once

#include "core/object.h"
#include "platform/geometry.h"

#include <memory>

namespace vemi {

namespace platform {
class dc;
}

// What a print in progress tells the callbacks: the pages offered, the page
// being printed (1-based), its drawing rectangle in device pixels and the
// device's resolution.  prepare_printing_callback may change max_page.
struct print_info
{
    int min_page = 1;
    int max_page = 1;
    int current_page = 1;
    platform::rect draw_rect;
    int dpi_x = 0;
    int dpi_y = 0;
};

// The host a print module prints through: made at its first print, kept
// until close.
struct print_host_frame
{
    int serial = 0; // 1 for the first frame of a module, then 2 ...
};

// Printing on the platform's printers (and PDF files) with every drawing
// decision left to the client: the callbacks receive the module and reach
// their own data through `client`.  Absent callbacks: nothing is drawn, and
// the print goes on.  GUI thread.
class print_module : public base, public std::enable_shared_from_this<print_module>
{
public:
    using module_ptr = std::shared_ptr<print_module>;

    explicit print_module(std::shared_ptr<application> app) : base(std::move(app)) {}
    ~print_module() override = default;

    // Makes the host frame when there is none, then runs the print (the
    // print dialog, then every page through the callbacks); 1 when the
    // print command ran (printed or cancelled), 0 without host frame or
    // when the print failed.
    virtual int print() = 0;
    // Forgets the host frame (the next print makes a new one).
    virtual void close() = 0;

    int (*end_preview_callback)(const module_ptr&) = nullptr;
    void (*frame_created_callback)(const module_ptr&, print_host_frame&) = nullptr;
    void (*frame_destroyed_callback)(const module_ptr&, print_host_frame&) = nullptr;
    void (*prepare_dc_callback)(const module_ptr&, platform::dc&, print_info&) = nullptr;
    // 0 stops the print before the dialog.
    int (*prepare_printing_callback)(const module_ptr&, print_info&) = nullptr;
    void (*print_page_callback)(const module_ptr&, platform::dc&, print_info&) = nullptr;
    // 0: nothing is printed (print still answers 1).
    int (*before_print_callback)(const module_ptr&) = nullptr;
    void (*draw_callback)(const module_ptr&, platform::dc*) = nullptr;
    std::shared_ptr<object> client;
};

} // namespace vemi
