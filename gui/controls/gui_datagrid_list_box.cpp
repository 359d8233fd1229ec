// The data grid's list boxes: rows, offsets, hit tests, mouse and keys,
// dragging and the local sort.  Painting is in gui_datagrid_painting.cpp,
// the editors in gui_datagrid_editing.cpp.

#include "gui/controls/gui_datagrid_list_box.h"

#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_button.h"
#include "gui/controls/gui_datagrid_date_control.h"
#include "gui/controls/gui_datagrid_edit.h"
#include "gui/toolkit_globals.h"
#include "platform/control_messages.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/tab_order.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/memory_dc.h"
#include "platform/menu.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vemi {

using namespace platform;

namespace {

// Half-width, in pixels, of the zone around a column's right edge that counts as that edge in
// column_at(x, y, 1): |edge - x| must be below 5, so 4 pixels on either side.
constexpr int edge_distance = 5;
// A drag starts only once the mouse has moved this many pixels from the press point along either
// axis.
constexpr int drag_threshold = 5;

int width_of(const gui_datagrid_col_info* c) { return std::max(0, c->width); } // negative widths count as 0

} // namespace

gui_datagrid_list_box::gui_datagrid_list_box(gui_datagrid* grid, int header) : is_header(header), owner(grid) {}

// The editors are reset first because their windows are children of this one.
gui_datagrid_list_box::~gui_datagrid_list_box()
{
    // Editors first (their windows are children of this one), then the rows.
    cell_edit.reset();
    cell_button.reset();
    date_control.reset();
    band_edit.reset();
    band_button.reset();
    // An unfinished drag image goes with the editors.
    drag_image.reset();
    // Emptying the list frees every row record (WM_DELETEITEM).
    if (is_window() && !is_header)
        send_message(lb::reset_content);
    // The window itself is destroyed last, after the body's rows have been emptied, so each row's
    // delete-item message still reaches this object.
    if (is_window())
        destroy();
}

int gui_datagrid_list_box::item_count()
{
    // Without a window there are no rows, so callers can loop over 0 items.
    return is_window() ? int(send_message(lb::get_count)) : 0;
}

// For a real row the record pointer is held as the list box item's data. For the header, a
// negative index or an index the list box rejects, the result is null.
gui_datagrid_row* gui_datagrid_list_box::row_record(int row)
{
    if (is_header || row < 0)
        return nullptr;
    const lresult data = send_message(lb::get_item_data, wparam(row));
    if (data == lb_err)
        return nullptr;
    // A zero item data on a virtual grid means the row has no record yet. make_record stores a new
    // one as the item data, so the next call finds it. Without virtual rows, zero comes back as a
    // null record.
    if (data == 0 && owner->virtual_rows) {
        // A virtual row gets its record on first use.
        return make_record(row);
    }
    return reinterpret_cast<gui_datagrid_row*>(data);
}

rect gui_datagrid_list_box::item_rect(int row)
{
    rect r;
    // An index the list box rejects gives an empty rect rather than garbage.
    if (send_message(lb::get_item_rect, wparam(row), lparam(&r)) == lb_err)
        return {};
    return r;
}

int gui_datagrid_list_box::top_index()
{
    return int(send_message(lb::get_top_index));
}

int gui_datagrid_list_box::row_at(int x, int y)
{
    // A nonzero high word in the result means the point lies outside the client area. The low word
    // is the nearest item, which may be a row above the point.
    const lresult r = send_message(lb::item_from_point, 0, make_lparam(x, y));
    if (hiword(std::uintptr_t(r)) != 0)
        return -1;
    const int row = loword(std::uintptr_t(r));
    const rect ir = item_rect(row);
    // The nearest item is returned even for a point below the last row, so the point must lie
    // within that row's rect to count as a hit.
    if (y < ir.top || y > ir.bottom)
        return -1;
    return row;
}

// The position is counted in unscrolled pixels from the first visible column. For example, visible
// widths of 100 and 80 put the second column at 100. Hidden columns add nothing, and a hidden or
// unknown column gives -1.
int gui_datagrid_list_box::column_left(const gui_datagrid_col_info* column) const
{
    int left = 0;
    for (const gui_datagrid_col_info* c : owner->columns) {
        if (!c->visible)
            continue;
        if (c == column)
            return left;
        left += width_of(c);
    }
    return -1;
}

// x is in client coordinates, so the walk starts at -scroll_x.
gui_datagrid_col_info* gui_datagrid_list_box::column_at(int x, int /*y*/, int near_edge)
{
    // In edge mode the loop does not stop at the first match, so when two edges are within reach
    // the later column wins. With widths 100 and 80 and no scroll, x = 97 finds the first column
    // (|100 - 97| = 3) and x = 178 the second.
    if (near_edge) {
        if (!columns_resizable)
            return nullptr;
        gui_datagrid_col_info* found = nullptr;
        int right = -scroll_x;
        for (gui_datagrid_col_info* c : owner->columns) {
            if (!c->visible)
                continue;
            right += width_of(c);
            if (std::abs(right - x) < edge_distance)
                found = c;
        }
        return found;
    }
    // The normal mode returns the first visible column whose right edge lies past x. With widths
    // 100 and 80, x = 100 gives the second column, and x = 180 or more gives null.
    int right = -scroll_x;
    for (gui_datagrid_col_info* c : owner->columns) {
        if (!c->visible)
            continue;
        right += width_of(c);
        if (right > x)
            return c;
    }
    return nullptr;
}

// The cell is the row record's entry for the column. It is null for the header, a bad row or a row
// without a record.
datagrid_item_info* gui_datagrid_list_box::find_cell(int row, const gui_datagrid_col_info* column)
{
    gui_datagrid_row* record = row_record(row);
    return record ? record->find(column) : nullptr;
}

// Returns 1 and the cell's formatted text, or 0 with `text` left untouched when the key names no
// column or the row has no cell for it.
int gui_datagrid_list_box::get_cell_text(int row, int key, std::wstring& text)
{
    gui_datagrid_col_info* column = owner->find_column(key);
    if (!column)
        return 0;
    datagrid_item_info* cell = find_cell(row, column);
    if (!cell)
        return 0;
    text = cell->format();
    return 1;
}

// The editors are hidden before the cell vectors grow under them. Every record found gets one cell
// for the new column at its end, which matches the column's position in owner->columns when that
// column was appended there. The extent then changes with the new width.
void gui_datagrid_list_box::add_column_cells(gui_datagrid_col_info* column)
{
    hide_all_editors();
    const int n = item_count();
    for (int i = 0; i < n; ++i)
        if (gui_datagrid_row* record = row_record(i))
            record->cells.emplace_back(column);
    update_scroll_offsets();
}

// The editors and, on the header, the column popup are hidden before the row's item data is
// replaced with a fresh record.
void gui_datagrid_list_box::init_row(int row)
{
    hide_editors();
    if (is_header)
        hide_column_popup();
    make_record(row);
}

gui_datagrid_row* gui_datagrid_list_box::make_record(int row)
{
    // Cells are built in owner->columns order, one per column, hidden ones included.
    auto record = std::make_unique<gui_datagrid_row>();
    record->cells.reserve(owner->columns.size());
    for (gui_datagrid_col_info* c : owner->columns)
        record->cells.emplace_back(c);
    gui_datagrid_row* made = record.get();
    // If the list box rejects the row, the unique_ptr frees the record on return and the result is
    // null. On success the list box item owns it, and it is freed when the item is deleted (see
    // the delete-item case in on_message).
    if (send_message(lb::set_item_data, wparam(row), lparam(made)) == lb_err)
        return nullptr;
    return record.release();
}

void gui_datagrid_list_box::clear_selection()
{
    hide_editors();
    // Mode 0 is single selection: a current selection of -1 clears it. The other modes deselect
    // every item at once with index -1, and only when something is selected.
    if (owner->selection_mode == 0) {
        send_message(lb::set_cur_sel, wparam(-1));
        return;
    }
    if (send_message(lb::get_sel_count) <= 0)
        return;
    send_message(lb::set_sel, 0, -1);
}

void gui_datagrid_list_box::select_rows(const std::vector<int>& rows)
{
    hide_editors();
    if (owner->selection_mode == 0) {
        send_message(lb::set_cur_sel, wparam(rows.empty() ? -1 : rows.front()));
        return;
    }
    // The count and the array of indexes go to the list box in one message.
    send_message(lb::set_sel_items, wparam(rows.size()), lparam(rows.data()));
}

std::vector<int> gui_datagrid_list_box::selected_rows()
{
    std::vector<int> rows;
    if (owner->selection_mode == 0) {
        if (const int row = single_selected_row(); row >= 0)
            rows.push_back(row);
        return rows;
    }
    // The first resize makes room for every selected index. The second trims to the number the
    // list box actually filled, and an error result leaves the vector empty.
    const lresult count = send_message(lb::get_sel_count);
    if (count <= 0)
        return rows;
    rows.resize(std::size_t(count));
    rows.resize(std::size_t(std::max<lresult>(0, send_message(lb::get_sel_items, wparam(count), lparam(rows.data())))));
    return rows;
}

int gui_datagrid_list_box::is_selected(int row)
{
    // An error result (negative) and 0 both read as not selected.
    return send_message(lb::get_sel, wparam(row)) > 0 ? 1 : 0;
}

void gui_datagrid_list_box::select_row(int row)
{
    // Mode 0 moves the single selection. The other modes add the row to the selection without
    // clearing the rest.
    if (owner->selection_mode == 0)
        send_message(lb::set_cur_sel, wparam(row));
    else
        send_message(lb::set_sel, 1, lparam(row));
}

int gui_datagrid_list_box::single_selected_row()
{
    if (owner->selection_mode == 0) {
        const lresult r = send_message(lb::get_cur_sel);
        return r == lb_err ? -1 : int(r);
    }
    // Two or more selected rows, or none, give -1.
    if (send_message(lb::get_sel_count) != 1)
        return -1;
    // One selected row: the caret holds it after every selecting click, but
    // look it up when the caret moved elsewhere.
    const int caret = int(send_message(lb::get_caret_index));
    if (caret >= 0 && is_selected(caret))
        return caret;
    // Fallback: the first selected row found by a linear scan.
    const int n = item_count();
    for (int i = 0; i < n; ++i)
        if (is_selected(i))
            return i;
    return -1;
}

void gui_datagrid_list_box::notify_selection_change()
{
    // The header never reports. For the body, the owner receives the same selection-change
    // command, with the body's id and window handle, that a click on the list would send.
    if (is_header || !owner->is_window())
        return;
    platform::send_message(owner->handle(), wm::command, make_wparam(gui_datagrid::body_id, lbn::sel_change),
                           lparam(handle().value));
}

// Any selection change ends editing, because an open editor belongs to the previous row.
void gui_datagrid_list_box::on_selection_changed()
{
    hide_all_editors();
}

// Works from either list box: the body closes its cell editors and the header closes its column
// popup, whichever of the two exist.
void gui_datagrid_list_box::hide_all_editors()
{
    if (owner->body)
        owner->body->hide_editors();
    if (owner->header)
        owner->header->hide_column_popup();
}

void gui_datagrid_list_box::compute_extent()
{
    // The extent is the sum of the visible column widths, e.g. 100 + 80 = 180. Handing it to the
    // list box sets the horizontal scroll range.
    extent = 0;
    for (const gui_datagrid_col_info* c : owner->columns)
        if (c->visible)
            extent += width_of(c);
    if (is_window())
        send_message(lb::set_horizontal_extent, wparam(extent));
}

void gui_datagrid_list_box::update_scroll_offsets()
{
    compute_extent();
    // `hidden` is the number of content pixels from the current offset to the last column's right
    // edge.
    const int s = scroll_x;
    const int hidden = extent - s;
    if (width < hidden) {
        // columns still reach past the right edge
    } else {
        // When everything from the offset fits, both list boxes are set to the same new offset. It
        // is 0 when nothing lies past the offset, otherwise the smallest offset that still shows
        // the right edge. Example: extent 300, width 200, scroll_x 150 gives hidden 150, which is
        // not more than 200, so the offset becomes 100.
        const int offset = hidden <= 0 ? 0 : std::max(0, extent - width);
        if (owner->header)
            owner->header->scroll_x = offset;
        if (owner->body)
            owner->body->scroll_x = offset;
    }
    // The scroll bar shows this box's own scroll_x, which the branch above may have just changed.
    if (is_window())
        set_scroll_pos(handle(), sb_horz, scroll_x, true);
}

void gui_datagrid_list_box::ensure_column_visible(gui_datagrid_col_info* column)
{
    // The header has no scrolling of its own to decide, so it forwards to the body, which moves
    // both.
    if (is_header) {
        if (owner->body)
            owner->body->ensure_column_visible(column);
        return;
    }
    const int left = column_left(column);
    if (left < 0)
        return;
    const int right = left + width_of(column);
    // A column already fully inside [scroll_x, scroll_x + width) leaves the offset alone.
    if (left >= scroll_x && right <= scroll_x + width)
        return;
    // The right edge is brought into view first and then the left edge, so a column wider than the
    // view shows its left part. Example: left 300, column width 80, view 200, offset 0 gives right
    // 380, so the offset becomes 180 and left 300 stays visible.
    int offset = scroll_x;
    if (right > scroll_x + width)
        offset = right - width;
    if (left < offset)
        offset = left;
    // The clamp keeps the offset between 0 and the extent. update_scroll_offsets may then pull it
    // back so the view is not left empty past the last column.
    offset = std::clamp(offset, 0, std::max(0, extent));
    scroll_x = offset;
    if (owner->header)
        owner->header->scroll_x = offset;
    update_scroll_offsets();
    redraw_visible_rows();
    if (owner->header)
        owner->header->redraw_visible_rows();
    // Both list boxes are repainted, plus the area below the last row.
    paint_below_rows();
}

void gui_datagrid_list_box::redraw_visible_rows()
{
    // Nothing is painted while the window is missing or hidden.
    if (!is_window() || !is_visible())
        return;
    const int n = item_count();
    // Every visible row is painted whole, as the paint handler paints it: the
    // rows' area is shown as drawn.
    const int first = std::max(0, top_index());
    // `last` ends one past the last row whose top is still above the client's bottom edge, so a
    // partly shown final row is included.
    int last = first;
    while (last < n && item_rect(last).top < height)
        ++last;
    if (last == first)
        return;
    // The device context covers just the band from the first row's top to the last drawn row's
    // bottom, clipped to the client height.
    const rect drawn{0, std::max(0, item_rect(first).top), width, std::min(height, item_rect(last - 1).bottom)};
    std::unique_ptr<dc> client = get_dc_for(drawn);
    if (!client)
        return;
    for (int i = first; i < last; ++i)
        paint_row_on(*client, i, false, false, item_rect(i), false, nullptr);
}

void gui_datagrid_list_box::sort_rows(gui_datagrid_col_info* column)
{
    hide_all_editors();
    // A virtual grid does no local sort: the owner's callback gets the column key and the current
    // direction. With no callback nothing happens.
    if (owner->virtual_rows) {
        if (owner->sort_rows)
            owner->sort_rows(owner, column->key, owner->sort_direction);
        return;
    }
    const int n = item_count();
    if (n <= 0)
        return;
    // The selection is held by record pointers, because the rows' indexes change once the records
    // are reordered.
    std::vector<gui_datagrid_row*> selected;
    if (owner->selection_mode == 0) {
        const int current = single_selected_row();
        if (current >= 0)
            selected.push_back(row_record(current));
    } else {
        for (int i = 0; i < n; ++i)
            if (is_selected(i))
                selected.push_back(row_record(i));
    }
    struct entry
    {
        gui_datagrid_row* row;
        datagrid_item_info* cell;
    };
    // Each row's cell for the sort column is looked up once instead of in every comparison.
    std::vector<entry> entries;
    entries.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        gui_datagrid_row* r = row_record(i);
        entries.push_back({r, r ? r->find(column) : nullptr});
    }
    // A sort_direction of 0 picks the descending comparison and any other value the ascending one.
    // stable_sort keeps rows that compare equal in their previous order.
    const bool descending = owner->sort_direction == 0;
    std::stable_sort(entries.begin(), entries.end(), [&](const entry& a, const entry& b) {
        if (!a.cell || !b.cell)
            return false;
        return (descending ? compare_cells_descending(*a.cell, *b.cell) : compare_cells_ascending(*a.cell, *b.cell)) <
               0;
    });
    // The list box items stay where they are. Only their data pointers are rewritten in the new
    // order, so no item is deleted and no record is freed.
    for (int i = 0; i < n; ++i)
        send_message(lb::set_item_data, wparam(i), lparam(entries[std::size_t(i)].row));
    // The selection is restored by record identity, e.g. a record that was at row 2 and is now at
    // row 0 leaves row 0 selected.
    if (owner->selection_mode == 0) {
        if (!selected.empty())
            for (int i = 0; i < n; ++i)
                if (entries[std::size_t(i)].row == selected.front())
                    send_message(lb::set_cur_sel, wparam(i));
    } else {
        // Every row's selection is set explicitly, which clears the indexes that held selected
        // records before the sort.
        for (int i = 0; i < n; ++i) {
            const bool was = std::find(selected.begin(), selected.end(), entries[std::size_t(i)].row) != selected.end();
            send_message(lb::set_sel, was ? 1 : 0, lparam(i));
        }
    }
    redraw_visible_rows();
    paint_below_rows();
}

// ---- messages

lresult gui_datagrid_list_box::on_message(message& msg)
{
    switch (msg.number) {
    case wm::paint:
        on_paint(msg);
        return 0;
    case wm::erase_background:
        // Returning 1 reports the background as erased, so nothing is cleared before the paint
        // handler draws the rows whole.
        return 1;
    case wm::size: {
        const lresult r = default_message(msg);
        // Editors sit at cell positions, so they are closed before the new size is used.
        end_all_edits();
        const rect c = client_rect();
        // The cached client size feeds hit tests, scrolling and painting.
        width = c.width();
        height = c.height();
        // The header recomputes the shared offset for both list boxes.
        if (is_header)
            update_scroll_offsets();
        return r;
    }
    case wm::hscroll:
        on_hscroll(msg);
        return 0;
    case wm::vscroll: {
        // Edits end before the rows move under the editor, and the rows are repainted afterwards.
        end_all_edits();
        const lresult r = default_message(msg);
        redraw_visible_rows();
        paint_below_rows();
        return r;
    }
    case wm::mouse_wheel: {
        end_all_edits();
        const int n = item_count();
        if (!is_header && n > 0) {
            const int h = int(send_message(lb::get_item_height, 0));
            // When all rows already fit, e.g. 10 rows of 20 pixels in a 240-pixel client, the
            // wheel is consumed without scrolling. The 64-bit product cannot overflow.
            if (std::int64_t(n) * h <= client_rect().height())
                return 1;
        }
        const lresult r = default_message(msg);
        redraw_visible_rows();
        paint_below_rows();
        return r;
    }
    case wm::reflect_base + wm::command:
        // The reflected command is left unhandled so it still reaches the parent.
        if (command_code(msg) == lbn::sel_change)
            on_selection_changed();
        msg.handled = false;
        return 0;
    case wm::reflect_base + wm::draw_item: {
        const auto* item = reinterpret_cast<const draw_item_struct*>(msg.l);
        // Item -1 names no row and is not painted.
        if (item && int(item->item_id) != -1)
            paint_row(int(item->item_id), item, nullptr, nullptr);
        return 1;
    }
    case wm::reflect_base + wm::delete_item: {
        // The list box lets an item go: its row record and cells with it.
        hide_editors();
        // Header items carry no row records, so only the editors and the popup are closed.
        if (is_header) {
            hide_column_popup();
            return 1;
        }
        const auto* gone = reinterpret_cast<const delete_item_struct*>(msg.l);
        if (gone && gone->item_data) {
            // The record is freed and the item data zeroed, so row_record never returns the freed
            // pointer. On a virtual grid a zero makes a fresh record on the next use.
            delete reinterpret_cast<gui_datagrid_row*>(gone->item_data);
            send_message(lb::set_item_data, wparam(gone->item_id), 0);
        }
        return 1;
    }
    case wm::left_button_down:
        on_left_down(msg);
        return 0;
    case wm::mouse_move:
        on_mouse_move(msg);
        return 0;
    case wm::left_button_up:
        on_left_up(msg);
        return 0;
    case wm::capture_changed:
        on_capture_changed(msg);
        return 0;
    case wm::set_cursor:
        // Only the header with resizable columns shows the sizing cursor, and only near a column
        // edge. The toolkit's own cursor is used when it has one, otherwise the standard west-east
        // sizing cursor.
        if (is_header && columns_resizable) {
            const point p = cursor_pos();
            if (column_at(p.x, p.y, 1)) {
                set_cursor(toolkit_globals::size_we_cursor().is_null() ? cursor::standard(standard_cursor::size_we) : toolkit_globals::size_we_cursor());
                return 1;
            }
        }
        return default_message(msg);
    case wm::left_button_double_click:
        on_double_click(msg);
        return 0;
    case wm::right_button_up:
        on_context_menu(msg);
        return default_message(msg);
    case wm::get_dialog_code: {
        // Tab on the rows belongs to the grid while it has a filter row to
        // go to.
        const lresult code = default_message(msg);
        // band_cell_from(nullptr, 1) finds the first filter-row cell with an editor. While one
        // exists the body asks for Tab, so the key arrives here as a key-down.
        return !is_header && owner->header && owner->header->band_cell_from(nullptr, 1) ? code | dlgc::want_tab
                                                                                         : code;
    }
    case wm::key_down:
        if (is_header)
            return default_message(msg);
        // The owner's key callback sees every body key first, and a true result consumes it.
        if (owner->key_pressed && owner->key_pressed(owner, msg.virtual_key))
            return 0;
        // Delete is always consumed on the body, whether or not the owner has a callback.
        if (msg.virtual_key == input::vk::delete_) {
            if (owner->delete_pressed)
                owner->delete_pressed(owner);
            return 0;
        }
        if (msg.virtual_key == input::vk::tab) {
            // Tab opens the first filter-row cell. Shift+Tab, or Tab with no cell to open, moves
            // the dialog focus instead.
            if (input::is_key_down(input::vk::shift) || !edit_first_band())
                tab_from(handle(), input::is_key_down(input::vk::shift));
            return 0;
        }
        if (on_navigation_key(msg))
            return 0;
        return default_message(msg);
    case wm::command:
        on_command(msg);
        return default_message(msg);
    case wm::notify:
        on_notify(msg);
        return 1;
    default:
        return default_message(msg);
    }
}

bool gui_datagrid_list_box::on_navigation_key(message& msg)
{
    namespace vk = input::vk;
    const int key = msg.virtual_key;
    // Only the six keys that move the caret are taken. Every other key returns false and goes on
    // to the list box's default handling.
    if (key != vk::up && key != vk::down && key != vk::prior && key != vk::next && key != vk::home && key != vk::end)
        return false;
    end_all_edits();
    // The rows' own keys select the row they reach alone, as a click on it
    // does, with the same notifications; in multiple selection (where the
    // list's own step toggles a row) the selection is emptied first so the
    // step leaves that one row selected.
    if (owner->selection_mode == 2 && item_count() > 0) {
        const int caret = int(send_message(lb::get_caret_index));
        // In mode 2 the selection is emptied only when the step can move: Up at the first row or
        // Down at the last keeps it. Page Up/Down, Home and End always clear it.
        if (caret >= 0 && (key == vk::up ? caret > 0 : key == vk::down ? caret + 1 < item_count() : true))
            send_message(lb::set_sel, 0, -1);
    }
    // The list box then moves the caret and selection itself, and the rows are repainted.
    default_message(msg);
    redraw_visible_rows();
    paint_below_rows();
    return true;
}

void gui_datagrid_list_box::on_hscroll(message& msg)
{
    end_all_edits();
    scroll_info info;
    get_scroll_info(handle(), sb_horz, info);
    int pos = info.pos;
    // Positions are pixels, since the extent is set in pixels. A line moves 1 pixel, a page moves
    // info.page pixels, and both are clamped to [min, max].
    switch (loword(msg.w)) {
    case sb::line_up:
        if (pos > info.min)
            pos = pos - 1;
        break;
    case sb::line_down:
        if (pos < info.max)
            pos = pos + 1;
        break;
    case sb::page_up:
        if (pos > info.min)
            pos = std::max(info.min, pos - info.page);
        break;
    case sb::page_down:
        if (pos < info.max)
            pos = std::min(info.max, pos + info.page);
        break;
    case sb::thumb_position:
    case sb::thumb_track:
        // The thumb position comes from the 16-bit high word, sign-extended.
        pos = std::int16_t(hiword(msg.w));
        break;
    case sb::top:
        pos = info.min;
        break;
    case sb::bottom:
        pos = info.max;
        break;
    default:
        break;
    }
    // The body and the header take the same offset and are repainted, followed by the area below
    // the rows.
    scroll_x = pos;
    set_scroll_pos(handle(), sb_horz, pos, true);
    redraw_visible_rows();
    if (owner->header) {
        owner->header->scroll_x = pos;
        owner->header->redraw_visible_rows();
    }
    paint_below_rows();
}

void gui_datagrid_list_box::on_left_down(message& msg)
{
    const int x = msg.position.x, y = msg.position.y;
    // Any press ends open edits before anything else happens.
    end_all_edits();
    // A click on the rows gives them the keyboard, also where it hits no
    // row (the hidden editor left the focus elsewhere).
    if (!is_header)
        set_focus();
    const int row = row_at(x, y);
    // A press below the last row does nothing further, not even default list handling.
    if (row == -1)
        return;
    // The count is read before anything changes the selection. It tells whether the list had no
    // selection when pressed.
    const lresult count = send_message(lb::get_sel_count);
    if (is_header) {
        // A press on a header column edge starts a resize. The start x and the starting width are
        // kept, and the capture holds the mouse until the button is released.
        if (gui_datagrid_col_info* edge = column_at(x, y, 1)) {
            resize_column = edge;
            resizing = 1;
            resize_x = x;
            resize_y = y;
            resize_width = edge->width;
            set_capture();
            return;
        }
    }
    gui_datagrid_col_info* c = column_at(x, y, 0);
    if (!c) {
        default_message(msg);
        return;
    }
    column_drop_index = -1;
    int armed = 0;
    // Row 1 of the header is the filter row, and a press there opens that column's band editor.
    if (is_header && row == 1) {
        hide_column_popup();
        show_band_editor(c, 1);
        return;
    }
    // On the title row a drag may move the column. On the body a plain press (no Ctrl or Shift)
    // arms a row drag when the grid allows it.
    if (is_header) {
        armed = owner->column_reorder_enabled;
    } else if (owner->row_drag_enabled && !(msg.key_flags & (mk_control | mk_shift))) {
        pressed_row = row;
        // A press on an unselected row selects it alone and reports the change. When nothing was
        // selected, the list box's own click handling runs first and the capture it takes is
        // released; anchor and caret are then set on the row.
        if (!is_selected(row)) {
            if (count == 0) {
                default_message(msg);
                release_capture();
            }
            clear_selection();
            select_row(row);
            notify_selection_change();
            on_selection_changed();
            if (count == 0) {
                send_message(lb::set_anchor_index, wparam(row));
                send_message(lb::set_caret_index, wparam(row));
            }
        }
        armed = 1;
    }
    set_focus();
    // An armed press captures the mouse and waits: movement past drag_threshold starts a drag, and
    // a release without it counts as a click (on_left_up).
    if (armed) {
        drag_x = x;
        drag_y = y;
        drag_armed = 1;
        pressed_column = c;
        set_capture();
        return;
    }
    // Without column reorder, a sortable title cell still sorts, on release over the same cell.
    if (is_header && c->sortable) {
        sort_click_armed = 1;
        sort_click_column = c;
        set_capture();
        return;
    }
    default_message(msg);
}

// The drop mark lies between rows index - 1 and index, so both rows are repainted around the old
// mark and the new one.
void gui_datagrid_list_box::set_row_drop_index(int index)
{
    if (index == row_drop_index)
        return;
    const int old = row_drop_index;
    // The index is cleared before the old pair repaints, so they paint without the mark.
    row_drop_index = -1;
    if (old >= 0) {
        paint_row(old - 1, nullptr, nullptr, nullptr);
        paint_row(old, nullptr, nullptr, nullptr);
    }
    row_drop_index = index;
    if (index >= 0) {
        paint_row(index - 1, nullptr, nullptr, nullptr);
        paint_row(index, nullptr, nullptr, nullptr);
    }
}

void gui_datagrid_list_box::on_mouse_move(message& msg)
{
    const int x = msg.position.x, y = msg.position.y;
    if (resizing && resize_column) {
        // The new width is the starting width plus the mouse movement, held at no less than 0 or
        // the column's min_width. Example: start 100, pressed at x 200, now at 170, gives 70, or
        // 80 with min_width 80.
        const int w = std::max({0, resize_width + (x - resize_x), resize_column->min_width});
        if (w != resize_column->width) {
            resize_column->width = w;
            owner->redraw_all();
        }
    }
    if (drag_armed && ((is_header && owner->column_reorder_enabled) || (!is_header && owner->row_drag_enabled))) {
        // The drag starts once the mouse has moved drag_threshold pixels from the press along
        // either axis.
        if (std::abs(x - drag_x) >= drag_threshold || std::abs(y - drag_y) >= drag_threshold)
            begin_drag(x, y);
    }
    if (dragging) {
        const point screen = client_to_screen({x, y});
        if (drag_image)
            drag_image->drag_move(screen);
        if (is_header) {
            int index = -1;
            // The drop index is a position in owner->columns. The left half of a visible column
            // drops before it, the right half before the next visible column, and the last
            // column's right half or beyond drops after it. Example: visible columns at indexes 0
            // and 2, each 100 wide: x 30 gives 0, x 150 gives 2, x 250 gives 3.
            if (y >= 0 && y < owner->header_height) {
                const auto visible = visible_columns();
                int left = -scroll_x;
                for (std::size_t k = 0; k < visible.size() && index < 0; ++k) {
                    const int w = width_of(visible[k].first);
                    const bool last = k + 1 == visible.size();
                    if (x < left + w / 2)
                        index = visible[k].second;
                    else if (x < left + w)
                        index = last ? visible[k].second + 1 : visible[k + 1].second;
                    else if (last && x > left + w)
                        index = visible[k].second + 1;
                    left += w;
                }
            }
            // The title row is repainted only when the mark moves.
            if (index != column_drop_index) {
                column_drop_index = index;
                paint_row(0, nullptr, nullptr, nullptr);
            }
        } else if (owner->drag_over) {
            const window_handle under = window_from_point(screen);
            if (under == handle()) {
                set_cursor(cursor::standard(standard_cursor::arrow));
                const int row = row_at(x, y);
                if (row >= 0) {
                    const rect r = item_rect(row);
                    // A point in a row's lower half drops after it, e.g. in row 4's lower half the
                    // position is 5.
                    const int position = row + (y > (r.top + r.bottom) / 2 ? 1 : 0);
                    // The owner decides whether the position accepts a drop (drop flag 0, inside
                    // flag 1), and the mark is shown only when it agrees.
                    if (owner->drag_over(owner, screen.x, screen.y, 0, 1, position))
                        set_row_drop_index(position);
                    else
                        set_row_drop_index(-1);
                } else {
                    set_row_drop_index(-1);
                }
            } else {
                // Over another window the owner is told the pointer is outside (inside flag 0),
                // and the mark is removed.
                owner->drag_over(owner, screen.x, screen.y, 0, 0, 0);
                set_row_drop_index(-1);
            }
        }
    }
    default_message(msg);
}

void gui_datagrid_list_box::click_sort_or_filter(int x, int y)
{
    gui_datagrid_col_info* c = pressed_column;
    // Nothing happens unless the button comes up over the pressed column, within the header's
    // height.
    if (!c || column_at(x, y, 0) != c || y < 0 || y >= owner->header_height)
        return;
    if (c->filter_toggle && owner->filter_mark_toggled) {
        const int left = column_left(c) - scroll_x;
        const int w = width_of(c);
        // The filter zone starts 5 pixels into the column. It ends 25 pixels in for columns wider
        // than 50, otherwise at 30% of the width. Width 40 gives the zone from 5 to 12; width 10
        // gives no zone, since its end (3) is below 5.
        const int end = w > 50 ? left + 25 : left + int(w * 0.3);
        if (end >= left + 5 && x > left + 5 && x < end) {
            c->filtered = !c->filtered;
            paint_row(0, nullptr, nullptr, nullptr);
            owner->filter_mark_toggled(owner, c->key);
            return;
        }
    }
    // Outside the filter zone the click sorts by the column, flipping the direction: 0 becomes 1
    // and any other value becomes 0.
    owner->set_sort_column(c->key, owner->sort_direction == 0 ? 1 : 0);
}

void gui_datagrid_list_box::on_left_up(message& msg)
{
    const int x = msg.position.x, y = msg.position.y;
    // Releasing the capture is enough for a resize: on_capture_changed ends it and reports the new
    // width.
    if (resizing)
        release_capture();
    if (drag_armed) {
        release_capture();
        drag_armed = 0;
        if (!is_header) {
            // A press on a row inside a larger selection kept that selection for a possible drag.
            // A release without a drag narrows it to the pressed row.
            if (send_message(lb::get_sel_count) > 1 && pressed_row >= 0) {
                clear_selection();
                select_row(pressed_row);
                // The owner hears of the reduced selection, as a mouse-down
                // selection tells it.
                notify_selection_change();
                on_selection_changed();
            }
        } else {
            click_sort_or_filter(x, y);
        }
    }
    if (dragging) {
        const point screen = client_to_screen({x, y});
        release_capture();
        dragging = 0;
        if (is_header) {
            if (pressed_column && column_drop_index >= 0) {
                const int p = owner->get_column_index(pressed_column->key);
                const int drop = column_drop_index;
                column_drop_index = -1;
                // Dropping at p or p + 1 leaves the column where it is. A drop to the right is
                // reduced by one, because the column's own slot is removed first: p 1 and drop 4
                // move it to index 3.
                if (drop != p && drop != p + 1) {
                    owner->move_column(pressed_column->key, drop > p ? drop - 1 : drop, 1);
                    if (owner->column_moved)
                        owner->column_moved(owner, pressed_column->key);
                }
            }
            column_drop_index = -1;
            owner->redraw_all();
        } else if (owner->drag_over) {
            if (window_from_point(screen) == handle()) {
                // The mark is cleared and its two rows repainted before the owner gets the drop
                // (flag 1) at the marked position.
                const int position = row_drop_index;
                row_drop_index = -1;
                paint_row(position - 1, nullptr, nullptr, nullptr);
                paint_row(position, nullptr, nullptr, nullptr);
                owner->drag_over(owner, screen.x, screen.y, 1, 1, position);
            } else {
                set_row_drop_index(-1);
                owner->drag_over(owner, screen.x, screen.y, 1, 0, 0);
            }
        }
    }
    if (sort_click_armed) {
        // The column is read before release_capture, as capture-changed handling clears
        // sort_click_column.
        gui_datagrid_col_info* c = sort_click_column;
        release_capture();
        sort_click_armed = 0;
        sort_click_column = nullptr;
        if (is_header && c && column_at(x, y, 0) == c && y >= 0 && y < owner->header_height)
            owner->set_sort_column(c->key, owner->sort_direction == 0 ? 1 : 0);
    }
    default_message(msg);
}

void gui_datagrid_list_box::on_capture_changed(message& msg)
{
    // A capture that passes to this same window changes nothing.
    if (msg.other == handle())
        return;
    hide_all_editors();
    // A resize ends here. Offsets are recomputed for both list boxes and the owner hears of the
    // new width once, not on every mouse move.
    if (resizing) {
        gui_datagrid_col_info* c = resize_column;
        resizing = 0;
        resize_column = nullptr;
        if (owner->header)
            owner->header->update_scroll_offsets();
        if (owner->body)
            owner->body->update_scroll_offsets();
        owner->redraw_all();
        if (c && owner->column_resized)
            owner->column_resized(owner, c->key);
    }
    drag_armed = 0;
    // A drag that loses the capture, by release or otherwise, takes down its image and reports
    // drag_ended to the owner (body only).
    if (dragging) {
        dragging = 0;
        if (drag_image) {
            drag_image->drag_leave();
            drag_image->end_drag();
        }
        if (!is_header && owner->drag_ended)
            owner->drag_ended(owner);
    }
    drag_image.reset();
    sort_click_armed = 0;
    sort_click_column = nullptr;
}

void gui_datagrid_list_box::begin_drag(int x, int y)
{
    end_all_edits();
    drag_armed = 0;
    dragging = 1;
    drag_image.reset();
    // The header's image is the pressed column's width (at least 1 pixel). The body's image is the
    // client width, capped at 250.
    const int w = is_header ? (pressed_column ? std::max(1, width_of(pressed_column)) : 1) : std::min(width, 250);
    const int h = is_header ? owner->header_height : owner->row_height;
    if (w < 1 || h < 1)
        return;
    drag_image = std::make_unique<image_list>(w, h);
    // On the body the image is held 50 pixels from its left edge. On the header it keeps the point
    // where the column was grabbed.
    point hot{50, h / 2};
    if (is_header && pressed_column)
        hot = {x - (column_left(pressed_column) - scroll_x), y};
    {
        memory_dc picture(w, h);
        // The picture is painted with drag_target set. The body shows the pressed row in its
        // current selection state.
        if (is_header)
            paint_row_on(picture, 0, true, false, rect{0, 0, w, h}, true, pressed_column);
        else if (pressed_row >= 0)
            paint_row_on(picture, pressed_row, true, is_selected(pressed_row) != 0, rect{0, 0, w, h}, true, nullptr);
        drag_image->add(picture.target());
    }
    // The owner is told before the image appears on screen.
    if (owner->drag_started)
        owner->drag_started(owner);
    const point screen = get_cursor_pos();
    drag_image->begin_drag(0, hot);
    drag_image->drag_enter(screen);
    drag_image->drag_move(screen);
}

void gui_datagrid_list_box::on_double_click(message& msg)
{
    const int x = msg.position.x, y = msg.position.y;
    end_all_edits();
    if (!is_header) {
        // Double-click edits the single selected row, not the row under the pointer. It needs the
        // pointer over some row and over an editable column.
        const int row = single_selected_row();
        gui_datagrid_col_info* c = column_at(x, y, 0);
        if (row_at(x, y) != -1 && row != -1 && c && c->editable) {
            begin_edit(row, c, 1);
            return;
        }
    }
    default_message(msg);
}

void gui_datagrid_list_box::on_context_menu(message& msg)
{
    const point screen = client_to_screen(msg.position);
    if (is_header) {
        // The header only forwards its screen position to the owner's callback.
        if (owner->header_context_menu)
            owner->header_context_menu(owner, screen.x, screen.y);
        return;
    }
    if (!owner->body_context_menu)
        return;
    const point p = msg.position;
    int no_row = 1;
    const int row = row_at(p.x, p.y);
    if (row >= 0) {
        // A right-click on an unselected row first makes it the only selection and reports the
        // change, so the menu acts on that row.
        if (!is_selected(row)) {
            if (owner->selection_mode == 0) {
                send_message(lb::set_cur_sel, wparam(row));
            } else {
                clear_selection();
                send_message(lb::set_sel, 1, lparam(row));
            }
            notify_selection_change();
            on_selection_changed();
        }
        no_row = 0;
    }
    // no_row is 1 when the click fell below the last row.
    owner->body_context_menu(owner, screen.x, screen.y, no_row);
}

} // namespace vemi
