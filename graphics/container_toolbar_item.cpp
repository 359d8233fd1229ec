/*
 * Implements a toolbar button, which knows its toolbar only weakly (add_item sets the link) and
 * reaches the owner window through it to flip the mouse y for hit tests. Presses are refused while
 * the button is hidden or disabled and otherwise go to responder; a left release or a double click
 * ends the press through release with value 0.
 */
#include "graphics/container_toolbar_item.h"

#include "graphics/client_window.h"
#include "graphics/container_toolbar.h"
#include "graphics/container_wnd.h"

namespace vemi::graphics {

container_toolbar_item::container_toolbar_item(const std::wstring& id, const std::wstring& name)
    : responder(item_type_toolbar_item, name), m_id(id)
{
}

container_toolbar_item::~container_toolbar_item() = default;

std::wstring container_toolbar_item::get_id() { return m_id; }
int container_toolbar_item::get_alignment() { return alignment; }
std::shared_ptr<container_toolbar> container_toolbar_item::get_toolbar() { return m_toolbar.lock(); }

// Button positions are in the y-up pixels of the renderer; events come with
// y down, so y is flipped with the owner's client height.
int container_toolbar_item::hit_test(double x, double y)
{
    // A hidden or disabled button never hits, and the toolbar therefore passes over it.
    if (!visible || !enabled)
        return 0;
    const auto bar = m_toolbar.lock();
    const auto owner = bar ? bar->get_owner() : nullptr;
    // A button off any toolbar, or on one whose owner is gone, answers 0.
    if (!owner)
        return 0;
    double cx = 0, cy = 0, cw = 0, ch = 0;
    // Without an OS window the outputs stay 0, so flipped becomes -y - 1.
    owner->get_client_rect(cx, cy, cw, ch);
    // Example: client height 300 and event y 10 give 289, inside a button centred at 287 with
    // height 20 (277 to 297).
    const double flipped = ch - y - 1;
    return translation.x - scale.x / 2 <= x && x <= translation.x + scale.x / 2 &&
                   translation.y - scale.y / 2 <= flipped && flipped <= translation.y + scale.y / 2
               ? 1
               : 0;
}

int container_toolbar_item::accepts_press(const target_ptr&, int, int) { return 1; }

int container_toolbar_item::press(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl,
                                  int click)
{
    if (!visible || !enabled)
        return 0;
    return responder::press(target, view_index, x, y, shift, ctrl, click);
}

int container_toolbar_item::on_left_button_up(const target_ptr& target, int view_index, double, double, int, int)
{
    // The toolbar forwards this after press, so the press ends here.
    return release(target, view_index, 0);
}

int container_toolbar_item::on_left_double_click(const target_ptr& target, int view_index, double, double, int, int)
{
    return release(target, view_index, 0);
}

int container_toolbar_item::on_set_cursor(const target_ptr& target, int, double, double, int, int)
{
    return set_default_cursor(target);
}

} // namespace vemi::graphics
