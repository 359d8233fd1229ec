#pragma once

#include "gui/gui_dialog.h"
#include "platform/brush.h"

namespace vemi {

class odatabase_page_type_area_wnd;

// The dialog of a database area (template 2011, no controls): painted with
// its blue brush only while the area shows no view window.  GUI thread.
class dial_database_page_type_area : public gui_dialog
{
public:
    static constexpr int template_id = 2011;

    explicit dial_database_page_type_area(odatabase_page_type_area_wnd& window);
    ~dial_database_page_type_area() override;

    const platform::brush& background() const { return m_background; }
    platform::lresult on_message(platform::message& msg) override;

private:
    odatabase_page_type_area_wnd& m_window;
    platform::brush m_background = platform::brush::solid(platform::rgb(30, 30, 255));
};

} // namespace vemi
