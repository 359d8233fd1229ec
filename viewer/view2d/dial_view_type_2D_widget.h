#pragma once

#include "gui/gui_dialog.h"
#include "platform/tooltip.h"

#include <map>
#include <string>

namespace vemi {

class menu;
class mfc_dialog;

// Shows the popup of `model` (the first sub-menu of its conversion, after
// every item's update handler ran) owner-drawn by `owner`, tracked at the
// screen point (x, y) with the tpm alignment `flags`; runs the item picked.
// Answers its command id, 0 when nothing was picked.
int track_widget_menu(menu& model, mfc_dialog* owner, unsigned flags, int x, int y);

// The scale index of the widgets' icon sets: 0 for exactly 1.0, 1 for 1.25
// and so on to 8 for 3.0; -1 at any other scale.
int widget_icon_index(double scale);

// The dialog base of the 2D view's toolbar widgets: a child dialog whose
// background is only two vertical lines along its left edge (black at x 0,
// RGB(60, 60, 60) at x trunc(s), from trunc(4s) to trunc(height - 4s), s the
// display scale), which lays its controls out after every size change,
// answers the tooltip requests of its controls (at most 79 characters) and
// hands button clicks to on_click.  GUI thread.
class dial_view_type_2D_widget : public gui_dialog
{
public:
    explicit dial_view_type_2D_widget(int template_id);
    ~dial_view_type_2D_widget() override;

    // The display scale of the logic window (1.0 without one).
    double scale() const;
    // The tooltip text of control `id` (empty: none).
    void set_tooltip(int id, const std::wstring& text);
    const platform::tooltip& tooltips() const { return m_tooltips; }

    platform::lresult on_message(platform::message& msg) override;

    // Places the controls for the current scale and size; nothing while the
    // controls have no window.
    virtual void layout() {}

protected:
    bool on_init_dialog() override;
    // A button was clicked.
    virtual void on_click(int /*id*/) {}
    // Moves control `c` to (x, y) with (cx, cy), truncated, keeping the
    // z-order; nothing without a window.
    static void place(platform::window& c, double x, double y, double cx, double cy);

private:
    platform::tooltip m_tooltips;
    std::map<int, std::wstring> m_tooltip_texts;
};

} // namespace vemi
