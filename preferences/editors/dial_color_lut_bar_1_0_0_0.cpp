/*
 * Shows a colour LUT item as a bar and edits its control points. paint fills a 256-entry band from
 * the item's three channel tables and marks each point on a strip below it. lut_points turns the
 * points into bar_point positions for hit_colour_point. A press selects a point through
 * select_hit, which captures the mouse, or adds one in selected_colour; a drag then moves
 * selected_position, or removes it when pulled far outside. Presses and drags that change the item
 * call changed(); set_selected_color only recolours and repaints.
 */
#include "preferences/editors/dial_color_lut_bar_1_0_0_0.h"

#include "db/preferences/color_lut_base.h"
#include "platform/dc.h"

namespace vemi {

namespace {

// The colour is read but dropped, and the value is set to 0.0: the hit test and the strip marks
// need only positions.
std::vector<bar_point> lut_points(const db::color_lut_base<wchar_t>& lut)
{
    std::vector<bar_point> points;
    for (int i = 0; i < lut.get_point_count(); ++i) {
        std::int32_t position = 0;
        std::uint8_t r = 0, g = 0, b = 0;
        lut.get_point(i, position, r, g, b);
        points.push_back({position, 0.0});
    }
    return points;
}

} // namespace

dial_color_lut_bar_1_0_0_0::dial_color_lut_bar_1_0_0_0() : lut_bar_base(template_id) {}

dial_color_lut_bar_1_0_0_0::~dial_color_lut_bar_1_0_0_0() = default;

// Only an exact position match counts. With no item or no match the result is 0, black.
platform::colorref dial_color_lut_bar_1_0_0_0::colour_at(std::int32_t position) const
{
    if (!item)
        return 0;
    for (int i = 0; i < item->get_point_count(); ++i) {
        std::int32_t p = 0;
        std::uint8_t r = 0, g = 0, b = 0;
        item->get_point(i, p, r, g, b);
        if (p == position)
            return platform::rgb(r, g, b);
    }
    return 0;
}

void dial_color_lut_bar_1_0_0_0::show_current()
{
    // With no callback set, the selection is not reported.
    if (on_current_point)
        on_current_point(selected_position, selected_colour);
}

void dial_color_lut_bar_1_0_0_0::paint(platform::dc& d)
{
    const bar_geometry g = geometry();
    // The black background is painted before the item check, so an empty bar shows black.
    d.fill_solid_rect({0, 0, g.width, g.height}, platform::rgb(0, 0, 0));
    if (!item)
        return;
    const std::uint8_t* table[3] = {item->get_table(0), item->get_table(1), item->get_table(2)};
    // When any channel table is missing, build_tables runs and the tables are read again. If one
    // is still missing, nothing more is drawn.
    if (!table[0] || !table[1] || !table[2]) {
        item->build_tables();
        for (int c = 0; c < 3; ++c)
            table[c] = item->get_table(c);
        if (!table[0] || !table[1] || !table[2])
            return;
    }
    // Entry i spans columns column_of(i) to column_of(i + 1) of the band, from margin to margin +
    // split.
    for (int i = 0; i < 256; ++i)
        d.fill_solid_rect({g.column_of(i), g.margin, g.column_of(i + 1), g.margin + g.split},
                          platform::rgb(table[0][i], table[1][i], table[2][i]));
    // The strip starts one margin below the band; each point mark is one entry wide.
    const int strip_top = 2 * g.margin + g.split;
    const int strip_bottom = g.height - g.margin;
    d.fill_solid_rect({g.margin, strip_top, g.width - g.margin, strip_bottom}, platform::rgb(240, 240, 240));
    for (const bar_point& p : lut_points(*item))
        d.fill_solid_rect({g.column_of(p.position), strip_top, g.column_of(p.position + 1), strip_bottom},
                          platform::rgb(220, 220, 220));
}

bool dial_color_lut_bar_1_0_0_0::select_hit(int x, int y)
{
    // The only caller, on_left_down, checks item first.
    const std::vector<bar_point> points = lut_points(*item);
    const bar_hit hit = hit_colour_point(geometry(), points, x, y);
    // A miss returns false and leaves the selection as it was.
    if (hit.what != bar_hit::kind::hit)
        return false;
    selected_position = points[std::size_t(hit.index)].position;
    selected_colour = colour_at(selected_position);
    // The grab offset is kept so that a drag holds the point where it was caught; capture keeps
    // mouse moves coming to this bar.
    drag_offset = hit.x_offset;
    show_current();
    capture();
    repaint();
    return true;
}

void dial_color_lut_bar_1_0_0_0::on_left_down(int x, int y)
{
    const bar_geometry g = geometry();
    // A press with y above g.split is ignored.
    if (!item || y < g.split)
        return;
    if (select_hit(x, y))
        return;
    const int index = g.entry_at(x);
    // Entries 0 and 255, and columns outside the table, never get a new point.
    if (index < 1 || index > 254)
        return;
    // The new point takes the selected colour. The second select_hit selects it, and changed() is
    // called only if that hit succeeds.
    item->set_point(index, platform::get_r(selected_colour), platform::get_g(selected_colour),
                    platform::get_b(selected_colour), true);
    if (select_hit(x, y))
        changed();
}

void dial_color_lut_bar_1_0_0_0::on_mouse_move(int x, int /*y*/)
{
    // End points 0 and 255 are never moved or removed. selected_position falls back to 0 after a
    // removal, so moves stop until the next press.
    if (!item || selected_position == 0 || selected_position == 255)
        return;
    const bar_geometry g = geometry();
    // target is the entry under the cursor plus the grab offset. With unit 1, a target below -10
    // or above 265 removes the point.
    const int target = g.entry_at(x) + drag_offset;
    if (target < -10 * g.unit || target > 255 + 10 * g.unit) {
        // After a removal the capture is released and the selection falls back to entry 0 and its
        // colour.
        item->remove_point(selected_position, true);
        release();
        selected_position = 0;
        selected_colour = colour_at(0);
        show_current();
        repaint();
        changed();
        return;
    }
    // When move_point refuses, the selection stays and nothing is repainted.
    if (!item->move_point(selected_position, target, true))
        return;
    selected_position = target;
    show_current();
    repaint();
    changed();
}

bool dial_color_lut_bar_1_0_0_0::wants_sizing_cursor(int x, int y)
{
    // The sizing cursor shows only over a point.
    return item && hit_colour_point(geometry(), lut_points(*item), x, y).what == bar_hit::kind::hit;
}

void dial_color_lut_bar_1_0_0_0::set_selected_color(platform::colorref colour)
{
    // The colour is stored even with no item, so the next added point uses it. No changed() call
    // follows.
    selected_colour = colour;
    if (!item)
        return;
    item->set_point(selected_position, platform::get_r(colour), platform::get_g(colour),
                    platform::get_b(colour), true);
    repaint();
}

} // namespace vemi
