#pragma once

#include "platform/window_handle.h"

#include <memory>

namespace vemi {

class application;
class base_wnd;
class monitor_config;
class page_window;

// A page host that is no logic window itself but gives one as the parent
// of its pages' windows.
class database_page_frame
{
public:
    virtual ~database_page_frame();
    virtual std::shared_ptr<base_wnd> get_frame_window() = 0;
};

// The logic window in which the windows of a page are made: `parent`
// itself, or the frame window of a database_page_frame; empty otherwise.
std::shared_ptr<base_wnd> page_parent_window(const std::shared_ptr<page_window>& parent);

// Until the monitor windows exist, the database page is shown inside the
// main view: a monitor configuration with one monitor whose window fills
// the view (it follows the view's size) and holds the page of the
// registered "DATABASE" type, shown.  Answers the configuration to give to
// the application, or empty when no page could be made.  GUI thread only.
std::shared_ptr<monitor_config> open_database_page_stand_in(const std::shared_ptr<application>& app,
                                                            platform::window_handle view);
// Closes the page and destroys the window of the configuration made above.
void close_database_page_stand_in(const std::shared_ptr<monitor_config>& config);

} // namespace vemi
