// The standard scroll bar class: arrows, page areas and a thumb; the parent
// hears WM_HSCROLL or WM_VSCROLL with the scroll code and position.

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/host_widget.h"

#include <algorithm>

namespace vemi::platform {
namespace {

// Keeps the range, position and page itself and answers the sbm messages from them. A press on an
// arrow or page area sends one notification at once. A press on the thumb starts a drag that
// reports thumb_track on each move and thumb_position on release.
class scroll_bar_behaviour final : public control_behaviour
{
public:
    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        if (std::optional<lresult> r = handle_painting(host, msg))
            return r;
        switch (msg.number) {
        case sbm::set_range:
            // The minimum is read through intptr_t so that a negative one keeps its sign. When the
            // maximum is below the minimum, both clamp bounds are the minimum: with a range of
            // 10..5, the position becomes 10.
            m_min = int(std::intptr_t(msg.w));
            m_max = int(msg.l);
            m_pos = std::clamp(m_pos, m_min, std::max(m_min, m_max));
            host.update_content();
            return 0;
        case sbm::get_range:
            // Either pointer may be null, and only the non-null ones are written.
            if (msg.w)
                *reinterpret_cast<int*>(msg.w) = m_min;
            if (msg.l)
                *reinterpret_cast<int*>(msg.l) = m_max;
            return 0;
        case sbm::set_pos: {
            const int previous = m_pos;
            // Answers the position from before the call. The bar repaints only when lparam is
            // non-zero. With a range of 0..100, setting 150 stores 100.
            m_pos = std::clamp(int(std::intptr_t(msg.w)), m_min, std::max(m_min, m_max));
            if (msg.l)
                host.update_content();
            return previous;
        }
        case sbm::get_pos:
            return m_pos;
        case sbm::set_page:
            // A negative page counts as none, which leaves the thumb at its smallest size.
            m_page = std::max(0, int(std::intptr_t(msg.w)));
            host.update_content();
            return 0;
        case wm::left_button_down: {
            const int code = hit(host, msg.position);
            if (code < 0)
                return 0;
            // The capture makes moves and the release reach the bar even when the pointer leaves
            // it.
            if (code == sb::thumb_track) {
                m_dragging = true;
            } else {
                scroll(host, code, m_pos);
            }
            if (window* w = host.owner())
                w->set_capture();
            return 0;
        }
        case wm::mouse_move:
            if (m_dragging) {
                // m_track keeps the last dragged position for the thumb_position sent on release.
                const int p = position_at(host, msg.position);
                m_track = p;
                scroll(host, sb::thumb_track, p);
            }
            return 0;
        case wm::left_button_up:
            if (get_capture() == host.handle())
                release_capture();
            if (m_dragging) {
                m_dragging = false;
                scroll(host, sb::thumb_position, m_track);
            }
            // end_scroll follows every release, whether or not the press began a drag.
            scroll(host, sb::end_scroll, 0);
            return 0;
        default:
            return std::nullopt;
        }
    }

private:
    bool vertical(const host_widget& host) const { return host.style & sbs::vert; }
    int length(const host_widget& host) const { return vertical(host) ? host.height() : host.width(); }
    int breadth(const host_widget& host) const { return vertical(host) ? host.width() : host.height(); }
    int along(const host_widget& host, point p) const { return vertical(host) ? p.y : p.x; }

    // The thumb's start and end along the bar, between the two arrows: the
    // share of the track the page is of everything (the range and the page),
    // never shorter than a square of the bar's breadth.
    std::pair<int, int> thumb(const host_widget& host) const
    {
        // Worked example: a vertical bar 17 wide and 217 high with range 0..100, page 10 and
        // position 50. Arrow 17, track 183, smallest 17, whole 110, share 183*10/110 = 16, so the
        // thumb is 17. Start is 17 + 166*50/100 = 100, giving {100, 117}.
        const int arrow = breadth(host);
        const int track = std::max(0, length(host) - 2 * arrow);
        const int smallest = std::max(8, arrow);
        const long long whole = (long long)std::max(0, m_max - m_min) + m_page;
        const int share = m_page > 0 && whole > 0 ? int((long long)track * m_page / whole) : 0;
        const int thumb_size = std::min(track, std::max(smallest, share));
        // An empty range divides by 1 and leaves the thumb at the start of the track.
        const int span = std::max(1, m_max - m_min);
        const int start = arrow + int((long long)(track - thumb_size) * (m_pos - m_min) / span);
        return {start, start + thumb_size};
    }

    int hit(const host_widget& host, point p) const
    {
        // The arrows are tested first, so on a bar shorter than two breadths the first arrow wins.
        const int a = along(host, p);
        const int arrow = breadth(host);
        if (a < arrow)
            return sb::line_up;
        if (a >= length(host) - arrow)
            return sb::line_down;
        const auto [start, end] = thumb(host);
        if (a < start)
            return sb::page_up;
        if (a >= end)
            return sb::page_down;
        return sb::thumb_track;
    }

    int position_at(const host_widget& host, point p) const
    {
        // The pointer stands for the thumb's middle. With the bar above, the free track is 166. A
        // pointer at 100 gives offset 100-17-8 = 75 and position 100*75/166 = 45.
        const int arrow = breadth(host);
        const auto [start, end] = thumb(host);
        // At least 1, so the division holds when the thumb fills the whole track.
        const int track = std::max(1, length(host) - 2 * arrow - (end - start));
        const int offset = std::clamp(along(host, p) - arrow - (end - start) / 2, 0, track);
        return m_min + int((long long)(m_max - m_min) * offset / track);
    }

    // The bar does not move itself: the parent sets the new position.
    void scroll(host_widget& host, int code, int position)
    {
        // lparam carries the bar's own handle, so a parent with several bars can tell which one
        // sent the notification.
        notify_parent(host.handle(), vertical(host) ? wm::vscroll : wm::hscroll, make_wparam(code, position),
                      lparam(host.handle().value));
    }

    void paint(host_widget& host, dc& d) override
    {
        const rect area{0, 0, host.width(), host.height()};
        d.fill_solid_rect(area, rgb(240, 240, 240));
        const auto [start, end] = thumb(host);
        // The thumb is inset by one pixel across the bar. The arrows are painted afterwards over
        // both ends.
        const rect t = vertical(host) ? rect{1, start, area.right - 1, end} : rect{start, 1, end, area.bottom - 1};
        d.fill_solid_rect(t, rgb(205, 205, 205));
        const int arrow = breadth(host);
        const rect first = vertical(host) ? rect{0, 0, area.right, arrow} : rect{0, 0, arrow, area.bottom};
        const rect last = vertical(host) ? rect{0, area.bottom - arrow, area.right, area.bottom}
                                         : rect{area.right - arrow, 0, area.right, area.bottom};
        d.fill_solid_rect(first, rgb(225, 225, 225));
        d.fill_solid_rect(last, rgb(225, 225, 225));
    }

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_page = 0;
    int m_track = 0;
    bool m_dragging = false;
};

} // namespace

std::unique_ptr<control_behaviour> make_scroll_bar_behaviour(host_widget&)
{
    return std::make_unique<scroll_bar_behaviour>();
}

} // namespace vemi::platform
