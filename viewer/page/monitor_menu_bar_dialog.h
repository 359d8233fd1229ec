#pragma once

#include "gui/gui_dialog.h"
#include "viewer/page/monitor_menu_controller.h"

#include <memory>
#include <vector>

namespace vemi {

class application;
class menu;
class monitor_menu_button;

// The bar's dialog (template 1107): its buttons, made on demand and kept
// until it is destroyed, and the menu shown.
class monitor_menu_bar_dialog final : public gui_dialog
{
public:
    static constexpr int first_command_id = 46000;

    monitor_menu_bar_dialog(std::shared_ptr<application> app, mfc_dialog* owner);
    ~monitor_menu_bar_dialog() override;

    // Shows the items of `root` (empty: none) as buttons, made as needed.
    void show_menu(const std::shared_ptr<menu>& root);
    // Places the visible buttons from x = 0 with the captions' widths.
    void layout_buttons();
    // Takes the three colours from the theme part (8, 9 and 10).
    void take_theme_colours();

    monitor_menu_controller controller;
    std::vector<std::unique_ptr<monitor_menu_button>> buttons;
    std::shared_ptr<menu> root_menu;

    platform::lresult on_message(platform::message& msg) override;

private:
    void destroy_buttons();

    std::shared_ptr<application> m_application;
};

} // namespace vemi
