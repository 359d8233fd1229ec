/*
 * Builds and runs the table control. Once the dialog subclasses its list box, post_subclass_window
 * creates a header list box and a body list box as children, and layout() stacks them inside the
 * optional one-pixel border. Columns live in the grid's owned vector in display order and are
 * looked up by key; changes to them end in update_scroll_offsets on both lists and redraw_all. Row
 * records stay in the body's item data, which set_selection_mode carries over when it rebuilds the
 * body with another list-box style. Incoming messages pass body selection and double-click
 * notifications on to the dialog, and hand focus to the body.
 */
#include "gui/controls/gui_datagrid.h"

#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/owner_drawing.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/list_box_bulk_messages.h"

#include <algorithm>

namespace vemi {

namespace {

// Shared by every body: owner-drawn with per-item heights, both scrollbars, and notifications to
// the parent. no_integral_height lets the height that layout() sets stand as given.
constexpr std::uint32_t body_style_base = platform::ws::child | platform::ws::vscroll | platform::ws::hscroll |
                                          platform::lbs::notify | platform::lbs::owner_draw_variable |
                                          platform::lbs::no_integral_height;

// Mode 1 adds extended selection and mode 2 adds multiple selection. Both also clip child windows.
// Any other value, the default 0 included, keeps single selection.
std::uint32_t body_style(int mode)
{
    switch (mode) {
    case 1:
        return body_style_base | platform::ws::clip_children | platform::lbs::extended_sel;
    case 2:
        return body_style_base | platform::ws::clip_children | platform::lbs::multiple_sel;
    default:
        return body_style_base;
    }
}

} // namespace

// Starts at the window's parent, not the window itself. Dialogs without a logic window are
// skipped, and the walk goes on upward; reaching the top without a match gives 1.0.
double datagrid_dialog_scale(platform::window_handle w)
{
    for (platform::window_handle h = platform::get_parent(w); h; h = platform::get_parent(h)) {
        auto* d = dynamic_cast<gui_dialog*>(platform::window_from_handle(h));
        if (d && d->get_logic_window())
            return d->get_logic_window()->get_scale();
    }
    return 1.0;
}

gui_datagrid::gui_datagrid() = default;

gui_datagrid::~gui_datagrid()
{
    updating = 1; // nothing is painted (nor asked of the owner) while going
    // The children are destroyed before the columns they were handed.
    delete header;
    header = nullptr;
    delete body;
    body = nullptr;
    for (gui_datagrid_col_info* c : columns)
        delete c;
    columns.clear();
}

// The second argument is 0 here and 1 for the header. The 1x1 size is replaced by layout(). The
// result is returned owned, and callers release it into body.
std::unique_ptr<gui_datagrid_list_box> gui_datagrid::make_body(int mode)
{
    auto list = std::make_unique<gui_datagrid_list_box>(this, 0);
    list->create_control(L"ListBox", L"", body_style(mode), platform::rect{0, 0, 1, 1}, handle(), body_id);
    return list;
}

// Size comes from the window rectangle. Header and body are each made only when missing, so a
// second call creates nothing. header_visible starts at 0, so the first call sets it to 1 and runs
// layout(); a later call skips layout while it is still 1.
void gui_datagrid::post_subclass_window()
{
    const platform::rect r = window_rect();
    width = r.width();
    height = r.height();
    if (!header) {
        header = new gui_datagrid_list_box(this, 1);
        header->create_control(L"ListBox", L"",
                               platform::ws::child | platform::lbs::owner_draw_variable |
                                   platform::lbs::no_integral_height,
                               platform::rect{0, 0, 1, 1}, handle(), header_id);
        // The title row is item 0. show_band_row adds the band as item 1, and set_header_height
        // resizes only item 0.
        const int i = int(header->send_message(platform::lb::add_string, 0, 0));
        header->send_message(platform::lb::set_item_height, platform::wparam(i), header_height);
    }
    if (!body)
        body = make_body(selection_mode).release();
    if (header_visible != 1) {
        header_visible = 1;
        layout();
    }
}

// Does nothing until both children exist. Example: width 200, height 150, border on, header and
// band 20 each, band shown. The header goes to (1,1) at 198x40, and the body to (1,41) at 198x108.
// Each size clamps at 0 when the window is smaller than the border.
void gui_datagrid::layout()
{
    if (!header || !body)
        return;
    const int b = has_border ? 1 : 0;
    constexpr std::uint32_t flags = platform::swp_no_zorder | platform::swp_no_activate;
    if (header_visible) {
        const int h = header_height + (band_visible ? band_height : 0);
        header->set_position(b, b, std::max(0, width - 2 * b), h, flags);
        header->show(platform::sw_show_na);
        body->set_position(b, b + h, std::max(0, width - 2 * b), std::max(0, height - 2 * b - h), flags);
    } else {
        header->show(platform::sw_hide);
        body->set_position(b, b, std::max(0, width - 2 * b), std::max(0, height - 2 * b), flags);
    }
    body->show(platform::sw_show_na);
}

// Null, or a column already in the list, gives 0. The column is pushed before the key search, so
// its old key also counts as taken. The search starts at the new count and climbs past used keys.
// Example: keys {1,3} and a new column holding key 0: the count is 3, which is taken, so the key
// is 4. Keys are therefore at least 1, which keeps 0 free as the failure value and as
// set_sort_column's "no sort".
int gui_datagrid::add_column(gui_datagrid_col_info* column)
{
    if (!column || std::find(columns.begin(), columns.end(), column) != columns.end())
        return 0;
    columns.push_back(column);
    int key = int(columns.size());
    while (std::any_of(columns.begin(), columns.end(), [&](const gui_datagrid_col_info* c) { return c->key == key; }))
        ++key;
    column->key = key;
    if (body)
        body->add_column_cells(column);
    return key;
}

// Empties the body's items before deleting the columns. sort_key and the header's items are left
// as they were.
void gui_datagrid::remove_all_columns()
{
    if (body)
        body->send_message(platform::lb::reset_content);
    for (gui_datagrid_col_info* c : columns)
        delete c;
    columns.clear();
}

gui_datagrid_col_info* gui_datagrid::find_column(int key) const
{
    for (gui_datagrid_col_info* c : columns)
        if (c->key == key)
            return c;
    return nullptr;
}

// Position is the display index; anything out of range gives null.
gui_datagrid_col_info* gui_datagrid::get_column(int position) const
{
    return position >= 0 && position < int(columns.size()) ? columns[std::size_t(position)] : nullptr;
}

int gui_datagrid::get_column_index(int key) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->key == key)
            return int(i);
    return -1;
}

// Only the body also paints the empty area below its last row.
void gui_datagrid::redraw_all()
{
    if (header)
        header->redraw_visible_rows();
    if (body) {
        body->redraw_visible_rows();
        body->paint_below_rows();
    }
}

// An unknown key, or a move to the current place, does nothing. The column is taken out first, so
// position indexes the shortened list, and a negative or too-large position appends. Example:
// order A B C, move A to 1: erase leaves B C, and the insert gives B A C. Keys stay as they were;
// only the order changes.
void gui_datagrid::move_column(int key, int position, int redraw)
{
    const int current = get_column_index(key);
    if (current < 0 || current == position)
        return;
    gui_datagrid_col_info* column = columns[std::size_t(current)];
    columns.erase(columns.begin() + current);
    if (position < 0 || position >= int(columns.size()))
        columns.push_back(column);
    else
        columns.insert(columns.begin() + position, column);
    if (redraw && is_visible())
        redraw_all();
}

// Returns 0 only for an unknown key. With redraw off, an unchanged value returns early. With
// redraw on, both lists' offsets are recomputed and everything is repainted, even when visibility
// did not change and whatever is_visible() says.
int gui_datagrid::show_column(int key, int visible, int redraw)
{
    gui_datagrid_col_info* column = find_column(key);
    if (!column)
        return 0;
    if (visible == column->visible && !redraw)
        return 1;
    column->visible = visible;
    if (redraw) {
        if (header)
            header->update_scroll_offsets();
        if (body)
            body->update_scroll_offsets();
        redraw_all();
    }
    return 1;
}

int gui_datagrid::is_column_visible(int key) const
{
    const gui_datagrid_col_info* column = find_column(key);
    return column ? column->visible : 0;
}

// Unknown keys are ignored. With redraw off, only the stored width changes.
void gui_datagrid::set_column_width(int key, int w, int redraw)
{
    gui_datagrid_col_info* column = find_column(key);
    if (!column)
        return;
    column->width = w;
    if (redraw) {
        relayout();
        relayout();
    }
}

// Same pattern as set_column_width: unknown keys are ignored, and nothing is recomputed without
// redraw.
void gui_datagrid::set_column_filtered(int key, int filtered, int redraw)
{
    gui_datagrid_col_info* column = find_column(key);
    if (!column)
        return;
    column->filtered = filtered;
    if (redraw) {
        relayout();
        relayout();
    }
}

// Offsets are recomputed even while the grid is hidden; the repaint happens only when it is
// visible.
void gui_datagrid::relayout()
{
    if (header)
        header->update_scroll_offsets();
    if (body)
        body->update_scroll_offsets();
    if (is_visible())
        redraw_all();
}

// Stored even before the header exists, so post_subclass_window uses it for the title row. Only
// item 0 is resized; the band row keeps band_height.
void gui_datagrid::set_header_height(int h)
{
    header_height = h;
    if (header && header->is_window()) {
        header->send_message(platform::lb::set_item_height, 0, h);
        layout();
    }
}

// Resizes every existing body item. Rows added later get row_height from sync_row_count or
// set_selection_mode.
void gui_datagrid::set_row_height(int h)
{
    row_height = h;
    if (body && body->is_window()) {
        const int n = body->item_count();
        for (int i = 0; i < n; ++i)
            body->send_message(platform::lb::set_item_height, platform::wparam(i), h);
        layout();
    }
}

namespace {

// The assignment frees the old bitmap, and the new size is recorded with the new one. Passing null
// while nothing is held counts as the same object, so the stored size is then not updated.
void replace_bitmap(std::unique_ptr<platform::bitmap>& held, int& held_w, int& held_h,
                    std::unique_ptr<platform::bitmap> bitmap, int w, int h)
{
    if (bitmap.get() == held.get()) {
        (void)bitmap.release(); // the same object: it stays owned once
        return;
    }
    held = std::move(bitmap);
    held_w = w;
    held_h = h;
}

} // namespace

void gui_datagrid::set_header_bitmap(std::unique_ptr<platform::bitmap> bitmap, int w, int h)
{
    replace_bitmap(header_bitmap, header_bitmap_width, header_bitmap_height, std::move(bitmap), w, h);
}

void gui_datagrid::set_selection_bitmap(std::unique_ptr<platform::bitmap> bitmap, int w, int h)
{
    replace_bitmap(selection_bitmap, selection_bitmap_width, selection_bitmap_height, std::move(bitmap), w, h);
}

void gui_datagrid::set_sorted_header_bitmap(std::unique_ptr<platform::bitmap> bitmap, int w, int h)
{
    replace_bitmap(sorted_header_bitmap, sorted_header_bitmap_width, sorted_header_bitmap_height, std::move(bitmap),
                   w, h);
}

// Does nothing without a header or while the band is already shown. An existing second item is
// reused rather than added again.
void gui_datagrid::show_band_row()
{
    if (!header || band_visible)
        return;
    if (header->item_count() < 2) {
        const int i = int(header->send_message(platform::lb::add_string, 0, 0));
        header->send_message(platform::lb::set_item_height, platform::wparam(i), band_height);
    }
    band_visible = 1;
    layout();
}

void gui_datagrid::refresh()
{
    if (body) {
        body->redraw_visible_rows();
        body->paint_below_rows();
    }
}

// Key 0 clears the sort and keeps sort_direction. A non-zero key must name a sortable column;
// otherwise the call returns 0 and nothing changes. The body sorts only when it exists. The
// header's title row is repainted in both cases so it shows the new sort state.
int gui_datagrid::set_sort_column(int key, int direction)
{
    if (key != 0) {
        gui_datagrid_col_info* column = find_column(key);
        if (!column || !column->sortable)
            return 0;
        sort_key = key;
        sort_direction = direction;
        if (body)
            body->sort_rows(column);
    } else {
        sort_key = 0;
    }
    if (header)
        header->paint_row(0, nullptr, nullptr, nullptr);
    return 1;
}

// The selection style is fixed by body_style when the body is created, so a mode change builds a
// new body. Before the old body is deleted, the selection is cleared, and each row's item data is
// saved and then zeroed in the old list. The same values are then added, in order, to the new
// body.
void gui_datagrid::set_selection_mode(int mode)
{
    if (mode == selection_mode)
        return;
    if (body)
        body->clear_selection();
    selection_mode = mode;
    if (!body)
        return;
    const int n = body->item_count();
    std::vector<platform::lparam> rows(std::size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        rows[std::size_t(i)] = platform::lparam(body->send_message(platform::lb::get_item_data, platform::wparam(i)));
        body->send_message(platform::lb::set_item_data, platform::wparam(i), 0);
    }
    // Read before the old body goes and set on the new one after layout().
    const std::optional<platform::font> font = body->window_font();
    delete body;
    body = nullptr;
    body = make_body(mode).release();
    layout();
    if (font)
        body->send_message(platform::wm::set_font, platform::wparam(&*font), 1);
    // Starting from the header's horizontal scroll keeps the new body's columns in line with the
    // titles.
    body->scroll_x = header ? header->scroll_x : 0;
    body->update_scroll_offsets();
    // Rows come back in their old order, all at row_height, whatever heights they had before.
    for (platform::lparam row : rows) {
        const int i = int(body->send_message(platform::lb::add_string, 0, row));
        body->send_message(platform::lb::set_item_height, platform::wparam(i), row_height);
    }
    redraw_all();
}

void gui_datagrid::show_column_popup(int key)
{
    gui_datagrid_col_info* column = find_column(key);
    if (column && header)
        header->show_band_editor(column, 0);
}

void gui_datagrid::sync_row_count()
{
    if (!virtual_rows || !body)
        return;
    const int n = std::max(0, get_row_count ? get_row_count(this) : 0); // a negative count counts as 0
    // Example: owner count 10 with 7 rows gives 3 items added in one add_items. A count of 4 with
    // 7 rows removes the rows past index 3.
    const int c = body->item_count();
    // With no columns no rows are added, but surplus rows are still removed in the other branch.
    if (c <= n) {
        // The rows come in one step; their records (one empty cell per
        // column) are made when a row is first painted or asked for:
        // row_record().
        if (!columns.empty() && c < n &&
            body->send_message(platform::lb::add_items, platform::wparam(n - c), row_height) == platform::lb_err) {
            // A row height the list refuses: row by row, each row keeping
            // the height the list measured for it.
            for (int k = c; k < n; ++k) {
                // An item that fails to add (negative index) gets no height; the loop still runs n
                // - c times.
                const int i = int(body->send_message(platform::lb::add_string, 0, 0));
                if (i >= 0)
                    body->send_message(platform::lb::set_item_height, platform::wparam(i), row_height);
            }
        }
    } else {
        // One step for every row that goes; only rows that have a record
        // hear of it, so the editors are closed here once.
        body->hide_editors();
        // Only the new count n is passed; the rows past it are the ones that go.
        body->send_message(platform::lb::delete_items, platform::wparam(n));
    }
    refresh();
}

// Header, body and the grid are switched together; any non-zero value enables them.
void gui_datagrid::enable(int on)
{
    if (header)
        header->enable(on != 0);
    if (body)
        body->enable(on != 0);
    platform::window::enable(on != 0);
}

// Drawn only with has_border, over the strip that layout() leaves around header and body.
void gui_datagrid::paint_border(platform::dc& d)
{
    if (!has_border)
        return;
    owner_drawing::draw_client_frame(d, width, height, border_color);
}

platform::lresult gui_datagrid::on_message(platform::message& msg)
{
    using namespace platform;
    switch (msg.number) {
    // Only the border is painted here; the children cover the rest.
    case wm::paint:
        if (msg.paint_dc)
            paint_border(*msg.paint_dc);
        return 0;
    // Returning 1 reports the background as erased, so nothing is filled under the children.
    case wm::erase_background:
        return 1;
    case wm::set_focus:
        // The grid's own list box lies empty under the header and the body:
        // the focus goes on to the rows.
        if (body && body->is_window() && body->is_enabled()) {
            body->set_focus();
            return 0;
        }
        return default_message(msg);
    // Default handling runs first. The new client size is then stored and the children laid out
    // again, and the default result is returned.
    case wm::size: {
        const lresult r = default_message(msg);
        const rect c = client_rect();
        width = c.width();
        height = c.height();
        layout();
        return r;
    }
    case wm::command:
        // Only selection change and double click from the body go up. They are resent with the
        // grid's own control id and handle, so the dialog sees one control. The command still
        // reaches default handling afterwards.
        if (command_id(msg) == body_id &&
            (command_code(msg) == lbn::sel_change || command_code(msg) == lbn::double_click)) {
            platform::send_message(parent(), wm::command, make_wparam(control_id(), command_code(msg)), lparam(handle().value));
        }
        return default_message(msg);
    case wm::reflect_base + wm::draw_item:
    case wm::reflect_base + wm::measure_item:
        msg.handled = false;
        return 0;
    case wm::draw_item: {
        // The children's owner drawing comes here when they do not take it.
        return 1;
    }
    default:
        return default_message(msg);
    }
}

// Copies 13 colours by zero-based index; entries 2 and 10 are not read. header_back_color,
// selected_back_color and the other colours keep their values. Each strip is set only when the
// skin builds one, and w and h are reset to 0 before each build.
void apply_datagrid_skin(gui_datagrid& grid, gui_theme_datagrid& skin)
{
    const auto& c = skin.colors;
    grid.even_row_color = c[0];
    grid.odd_row_color = c[1];
    grid.flagged_row_back_color = c[3];
    grid.text_color = c[4];
    grid.selected_text_color = c[5];
    grid.header_text_color = c[6];
    grid.sorted_header_text_color = c[7];
    grid.flagged_row_text_color = c[8];
    grid.sort_mark_color = c[9];
    grid.grid_line_color = c[11];
    grid.insert_mark_color = c[12];
    grid.band_back_color = c[13];
    grid.band_cell_color = c[14];
    int w = 0, h = 0;
    if (std::unique_ptr<platform::bitmap> b = skin.build_selection_bitmap(&w, &h))
        grid.set_selection_bitmap(std::move(b), w, h);
    w = h = 0;
    if (std::unique_ptr<platform::bitmap> b = skin.build_header_bitmap(&w, &h))
        grid.set_header_bitmap(std::move(b), w, h);
    w = h = 0;
    if (std::unique_ptr<platform::bitmap> b = skin.build_sorted_header_bitmap(&w, &h))
        grid.set_sorted_header_bitmap(std::move(b), w, h);
}

} // namespace vemi
