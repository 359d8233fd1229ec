/*
 * Builds a tree control out of two owner-drawn list boxes that are children of this window: a
 * header holding a single row, and a scrolling body whose rows are filled by walking the expanded
 * item tree depth-first. Each body row keeps a pointer to its tree item as item data, and its
 * height is the item's own positive height or else the box's default height.
 * `post_subclass_window` must create the lists first. Until then `layout`, `set_row_height` and
 * `refresh` leave the lists alone. `refresh` rebuilds the rows, selects the previously selected
 * items again and redraws. Messages pass focus to the body and forward its selection and
 * double-click notifications to the parent as the box's own commands.
 */
#include "gui/controls/gui_tree_box.h"

#include "gui/controls/gui_tree_box_list.h"
#include "gui/controls/gui_tree_item.h"
#include "gui/gui_dialog.h"
#include "gui/owner_drawing.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/pen.h"

#include <vector>

namespace vemi {

namespace {
// Child control ids. `on_message` compares a command's low word with `body_id` to tell the body's
// notifications apart.
constexpr int header_id = 1234;
constexpr int body_id = 1235;
} // namespace

gui_tree_box::gui_tree_box() = default;

gui_tree_box::~gui_tree_box()
{
    // The lists go first: their windows are children of this one.
    body.reset();
    header.reset();
}

// The header and body both start at the client size read here. `layout` then places them under the
// header and border.
void gui_tree_box::post_subclass_window()
{
    namespace ws = platform::ws;
    namespace lbs = platform::lbs;
    const platform::rect client = client_rect();
    width = client.width();
    height = client.height();

    header = std::make_unique<gui_tree_box_list>(this);
    header->is_header = 1;
    header->create_control(L"ListBox", L"", ws::child | lbs::owner_draw_variable | lbs::no_integral_height,
                           {0, 0, width, header_height}, handle(), header_id);
    // The header list gets one empty row of header height, so it always has exactly one item to
    // owner-draw.
    header->send_message(platform::lb::add_string, 0, 0);
    header->send_message(platform::lb::set_item_height, 0, platform::lparam(header_height));

    body = std::make_unique<gui_tree_box_list>(this);
    std::uint32_t body_style = ws::child | ws::clip_children | ws::vscroll | ws::hscroll | lbs::notify |
                               lbs::owner_draw_variable | lbs::no_integral_height;
    // `multiple_selection` is read only here, so it must be set before subclassing to give the
    // body extended selection.
    if (multiple_selection)
        body_style |= lbs::extended_sel;
    body->create_control(L"ListBox", L"", body_style, {0, 0, width, height}, handle(), body_id);
    header_visible = 1;
    layout();
}

// With a border every child is inset by one pixel on each side. Example: a 200×150 box with a
// 20-pixel header puts the header at (1,1) sized 198×20 and the body at (1,21) sized 198×128.
void gui_tree_box::layout()
{
    if (!header || !body || !header->is_window() || !body->is_window())
        return;
    const int b = has_border ? 1 : 0;
    const std::uint32_t flags = platform::swp_no_zorder | platform::swp_no_activate;
    if (header_visible) {
        header->set_position(b, b, width - 2 * b, header_height, flags);
        header->show(platform::sw_show_na);
        body->set_position(b, b + header_height, width - 2 * b, height - 2 * b - header_height, flags);
    } else {
        header->show(platform::sw_hide);
        body->set_position(b, b, width - 2 * b, height - 2 * b, flags);
    }
    body->show(platform::sw_show_na);
}

// Stores the new default, then applies it to every existing body row whose item has no positive
// height of its own.
void gui_tree_box::set_row_height(int h)
{
    default_row_height = h;
    if (body && body->is_window()) {
        const int count = body->row_count();
        for (int row = 0; row < count; ++row) {
            gui_tree_item* item = body->item_of(row);
            const int own = item ? item->row_height() : 0;
            body->send_message(platform::lb::set_item_height, platform::wparam(row),
                               platform::lparam(own > 0 ? own : h));
        }
    }
    layout();
}

void gui_tree_box::set_selection_bitmap(std::unique_ptr<platform::bitmap> bitmap, int bitmap_width, int bitmap_height)
{
    // Passing the box's current bitmap again returns at once, leaving the bitmap and its stored
    // width and height unchanged. A null bitmap clears the stored one.
    if (bitmap && bitmap.get() == selection_bitmap.get())
        return;
    selection_bitmap = std::move(bitmap);
    selection_bitmap_width = bitmap_width;
    selection_bitmap_height = bitmap_height;
}

// Writes `items` and, under each expanded item, its children into consecutive rows starting at
// `n`, and leaves `n` one past the last row written. Existing rows are reused, and a row is
// appended only once `n` reaches the count. Returns false as soon as appending a row fails.
bool gui_tree_box::fill_rows(item_list& items, int& n)
{
    namespace lb = platform::lb;
    for (gui_tree_item* item : items) {
        if (n >= body->row_count() && body->send_message(lb::add_string, 0, 0) < 0)
            return false;
        body->send_message(lb::set_item_data, platform::wparam(n), platform::lparam(item));
        const int own = item->row_height();
        body->send_message(lb::set_item_height, platform::wparam(n),
                           platform::lparam(own > 0 ? own : default_row_height));
        ++n;
        if (item->is_expanded() && !fill_rows(item->children, n))
            return false;
    }
    return true;
}

void gui_tree_box::refresh()
{
    if (!root_items || !body || !body->is_window())
        return;
    namespace lb = platform::lb;
    // The previous updating value is restored afterwards rather than cleared, so a refresh made
    // during an outer update leaves the flag set.
    const int previous_updating = updating;
    updating = 1;
    body->hide_editor();

    // The selection is kept as item pointers rather than row numbers, because the rebuild can move
    // an item to another row.
    std::vector<gui_tree_item*> kept;
    for (int row : body->selected_rows())
        kept.push_back(body->item_of(row));

    int n = 0;
    // If rows could not be added, the list is emptied and counted as zero rows, so the deletion
    // loop below has nothing left to remove.
    if (!fill_rows(*root_items, n)) {
        body->send_message(lb::reset_content);
        n = 0;
    }
    // Rows left over from a longer previous tree are deleted from the end, so each remaining index
    // stays valid while deleting.
    for (int row = body->row_count() - 1; row >= n; --row)
        body->send_message(lb::delete_string, platform::wparam(row));

    body->clear_selection();
    const int count = body->row_count();
    // Each row that now shows a kept item is selected again. Items that no longer appear get no
    // row and drop out of the selection.
    for (gui_tree_item* item : kept)
        for (int row = 0; row < count; ++row)
            if (body->item_of(row) == item)
                body->select_row(row);

    body->update_horizontal_scroll();
    updating = previous_updating;
    body->redraw_visible();
}

void gui_tree_box::enable(int flag)
{
    if (header)
        header->enable(flag != 0);
    if (body)
        body->enable(flag != 0);
    platform::window::enable(flag != 0);
}

// The scale comes from the enclosing dialog's logic window; with no dialog or no logic window it
// is 1.0.
double gui_tree_box::scale() const
{
    if (gui_dialog* dialog = parent_gui_dialog(handle()))
        if (wnd* logic = dialog->get_logic_window())
            return logic->get_scale();
    return 1.0;
}

void gui_tree_box::paint_border(platform::dc& d)
{
    if (!has_border)
        return;
    owner_drawing::draw_client_frame(d, width, height, border_color);
}

platform::lresult gui_tree_box::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    // The box paints only its own border; the header and body paint themselves.
    case wm::paint:
        if (msg.paint_dc)
            paint_border(*msg.paint_dc);
        return 0;
    case wm::erase_background:
        // Returning 1 reports the background as erased without painting it.
        return 1;
    case wm::set_focus:
        // The box's own list box lies empty under the header and the rows:
        // the focus goes on to the rows.
        if (body && body->is_window() && body->is_enabled()) {
            body->set_focus();
            return 0;
        }
        return default_message(msg);
    case wm::size: {
        // The default handler runs first; the new client width and height then come from the low
        // and high words of the parameter before re-layout.
        const platform::lresult r = default_message(msg);
        width = platform::get_x_lparam(msg.l);
        height = platform::get_y_lparam(msg.l);
        layout();
        return r;
    }
    case wm::command: {
        const int code = platform::hiword(msg.w);
        // Only the body's selection-change and double-click notifications are passed on, sent to
        // the parent under the box's own control id and handle, so the parent sees the box as
        // their source.
        if (platform::loword(msg.w) == body_id &&
            (code == platform::lbn::sel_change || code == platform::lbn::double_click)) {
            if (platform::window_handle parent_window = parent())
                platform::send_message(parent_window, wm::command, platform::make_wparam(control_id(), code),
                                       platform::lparam(handle().value));
        }
        return default_message(msg);
    }
    default:
        return default_message(msg);
    }
}

} // namespace vemi
