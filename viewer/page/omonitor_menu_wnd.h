#pragma once

#include "gui/wnd.h"

#include <memory>

namespace vemi {

class monitor_menu_bar_dialog;
class monitor_menu_button;
class page;

// The menu bar along the top of a monitor frame: one owner-drawn button a
// top-level menu, the application's root menu first, then the menus the
// current page's type offers.  Buttons are made on demand (control ids 46000
// + i) and reused; spares are hidden.  A press drops the button's menu down;
// while it is open, resting the pointer on another button opens that one's
// menu instead.  No keyboard access.  GUI thread only.
class omonitor_menu_wnd final : public wnd
{
public:
    static constexpr int template_id = 1107;

    explicit omonitor_menu_wnd(std::shared_ptr<application> app);
    ~omonitor_menu_wnd() override;

    // Created inside the frame with the frame's scale and font size.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // Shows the menus for `p` (empty: no button).
    void rebuild(const std::shared_ptr<page>& p);

    // The bar's dialog (null before it exists).
    monitor_menu_bar_dialog* bar() const;

    void on_init() override;
};

} // namespace vemi
