// The trackbar class: a channel and a thumb the user drags; the parent hears
// WM_HSCROLL (WM_VSCROLL when vertical) with thumb-track and end-track codes.

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/host_widget.h"
#include "platform/input.h"

#include <algorithm>

namespace vemi::platform {
namespace {

// Geometry in pixels: the channel runs `margin` from each end, 4 pixels
// thick, centred across the control; the thumb is 11 pixels along and 20
// across (clipped to the control), centred on the position.
constexpr int margin = 8;
// With these sizes a thumb centred on offset x spans x-5 to x+6 along the channel, because 11 / 2
// rounds down to 5.
constexpr int thumb_along = 11;
constexpr int thumb_across = 20;

// Holds the range, position and page size of one trackbar, and answers the tbm queries, mouse
// drags and keys on its own; the parent learns of moves only through the scroll messages built in
// notify.
class trackbar_behaviour final : public control_behaviour
{
public:
    // Painting goes first. A message not listed here returns nullopt, which leaves it to the
    // host's default handling.
    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        if (std::optional<lresult> r = handle_painting(host, msg))
            return r;
        switch (msg.number) {
        case tbm::get_pos:
            return m_pos;
        case tbm::get_range_min:
            return m_min;
        case tbm::get_range_max:
            return m_max;
        case tbm::set_pos:
            // Setting the position sends the parent nothing; a nonzero w only asks for a redraw.
            m_pos = clamp(int(msg.l));
            if (msg.w)
                host.update_content();
            return 0;
        case tbm::set_range:
            // The range arrives packed as two signed 16-bit halves, the minimum low and the
            // maximum high: l = 0x000AFFF6 gives -10 to 10. The position is then pulled back into
            // the new range.
            m_min = std::int16_t(loword(std::uintptr_t(msg.l)));
            m_max = std::int16_t(hiword(std::uintptr_t(msg.l)));
            m_pos = clamp(m_pos);
            if (msg.w)
                host.update_content();
            return 0;
        // Unlike set_range, the single-end setters take the full int and never redraw.
        case tbm::set_range_min:
            m_min = int(msg.l);
            m_pos = clamp(m_pos);
            return 0;
        case tbm::set_range_max:
            m_max = int(msg.l);
            m_pos = clamp(m_pos);
            return 0;
        // Page size is stored unchecked and only read by PageUp/PageDown; the old value is
        // returned.
        case tbm::set_page_size: {
            const int previous = m_page;
            m_page = int(msg.l);
            return previous;
        }
        // l carries a pointer to a rect to fill; a null l is skipped.
        case tbm::get_channel_rect:
            if (msg.l)
                *reinterpret_cast<rect*>(msg.l) = channel(host);
            return 0;
        case tbm::get_thumb_rect:
            if (msg.l)
                *reinterpret_cast<rect*>(msg.l) = thumb(host);
            return 0;
        // A press takes focus and capture, and the thumb jumps straight to the pressed point with
        // a thumb-track notification.
        case wm::left_button_down:
            if (window* w = host.owner()) {
                w->set_focus();
                w->set_capture();
            }
            m_dragging = true;
            move_to(host, position_at(host, msg.position), sb::thumb_track);
            return 0;
        case wm::mouse_move:
            if (m_dragging)
                move_to(host, position_at(host, msg.position), sb::thumb_track);
            return 0;
        // A release outside a drag is ignored. Otherwise the parent hears the final position and
        // then end-scroll.
        case wm::left_button_up:
            if (!m_dragging)
                return 0;
            m_dragging = false;
            if (get_capture() == host.handle())
                release_capture();
            notify(host, sb::thumb_position, m_pos);
            notify(host, sb::end_scroll, 0);
            return 0;
        case wm::key_down: {
            // A key not handled below returns before move_to, so it sends no notification.
            int code = -1, next = m_pos;
            switch (msg.virtual_key) {
            case input::vk::left:
            case input::vk::up:
                code = sb::line_up;
                next = m_pos - 1;
                break;
            case input::vk::right:
            case input::vk::down:
                code = sb::line_down;
                next = m_pos + 1;
                break;
            // Page steps may overshoot the range, and move_to clamps them: at position 90 with
            // page 20, PageDown gives 110, which becomes 100.
            case input::vk::prior:
                code = sb::page_up;
                next = m_pos - m_page;
                break;
            case input::vk::next:
                code = sb::page_down;
                next = m_pos + m_page;
                break;
            case input::vk::home:
                code = sb::top;
                next = m_min;
                break;
            case input::vk::end:
                code = sb::bottom;
                next = m_max;
                break;
            default:
                return 0;
            }
            move_to(host, next, code);
            return 0;
        }
        // Every key release sends end-scroll, even for keys that moved nothing.
        case wm::key_up:
            notify(host, sb::end_scroll, 0);
            return 0;
        // Asking for the arrows keeps the dialog from using them to move focus.
        case wm::get_dialog_code:
            return dlgc::want_arrows;
        default:
            return std::nullopt;
        }
    }

private:
    bool vertical(const host_widget& host) const { return host.style & tbs::vert; }
    // std::clamp needs a low bound no greater than the high one. When m_max < m_min the high bound
    // becomes m_min, so every value clamps to m_min (range 50..10 gives 50).
    int clamp(int v) const { return std::clamp(v, m_min, std::max(m_min, m_max)); }

    // The far end is held at no less than margin, so a control under 16 pixels long gets an empty
    // channel, never an inverted one.
    rect channel(const host_widget& host) const
    {
        if (vertical(host)) {
            const int c = host.width() / 2;
            return {c - 2, margin, c + 2, std::max(margin, host.height() - margin)};
        }
        const int c = host.height() / 2;
        return {margin, c - 2, std::max(margin, host.width() - margin), c + 2};
    }

    // The position maps linearly onto the channel. A span of at least 1 avoids dividing by zero
    // when min equals max, and the long long product avoids overflow. Width 100 gives length 84,
    // so with range 0..100, position 50 lands at offset 42.
    int offset_of(const host_widget& host, int pos) const
    {
        const rect ch = channel(host);
        const int length = vertical(host) ? ch.height() : ch.width();
        const int span = std::max(1, m_max - m_min);
        return int((long long)length * (pos - m_min) / span);
    }

    // The across edges are clipped to the control: at height 16, c is 8 and the thumb runs from 0
    // to 16 instead of -2 to 18.
    rect thumb(const host_widget& host) const
    {
        const rect ch = channel(host);
        if (vertical(host)) {
            const int y = ch.top + offset_of(host, m_pos);
            const int c = host.width() / 2;
            return {std::max(0, c - thumb_across / 2), y - thumb_along / 2,
                    std::min(host.width(), c + thumb_across / 2), y - thumb_along / 2 + thumb_along};
        }
        const int x = ch.left + offset_of(host, m_pos);
        const int c = host.height() / 2;
        return {x - thumb_along / 2, std::max(0, c - thumb_across / 2), x - thumb_along / 2 + thumb_along,
                std::min(host.height(), c + thumb_across / 2)};
    }

    // This is the inverse of offset_of, rounded to the nearest value. Points beyond the ends clamp
    // to min or max. Width 100 and x 50 give offset 42, then (100*42*2+84)/168 = 50.
    int position_at(const host_widget& host, point p) const
    {
        const rect ch = channel(host);
        const int length = std::max(1, vertical(host) ? ch.height() : ch.width());
        const int offset = std::clamp(vertical(host) ? p.y - ch.top : p.x - ch.left, 0, length);
        const int span = m_max - m_min;
        return m_min + int(((long long)span * offset * 2 + length) / (2LL * length));
    }

    // Only a real change redraws, but the parent is always told: Home while already at the minimum
    // still sends sb::top.
    void move_to(host_widget& host, int pos, int code)
    {
        pos = clamp(pos);
        if (pos != m_pos) {
            m_pos = pos;
            host.update_content();
        }
        notify(host, code, m_pos);
    }

    // wparam packs the scroll code with the position, and lparam carries the control's own handle.
    void notify(host_widget& host, int code, int pos)
    {
        notify_parent(host.handle(), vertical(host) ? wm::vscroll : wm::hscroll, make_wparam(code, pos),
                      lparam(host.handle().value));
    }

    // Custom draw: the prepaint stage, then, when the parent asks for them,
    // one item stage each for the channel, the tics (none drawn here) and
    // the thumb; an item whose stage answers skip-default is left to the
    // parent.
    void paint(host_widget& host, dc& d) override
    {
        // The background is filled before any notification, so items the parent skips still sit on
        // it.
        const rect area{0, 0, host.width(), host.height()};
        d.fill_solid_rect(area, rgb(240, 240, 240));
        custom_draw_record cd;
        cd.draw_stage = cdds::prepaint;
        cd.item_dc = &d;
        cd.item_rect = area;
        // Item stages are sent only when the prepaint answer includes notify_item_draw. Otherwise
        // own_drawing returns true and every item is drawn here.
        const lresult asked = notify_record(host, cd.header, nm::custom_draw);
        const auto own_drawing = [&](std::uintptr_t item, const rect& r) {
            if (!(asked & cdrf::notify_item_draw))
                return true;
            cd.draw_stage = cdds::item_prepaint;
            cd.item_spec = item;
            cd.item_rect = r;
            return !(notify_record(host, cd.header, nm::custom_draw) & cdrf::skip_default);
        };
        if (own_drawing(tbcd::channel, channel(host)))
            d.fill_solid_rect(channel(host), rgb(214, 214, 214));
        // Tics are never drawn; the stage is sent only so the parent may draw them.
        own_drawing(tbcd::tics, area);
        if (own_drawing(tbcd::thumb, thumb(host)))
            d.fill_solid_rect(thumb(host), host.isEnabled() ? rgb(0, 120, 215) : rgb(204, 204, 204));
    }

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_page = 20;
    // Set by a press and cleared by a release; mouse moves act only while it is set.
    bool m_dragging = false;
};

} // namespace

// The host is unused; each call returns a fresh behaviour with range 0..100, position 0 and page
// 20.
std::unique_ptr<control_behaviour> make_trackbar_behaviour(host_widget&)
{
    return std::make_unique<trackbar_behaviour>();
}

} // namespace vemi::platform
