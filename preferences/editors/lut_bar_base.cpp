/*
 * A child dialog bar whose drawing and dragging a subclass supplies. create_in builds it from its
 * template over a group box of the parent. on_message routes painting through a memory DC, and
 * left-button drags with mouse capture, to the subclass's paint, on_left_down and on_mouse_move.
 * The dragging flag is set by capture and cleared by release or by a loss of capture.
 */
#include "preferences/editors/lut_bar_base.h"

#include "gui/memdc.h"
#include "platform/cursor.h"
#include "platform/dialog_template.h"
#include "platform/message.h"

namespace vemi {

lut_bar_base::lut_bar_base(int template_id) : mfc_dialog(template_id) {}

lut_bar_base::~lut_bar_base() = default;

bool lut_bar_base::create_in(platform::dialog& parent, platform::window& group)
{
    // False when the template cannot be loaded or the window created, and then the bar is neither
    // placed nor shown.
    const auto t = load_patched_template(get_template_id(), L"", 0);
    if (!t || !create_indirect(*t, parent.handle(), parent.scale()))
        return false;
    const platform::rect r = group.window_rect();
    const platform::point top_left = parent.screen_to_client({r.left, r.top});
    // The placement starts at the group's top-left in parent client coordinates, uses the group's
    // width and is scaled by the parent's scale.
    const bar_placement p = place_lut_bar(top_left.x, top_left.y, r.right - r.left, parent.scale());
    set_position(p.x, p.y, p.width, p.height, platform::swp_no_zorder);
    show(platform::sw_show_no_activate);
    return true;
}

bar_geometry lut_bar_base::geometry() const
{
    const platform::rect r = client_rect();
    return bar_geometry(r.right - r.left, r.bottom - r.top);
}

void lut_bar_base::repaint()
{
    if (!is_window())
        return;
    invalidate(false);
    update_now();
}

void lut_bar_base::capture()
{
    set_capture();
    dragging = true;
}

void lut_bar_base::release()
{
    if (platform::get_capture() == handle())
        platform::release_capture();
    dragging = false;
}

void lut_bar_base::changed()
{
    if (on_item_changed)
        on_item_changed();
}

platform::lresult lut_bar_base::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    // Reporting the background as erased leaves all drawing to the buffered paint below.
    case wm::erase_background: return 1;
    case wm::paint:
        if (msg.paint_dc) {
            memdc buffer(*msg.paint_dc, true, nullptr, false);
            paint(buffer.dc());
        }
        return 0;
    case wm::left_button_down:
        on_left_down(msg.position.x, msg.position.y);
        return 0;
    case wm::mouse_move:
        // Moves count only while a drag holds the capture.
        if (dragging)
            on_mouse_move(msg.position.x, msg.position.y);
        return 0;
    case wm::left_button_up:
        if (dragging)
            release();
        return 0;
    case wm::capture_changed:
        // Capture lost during a drag: the drag ends and the bar is redrawn.
        if (dragging) {
            dragging = false;
            repaint();
        }
        return 0;
    case wm::set_cursor: {
        const platform::point p = cursor_pos();
        // The sizing cursor is shown only where the subclass asks for it; elsewhere the default
        // handling sets the cursor.
        if (wants_sizing_cursor(p.x, p.y)) {
            platform::set_cursor(platform::cursor::standard(platform::standard_cursor::size_we));
            return 1;
        }
        return mfc_dialog::on_message(msg);
    }
    default: return mfc_dialog::on_message(msg);
    }
}

} // namespace vemi
