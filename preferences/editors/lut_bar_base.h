#pragma once

#include "gui/mfc_dialog.h"
#include "preferences/editors/lut_bar_geometry.h"

#include <cstdint>
#include <functional>

namespace vemi {

// What the colour LUT and opacity table bars share: an unthemed child
// dialog placed inside a group of its editor, painted double-buffered, with
// the mouse routed to the bar's handlers.  GUI thread.
class lut_bar_base : public mfc_dialog
{
public:
    explicit lut_bar_base(int template_id);
    ~lut_bar_base() override;

    // Makes the bar inside `parent` (an editor dialog) over the group
    // `group`, shown without activation.  False when it cannot be made.
    bool create_in(platform::dialog& parent, platform::window& group);

    bar_geometry geometry() const;
    // Paints now (after a change).
    void repaint();
    // Announced after every change the bar made to its item.
    std::function<void()> on_item_changed;

    platform::lresult on_message(platform::message& msg) override;

protected:
    virtual void paint(platform::dc& d) = 0;
    virtual void on_left_down(int x, int y) = 0;
    virtual void on_mouse_move(int x, int y) = 0;
    // The sizing cursor over a point, else the default cursor (false).
    virtual bool wants_sizing_cursor(int /*x*/, int /*y*/) { return false; }
    void capture();
    void release();
    void changed();

    bool dragging = false;
};

} // namespace vemi
