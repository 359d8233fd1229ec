/*
 * Handles the drop-down button's messages for its parent list box. It asks for Tab, passes Tab to
 * the parent list to move editing on, hides itself when focus goes anywhere but the parent, and
 * draws its own face. The parent is looked up on every message. When it is not a grid list box,
 * Tab falls through to default handling.
 */
#include "gui/controls/gui_datagrid_button.h"

#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/input.h"

namespace vemi {

using namespace platform;

gui_datagrid_button::gui_datagrid_button(int body) : in_body(body) {}

// Destroys the window only when one exists.
gui_datagrid_button::~gui_datagrid_button()
{
    if (is_window())
        destroy();
}

lresult gui_datagrid_button::on_message(message& msg)
{
    auto* list = dynamic_cast<gui_datagrid_list_box*>(window_from_handle(parent()));
    switch (msg.number) {
    case wm::get_dialog_code:
        return dlgc::want_tab | default_message(msg);
    case wm::erase_background:
        return 1;
    case wm::key_down:
        if (msg.virtual_key == input::vk::tab && list) {
            if (in_body)
                list->edit_next_cell();
            else
                list->edit_next_band();
            return 1;
        }
        break;
    case wm::kill_focus:
        // Focus moving to the parent list leaves the button shown; with active at 0 it is never
        // hidden here.
        if (active && msg.other != parent())
            show(sw_hide);
        break;
    case wm::reflect_base + wm::draw_item: {
        const auto* item = reinterpret_cast<const draw_item_struct*>(msg.l);
        if (!item || !item->item_dc)
            return 1;
        dc& d = *item->item_dc;
        const rect r = item->item_rect;
        if (r.width() <= 0 || r.height() <= 0)
            return 1;
        d.fill_solid_rect(r, 0xFFFFFF);
        const pen old = d.select_pen(pen{pen::style::solid, 1, 0x000000});
        // Four lines, each one pixel lower and narrower by one pixel at both ends, form a downward
        // triangle centred in the item.
        const int cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
        for (int k = 0; k < 4; ++k) {
            d.move_to(cx - 4 + k, cy - 2 + k);
            d.line_to(cx + 4 - k, cy - 2 + k);
        }
        d.select_pen(old);
        return 1;
    }
    default:
        break;
    }
    return default_message(msg);
}

} // namespace vemi
