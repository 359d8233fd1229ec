#pragma once

#include "gui/gui_dialog.h"
#include "platform/control.h"

#include <memory>
#include <vector>

namespace vemi {

class application;
class menu;
class menu_item;
class monitor_menu_button;

// The colours of the menu bar's buttons and the buttons in use, left to
// right.  Colours are 0x00BBGGRR.
class monitor_menu_controller
{
public:
    virtual ~monitor_menu_controller();

    platform::colorref normal_text = 0;
    platform::colorref highlight_text = platform::rgb(255, 255, 255);
    platform::colorref highlight = platform::rgb(0, 120, 215);
    std::vector<monitor_menu_button*> visible;
    // The frame's dialog: the scale, and the owner of the popups.
    mfc_dialog* owner = nullptr;
};

// One top-level menu of the bar.  Handles the left press (drops its menu
// down), its slide timer and the erase message; paints itself (owner draw).
class monitor_menu_button final : public platform::control
{
public:
    // The slide timer: every 100 ms while its menu is open.
    static constexpr std::uint32_t slide_timer = 1;
    static constexpr std::uint32_t slide_period_ms = 100;

    monitor_menu_button(std::shared_ptr<application> app, monitor_menu_controller* controller);
    ~monitor_menu_button() override;

    std::shared_ptr<menu_item> item;
    int pressed = 0;
    // Presses handled so far (menus opened or tried).
    int press_count = 0;

    // One tick of the slide timer: when the pointer lies strictly inside
    // another visible button, this button's menu closes and a press is
    // posted to that button.  Answers the button pressed next, or null.
    monitor_menu_button* slide(platform::point cursor);
    // Paints the caption (and the highlight while pressed) into `d` over `r`.
    void paint(platform::dc& d, const platform::rect& r) const;

    platform::lresult on_message(platform::message& msg) override;

private:
    void on_press();

    std::shared_ptr<application> m_application;
    monitor_menu_controller* m_controller;
};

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
