#include "gui/gui_progress_bar.h"

#include "gui/gui_dialog.h"
#include "gui/gui_theme_dialog.h"
#include "platform/dc.h"
#include "platform/message.h"

#include <algorithm>
#include <cstdint>

namespace vemi {

gui_progress_bar::gui_progress_bar() = default;
gui_progress_bar::~gui_progress_bar() = default;

int gui_progress_bar::filled_width(int position, int lower, int upper, int width)
{
    const std::int64_t span = std::int64_t(upper) - lower;
    if (span <= 0 || width <= 0)
        return 0;
    const std::int64_t f = (std::int64_t(position) - lower) * width / span;
    return int(std::clamp<std::int64_t>(f, 0, width));
}

void gui_progress_bar::paint(platform::dc& d)
{
    if (!skin_part)
        if (gui_dialog* parent = parent_gui_dialog(handle()); parent && parent->get_theme()) {
            skin_part = parent->get_theme();
            skin_part->build_skin(this);
        }
    const platform::rect r = client_rect();
    if (r.empty())
        return;
    const int lower = int(send_message(platform::pbm::get_range, 1));
    const int upper = int(send_message(platform::pbm::get_range, 0));
    const int position = int(send_message(platform::pbm::get_pos));
    const int f = r.left + filled_width(position, lower, upper, r.width());
    d.fill_solid_rect({r.left, r.top, f, r.bottom}, fill_color);
    d.fill_solid_rect({f, r.top, r.right, r.bottom}, rest_color);
    // The edge as one-pixel lines step it, each without its end point: the
    // light one up the left side and along the top, then the dark one down
    // the right side and back along the bottom.  Filled rectangles draw the
    // same pixels at a fraction of the cost of stepping the lines.
    d.fill_solid_rect({r.left, r.top + 1, r.left + 1, r.bottom}, light_line_color);
    d.fill_solid_rect({r.left, r.top, r.right - 1, r.top + 1}, light_line_color);
    d.fill_solid_rect({r.right - 1, r.top, r.right, r.bottom - 1}, dark_line_color);
    d.fill_solid_rect({r.left + 1, r.bottom - 1, r.right, r.bottom}, dark_line_color);
}

platform::lresult gui_progress_bar::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::paint:
        if (msg.paint_dc)
            paint(*msg.paint_dc);
        return 0;
    case wm::erase_background:
        return 1;
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
