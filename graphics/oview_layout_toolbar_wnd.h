#pragma once

#include "gui/wnd.h"

#include <memory>

namespace vemi::graphics {

class view_layout_node_wnd;

// The toolbar strip of a layout cell: a close button (removes the cell), a
// maximize button (maximizes the cell, or restores the layout when a cell is
// maximized) and the "MPR" caption button (no command).  It lays its
// buttons out on every size change.  GUI thread only.
class oview_layout_toolbar_wnd : public wnd
{
public:
    static constexpr int close_button = 2050;
    static constexpr int maximize_button = 2051;
    static constexpr int caption_button = 2062;
    static constexpr int button_side = 15;
    static constexpr int caption_width = 50;

    // `cell` is the node window the strip belongs to (held weakly).
    oview_layout_toolbar_wnd(std::shared_ptr<application> app, const std::shared_ptr<view_layout_node_wnd>& cell);
    ~oview_layout_toolbar_wnd() override;

    // Where a control goes in a client area of `width` x `height`
    // (x, y, width, height); false for an id that is not one of the three.
    static bool control_rect(int id, int width, int height, wnd_rect& out);

    // A button was pressed: close removes the cell, maximize toggles.
    void on_command(int id);
    // Shows the strip's active or inactive look; the base stores it.
    virtual void set_active(int active, int redraw);
    int get_active() const { return m_active; }

    void on_init() override;
    void on_size(int type, double cx, double cy) override;

protected:
    // Moves the three buttons to their places for the current client size.
    virtual void layout_controls() {}
    int m_active = 0;

private:
    std::weak_ptr<view_layout_node_wnd> m_cell;
};

} // namespace vemi::graphics
