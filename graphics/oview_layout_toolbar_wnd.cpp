/*
 * Holds the toolbar strip's logic apart from its dialog: control_rect gives fixed button places,
 * on_command reaches the cell's node through the weakly held cell window, and on_init and on_size
 * both hand over to layout_controls, which a derived window implements.
 */
#include "graphics/oview_layout_toolbar_wnd.h"

#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"

namespace vemi::graphics {

oview_layout_toolbar_wnd::oview_layout_toolbar_wnd(std::shared_ptr<application> app,
                                                   const std::shared_ptr<view_layout_node_wnd>& cell)
    : wnd(std::move(app)), m_cell(cell)
{
}

oview_layout_toolbar_wnd::~oview_layout_toolbar_wnd() = default;

bool oview_layout_toolbar_wnd::control_rect(int id, int width, int height, wnd_rect& out)
{
    // Integer halving centres the 15-pixel buttons: a height of 20 gives (20 - 15) / 2 = 2, and a
    // height of 16 gives 0.
    const double top = double((height - button_side) / 2);
    switch (id) {
    case close_button:
        out = {6, top, button_side, button_side};
        return true;
    case maximize_button:
        out = {24, top, button_side, button_side};
        return true;
    case caption_button:
        // The caption sits against the right edge and reaches one pixel past the top and bottom:
        // width 200 and height 20 give x 150, y -1, size 50 x 22.
        out = {double(width - caption_width), -1, caption_width, double(height + 2)};
        return true;
    default:
        return false;
    }
}

void oview_layout_toolbar_wnd::on_command(int id)
{
    const auto cell = m_cell.lock();
    std::shared_ptr<view_layout_node> node;
    if (cell)
        cell->get_node(node);
    if (!node)
        return;
    if (id == close_button) {
        node->remove(1);
    } else if (id == maximize_button) {
        std::shared_ptr<view_layout> layout;
        node->get_layout(layout);
        if (!layout)
            return;
        std::shared_ptr<view_layout_node> maximized;
        layout->get_maximized_node(maximized);
        // Any maximized node, even another cell's, is cleared first, so this button restores the
        // layout rather than switching to this cell.
        layout->set_maximized_node(maximized ? nullptr : node, 1);
    }
}

void oview_layout_toolbar_wnd::set_active(int active, int /*redraw*/)
{
    m_active = active;
}

void oview_layout_toolbar_wnd::on_init()
{
    layout_controls();
}

void oview_layout_toolbar_wnd::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    layout_controls();
}

} // namespace vemi::graphics
