/*
 * Implements the container toolbar, which owns its buttons strongly while each button keeps a weak
 * pointer back to it; add_item sets that pointer and every removal clears it. render reads the
 * driver's viewport and centres the bar at the top, filling it only when the background alpha is
 * non-zero. It then lays out the visible buttons, first from the left end and then from the right
 * end, so that no right button starts before the left group's end. press picks the button under
 * the cursor with item_at and keeps it weakly as captured. release and the forwarded mouse events
 * then go to that button while it still exists.
 */
#include "graphics/container_toolbar.h"

#include "graphics/client_window.h"
#include "graphics/container_toolbar_item.h"
#include "graphics/driver.h"
#include "graphics/render_info.h"

#include <algorithm>
#include <cstring>

namespace vemi::graphics {

std::shared_ptr<container_toolbar> container_toolbar::create(const std::wstring& name,
                                                             const std::shared_ptr<client_window>& owner)
{
    // add_item calls shared_from_this, so the toolbar must be owned by a shared_ptr, as
    // make_shared gives.
    return std::make_shared<container_toolbar>(name, owner);
}

// m_owner is weak: once the window is gone, get_owner is empty and every button hit test answers
// 0.
container_toolbar::container_toolbar(const std::wstring& name, const std::shared_ptr<client_window>& owner)
    : toolbar(item_type_toolbar, name), m_owner(owner)
{
}

container_toolbar::~container_toolbar() = default;

// value is ignored; p goes to item_at unchanged, and each button flips y itself.
int container_toolbar::hit_test(int, const point2& p) { return item_at(p.x, p.y) ? 1 : 0; }
void container_toolbar::on_hook39(int) {}

void container_toolbar::get_margins(int& left, int& top, int& right, int& bottom)
{
    left = m_margin_left;
    top = m_margin_top;
    right = m_margin_right;
    bottom = m_margin_bottom;
}

int container_toolbar::get_value_1() { return m_value_1; }
int container_toolbar::get_height() { return m_bar_height; }
int container_toolbar::get_value_2() { return m_value_2; }
std::shared_ptr<client_window> container_toolbar::get_owner() { return m_owner.lock(); }

// Copies the four bytes as they lie in memory, so the channel order follows the machine's byte
// order: on a little-endian machine 0xFF0000FF gives r 255, g 0, b 0, a 255.
void container_toolbar::set_background_color(const std::uint32_t& packed)
{
    std::memcpy(m_background.data(), &packed, m_background.size());
}

void container_toolbar::set_margins(int left, int top, int right, int bottom)
{
    m_margin_left = left;
    m_margin_top = top;
    m_margin_right = right;
    m_margin_bottom = bottom;
}

void container_toolbar::set_value_1(int value) { m_value_1 = value; }
void container_toolbar::set_height(int height) { m_bar_height = height; }
void container_toolbar::set_value_2(int value) { m_value_2 = value; }

int container_toolbar::add_item(const std::shared_ptr<container_toolbar_item>& button)
{
    // Empty buttons and duplicate ids (found with find_item) are refused; a new button goes last,
    // so it is laid out after the others.
    if (!button || find_item(button->get_id()))
        return 0;
    m_items.push_back(button);
    // The back pointer lets the button reach the owner window in its hit test.
    button->m_toolbar = std::static_pointer_cast<container_toolbar>(shared_from_this());
    return 1;
}

int container_toolbar::remove_item_by_id(const std::wstring& id)
{
    // Only the first button with that id is removed.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& b) { return b->get_id() == id; });
    if (it == m_items.end())
        return 0;
    (*it)->m_toolbar.reset();
    m_items.erase(it);
    return 1;
}

int container_toolbar::remove_item(const std::shared_ptr<container_toolbar_item>& button)
{
    // Matches the very object (shared_ptr equality), not its id.
    const auto it = std::find(m_items.begin(), m_items.end(), button);
    if (it == m_items.end())
        return 0;
    (*it)->m_toolbar.reset();
    m_items.erase(it);
    return 1;
}

void container_toolbar::remove_all_items()
{
    // Each button loses its back pointer before the list is emptied.
    for (const auto& b : m_items)
        b->m_toolbar.reset();
    m_items.clear();
}

std::shared_ptr<container_toolbar_item> container_toolbar::find_item(const std::wstring& id)
{
    for (const auto& b : m_items)
        if (b->get_id() == id)
            return b;
    return nullptr;
}

const std::vector<std::shared_ptr<container_toolbar_item>>& container_toolbar::get_items() { return m_items; }

std::shared_ptr<container_toolbar_item> container_toolbar::item_at(double x, double y)
{
    // Buttons are tried in list order, so where buttons overlap the earliest added wins.
    for (const auto& b : m_items)
        if (b->hit_test(x, y) == 1)
            return b;
    return nullptr;
}

void container_toolbar::prepare(const render_request& request, int recursive)
{
    // Iterates over a copy, so a button that adds or removes buttons during prepare does not
    // invalidate the loop; the children follow through item::prepare.
    for (const auto& b : std::vector(m_items))
        b->prepare(request, recursive);
    item::prepare(request, recursive);
}

// The bar hangs from the top of the viewport (y up): its centre is at
// h + y0 - bar_height / 2 - margin_top.  Left buttons start at
// truncate(margin_left + x0 + 1), right ones end at truncate(w + x0 -
// margin_right - 1), 5 pixels apart; a button that does not fit is skipped
// and later, narrower ones are still tried.  Buttons are placed in viewport
// pixels, without the bar's model matrix.
void container_toolbar::render(const std::shared_ptr<driver>& d, render_info& info)
{
    double x0 = 0, y0 = 0, w = 0, h = 0;
    d->get_viewport(x0, y0, w, h);
    d->set_color_packed(m_background.data());
    // Example: viewport 0, 0, 400, 300, margins 3 and height 20 give bar_width 394, centre x 200
    // and centre y 300 - 10 - 3 = 287.
    const double bar_width = w - m_margin_left - m_margin_right;
    translation.x = bar_width * 0.5 + x0 + m_margin_left;
    translation.y = h + y0 - m_bar_height * 0.5 - m_margin_top;
    // The matrix must be rebuilt from the new translation before the fill uses local_matrix.
    update_matrix();
    // The default background has alpha 0, so no bar is filled until set_background_color gives
    // one.
    if (m_background[3] != 0) {
        // Push and pop keep the bar's matrix from reaching the buttons, which are placed in
        // viewport pixels.
        info.push_matrices();
        info.multiply_model_matrix(local_matrix);
        d->fill_rect(info, bar_width, m_bar_height);
        info.pop_matrices();
    }

    // A copy, so a button's render may change m_items safely.
    const auto buttons = m_items;
    // e is the next free left edge; with margin 3 and x0 0 it starts at 4.
    int e = int(m_margin_left + x0 + 1);
    for (const auto& b : buttons) {
        if (b->get_alignment() != 0 || !b->visible)
            continue;
        const int wd = b->get_width();
        // A 30-pixel button fits when 397 > 4 + 30; a button that does not fit is skipped, but
        // later, narrower ones are still tried.
        if (!((w + x0 - m_margin_right) > double(e) + wd))
            continue;
        // Example: cx = int(15 + 4) = 19, and the next e is int(15 + 19) + 5 = 39.
        const int cx = int(wd * 0.5 + e);
        b->translation.x = cx;
        b->translation.y = translation.y;
        b->update_matrix();
        b->render(d, info);
        e = int(b->get_width() * 0.5 + cx) + 5;
    }
    // r is the right end of the next right button; with w 400 and margin 3 it starts at 396.
    int r = int(w + x0 - m_margin_right - 1);
    for (const auto& b : buttons) {
        if (b->get_alignment() != 2 || !b->visible)
            continue;
        const int wd = b->get_width();
        // The right group may not cross e, the end of the left group; buttons of other alignments
        // are never drawn.
        if (!(r - wd >= e))
            continue;
        // Example: width 30 gives cx = 381, and the next r is int(381 - 15) - 5 = 361.
        const int cx = int(r - wd * 0.5);
        b->translation.x = cx;
        b->translation.y = translation.y;
        b->update_matrix();
        b->render(d, info);
        r = int(cx - b->get_width() * 0.5) - 5;
    }
    // Children of the item tree are drawn last, above the bar and the buttons.
    item::render(d, info);
}

// Any press is accepted; press itself refuses when no button is under the cursor.
int container_toolbar::accepts_press(const target_ptr&, int, int) { return 1; }

int container_toolbar::press(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl,
                             int click)
{
    const auto button = item_at(x, y);
    // With no button under the cursor, the earlier capture is kept.
    if (!button)
        return 0; // the button captured before stays the target of later events
    // Captured weakly, so a removed button stops getting events once it is destroyed.
    m_captured = button;
    return button->press(target, view_index, x, y, shift, ctrl, click);
}

int container_toolbar::release(const target_ptr& target, int view_index, int value)
{
    // release does not clear the capture; later events still reach the same button.
    const auto button = m_captured.lock();
    return button ? button->release(target, view_index, value) : 0;
}

// The mouse events below go to the captured button while it exists.
int container_toolbar::forward(mouse_event event, const target_ptr& target, int view_index, double x, double y,
                               int shift, int ctrl)
{
    const auto button = m_captured.lock();
    // Calling through the member pointer dispatches virtually, so the button's override runs; x
    // and y pass unchanged.
    return button ? (button.get()->*event)(target, view_index, x, y, shift, ctrl) : 0;
}

int container_toolbar::on_left_button_down(const target_ptr& target, int view_index, double x, double y, int shift,
                                           int ctrl)
{
    // container_toolbar_item does not override this event, so responder's own handling runs.
    return forward(&responder::on_left_button_down, target, view_index, x, y, shift, ctrl);
}

int container_toolbar::on_left_button_up(const target_ptr& target, int view_index, double x, double y, int shift,
                                         int ctrl)
{
    return forward(&responder::on_left_button_up, target, view_index, x, y, shift, ctrl);
}

int container_toolbar::on_mouse_move(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl)
{
    return forward(&responder::on_mouse_move, target, view_index, x, y, shift, ctrl);
}

int container_toolbar::on_left_double_click(const target_ptr& target, int view_index, double x, double y, int shift,
                                            int ctrl)
{
    return forward(&responder::on_left_double_click, target, view_index, x, y, shift, ctrl);
}

int container_toolbar::on_set_cursor(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl)
{
    return forward(&responder::on_set_cursor, target, view_index, x, y, shift, ctrl);
}

} // namespace vemi::graphics
