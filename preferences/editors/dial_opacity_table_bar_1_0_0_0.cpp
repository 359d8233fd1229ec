/*
 * Shows an opacity table item as a graph and edits its points: each point sits at the column of
 * its entry and the row of its value. The points are joined by lines, with the selected one drawn
 * red over the green ones. select_hit reports three outcomes from hit_opacity_point: on_left_down
 * adds a point only when nothing is there, and neither selects nor adds on a height miss.
 * on_mouse_move drags the selection, clamps values to 0..1 and removes a point pulled far past
 * either end. The editable flag gates dragging only.
 */
#include "preferences/editors/dial_opacity_table_bar_1_0_0_0.h"

#include "db/preferences/opacity_table_base.h"
#include "platform/dc.h"
#include "platform/pen.h"

#include <algorithm>

namespace vemi {

namespace {

// The position and value are read straight into the bar_point.
std::vector<bar_point> table_points(const db::opacity_table_base<wchar_t>& table)
{
    std::vector<bar_point> points;
    for (int i = 0; i < table.get_point_count(); ++i) {
        bar_point p;
        table.get_point(i, p.position, p.value);
        points.push_back(p);
    }
    return points;
}

// Values are clamped to 0..1, e.g. 1.2 gives 1, -0.3 gives 0 and 0.4 stays. Anything not above 0,
// NaN included, gives 0.
double clamp_value(double v) { return v > 0 ? (v < 1 ? v : 1.0) : 0.0; }

} // namespace

dial_opacity_table_bar_1_0_0_0::dial_opacity_table_bar_1_0_0_0() : lut_bar_base(template_id) {}

dial_opacity_table_bar_1_0_0_0::~dial_opacity_table_bar_1_0_0_0() = default;

// The first point with that position wins; with no item or no match the result is 0.
double dial_opacity_table_bar_1_0_0_0::value_at(std::int32_t position) const
{
    if (item)
        for (const bar_point& p : table_points(*item))
            if (p.position == position)
                return p.value;
    return 0;
}

void dial_opacity_table_bar_1_0_0_0::show_current()
{
    if (on_current_point)
        on_current_point(selected_position, selected_value);
}

void dial_opacity_table_bar_1_0_0_0::paint(platform::dc& d)
{
    const bar_geometry g = geometry();
    d.fill_solid_rect({0, 0, g.width, g.height}, platform::rgb(0, 0, 0));
    // The light inner area is always painted; points and lines are drawn only when there are at
    // least two points.
    d.fill_solid_rect({g.margin, g.margin, g.width - g.margin, g.height - g.margin}, platform::rgb(240, 240, 240));
    if (!item || item->get_point_count() < 2)
        return;
    const std::vector<bar_point> points = table_points(*item);
    auto centre = [&](const bar_point& p) {
        // The position is clamped to 0..255 for drawing only; the item keeps its value.
        return platform::point{g.column_of(std::clamp<std::int32_t>(p.position, 0, 255)), g.row_of_value(p.value)};
    };
    // Each square is 4 units wide, centred on the point.
    const int reach = 2 * g.unit;
    auto square = [&](const bar_point& p, platform::colorref colour) {
        const platform::point c = centre(p);
        d.fill_solid_rect({c.x - reach, c.y - reach, c.x + reach, c.y + reach}, colour);
    };
    const bar_point* selected = nullptr;
    // The first point at selected_position is kept for last and drawn red, so it lies on top; any
    // later duplicates are drawn green.
    for (const bar_point& p : points) {
        if (p.position == selected_position && !selected)
            selected = &p;
        else
            square(p, platform::rgb(0, 255, 0));
    }
    if (selected)
        square(*selected, platform::rgb(255, 0, 0));
    // The old pen goes back after the lines, which join the points in the order the item returns
    // them.
    const platform::pen old = d.select_pen(platform::pen{platform::pen::style::solid, g.unit, platform::rgb(0, 0, 0)});
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const platform::point a = centre(points[i]);
        const platform::point b = centre(points[i + 1]);
        d.move_to(a.x, a.y);
        d.line_to(b.x, b.y);
    }
    d.select_pen(old);
}

int dial_opacity_table_bar_1_0_0_0::select_hit(int x, int y)
{
    // Both calls come from on_left_down after its item check.
    const std::vector<bar_point> points = table_points(*item);
    const bar_hit hit = hit_opacity_point(geometry(), points, x, y);
    // A height miss gives -1, so the press neither selects nor adds; nothing at all gives 0.
    if (hit.what == bar_hit::kind::height_miss)
        return -1;
    if (hit.what != bar_hit::kind::hit)
        return 0;
    selected_position = points[std::size_t(hit.index)].position;
    selected_value = points[std::size_t(hit.index)].value;
    x_offset = hit.x_offset;
    y_offset = hit.y_offset;
    show_current();
    capture();
    repaint();
    return 1;
}

void dial_opacity_table_bar_1_0_0_0::on_left_down(int x, int y)
{
    if (!item)
        return;
    // Both a selection (1) and a height miss (-1) end the press here.
    const int selected = select_hit(x, y);
    if (selected != 0)
        return;
    const bar_geometry g = geometry();
    const int index = g.entry_at(x);
    // End entries 0 and 255 never get a new point.
    if (index < 1 || index > 254)
        return;
    // The top row lies a little above 1: a new point is kept within 0..1
    // as a dragged one is.
    item->set_point(index, clamp_value(g.value_at(y, 0)), true);
    // The new point is selected at once; changed() follows only when that succeeds.
    if (select_hit(x, y) == 1)
        changed();
}

void dial_opacity_table_bar_1_0_0_0::on_mouse_move(int x, int y)
{
    // With editable at 0, presses still select and add points but drags change nothing.
    if (!item || !editable)
        return;
    const bar_geometry g = geometry();
    // End points keep their entry, so only their value follows the cursor. A target of 0 or 255
    // never reaches the removal range when unit is not negative.
    const bool end_point = selected_position == 0 || selected_position == 255;
    // e.g. cursor on entry 100 with x_offset -2 gives target 98.
    const int target = end_point ? selected_position : g.entry_at(x) + x_offset;
    const double value = g.value_at(y, y_offset);
    if (target < -10 * g.unit || target > 255 + 10 * g.unit) {
        item->remove_point(selected_position, true);
        release();
        selected_position = 0;
        selected_value = value_at(0);
        show_current();
        repaint();
        changed();
        return;
    }
    // A target just outside 0..255 but inside the removal margin is ignored.
    if (target < 0 || target > 255)
        return;
    const double clamped = clamp_value(value);
    // When move_point refuses, the selection and value stay as they were.
    if (!item->move_point(selected_position, target, clamped, true))
        return;
    selected_position = target;
    selected_value = clamped;
    show_current();
    repaint();
    changed();
}

} // namespace vemi
