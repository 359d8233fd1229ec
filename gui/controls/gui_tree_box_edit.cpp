/*
 * Handles the keys and notifications of the in-place row editor and passes the result to the body
 * list that owns it. Enter offers the text through the list's commit_edit and selects it again.
 * Escape takes the item's current text back from the owner's get_text and hides the editor. A
 * reflected focus-loss notification commits to the editor's own row and hides it. Painting uses
 * back_color, edit_text_color and back_brush, which recreate_brush must renew after back_color
 * changes.
 */
#include "gui/controls/gui_tree_box_edit.h"

#include "gui/controls/gui_tree_box.h"
#include "gui/controls/gui_tree_box_list.h"
#include "gui/controls/gui_tree_item.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/input.h"

namespace vemi {

namespace wm = platform::wm;

gui_tree_box_edit::gui_tree_box_edit(gui_tree_box_list* list) : m_list(list) {}

gui_tree_box_edit::~gui_tree_box_edit() = default;

void gui_tree_box_edit::recreate_brush()
{
    // Renews the brush that the colour message returns; until this runs, a changed back_color does
    // not show.
    back_brush = platform::brush::solid(back_color);
}

std::wstring gui_tree_box_edit::text() const
{
    return get_text();
}

void gui_tree_box_edit::select_all()
{
    // Start 0 and end -1 select the whole text; scroll_caret then brings the caret into view.
    send_message(platform::em::set_sel, 0, -1);
    send_message(platform::em::scroll_caret);
}

platform::lresult gui_tree_box_edit::on_message(platform::message& msg)
{
    namespace vk = platform::input::vk;
    switch (msg.number) {
    case wm::get_dialog_code: {
        // Enter and Escape belong to the editor, not to the dialog.
        const platform::lresult code = default_message(msg);
        return keys_enabled ? (code | platform::dlgc::want_all_keys) : code;
    }
    case wm::key_down:
        if (keys_enabled && msg.virtual_key == vk::return_) {
            // Commits to the list's edited_row rather than this editor's row; select_all runs only
            // while the window still exists after the owner's callback.
            m_list->commit_edit(m_list->edited_row, text());
            if (is_window())
                select_all();
            return 1; // swallowed
        }
        if (keys_enabled && msg.virtual_key == vk::escape) {
            std::wstring old_text;
            gui_tree_box* box = m_list->owner;
            if (box && box->get_text && row >= 0)
                if (gui_tree_item* item = m_list->item_of(row))
                    box->get_text(box, item, old_text);
            // With no text callback, no row or no item, old_text stays empty and the editor is
            // cleared.
            set_text(old_text);
            m_list->hide_editor();
            return 1; // swallowed
        }
        return default_message(msg);
    case wm::reflect_base + wm::command:
        // The line editor inside the window tells of its focus through
        // EN_KILLFOCUS: that is the editor's focus loss.
        if (platform::hiword(msg.w) == platform::en::kill_focus && commit_on_focus_loss && keys_enabled) {
            m_list->commit_edit(row, text());
            if (is_window())
                show(platform::sw_hide);
            // Marks the body as having no row in edit.
            m_list->edited_row = -1;
        }
        msg.handled = false;
        return 0;
    case wm::reflect_base + wm::ctl_color_edit: {
        if (auto* d = reinterpret_cast<platform::dc*>(msg.w)) {
            d->set_bk_color(back_color);
            d->set_text_color(edit_text_color);
        }
        // The brush's address is the value this colour message returns.
        return platform::lresult(&back_brush);
    }
    default:
        return default_message(msg);
    }
}

} // namespace vemi
