#pragma once

#include "core/object.h"
#include "core/pages/page_window.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class page;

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
};

class monitor : public object
{
public:
    // The monitor's frame window, or empty.
    virtual std::shared_ptr<monitor_wnd> get_window() = 0;
};

class monitor_config : public object
{
public:
    // The monitors, in their order.
    virtual std::vector<std::shared_ptr<monitor>> get_monitors() = 0;
    // Re-assigns the registered page types to the pages of the monitors after
    // the page-type registry changed.
    virtual void assign_page_types() = 0;
};

// The first window of the first database page shown on a monitor of the
// application's first monitor configuration; empty when none shows one.
std::shared_ptr<page_window> find_database_page(const std::shared_ptr<application>& app);

} // namespace vemi
