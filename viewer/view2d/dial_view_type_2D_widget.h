#pragma once

#include "graphics/toolbar_widget_dialog.h"

namespace vemi {

// Shows the popup of `model` tracked at the screen point (x, y); see
// track_toolbar_widget_menu.
inline int track_widget_menu(menu& model, mfc_dialog* owner, unsigned flags, int x, int y)
{
    return track_toolbar_widget_menu(model, owner, flags, x, y);
}

// The scale index of the widgets' icon sets: 0 for exactly 1.0, 1 for 1.25
// and so on to 8 for 3.0; -1 at any other scale.
inline int widget_icon_index(double scale)
{
    return toolbar_widget_scale_index(scale);
}

// The dialog base of the 2D view's toolbar widgets: a toolbar widget dialog
// whose background is only two vertical lines along its left edge (black at
// x 0, RGB(60, 60, 60) at x trunc(s), from trunc(4s) to trunc(height - 4s),
// s the display scale).  GUI thread.
class dial_view_type_2D_widget : public toolbar_widget_dialog
{
public:
    explicit dial_view_type_2D_widget(int template_id);
    ~dial_view_type_2D_widget() override;

    platform::lresult on_message(platform::message& msg) override;
};

} // namespace vemi
