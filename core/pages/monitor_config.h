#pragma once

#include "core/object.h"
#include "core/pages/page_window.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class page;
class monitor;

// A rectangle of the desktop in pixels: the top-left corner and the size.
struct monitor_rect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// What the application core asks of the viewer's monitor windows, monitors
// and monitor configurations (the viewer page subsystem implements them).
// GUI thread only.

// The frame window of a monitor: it hosts that monitor's pages.
class monitor_wnd : public page_host
{
public:
    // The page of the given type ("DATABASE", "VIEWER") shown here, or empty.
    virtual std::shared_ptr<page> find_page(const std::wstring& type_id) = 0;
    // Shows `p` (one of this window's pages) as the current page; nothing
    // here.
    virtual void set_current_page(const std::shared_ptr<page>& /*p*/) {}
    // Shows the page of the given type id with the argument passed to its
    // main window; answers it, or empty when no page has that type.
    virtual std::shared_ptr<page> show_page(const std::wstring& /*type_id*/, int /*argument*/) { return nullptr; }
    // The page shown now, or empty.
    virtual std::shared_ptr<page> get_current_page() { return nullptr; }
    // The monitor that made the window; empty when it has gone.
    virtual std::shared_ptr<monitor> get_monitor() { return nullptr; }
    // Lays the current page out again.
    virtual void refresh_page() {}
    // Rebuilds the menu bar for the current page.
    virtual void update_menu() {}
    // 1 when the monitor's "OpenGL Support" setting is on (0: off, or not
    // known).
    virtual int get_opengl_support() { return 0; }
};

// One screen area that shows pages: a display, or a strip of the first
// display.  Page ids compare exactly (case and length).
class monitor : public object
{
public:
    // The monitor's frame window, or empty.
    virtual std::shared_ptr<monitor_wnd> get_window() = 0;
    virtual std::wstring get_name() const { return {}; }
    // The whole display, and the part the monitor's frame occupies.
    virtual monitor_rect get_monitor_rect() const { return {}; }
    virtual monitor_rect get_work_rect() const { return {}; }
    // The viewer label index; -1 for none.
    virtual int get_label_index() const { return -1; }
    virtual int get_page_count() const { return 0; }
    // The page id at `index`; empty outside 0 .. count - 1.
    virtual std::wstring get_page(int /*index*/) const { return {}; }
    virtual int has_page(const std::wstring& /*id*/) const { return 0; }
    virtual int is_active() const { return 0; }
    // The display scale, 1.0 to 3.0 in steps of 0.25, and the font size in
    // points (8 x scale).
    virtual double get_scale() const { return 1.0; }
    virtual double get_font_size() const { return 8.0; }
};

class monitor_config : public object
{
public:
    // The monitors, in their order.
    virtual std::vector<std::shared_ptr<monitor>> get_monitors() = 0;
    // Re-assigns the registered page types to the pages of the monitors after
    // the page-type registry changed.
    virtual void assign_page_types() = 0;
    // The current monitor (the one whose frame was activated last); empty
    // when unset or gone.
    virtual std::shared_ptr<monitor> get_current_monitor() { return nullptr; }
    virtual void set_current_monitor(const std::shared_ptr<monitor>& /*m*/) {}
};

// The first window of the first database page shown on a monitor of the
// application's first monitor configuration; empty when none shows one.
std::shared_ptr<page_window> find_database_page(const std::shared_ptr<application>& app);

// The main window of the page shown on the first configuration's current
// monitor when that page's type id is `type_id`; empty otherwise.
std::shared_ptr<page_window> find_current_page_window(const std::shared_ptr<application>& app,
                                                     const std::wstring& type_id);

} // namespace vemi
