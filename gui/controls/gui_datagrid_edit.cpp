/*
 * Implements the in-place text edit for body cells and band values; both paths run through the
 * parent gui_datagrid_list_box, which holds the commit rules, the edited row and column and the
 * open band column. `active` is cleared around programmatic set_text calls so that restoring text
 * does not commit, and commit() returns early while it is 0. Keys are intercepted in on_message,
 * focus loss arrives as a reflected EN_KILLFOCUS command, and the colours come from a reflected
 * ctl_color_edit.
 */
#include "gui/controls/gui_datagrid_edit.h"

#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/input.h"

namespace vemi {

using namespace platform;

// The brush is built from back_color, so recreate_brush must follow any change of back_color or
// the old colour keeps painting.
gui_datagrid_edit::gui_datagrid_edit(int body) : in_body(body), back_brush(brush::solid(back_color)) {}

gui_datagrid_edit::~gui_datagrid_edit()
{
    if (is_window())
        destroy();
}

void gui_datagrid_edit::recreate_brush()
{
    back_brush = brush::solid(back_color);
}

void gui_datagrid_edit::select_all()
{
    // The range 0 to -1 selects the whole text.
    send_message(em::set_sel, 0, -1);
    send_message(em::scroll_caret);
}

void gui_datagrid_edit::commit()
{
    // The parent is looked up on every call; an edit whose parent is not a data grid list box
    // never commits.
    auto* list = dynamic_cast<gui_datagrid_list_box*>(window_from_handle(parent()));
    if (!active || !list || !is_window() || !is_visible())
        return;
    gui_datagrid_col_info* column = list->owner->find_column(column_key);
    const std::wstring text = get_text();
    // A body edit commits to its own recorded row, and a band edit commits the column's band text.
    if (in_body)
        list->commit_text(row, column, text);
    else
        list->commit_band_text(column, text);
}

lresult gui_datagrid_edit::on_message(message& msg)
{
    auto* list = dynamic_cast<gui_datagrid_list_box*>(window_from_handle(parent()));
    switch (msg.number) {
    case wm::get_dialog_code:
        return dlgc::want_all_keys | default_message(msg);
    case wm::key_down:
        if (!list)
            break;
        if (in_body) {
            if (msg.virtual_key == input::vk::tab) {
                list->edit_next_cell();
                return 1;
            }
            if (msg.virtual_key == input::vk::return_) {
                // Enter commits to the list's edited cell but keeps the edit open with all text
                // selected, so further typing replaces it.
                list->commit_text(list->edit_row, list->edit_column, get_text());
                select_all();
                return 1;
            }
            if (msg.virtual_key == input::vk::escape) {
                // Escape puts back the cell's current text, or empty text when no column is being
                // edited, with active 0 so the restore is not offered, and then hides the editors.
                std::wstring text;
                if (list->edit_column)
                    list->get_cell_text(list->edit_row, list->edit_column->key, text);
                active = 0;
                set_text(text);
                active = 1;
                list->hide_editors();
                return 1;
            }
        } else {
            if (msg.virtual_key == input::vk::tab) {
                list->edit_next_band();
                return 1;
            }
            if (msg.virtual_key == input::vk::return_) {
                list->commit_band_text(list->open_band_column, get_text());
                select_all();
                return 1;
            }
            if (msg.virtual_key == input::vk::escape) {
                active = 0;
                // In a band edit, Escape restores the stored band text and closes the column
                // popup.
                if (list->open_band_column)
                    set_text(list->open_band_column->band_text);
                active = 1;
                list->hide_column_popup();
                return 1;
            }
        }
        break;
    case wm::reflect_base + wm::command:
        // EN_KILLFOCUS: a text edit that loses the focus commits.
        if (command_code(msg) == en::kill_focus && active && list && is_visible()) {
            // The grid pointer is read before commit runs the owner's callback; afterwards a band
            // edit closes the column popup only if the grid window still exists.
            gui_datagrid* grid = list->owner;
            commit();
            set_position(0, -1000, 0, 0, swp_no_size | swp_no_zorder | swp_no_activate);
            show(sw_hide);
            if (!in_body && grid->is_window())
                list->hide_column_popup();
        }
        // The reflected command is left unhandled whether or not it committed.
        msg.handled = false;
        return 0;
    case wm::reflect_base + wm::ctl_color_edit:
        // The wparam carries the device context; background and text colours are set on it and the
        // edit's own brush is returned for the background.
        if (msg.paint_dc || msg.w) {
            dc* d = reinterpret_cast<dc*>(msg.w);
            if (d) {
                d->set_bk_color(back_color);
                d->set_text_color(edit_text_color);
            }
            return lresult(&back_brush);
        }
        break;
    default:
        break;
    }
    return default_message(msg);
}

} // namespace vemi
