#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"

namespace vemi {

// The toolbar's dialog (template 2023): the menu button 2050 flush right,
// full height, button_width wide (its picture PNG 1326 at every scale); a
// black line under row 1 at y int(34s) and one left of the menu button,
// drawn over the theme's background.  GUI thread only.
class dial_viewer_page_type_toolbar final : public gui_dialog
{
public:
    dial_viewer_page_type_toolbar();
    ~dial_viewer_page_type_toolbar() override;

    gui_button& menu_button() { return m_menu_button; }
    // 20 until the host scales it once.
    int button_width = 20;

    // Places the menu button for the present client size.
    void place_menu_button();

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    gui_button m_menu_button;
};

} // namespace vemi
