#pragma once

#include "platform/control.h"

#include <cstdint>
#include <memory>

namespace vemi {

class application;
class menu_item;
class monitor_menu_controller;
namespace platform {
class dc;
}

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

} // namespace vemi
