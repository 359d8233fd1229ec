/*
 * Lays out and drives the frame of the studies/series/icons view. It computes the pane rectangles
 * from the client size and two ratios, creates and themes the four child panes, and paints the two
 * splitter bars as gradients. A drag starts when the left button goes down on a bar: the frame
 * takes the mouse capture and shows a grey outline that follows the pointer along one axis. When
 * the button comes up, the new ratio goes to the host's save_layout_ratios instead of into the
 * fields, so the frame moves only when the host lays it out again; a capture lost in mid-drag
 * cancels it. m_layout, set by layout(), is what hit_test, paint_bars and end_drag read, so
 * layout() must have run first.
 */
#include "database/view/dial_studies_series_icons.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "database/view/dial_studies_series_icons_info.h"
#include "database/view/dial_studies_series_icons_series.h"
#include "database/view/dial_studies_series_icons_status.h"
#include "database/view/dial_studies_series_icons_studies.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "platform/dc.h"
#include "platform/message.h"
#include "platform/pen.h"
#include "platform/window.h"

namespace vemi {

using namespace platform;

// Example: width 800, height 600, bar 7, status 20, both ratios 0.5 give top = int(573 * 0.5) =
// 286 and left = int(793 * 0.5) = 396. That yields studies {0,0,800,286}, horizontal bar
// {0,286,800,293}, series {0,293,396,580}, vertical bar {396,293,403,580}, icons {403,293,800,580}
// and status {0,580,800,600}.
studies_series_icons_layout compute_studies_series_icons_layout(int width, int height, int bar, int status_height,
                                                                float vertical_ratio, float horizontal_ratio)
{
    studies_series_icons_layout l;
    const int w = width, h = height, s = bar, b = status_height;
    // The bar and status heights come off before the ratio is applied, so the ratio splits only
    // the room the two pane rows share; end_drag measures its room the same way.
    l.top = static_cast<int>(static_cast<float>(h - b - s) * vertical_ratio);
    l.left = static_cast<int>(static_cast<float>(w - s) * horizontal_ratio);
    l.studies = {0, 0, w, l.top};
    l.series = {0, l.top + s, l.left, h - b};
    l.icons = {l.left + s, l.top + s, w, h - b};
    l.status = {0, h - b, w, h};
    l.vertical_bar = {l.left, l.top + s, l.left + s, h - b};
    l.horizontal_bar = {0, l.top, w, l.top + s};
    return l;
}

// Example: avail 573, start 286 and delta -300 give edge -14, which is raised to 50, so the ratio
// is about 0.087. When avail is under 100 the first test decides only for edges below 50: with
// avail 80, an edge of 60 drops to 30 and gives 0.375. The division needs avail > 0, which
// end_drag checks.
float studies_series_icons_drag_ratio(int avail, int start_edge, int delta)
{
    int edge = start_edge + delta;
    if (edge < 50)
        edge = 50;
    else if (edge > avail - 50)
        edge = avail - 50;
    return static_cast<float>(edge) / static_cast<float>(avail);
}

dial_studies_series_icons::dial_studies_series_icons(ostudies_series_icons_view_type_wnd_mfc& host)
    : gui_dialog(template_id), m_host(host)
{
}

// Destroys the panes in the order studies, series, status, icons while the frame is still whole;
// plain member destruction would run in the reverse order.
dial_studies_series_icons::~dial_studies_series_icons()
{
    m_studies.reset();
    m_series.reset();
    m_status.reset();
    m_icons.reset();
}

// Needs the frame's window to exist, because each pane is created as a child of handle();
// paint_bars draws nothing until the studies pane window exists.
void dial_studies_series_icons::create_panes(double scale, std::uint16_t point_size)
{
    m_studies = std::make_unique<dial_studies_series_icons_studies>(m_host);
    m_studies->create_pane(handle(), scale, point_size);
    m_series = std::make_unique<dial_studies_series_icons_series>(m_host);
    m_series->create_pane(handle(), scale, point_size);
    m_icons = std::make_unique<dial_studies_series_icons_info>(m_host);
    m_icons->create_pane(handle(), scale, point_size);
    m_status = std::make_unique<dial_studies_series_icons_status>(m_host);
    m_status->create_pane(handle(), scale, point_size);
}

// Panes not yet created are skipped, so this may run before create_panes.
void dial_studies_series_icons::apply_theme()
{
    if (m_studies)
        m_studies->apply_theme();
    if (m_series)
        m_series->apply_theme();
    if (m_status)
        m_status->apply_theme();
    if (m_icons)
        m_icons->apply_theme();
}

// Only the four panes are windows; the bars are just rectangles in m_layout, drawn by paint_bars
// and found by hit_test.
void dial_studies_series_icons::layout()
{
    const rect client = client_rect();
    m_layout = compute_studies_series_icons_layout(client.width(), client.height(), splitter_size, status_height,
                                                   vertical_ratio, horizontal_ratio);
    auto place = [](window* pane, const rect& r) {
        if (pane && pane->is_window())
            pane->set_position(r.left, r.top, r.width(), r.height(), swp_no_zorder);
    };
    place(m_studies.get(), m_layout.studies);
    place(m_series.get(), m_layout.series);
    place(m_icons.get(), m_layout.icons);
    place(m_status.get(), m_layout.status);
}

int dial_studies_series_icons::hit_test(int x, int y) const
{
    if (m_layout.horizontal_bar.contains({x, y}))
        return 1;
    if (m_layout.vertical_bar.contains({x, y}))
        return 0;
    return -1;
}

// Row by row for the horizontal bar with s = 7: line a at top, a gradient on top+1 to top+5, and
// line b at top+6. The vertical bar gets the same pattern, offset from left.
void dial_studies_series_icons::paint_bars(dc& d)
{
    if (!m_studies || !m_studies->is_window())
        return;
    // These defaults stay when there is no application, no current theme or no database section;
    // otherwise theme values 16 to 19 replace a, start, end and b in that order.
    colorref a = rgb(0, 165, 165), start = rgb(0, 0, 0), end = rgb(255, 255, 255), b = rgb(85, 85, 0);
    const auto& app = m_host.get_application();
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->database) {
        const auto& v = theme->database->values;
        a = colorref(v[16]);
        start = colorref(v[17]);
        end = colorref(v[18]);
        b = colorref(v[19]);
    }
    const rect client = client_rect();
    const int w = client.width(), h = client.height();
    const int s = splitter_size, top = m_layout.top, left = m_layout.left, bottom = h - status_height;
    // Each line selects its own pen and then puts the previous pen back, so the dc is left as it
    // was given.
    auto line = [&](colorref c, int x1, int y1, int x2, int y2) {
        pen p;
        p.color = c;
        const pen old = d.select_pen(p);
        d.move_to(x1, y1);
        d.line_to(x2, y2);
        d.select_pen(old);
    };
    // With s = 7, i runs from 0 to 4 and the fraction i / 4 goes from start to end: i = 2 puts a
    // channel running from 0 to 255 at 127.
    for (int i = 0; i <= s - 3; ++i) {
        auto channel = [&](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint8_t>(from + (double(to) - double(from)) * i / (s - 3));
        };
        const colorref c = rgb(channel(get_r(start), get_r(end)), channel(get_g(start), get_g(end)),
                               channel(get_b(start), get_b(end)));
        line(c, 0, top + i + 1, w, top + i + 1);
        // The vertical lines begin at top + s, below the horizontal bar, so the two bars never
        // paint over each other.
        line(c, left + i + 1, top + s, left + i + 1, bottom);
    }
    line(b, 0, top + s - 1, w, top + s - 1);
    line(b, left + s - 1, top + s, left + s - 1, bottom);
    line(a, 0, top, w, top);
    line(a, left, top + s, left, bottom);
}

// The offset is always measured from the press point and the starting rectangle, so it does not
// build up over many moves. Example: a press at y 290 and a pointer at y 320 show the horizontal
// outline 30 pixels lower.
void dial_studies_series_icons::move_outline(point at)
{
    if (!m_outline)
        return;
    // The outline keeps to its axis: only across the bar.
    rect r = m_outline_start;
    if (m_drag_bar == 1) {
        r.top += at.y - m_drag_start.y;
        r.bottom += at.y - m_drag_start.y;
    } else {
        r.left += at.x - m_drag_start.x;
        r.right += at.x - m_drag_start.x;
    }
    m_outline->set_position(r.left, r.top, r.width(), r.height(), swp_no_zorder);
}

// The drag state and the outline are cleared before anything else, so a cancel or a call with no
// bar only tidies up. A zero delta saves nothing, so a click without movement leaves the ratios
// alone.
void dial_studies_series_icons::end_drag(bool apply, point at)
{
    const int bar = m_drag_bar;
    m_drag_bar = -1;
    m_outline.reset();
    if (!apply || bar < 0)
        return;
    const rect client = client_rect();
    if (bar == 1) {
        const int avail = client.height() - splitter_size - status_height;
        const int delta = at.y - m_drag_start.y;
        if (avail <= 0 || delta == 0)
            return;
        const int top = m_studies && m_studies->is_window() ? m_layout.studies.bottom : m_layout.top;
        // Only the vertical ratio changes here; the horizontal one is passed back unchanged.
        // Example: height 600 gives avail 573; top 286 with delta +30 gives edge 316 and a ratio
        // of about 0.55, which brings the bar back near 316 at the next layout.
        m_host.save_layout_ratios(horizontal_ratio, studies_series_icons_drag_ratio(avail, top, delta));
    } else {
        const int avail = client.width() - splitter_size;
        const int delta = at.x - m_drag_start.x;
        if (avail <= 0 || delta == 0)
            return;
        const int left = m_series && m_series->is_window() ? m_layout.series.right : m_layout.left;
        m_host.save_layout_ratios(studies_series_icons_drag_ratio(avail, left, delta), vertical_ratio);
    }
}

lresult dial_studies_series_icons::on_message(message& msg)
{
    switch (msg.number) {
    // The erase is claimed so the background is not cleared; the panes cover their own areas and
    // paint draws the bars.
    case wm::erase_background:
        return 1;
    case wm::paint:
        // Painted with every paint: an erase covers only the first area
        // painted after an invalidation.
        if (msg.paint_dc)
            paint_bars(*msg.paint_dc);
        return 0;
    case wm::set_cursor: {
        const point p = screen_to_client(get_cursor_pos());
        // During a drag the dragged bar decides the cursor even after the pointer leaves it. If
        // the cursor id is not found, the message goes on to the base handling.
        const int bar = m_drag_bar >= 0 ? m_drag_bar : hit_test(p.x, p.y);
        const auto& app = m_host.get_application();
        const auto cursors = app ? app->get_cursor_manager() : nullptr;
        if (bar >= 0 && cursors) {
            if (const auto c = cursors->find_by_id(bar == 1 ? L"MOVE_NS" : L"MOVE_WE")) {
                c->set_current();
                return 1;
            }
        }
        break;
    }
    case wm::left_button_down: {
        const int bar = hit_test(msg.position.x, msg.position.y);
        if (bar >= 0) {
            m_drag_bar = bar;
            m_drag_start = msg.position;
            const rect client = client_rect();
            const int x = msg.position.x, y = msg.position.y;
            // The outline is 2 pixels thick at the press point: it spans the full width for the
            // horizontal bar, or runs from below that bar down to the status line for the vertical
            // bar.
            m_outline_start = bar == 1 ? rect{0, y - 2, client.width(), y}
                                       : rect{x - 2, m_layout.top + splitter_size, x, client.height() - status_height};
            window_create_params p;
            p.parent = handle();
            p.position = m_outline_start;
            p.visible = true;
            p.background = rgb(128, 128, 128);
            m_outline = std::make_unique<window>();
            // If the outline cannot be created, the drag goes on without it (move_outline then
            // returns at once).
            if (!m_outline->create(p))
                m_outline.reset();
            // The capture makes moves and the release reach this frame even when the pointer is
            // outside it.
            set_capture();
            return 0;
        }
        break;
    }
    case wm::mouse_move:
        if (m_drag_bar >= 0) {
            move_outline(msg.position);
            return 0;
        }
        break;
    case wm::left_button_up:
        if (m_drag_bar >= 0) {
            const point at = msg.position;
            const int bar = m_drag_bar;
            m_drag_bar = -1; // the capture loss below must not cancel
            release_capture();
            // Put back after the release so that end_drag still knows which bar moved; end_drag
            // clears it again.
            m_drag_bar = bar;
            end_drag(true, at);
            return 0;
        }
        break;
    case wm::capture_changed:
        // Capture lost any other way ends the drag without saving a ratio.
        if (m_drag_bar >= 0)
            end_drag(false, {});
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
