/*
 * Thin wrappers that let logic windows move, size, repaint and query their mfc_dialog. Positioning
 * and invalidating need only a non-null pointer, while the rect and cursor queries also need a
 * live window and answer 1 on success, leaving the outputs untouched otherwise. post sends
 * wnd_post_message by a raw handle value, and join_details builds message text.
 */
#include "gui/dialog_operations.h"

#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/message_queue.h"

#include <cmath>

namespace vemi::dialog_operations {
namespace {

int pixels(double v)
{
    // 12.9 becomes 12 and -0.5 becomes 0.
    return int(std::trunc(v));
}

bool live(const mfc_dialog* d)
{
    // The qualified call uses platform::window's is_window even if mfc_dialog hides that name.
    return d && d->platform::window::is_window();
}

wnd_rect to_wnd_rect(const platform::rect& r)
{
    // Edges become origin and size: (10, 20, 110, 70) gives x 10, y 20, 100 wide and 50 high.
    return {double(r.left), double(r.top), double(r.width()), double(r.height())};
}

} // namespace

void move_to(mfc_dialog* d, double x, double y)
{
    // The 0, 0 size is ignored because of swp_no_size.
    if (d)
        d->set_position(pixels(x), pixels(y), 0, 0, platform::swp_no_size | platform::swp_no_zorder);
}

void resize(mfc_dialog* d, double cx, double cy)
{
    if (d)
        d->set_position(0, 0, pixels(cx), pixels(cy), platform::swp_no_move | platform::swp_no_zorder);
}

void set_position(mfc_dialog* d, double x, double y, double cx, double cy)
{
    if (d)
        d->set_position(pixels(x), pixels(y), pixels(cx), pixels(cy), platform::swp_no_zorder);
}

void invalidate(mfc_dialog* d)
{
    if (d)
        d->platform::window::invalidate(true);
}

int get_client_rect(const mfc_dialog* d, wnd_rect& out)
{
    if (!live(d))
        return 0;
    out = to_wnd_rect(d->client_rect());
    return 1;
}

int get_window_rect(const mfc_dialog* d, wnd_rect& out)
{
    if (!live(d))
        return 0;
    out = to_wnd_rect(d->window_rect());
    return 1;
}

int get_cursor_pos(const mfc_dialog* d, double& x, double& y)
{
    if (!live(d))
        return 0;
    const platform::point p = d->cursor_pos();
    x = p.x;
    y = p.y;
    return 1;
}

int post(std::uint64_t window, std::uintptr_t wparam, std::intptr_t lparam)
{
    // Handle 0 is refused before any post is tried.
    if (window == 0)
        return 0;
    return platform::post(platform::window_handle{window}, wnd_post_message, wparam, lparam) ? 1 : 0;
}

std::wstring join_details(const std::wstring& text, const std::wstring& details)
{
    // Details without text are dropped: an empty text with details returns an empty string.
    return !text.empty() && !details.empty() ? text + L"\n\n" + details : text;
}

} // namespace vemi::dialog_operations
