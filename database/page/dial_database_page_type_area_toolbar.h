#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/brush.h"
#include "platform/control.h"
#include "platform/font.h"

#include <memory>

namespace vemi {

class odatabase_page_type_area_toolbar_wnd;
namespace platform {
class bitmap;
}

// The area toolbar's dialog (template 2088): the title 2015 in bold light
// grey on a dark strip with a lighter bottom line, and the disconnect
// button 2050 at the right.  GUI thread.
class dial_database_page_type_area_toolbar : public gui_dialog
{
public:
    static constexpr int template_id = 2088;
    static constexpr int title_id = 2015;
    static constexpr int button_id = 2050;

    explicit dial_database_page_type_area_toolbar(odatabase_page_type_area_toolbar_wnd& window);
    ~dial_database_page_type_area_toolbar() override;

    platform::control& title() { return m_title; }
    gui_button& button() { return m_button; }
    std::shared_ptr<platform::bitmap> image;

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    void place_controls();

    odatabase_page_type_area_toolbar_wnd& m_window;
    platform::control m_title;
    gui_button m_button;
    platform::brush m_background = platform::brush::solid(platform::rgb(40, 40, 40));
    platform::font m_bold;
};

} // namespace vemi
