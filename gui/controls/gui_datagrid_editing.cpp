// The data grid's in-place editors: opening, the choice menus, the commit
// rules and Tab through the editable cells.

#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_button.h"
#include "gui/controls/gui_datagrid_date_control.h"
#include "gui/controls/gui_datagrid_edit.h"
#include "gui/controls/gui_datagrid_list_box.h"

#include "gui/gui_dialog.h"
#include "gui/gui_menu.h"
#include "platform/tab_order.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/input.h"
#include "platform/menu.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace vemi {

using namespace platform;

namespace {

// Every editor opens with these colours; open_text_edit resets the edit's colour fields on each
// open.
constexpr colorref window_colour = 0xFFFFFF;
constexpr colorref window_text_colour = 0x000000;

// A negative width counts as 0 in cell rectangles.
int width_of(const gui_datagrid_col_info* c) { return std::max(0, c->width); }

// The test is strictly greater: a column exactly min_editable_width wide is not editable.
// begin_edit, the band editors and Tab all use it.
bool wide_enough(const gui_datagrid_list_box& list, const gui_datagrid_col_info* c)
{
    return c->width > list.min_editable_width;
}

std::uint32_t align_style(std::uint8_t align)
{
    switch (align) {
    case 1:
        return es::center;
    case 2:
        return es::right;
    default:
        return es::left;
    }
}

// Case-insensitive less-than for sorting choices, comparing characters with towlower. Over a
// common prefix the shorter string comes first: "Apple" against "apples" is equal for 5
// characters, then 5 < 6 gives true.
int less_without_case(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = std::towlower(std::wint_t(a[i]));
        const auto y = std::towlower(std::wint_t(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace

// The left edge is the column's left in list coordinates minus the horizontal scroll; top and
// bottom come from the row's item rectangle.
void gui_datagrid_list_box::cell_rect(int row, gui_datagrid_col_info* column, rect& r)
{
    const rect item = item_rect(row);
    const int left = column_left(column) - scroll_x;
    r = rect{left, item.top, left + width_of(column), item.bottom};
}

// Centres the edit vertically on a line of 1.125 font heights, rounded up. With no font 10 is
// assumed: t = ceil(11.25) = 12, and a 20-pixel cell gives m = 4, so the edit sits at top + 4 with
// height 20 - 8 = 12.
void gui_datagrid_list_box::place_text_edit(gui_datagrid_edit& edit, const rect& cell)
{
    const std::optional<font> f = edit.window_font();
    const int font_height = f ? std::abs(f->height) : 10;
    const int t = int(std::ceil(font_height * 1.125));
    const int m = (cell.height() - t) / 2;
    edit.set_position(cell.left + 1, cell.top + m, std::max(0, cell.width() - 2), std::max(0, cell.height() - 2 * m),
                      swp_no_zorder | swp_no_activate);
}

// Creates the edit on first use and reuses it after that. Each open resets alignment, column key,
// colours and text, then shows the edit without activating it, focuses it and selects everything.
gui_datagrid_edit& gui_datagrid_list_box::open_text_edit(std::unique_ptr<gui_datagrid_edit>& edit, int in_body,
                                                         const gui_datagrid_col_info& column,
                                                         const std::wstring& text, const rect& cell)
{
    if (!edit) {
        edit = std::make_unique<gui_datagrid_edit>(in_body);
        edit->create_control(L"Edit", L"", ws::child | ws::tab_stop | es::auto_hscroll, rect{0, 0, 1, 1}, handle(),
                             edit_id);
        if (const std::optional<font> list_font = window_font())
            edit->send_message(wm::set_font, wparam(&*list_font), 0);
    }
    gui_datagrid_edit& e = *edit;
    // Clearing the centre and right bits first keeps a previous column's alignment from staying
    // on.
    e.set_style((e.style() & ~std::uint32_t(es::center | es::right)) | align_style(column.align));
    e.column_key = column.key;
    e.back_color = window_colour;
    e.recreate_brush();
    e.edit_text_color = window_text_colour;
    e.active = 0; // setting the text is not an edit
    e.set_text(text);
    e.active = 1;
    place_text_edit(e, cell);
    e.show(sw_show_na);
    e.set_focus();
    e.select_all();
    return e;
}

// The button sits at the right edge of the cell, editor_button_width wide and inset by one pixel.
// With open_now the list sends itself BN_CLICKED for it, which on_command turns into the choice
// menu at once.
void gui_datagrid_list_box::open_button(std::unique_ptr<gui_datagrid_button>& button, int in_body, int id,
                                        const rect& cell, int open_now)
{
    if (!button) {
        button = std::make_unique<gui_datagrid_button>(in_body);
        button->create_control(L"Button", L"", ws::child | bs::owner_draw | bs::flat, rect{0, 0, 1, 1}, handle(),
                               id);
    }
    button->set_position(cell.right - 1 - editor_button_width, cell.top + 1, editor_button_width,
                         std::max(0, cell.height() - 2), swp_no_zorder | swp_no_activate);
    button->show(sw_show_na);
    button->set_focus();
    if (open_now)
        send_message(wm::command, make_wparam(id, bn::clicked), lparam(button->handle().value));
}

void gui_datagrid_list_box::begin_edit(int row, gui_datagrid_col_info* column, int open_now)
{
    // edit_row and edit_column are recorded before the checks, so a refused open still leaves them
    // naming the requested cell.
    edit_row = row;
    edit_column = column;
    if (!column || !column->editable || !column->visible || !wide_enough(*this, column) || !find_cell(row, column))
        return;
    ensure_column_visible(column);
    rect cell;
    cell_rect(row, column, cell);
    const std::optional<font> list_font = window_font();
    switch (column->editor) {
    case editor_text: {
        std::wstring text;
        get_cell_text(row, column->key, text);
        gui_datagrid_edit& e = open_text_edit(cell_edit, 1, *column, text, cell);
        e.row = row;
        break;
    }
    case editor_choice:
        open_button(cell_button, 1, body_button_id, cell, open_now);
        break;
    case editor_date:
    case editor_time: {
        // The date control is destroyed and created anew on every open, at the cell's rectangle,
        // whereas the text edit and the button are reused.
        date_control.reset();
        date_control = std::make_unique<gui_datagrid_date_control>();
        date_control->allow_none = column->allow_none;
        date_control->time_only = column->editor == editor_time;
        std::uint32_t style = ws::child;
        if (column->editor == editor_time)
            style |= 0x9; // time format
        date_control->create_control(L"SysDateTimePick32", L"", style, cell, handle(), date_control_id);
        if (list_font)
            date_control->send_message(wm::set_font, wparam(&*list_font), 0);
        datagrid_item_info* c = find_cell(row, column);
        core::date_time value;
        if (c && !c->empty)
            value = c->date_time;
        date_control->set_value(value);
        date_control->show(sw_show_na);
        date_control->set_focus();
        break;
    }
    case editor_custom:
        if (column->custom_editor)
            column->custom_editor(owner, row, column);
        break;
    default:
        break;
    }
    // Custom editors are left entirely to the owner's callback; for every other editor the edited
    // row is repainted.
    if (column->editor != editor_custom)
        paint_row(row, nullptr, nullptr, nullptr);
}

// Hides the body editors without committing them; end_all_edits commits typed text before hiding.
void gui_datagrid_list_box::hide_editors()
{
    const int old_row = edit_row;
    if (cell_edit && cell_edit->is_window())
        cell_edit->show(sw_hide);
    if (cell_button && cell_button->is_window())
        cell_button->show(sw_hide);
    if (date_control && date_control->is_window())
        date_control->show(sw_hide);
    edit_row = -1;
    edit_column = nullptr;
    // The old row is repainted only in a body list whose window still exists.
    if (old_row >= 0 && !is_header && is_window())
        paint_row(old_row, nullptr, nullptr, nullptr);
}

void gui_datagrid_list_box::show_band_editor(gui_datagrid_col_info* column, int open_now)
{
    // open_band_column is recorded before the checks; the band editor always sits in row 1 of the
    // header list.
    open_band_column = column;
    if (!column || !column->band_enabled || !column->visible || !wide_enough(*this, column))
        return;
    ensure_column_visible(column);
    const rect item = item_rect(1);
    const int left = column_left(column) - scroll_x;
    const rect cell{left, item.top, left + width_of(column), item.bottom};
    if (column->band_editor == band_editor_text) {
        open_text_edit(band_edit, 0, *column, column->band_text, cell);
        paint_row(1, nullptr, nullptr, nullptr);
    } else if (column->band_editor == band_editor_choice) {
        open_button(band_button, 0, band_button_id, cell, open_now);
    }
}

void gui_datagrid_list_box::hide_column_popup()
{
    // The body's cell editors close even when this is called on the header; on a body list only
    // that part runs.
    if (owner->body)
        owner->body->hide_editors();
    if (!is_header)
        return;
    const bool was_open = open_band_column != nullptr;
    if (band_edit && band_edit->is_window())
        band_edit->show(sw_hide);
    if (band_button && band_button->is_window())
        band_button->show(sw_hide);
    open_band_column = nullptr;
    // Row 1 is repainted only if a band editor was open and the header has that row.
    if (was_open && item_count() > 1)
        paint_row(1, nullptr, nullptr, nullptr);
}

void gui_datagrid_list_box::end_all_edits()
{
    // Typed text in both lists is committed before anything is hidden, because commit does nothing
    // once an edit is hidden.
    if (owner->body && owner->body->cell_edit)
        owner->body->cell_edit->commit();
    if (owner->header && owner->header->band_edit)
        owner->header->band_edit->commit();
    hide_all_editors();
}

// Walks the visible columns after `from` (or before it for step -1) and returns the first one with
// its band enabled, enough width and a text or choice band editor. A null or unlisted `from`
// starts at the first column for step 1 and at the last for step -1: with n = 4 and step -1, at =
// 4 and the walk starts at index 3.
gui_datagrid_col_info* gui_datagrid_list_box::band_cell_from(const gui_datagrid_col_info* from, int step) const
{
    if (!owner->band_visible)
        return nullptr;
    const auto visible = visible_columns();
    const int n = int(visible.size());
    int at = step > 0 ? -1 : n;
    for (int i = 0; i < n && from; ++i)
        if (visible[std::size_t(i)].first == from)
            at = i;
    for (int i = at + step; i >= 0 && i < n; i += step) {
        gui_datagrid_col_info* c = visible[std::size_t(i)].first;
        if (c->band_enabled && wide_enough(*this, c) &&
            (c->band_editor == band_editor_text || c->band_editor == band_editor_choice))
            return c;
    }
    return nullptr;
}

// Opens the header's first band editor without opening a choice menu; returns false when there is
// none or the header is hidden.
bool gui_datagrid_list_box::edit_first_band()
{
    gui_datagrid_list_box* h = owner->header;
    gui_datagrid_col_info* first = h ? h->band_cell_from(nullptr, 1) : nullptr;
    if (!first || !h->is_visible())
        return false;
    h->show_band_editor(first, 0);
    return true;
}

void gui_datagrid_list_box::edit_next_band()
{
    if (!is_header)
        return;
    // Shift is read from the keyboard state when Tab arrives and reverses the direction.
    const int step = input::is_key_down(input::vk::shift) ? -1 : 1;
    gui_datagrid_col_info* current = open_band_column;
    // The commit comes before hide_column_popup, since commit does nothing once the edit is
    // hidden; the next column is found from the saved current one because hiding clears
    // open_band_column.
    if (band_edit)
        band_edit->commit();
    gui_datagrid_col_info* next = band_cell_from(current, step);
    hide_column_popup();
    if (next) {
        show_band_editor(next, 0);
        return;
    }
    // Shift+Tab before the first band returns the focus to the rows.
    if (step < 0) {
        if (owner->body)
            owner->body->set_focus();
        return;
    }
    // Past the last filter: back to the rows, and from there on to the
    // dialog's next control (the grid itself, and so its rows again, when
    // it is the only one).
    if (owner->body)
        owner->body->set_focus();
    platform::tab_from(owner->handle(), false);
}

void gui_datagrid_list_box::commit_text(int row, gui_datagrid_col_info* column, const std::wstring& text)
{
    // Unchanged text, compared with the cell's formatted value, is not offered. Otherwise
    // text_edited decides, and with no callback the change is refused.
    datagrid_item_info* cell = column ? find_cell(row, column) : nullptr;
    if (!cell || text == cell->format())
        return;
    // While active is 0 the edit's commit and focus-loss handling do nothing, so this commit
    // cannot be entered again from the edit.
    if (cell_edit)
        cell_edit->active = 0;
    const int accepted = owner->text_edited ? owner->text_edited(owner, row, column->key, text) : 0;
    cell = find_cell(row, column); // the owner may have changed the rows
    if (accepted && cell) {
        // On acceptance only text and empty are written; the numeric and date fields keep their
        // values.
        cell->empty = 0;
        cell->text = text;
    } else if (cell_edit && cell_edit->is_window()) {
        std::wstring old;
        get_cell_text(row, column->key, old);
        cell_edit->set_text(old);
        cell_edit->select_all();
    }
    if (cell_edit)
        cell_edit->active = 1;
}

// A pick goes to choice_picked with no acceptance step, and the cell itself is not written here.
void gui_datagrid_list_box::commit_choice(int row, gui_datagrid_col_info* column, const std::wstring& text)
{
    if (cell_button)
        cell_button->active = 0;
    if (owner->choice_picked && column)
        owner->choice_picked(owner, row, column->key, text);
    if (cell_button)
        cell_button->active = 1;
}

void gui_datagrid_list_box::commit_date(int row, gui_datagrid_col_info* column, int is_none, core::date_time value)
{
    if (!column)
        return;
    if (date_control)
        date_control->active = 0;
    // Time columns ask time_edited and all others date_edited, and a missing callback refuses. On
    // acceptance the cell is set or emptied and the picker keeps the shown value for later none
    // restores; on refusal the picker goes back to the cell's value.
    auto ask = column->editor == editor_time ? owner->time_edited : owner->date_edited;
    const int accepted = ask ? ask(owner, row, column->key, is_none, value) : 0;
    datagrid_item_info* cell = find_cell(row, column);
    if (accepted) {
        if (cell) {
            if (is_none) {
                cell->empty = 1;
            } else {
                cell->empty = 0;
                cell->date_time = value;
            }
        }
        if (date_control && date_control->is_window())
            date_control->keep_shown();
    } else if (date_control && date_control->is_window() && cell) {
        date_control->set_value(cell->empty ? core::date_time() : cell->date_time);
    }
    if (date_control)
        date_control->active = 1;
}

// Both paths are the same, since commit_date chooses the callback from the column's editor.
void gui_datagrid_list_box::commit_time(int row, gui_datagrid_col_info* column, int is_none, core::date_time value)
{
    commit_date(row, column, is_none, value);
}

void gui_datagrid_list_box::commit_band_text(gui_datagrid_col_info* column, const std::wstring& text)
{
    if (!column || text == column->band_text)
        return;
    if (band_edit)
        band_edit->active = 0;
    std::wstring value = text;
    // The callback may rewrite value; the rewritten text is stored and shown before band_changed
    // is raised. A refusal or a missing callback restores the stored band text.
    const int accepted = owner->band_text_edited ? owner->band_text_edited(owner, column->key, value) : 0;
    if (accepted) {
        column->band_text = value;
        if (band_edit && band_edit->is_window())
            band_edit->set_text(value);
        if (owner->band_changed)
            owner->band_changed(owner, column->key);
    } else if (band_edit && band_edit->is_window()) {
        band_edit->set_text(column->band_text);
    }
    if (band_edit)
        band_edit->active = 1;
}

void gui_datagrid_list_box::commit_band_choice(gui_datagrid_col_info* column, const std::wstring& text)
{
    // Without band_choice_picked nothing happens at all. An accepted pick, possibly rewritten by
    // the callback, becomes the band text, and row 1 is repainted.
    if (!column || !owner->band_choice_picked)
        return;
    if (band_button)
        band_button->active = 0;
    std::wstring value = text;
    if (owner->band_choice_picked(owner, column->key, value)) {
        column->band_text = value;
        if (item_count() > 1)
            paint_row(1, nullptr, nullptr, nullptr);
        if (owner->band_changed)
            owner->band_changed(owner, column->key);
    }
    if (band_button)
        band_button->active = 1;
}

std::unique_ptr<menu> gui_datagrid_list_box::build_choice_menu(const gui_datagrid_col_info& column,
                                                               std::vector<std::wstring>& listed)
{
    // Menu ids run from first_choice_id in the order of `listed`, which the caller keeps to map
    // the chosen id back to its text. The sort is stable, so choices equal without case keep their
    // column order.
    listed = column.choices;
    if (column.sort_choices)
        std::stable_sort(listed.begin(), listed.end(), less_without_case);
    auto m = std::make_unique<menu>();
    for (std::size_t i = 0; i < listed.size(); ++i)
        m->append_string(first_choice_id + int(i), literal_menu_text(listed[i])); // choices are data
    return m;
}

void gui_datagrid_list_box::open_choice_menu(int id)
{
    gui_datagrid_col_info* column = nullptr;
    int row = -1;
    // A body button shows the edited cell's choices after telling the owner through
    // button_pressed; a header button shows the open band column's choices. Any other pairing is
    // ignored.
    if (id == body_button_id && !is_header) {
        if (edit_row < 0 || !edit_column)
            return;
        row = edit_row;
        column = edit_column;
        if (owner->button_pressed)
            owner->button_pressed(owner, row, column->key);
    } else if (id == band_button_id && is_header) {
        if (!open_band_column)
            return;
        column = open_band_column;
    } else {
        return;
    }
    std::vector<std::wstring> listed;
    std::unique_ptr<menu> m = build_choice_menu(*column, listed);
    menu* shown = m.get();
    std::unique_ptr<gui_menu> wrapper;
    mfc_dialog* dialog = nullptr;
    // Looks for the nearest ancestor dialog that has a logic window.
    for (window_handle h = parent(); h; h = get_parent(h)) {
        auto* d = dynamic_cast<gui_dialog*>(window_from_handle(h));
        if (d && d->get_logic_window()) {
            dialog = d;
            break;
        }
    }
    // When the dialog scale is not 1, the menu is handed to an owner-drawn wrapper and tracked
    // with the dialog as owner; otherwise the plain menu is tracked with the list as owner.
    if (dialog && datagrid_dialog_scale(handle()) != 1.0) {
        wrapper = std::make_unique<gui_menu>();
        wrapper->attach_owner_drawn(std::move(m), dialog);
        shown = wrapper->get_menu();
    }
    const point at = get_cursor_pos();
    const int chosen = shown ? shown->track(tpm::center_align | tpm::return_cmd, at.x, at.y,
                                            wrapper && dialog ? dialog->handle() : handle())
                             : 0;
    // With return_cmd, track returns the chosen id, or 0 when dismissed, and ids outside the
    // choice range are ignored. With three choices, first_choice_id + 2 picks listed[2].
    if (chosen >= first_choice_id && chosen < first_choice_id + int(listed.size())) {
        const std::wstring text = listed[std::size_t(chosen - first_choice_id)];
        if (id == body_button_id)
            commit_choice(row, column, text);
        else
            commit_band_choice(column, text);
    }
    wrapper.reset();
    m.reset();
    // Whatever was chosen, the body editor reopens on the same cell without opening the menu
    // again.
    if (id == body_button_id && row >= 0)
        begin_edit(row, column, 0);
}

void gui_datagrid_list_box::on_command(message& msg)
{
    const int id = command_id(msg);
    // Only BN_CLICKED from this list's own kind of button opens a menu.
    if ((id == body_button_id && !is_header) || (id == band_button_id && is_header))
        if (command_code(msg) == bn::clicked)
            open_choice_menu(id);
}

void gui_datagrid_list_box::on_notify(message& msg)
{
    // Date changes commit as they happen: DTN_DATETIMECHANGE from the current picker, while it is
    // active and a cell is being edited, goes to commit_date or commit_time according to the
    // column's editor.
    if (is_header || !msg.l)
        return;
    const auto* header = reinterpret_cast<const notify_header*>(msg.l);
    if (header->code != dtn_date_time_change || !date_control || header->from != date_control->handle())
        return;
    if (!date_control->active || edit_row < 0 || !edit_column)
        return;
    int is_none = 0;
    const core::date_time value = date_control->get_value(is_none);
    if (edit_column->editor == editor_date)
        commit_date(edit_row, edit_column, is_none, value);
    else if (edit_column->editor == editor_time)
        commit_time(edit_row, edit_column, is_none, value);
}

// Scans the row's cells from index `from` in direction `step` for a column that is editable and
// wide enough; returns null once it runs off either end.
gui_datagrid_col_info* gui_datagrid_list_box::editable_cell_from(const gui_datagrid_row& record, int from, int step)
{
    for (int i = from; i >= 0 && i < int(record.cells.size()); i += step) {
        gui_datagrid_col_info* c = record.cells[std::size_t(i)].column;
        if (c && c->editable && wide_enough(*this, c))
            return c;
    }
    return nullptr;
}

void gui_datagrid_list_box::edit_next_cell()
{
    if (edit_row == -1 || !edit_column)
        return;
    const bool back = input::is_key_down(input::vk::shift);
    const int row = single_selected_row();
    gui_datagrid_row* record = row_record(edit_row);
    // Tab moves only when the edited row is the single selected row and still has a cell for the
    // edited column.
    if (row != edit_row || !record || !record->find(edit_column))
        return;
    // Only text editors commit here; the choice and date editors commit as their values change.
    if (edit_column->editable && edit_column->editor == editor_text && cell_edit)
        commit_text(edit_row, edit_column, cell_edit->get_text());
    const int current_row = edit_row;
    gui_datagrid_col_info* current_column = edit_column;
    if (cell_edit && cell_edit->is_window())
        cell_edit->show(sw_hide);
    if (cell_button && cell_button->is_window())
        cell_button->show(sw_hide);
    if (date_control && date_control->is_window())
        date_control->show(sw_hide);
    // The row is fetched again because the commit ran the owner's callback.
    record = row_record(current_row);
    if (!record)
        return;
    int at = -1;
    for (int i = 0; i < int(record->cells.size()); ++i)
        if (record->cells[std::size_t(i)].column == current_column)
            at = i;
    // The rest of the same row is tried first. Otherwise Tab wraps to the next row, or to the
    // previous one with Shift: with 5 rows, Tab past row 4 goes to row 0, and Shift+Tab before row
    // 0 goes to row 4.
    if (gui_datagrid_col_info* c = editable_cell_from(*record, back ? at - 1 : at + 1, back ? -1 : 1)) {
        begin_edit(current_row, c, 0);
        return;
    }
    const int count = item_count();
    if (count <= 0)
        return;
    int next = back ? current_row - 1 : current_row + 1;
    if (next >= count)
        next = 0;
    if (next < 0)
        next = count - 1;
    if (next != current_row) {
        // selection_mode 0 moves a single selection; otherwise the old row is deselected, the new
        // one selected and the caret moved to it.
        if (owner->selection_mode == 0) {
            send_message(lb::set_cur_sel, wparam(next));
        } else {
            send_message(lb::set_sel, 0, lparam(current_row));
            send_message(lb::set_sel, 1, lparam(next));
            send_message(lb::set_caret_index, wparam(next));
        }
        paint_row(current_row, nullptr, nullptr, nullptr);
    }
    gui_datagrid_row* next_record = row_record(next);
    if (!next_record)
        return;
    // In the new row the search starts at its first cell, or at its last cell when going back.
    const int from = back ? int(next_record->cells.size()) - 1 : 0;
    if (gui_datagrid_col_info* c = editable_cell_from(*next_record, from, back ? -1 : 1))
        begin_edit(next, c, 0);
}

} // namespace vemi
