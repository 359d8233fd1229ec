/*
 * Computes and paints the two pictures of the layout information window: the monitor arrangement
 * and the chosen monitor's grid of cells. The geometry functions are pure and size everything to
 * the picture's pixel size. The paint functions draw from the owner window's state. The monitors
 * picture keeps the rectangles it last painted and hit-tests clicks against them. The preview
 * instead recomputes the grid from its current size on each click, so hits match what was drawn.
 */
#include "preferences/hanging_protocols/hp_layout_pictures.h"

#include "db/preferences/hp_layout_base.h"
#include "gui/memdc.h"
#include "platform/dc.h"
#include "platform/message.h"
#include "preferences/hanging_protocols/hanging_protocol_layout_info_wnd.h"

#include <algorithm>

namespace vemi {

hp_monitors_geometry place_hp_monitors(int width, int height, const std::vector<monitor_rect>& monitors)
{
    hp_monitors_geometry g;
    if (width <= 0 || height <= 0 || monitors.empty())
        return g;
    double min_x = 1e7, min_y = 1e7, max_x = -1e7, max_y = -1e7;
    for (const monitor_rect& r : monitors) {
        min_x = std::min(min_x, r.x);
        min_y = std::min(min_y, r.y);
        max_x = std::max(max_x, r.x + r.width);
        max_y = std::max(max_y, r.y + r.height);
    }
    // The view is the monitors' bounding box enlarged 1.5 times, widened to the picture's aspect
    // ratio. For a 200×100 picture and one 1920×1080 monitor at 0,0, vh is 1620 and vw is 3240;
    // 2880 does not exceed 3240, so that stays.
    double vh = (max_y - min_y) * 1.5;
    double vw = width * vh / height;
    if ((max_x - min_x) * 1.5 > vw) {
        vw = (max_x - min_x) * 1.5;
        vh = height * vw / width;
    }
    g.vw = vw;
    g.vh = vh;
    if (!(vw > 0) || !(vh > 0))
        return g; // monitors without extent: nothing to draw
    // The origin centres the bounding box in the view. In the example it is -660, -270, which
    // places the monitor at {40, 16, 118, 66}.
    const double ox = (min_x + max_x) / 2 - vw / 2;
    const double oy = (min_y + max_y) / 2 - vh / 2;
    for (const monitor_rect& r : monitors) {
        const int left = int((r.x - ox) * width / vw);
        const int top = int((r.y - oy) * height / vh);
        // Right and bottom come from the scaled size added to the truncated left/top. Widths can
        // therefore differ by a pixel from r.width scaled alone.
        const int right = int(width * r.width / vw + left);
        const int bottom = int(height * r.height / vh + top);
        g.rects.push_back({left, top, right - left, bottom - top});
    }
    return g;
}

hp_picture_rect hp_grid_geometry::cell(int row, int column) const
{
    // Each cell takes its size plus a 2-pixel gap, in row-major placement.
    return {left + column * (cell_width + 2), top + row * (cell_height + 2), cell_width, cell_height};
}

int hp_grid_geometry::cell_at(int x, int y) const
{
    // A grid too small for any cell, or one with no rows or columns, has no hits.
    if (cell_width <= 0 || cell_height <= 0)
        return -1;
    for (int j = 0; j < rows; ++j)
        for (int k = 0; k < columns; ++k)
            if (cell(j, k).contains(x, y))
                return j * columns + k;
    return -1;
}

hp_grid_geometry place_hp_grid(int width, int height, int rows, int columns)
{
    hp_grid_geometry g;
    if (rows <= 0 || columns <= 0)
        return g;
    g.rows = rows;
    g.columns = columns;
    // The width is split after reserving 2 pixels per column plus 2. For width 100 and 3 columns:
    // (100-6-2)/3 = 30.
    g.cell_width = (width - 2 * columns - 2) / columns;
    g.cell_height = (height - 2 * rows - 2) / rows;
    // The leftover is centred. In the example, (100-96+2)/2 = 3, so the cells start at 3, 35 and
    // 67 and the last one ends at 97.
    g.left = (width - columns * (g.cell_width + 2) + 2) / 2;
    g.top = (height - rows * (g.cell_height + 2) + 2) / 2;
    return g;
}

namespace {

platform::rect to_rect(const hp_picture_rect& r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }

// Draws four 1-pixel black lines along the picture's edges.
void frame_picture(platform::dc& d, int width, int height)
{
    const platform::colorref black = platform::rgb(0, 0, 0);
    d.fill_solid_rect({0, 0, width, 1}, black);
    d.fill_solid_rect({0, height - 1, width, height}, black);
    d.fill_solid_rect({0, 0, 1, height}, black);
    d.fill_solid_rect({width - 1, 0, width, height}, black);
}

} // namespace

std::vector<hp_picture_rect> paint_hp_monitors(platform::dc& d, int width, int height,
                                               const hanging_protocol_layout_info_wnd* owner)
{
    d.fill_solid_rect({0, 0, width, height}, platform::rgb(240, 240, 240));
    std::vector<hp_picture_rect> rects;
    if (width > 0 && height > 0 && owner && !owner->monitors.empty()) {
        std::vector<monitor_rect> areas;
        for (const hp_editor_monitor& m : owner->monitors)
            areas.push_back(owner->is_virtual() ? m.work_area : m.monitor_area);
        rects = place_hp_monitors(width, height, areas).rects;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const bool selected = int(i) == owner->selected_monitor;
            platform::rect r = to_rect(rects[i]);
            d.fill_solid_rect(r, selected ? platform::rgb(255, 0, 0) : platform::rgb(0, 0, 0));
            // The selected monitor gets a 4-pixel red border, the others a 1-pixel black one. The
            // fill is skipped when the inset leaves no area.
            const int inset = selected ? 4 : 1;
            r = {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
            if (r.right > r.left && r.bottom > r.top)
                d.fill_solid_rect(r, owner->monitors[i].active ? platform::rgb(103, 147, 212)
                                                               : platform::rgb(100, 100, 100));
        }
    }
    // The frame is drawn last, so monitors reaching the edge cannot cover it.
    frame_picture(d, width, height);
    // Returned in monitor order, so an index here is a monitor index in owner->monitors.
    return rects;
}

void paint_hp_grid(platform::dc& d, int width, int height, const hanging_protocol_layout_info_wnd* owner)
{
    // With no owner or no picked monitor nothing is painted at all.
    if (!owner || !owner->current_monitor)
        return;
    d.fill_solid_rect({0, 0, width, height}, platform::rgb(64, 64, 64));
    const hp_grid_geometry g =
        place_hp_grid(width, height, owner->current_monitor->get_rows(), owner->current_monitor->get_columns());
    // A grid too small for any cell leaves only the dark background.
    if (g.cell_width <= 0 || g.cell_height <= 0)
        return;
    for (int j = 0; j < g.rows; ++j)
        for (int k = 0; k < g.columns; ++k)
            d.fill_solid_rect(to_rect(g.cell(j, k)), j * g.columns + k == owner->selected_cell
                                                         ? platform::rgb(255, 201, 14)
                                                         : platform::rgb(0, 0, 0));
}

dial_hp_layout_monitors::dial_hp_layout_monitors() : gui_dialog(template_id) {}
dial_hp_layout_monitors::~dial_hp_layout_monitors() = default;

void dial_hp_layout_monitors::paint_now()
{
    // Before the window exists there is nothing to repaint.
    if (!is_window())
        return;
    // Invalidates without erasing, then paints right away instead of waiting for the next paint
    // message.
    invalidate(false);
    update_now();
}

platform::lresult dial_hp_layout_monitors::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    // Answering 1 skips erasing, since the paint fills the whole client area through the buffer.
    case wm::erase_background: return 1;
    case wm::paint:
        if (msg.paint_dc) {
            const platform::rect r = client_rect();
            memdc buffer(*msg.paint_dc, true, nullptr, false);
            // The painted rectangles are kept for hit-testing the next click.
            monitor_rects = paint_hp_monitors(buffer.dc(), r.right - r.left, r.bottom - r.top, owner_wnd);
        }
        return 0;
    case wm::left_button_down: {
        // The loop walks a copy, so a repaint that replaces monitor_rects during select_monitor
        // cannot change the vector being iterated.
        const std::vector<hp_picture_rect> hits = monitor_rects;
        for (std::size_t i = 0; i < hits.size(); ++i)
            if (owner_wnd && hits[i].contains(msg.position.x, msg.position.y))
                owner_wnd->select_monitor(int(i));
        return 0;
    }
    default: return gui_dialog::on_message(msg);
    }
}

dial_hp_layout_preview::dial_hp_layout_preview() : gui_dialog(template_id) {}
dial_hp_layout_preview::~dial_hp_layout_preview() = default;

platform::lresult dial_hp_layout_preview::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    // Without a picked monitor the dialog's own background shows.
    const bool drawn = owner_wnd && owner_wnd->current_monitor;
    switch (msg.number) {
    case wm::erase_background:
        // Without a picked monitor the default handling paints the dialog's own background.
        if (!drawn)
            return gui_dialog::on_message(msg);
        return 1;
    case wm::paint:
        if (!drawn)
            return gui_dialog::on_message(msg);
        if (msg.paint_dc) {
            const platform::rect r = client_rect();
            memdc buffer(*msg.paint_dc, true, nullptr, false);
            paint_hp_grid(buffer.dc(), r.right - r.left, r.bottom - r.top, owner_wnd);
        }
        return 0;
    case wm::left_button_down:
        if (owner_wnd && owner_wnd->current_monitor) {
            const platform::rect r = client_rect();
            // The geometry is recomputed from the present client size with the same call the paint
            // uses, so the cell found is the one drawn under the cursor.
            const int cell = place_hp_grid(r.right - r.left, r.bottom - r.top, owner_wnd->current_monitor->get_rows(),
                                           owner_wnd->current_monitor->get_columns())
                                 .cell_at(msg.position.x, msg.position.y);
            if (cell >= 0)
                owner_wnd->select_cell(cell);
        }
        return 0;
    default: return gui_dialog::on_message(msg);
    }
}

} // namespace vemi
