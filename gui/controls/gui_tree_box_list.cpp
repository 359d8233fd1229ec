/*
 * Implements the owner-drawn list box that serves both as the tree box's header row and as its
 * body, with is_header choosing which. The body maps each row to a gui_tree_item through the row's
 * data word and paints every row itself: background, expander triangle, icon, text and drag marks.
 * Mouse handling moves between expander_pressed, drag_armed and dragging, each tied to mouse
 * capture: a press arms, movement starts a drag, release or capture loss ends it. Selection
 * changes go to the owner as a selection-change command, and the in-place editor is hidden before
 * selection, scroll or size changes.
 */
#include "gui/controls/gui_tree_box_list.h"

#include "gui/bitmap.h"
#include "gui/controls/gui_tree_box.h"
#include "gui/controls/gui_tree_box_edit.h"
#include "gui/controls/gui_tree_item.h"
#include "gui/os_mem_dc.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/brush.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/memory_dc.h"
#include "platform/pen.h"

#include <algorithm>
#include <cstdlib>

namespace vemi {

namespace wm = platform::wm;
namespace lb = platform::lb;
using platform::lparam;
using platform::lresult;
using platform::wparam;

namespace {

// Child control id that start_edit gives the in-place editor.
constexpr int editor_id = 719;
// The id put in the low word of the selection-change command that announce_selection sends.
constexpr int list_body_id = 1235;
// The desktop's context-menu request (screen point in lparam).  The window
// layer has no message of its own for it: a right-button release on the
// body stands for it.
constexpr std::uint32_t wm_context_menu = 0x007B;
// Colours of the desktop's window and window text, which the editor takes.
constexpr platform::colorref system_window_color = 0xFFFFFF;
constexpr platform::colorref system_window_text_color = 0x000000;

// Row painting state kept for one call: the dc the row is drawn into and
// its geometry.
struct row_geometry
{
    platform::rect area;   // clipped row rectangle in the dc's coordinates
    int full_top = 0;      // unclipped top of the row in the same coordinates
    int full_height = 0;   // unclipped row height
};

// The list's own font when one is set, otherwise the default GUI font; used for measuring,
// painting and the editor.
platform::font list_font(const platform::window& w)
{
    return w.window_font().value_or(platform::default_gui_font());
}

} // namespace

gui_tree_box_list::gui_tree_box_list(gui_tree_box* owner_box) : owner(owner_box) {}

gui_tree_box_list::~gui_tree_box_list()
{
    // Ends a drag image still on screen so it does not stay behind once the list is gone.
    if (drag_image)
        drag_image->end_drag();
    // The editor's window is a child of this one: it goes first.
    editor.reset();
}

// ---------------------------------------------------------------------------
// List-box queries

int gui_tree_box_list::row_count()
{
    // Zero before the window exists, so callers can loop over rows before creation.
    return is_window() ? int(send_message(lb::get_count)) : 0;
}

gui_tree_item* gui_tree_box_list::item_of(int row)
{
    const lresult data = send_message(lb::get_item_data, wparam(row));
    // A row out of range yields lb_err and so null; a row whose data is 0, such as the end row a
    // drag appends, also gives null.
    return data == platform::lb_err ? nullptr : reinterpret_cast<gui_tree_item*>(data);
}

platform::rect gui_tree_box_list::row_rect(int row)
{
    platform::rect r;
    send_message(lb::get_item_rect, wparam(row), lparam(&r));
    return r;
}

bool gui_tree_box_list::multiple() const
{
    // With either extended or multiple selection, selection queries go row by row through get_sel
    // and set_sel instead of the single current selection.
    return style() & (platform::lbs::extended_sel | platform::lbs::multiple_sel);
}

bool gui_tree_box_list::is_selected(int row)
{
    // get_sel answers negative on error, so an error counts as not selected.
    return send_message(lb::get_sel, wparam(row)) > 0;
}

std::list<int> gui_tree_box_list::selected_rows()
{
    std::list<int> rows;
    if (!is_window())
        return rows;
    // Multi-select asks every row, one message per row.
    if (multiple()) {
        const int count = row_count();
        for (int row = 0; row < count; ++row)
            if (is_selected(row))
                rows.push_back(row);
    } else {
        // No current selection (a negative answer) gives an empty list.
        const lresult current = send_message(lb::get_cur_sel);
        if (current >= 0)
            rows.push_back(int(current));
    }
    return rows;
}

void gui_tree_box_list::select_row(int row)
{
    // In multi-select this adds the row to the selection; callers clear first when they want it
    // alone.
    if (multiple())
        send_message(lb::set_sel, 1, lparam(row));
    else
        send_message(lb::set_cur_sel, wparam(row));
}

void gui_tree_box_list::clear_selection()
{
    // The editor is hidden even when the window is gone, so edited_row is reset either way.
    hide_editor();
    if (!is_window())
        return;
    // Row -1 clears all rows with set_sel, or sets no current row with set_cur_sel.
    if (multiple())
        send_message(lb::set_sel, 0, -1);
    else
        send_message(lb::set_cur_sel, wparam(-1));
}

void gui_tree_box_list::announce_selection()
{
    // Tells the tree box of the change the way the list box's own notification would, with the
    // body's id and handle.
    if (owner && owner->is_window())
        platform::send_message(owner->handle(), wm::command,
                               platform::make_wparam(list_body_id, platform::lbn::sel_change), lparam(handle().value));
}

int gui_tree_box_list::max_scroll_x() const
{
    platform::scroll_info info;
    // The bar's maximum when it can be read; otherwise the content beyond one client width, e.g.
    // extent 500 and width 300 give 200.
    if (platform::get_scroll_info(handle(), platform::sb_horz, info))
        return info.max;
    return std::max(0, extent - width);
}

int gui_tree_box_list::scroll_page() const
{
    platform::scroll_info info;
    // The horizontal bar's page size, else the client width.
    if (platform::get_scroll_info(handle(), platform::sb_horz, info))
        return info.page;
    return width;
}

// ---------------------------------------------------------------------------
// Hit testing

int gui_tree_box_list::hit_test(int x, int y, int* on_expander)
{
    // The header has no rows to hit; -1 means no row.
    if (is_header || !is_window())
        return -1;
    // Points left or right of the client width are no row, whatever the list box would answer.
    if (x < 0 || x >= width)
        return -1;
    const lresult answer = send_message(lb::item_from_point, 0, platform::make_lparam(x, y));
    // A non-zero high word means the point lies on no item.
    if (platform::hiword(wparam(answer)) != 0)
        return -1;
    // The answer carries the row in 16 bits; the row is at or below the
    // top row and less than 65536 rows below it, which makes it exact.
    const int top = std::max(0, int(send_message(lb::get_top_index)));
    // Rebuilds the full row from the 16-bit answer: top 70000 has low bits 4464, and an answer of
    // 4470 gives (4470 - 4464) & 0xFFFF = 6, so row 70006; with top 65534 an answer of 2 wraps to
    // 4, giving 65538.
    const int row = top + ((int(platform::loword(wparam(answer))) - (top & 0xFFFF)) & 0xFFFF);
    // An answer past the last row is rejected.
    if (row >= row_count())
        return -1;
    const platform::rect r = row_rect(row);
    // A point above or below the found row's rectangle is no row.
    if (y < r.top || y > r.bottom)
        return -1;
    if (!on_expander)
        return row;
    *on_expander = 0;
    gui_tree_item* item = item_of(row);
    if (!item)
        return -1;
    // Rows without an expander hit as the row with on_expander left 0.
    if (!item->shows_expander())
        return row;
    const int level = item->level();
    const int at = x + scroll_x;
    // The expander is the indent-wide band at the item's level in content coordinates, both ends
    // included: indent 16, level 2 and scroll_x 10 make client x 22 to 38 hit it.
    if (level * indent <= at && at <= (level + 1) * indent)
        *on_expander = 1;
    return row;
}

// ---------------------------------------------------------------------------
// Painting

void gui_tree_box_list::draw_row(int row, const platform::draw_item_struct* item, platform::dc* target)
{
    if (!is_window())
        return;
    // The header draws into the draw-item dc when one is supplied, else into target or a new
    // window dc.
    if (is_header) {
        if (item && item->item_dc && !target) {
            paint_header_row(row, *item->item_dc, nullptr);
            return;
        }
        std::unique_ptr<platform::dc> window_dc = target ? nullptr : get_dc();
        if (target || window_dc)
            paint_header_row(row, target ? *target : *window_dc, target);
        return;
    }
    bool selected = false;
    if (item) {
        // Focus-only notifications draw nothing; only full draws and selection changes repaint a
        // row.
        if (!(item->item_action & (platform::oda_draw_entire | platform::oda_select)))
            return;
        // Selection comes from the draw-item state when present, else from the list box; an
        // out-of-range row counts as unselected.
        selected = (item->item_state & platform::ods_selected) != 0;
    } else if (row >= 0 && row < row_count()) {
        selected = is_selected(row);
    }
    if (item && item->item_dc && !target) {
        paint_body_row(row, selected, *item->item_dc, nullptr);
        return;
    }
    // A target dc, as for the drag image, replaces the window dc.
    std::unique_ptr<platform::dc> window_dc = target ? nullptr : get_dc();
    if (!target && !window_dc)
        return;
    paint_body_row(row, selected, target ? *target : *window_dc, target);
    // After the last row is repainted outside a draw-item message, the striped band below the rows
    // is refilled as well.
    if (!target && row == row_count() - 1)
        paint_empty_area(*window_dc);
}

void gui_tree_box_list::paint_body_row(int row, bool selected, platform::dc& window_dc, platform::dc* target)
{
    // Nothing is painted while the owner's updating counter is set or the client area is empty.
    if (!owner || owner->updating || width < 1 || height < 1)
        return;
    const int count = row_count();
    if (row < 0 || row >= count)
        return;
    const platform::rect item_rect = row_rect(row);
    row_geometry g;
    g.full_height = item_rect.height();
    int sx = scroll_x;
    // Painting into a target puts the whole row at (0, 0) without horizontal scroll, so the drag
    // image shows the row from its left edge.
    if (target) {
        g.area = {0, 0, width, g.full_height};
        g.full_top = 0;
        sx = 0;
    } else {
        // Rows wholly above or below the client are skipped; a partly visible one is clipped, e.g.
        // top -5 and bottom 15 give area 0 to 15 with full_top -5.
        if (item_rect.top > height || item_rect.bottom < 0)
            return;
        g.area = {0, std::max(item_rect.top, 0), width, std::min(item_rect.bottom, height)};
        g.full_top = item_rect.top;
    }
    gui_tree_box& box = *owner;
    gui_tree_item* tree_item = item_of(row);
    const bool enabled = box.is_enabled();

    // Everything below is drawn through buffer's dc for the clipped rectangle g.area.
    OSMemDC buffer(window_dc, &g.area, true);
    platform::dc& d = buffer.dc();
    const platform::font* own_font = (box.get_font && tree_item) ? box.get_font(&box, tree_item) : nullptr;
    // The owner's font is only borrowed; the previous font is selected again at the end.
    const platform::font old_font = d.select_font(own_font ? *own_font : list_font(*this));
    const platform::point old_origin = d.window_org();
    // With full_top -5 and a clipped top of 0, the origin becomes (0, 5), so row-local y 5 lands
    // on the buffer's first pixel.
    const int row_width = g.area.width();
    // Row-local coordinates: (0, 0) is the row's unclipped top-left corner;
    // the buffer's pixel (0, 0) is the clipped rectangle's top-left.
    d.set_window_org({0, g.area.top - g.full_top});

    // The owner's colour is asked with the selection flag; the state branches below can still
    // replace it.
    platform::colorref text_colour =
        (box.get_text_color && tree_item) ? box.get_text_color(&box, tree_item, selected ? 1 : 0) : box.text_color;
    // Rows alternate by index, odd rows taking odd_row_color; the owner's colour applies only
    // where the row's own colour is filled.
    platform::colorref back_colour = (row % 2) ? box.odd_row_color : box.even_row_color;
    if (box.get_back_color && tree_item) {
        platform::colorref own = back_colour;
        // own is taken only when the callback returns non-zero; a zero return keeps the striped
        // colour even if own was written.
        if (box.get_back_color(&box, tree_item, own))
            back_colour = own;
    }

    // The background, through the owner's painter in the clipped
    // rectangle's own coordinates.
    const platform::rect clipped_client = g.area;
    // The owner's painter works in the clipped rectangle's coordinates, so the origin is (0, 0)
    // for the call and row-local again afterwards.
    const auto owner_back = [&] {
        d.set_window_org({0, 0});
        box.draw_back(&box, tree_item, d, clipped_client);
        d.set_window_org({0, g.area.top - g.full_top});
    };
    const platform::rect row_area{0, 0, row_width, g.full_height};
    // Unselected: a disabled box greys the text; the owner's painter fills the background when
    // set, else the row colour.
    if (!selected) {
        if (!enabled)
            text_colour = box.disabled_text_color;
        if (box.draw_back && tree_item)
            owner_back();
        else
            d.fill_solid_rect(row_area, back_colour);
    } else if (enabled) {
        // Selected and enabled: selection_bitmap, stretched from its given size or its own size
        // when that is 0, comes before the owner's painter and selected_back_color.
        text_colour = box.selected_text_color;
        if (box.selection_bitmap)
            d.stretch_blt(0, 0, row_width, g.full_height, *box.selection_bitmap, 0, 0,
                          box.selection_bitmap_width > 0 ? box.selection_bitmap_width : box.selection_bitmap->width(),
                          box.selection_bitmap_height > 0 ? box.selection_bitmap_height
                                                          : box.selection_bitmap->height());
        else if (box.draw_back && tree_item)
            owner_back();
        else
            d.fill_solid_rect(row_area, box.selected_back_color);
    } else {
        // Selected in a disabled box keeps the colour from get_text_color when that is set;
        // otherwise the selected-disabled grey applies.
        if (!box.get_text_color)
            text_colour = box.selected_disabled_text_color;
        if (box.draw_back && tree_item)
            owner_back();
        else
            d.fill_solid_rect(row_area, box.selected_disabled_back_color);
    }

    if (tree_item) {
        // Content starts at level times indent, shifted by the horizontal scroll: level 2, indent
        // 16 and scroll 10 start at 22.
        int x = tree_item->level() * indent - sx;
        if (tree_item->shows_expander()) {
            const platform::colorref c = selected ? box.selected_expander_color : box.expander_color;
            const int cx = x + indent / 2;
            // The triangle's vertical centre is half the header height in row-local coordinates,
            // whatever the row's height: y 10 for header_height 20.
            const int hc = box.header_height / 2;
            if (!tree_item->is_expanded()) {
                // Right-pointing: vertical runs, inclusive ends.
                d.fill_solid_rect({cx - 2, hc - 3, cx - 1, hc + 5}, c);
                d.fill_solid_rect({cx - 1, hc - 2, cx, hc + 4}, c);
                d.fill_solid_rect({cx, hc - 1, cx + 1, hc + 3}, c);
                d.fill_solid_rect({cx + 1, hc, cx + 2, hc + 2}, c);
            } else {
                // Down-pointing: horizontal runs, inclusive ends.
                d.fill_solid_rect({cx - 4, hc - 1, cx + 4, hc}, c);
                // Rows of widths 8, 6, 4, 2 from the top down, centred on cx.
                d.fill_solid_rect({cx - 3, hc, cx + 3, hc + 1}, c);
                d.fill_solid_rect({cx - 2, hc + 1, cx + 2, hc + 2}, c);
                d.fill_solid_rect({cx - 1, hc + 2, cx + 1, hc + 3}, c);
            }
        }
        // Icon and text start one indent past the expander column, whether or not an expander was
        // drawn.
        x += indent;

        if (box.get_icon) {
            std::shared_ptr<vemi::bitmap> icon;
            // The callback may fill the local icon or return a reference to one of its own; only
            // the returned reference is used.
            std::shared_ptr<vemi::bitmap>& answer = box.get_icon(icon, &box, tree_item);
            if (answer && answer->get_image()) {
                // The icon is centred vertically in the full row height.
                owner_drawing::draw_image(d, answer->get_image(), x, (g.full_height - answer->get_height()) / 2);
                // The text moves past the icon plus a 5-pixel gap scaled by the dialog's scale: a
                // 16-pixel icon at scale 1.5 moves x by int(23.5) = 23.
                x += int(double(answer->get_width()) + 5.0 * box.scale());
            }
        }

        // Text spans the row height and keeps a 5-pixel right margin.
        platform::rect text_area{x, 0, row_width - 5, g.full_height};
        if (box.draw_text) {
            box.draw_text(&box, tree_item, d, text_area, text_colour);
        } else {
            std::wstring text;
            if (box.get_text)
                box.get_text(&box, tree_item, text);
            // Nothing is drawn for empty text or when indent and icon leave no width.
            if (!text.empty() && text_area.width() > 0) {
                d.set_text_color(text_colour);
                const platform::background_mode old_mode = d.set_bk_mode(platform::background_mode::transparent);
                d.draw_text(text, text_area,
                            platform::dt_singleline | platform::dt_vcenter | platform::dt_left | platform::dt_noprefix);
                d.set_bk_mode(old_mode);
            }
        }
    }

    // The target of an internal drag: a black frame two pixels thick.
    if (dragging && row == hot_row) {
        const platform::colorref black = 0;
        for (int i = 0; i < 2; ++i) {
            // Two nested one-pixel frames, i 1 inset by one from i 0; the outer right column is at
            // row_width - 2.
            const int l = i, t = i, r = row_width - 2 - i, b = g.full_height - 1 - i;
            d.fill_solid_rect({l, t, r + 1, t + 1}, black);
            d.fill_solid_rect({l, b, r + 1, b + 1}, black);
            d.fill_solid_rect({l, t, l + 1, b + 1}, black);
            d.fill_solid_rect({r, t, r + 1, b + 1}, black);
        }
    }
    // The target of a drag from another window, as the owner marks it.
    if (row == drop_row) {
        // A 2-pixel pen with a null brush frames the row without covering it, in the clipped
        // rectangle's coordinates, so a clipped row is framed where it shows.
        platform::pen frame;
        frame.width = 2;
        const platform::pen old_pen = d.select_pen(frame);
        const platform::brush old_brush = d.select_brush(platform::brush::null());
        d.set_window_org({0, 0});
        d.rectangle({1, 1, row_width - 1, g.area.height() - 1});
        d.select_brush(old_brush);
        d.select_pen(old_pen);
    }

    // Font and origin are restored before buffer goes out of scope.
    d.select_font(old_font);
    d.set_window_org(old_origin);
}

void gui_tree_box_list::paint_header_row(int row, platform::dc& window_dc, platform::dc* target)
{
    // Rows outside the list's count are skipped.
    if (!owner || width < 1 || height < 1 || row < 0 || row >= row_count())
        return;
    const platform::rect item_rect = row_rect(row);
    platform::rect area;
    int full_top = 0;
    if (target) {
        // A target gets the header height at the origin; on screen the row is clipped to the
        // client as body rows are.
        area = {0, 0, width, owner->header_height};
    } else {
        if (item_rect.top > height || item_rect.bottom < 0)
            return;
        area = {0, std::max(item_rect.top, 0), width, std::min(item_rect.bottom, height)};
        full_top = item_rect.top;
    }
    const int row_height = target ? owner->header_height : item_rect.height();
    gui_tree_box& box = *owner;
    OSMemDC buffer(window_dc, &area, true);
    platform::dc& d = buffer.dc();
    const platform::font old_font = d.select_font(list_font(*this));
    const platform::point old_origin = d.window_org();
    d.set_window_org({0, area.top - full_top});
    const int row_width = area.width();
    // Only row 0 gets the background and the bottom line; any other row draws the title alone.
    if (row == 0) {
        if (box.header_bitmap)
            d.stretch_blt(0, 0, row_width, row_height, *box.header_bitmap, 0, 0,
                          box.header_bitmap_width > 0 ? box.header_bitmap_width : box.header_bitmap->width(),
                          box.header_bitmap_height > 0 ? box.header_bitmap_height : box.header_bitmap->height());
        else
            d.fill_solid_rect({0, 0, row_width, row_height}, box.header_back_color);
    }
    if (!box.title.empty()) {
        // The title starts 5 pixels in, scaled: int(7.5) = 7 at scale 1.5.
        platform::rect title_area{int(5.0 * box.scale()), 0, row_width, row_height};
        d.set_text_color(box.header_text_color);
        const platform::background_mode old_mode = d.set_bk_mode(platform::background_mode::transparent);
        d.draw_text(box.title, title_area,
                    platform::dt_singleline | platform::dt_vcenter | platform::dt_left | platform::dt_noprefix);
        d.set_bk_mode(old_mode);
    }
    // The line is the header row's last pixel row.
    if (row == 0 && box.header_line)
        d.fill_solid_rect({0, row_height - 1, row_width, row_height}, box.header_line_color);
    d.select_font(old_font);
    d.set_window_org(old_origin);
}

void gui_tree_box_list::paint_empty_area(platform::dc& window_dc)
{
    if (is_header || !owner || !is_visible() || width < 1 || height < 1)
        return;
    const int count = row_count();
    // The stripes start at the last row's bottom, or at the top with no rows; nothing is drawn
    // when the rows already fill the client.
    const int top = count > 0 ? std::max(0, row_rect(count - 1).bottom) : 0;
    if (top >= height)
        return;
    // Bands take the default row height, at least 1, and continue the alternation from index
    // count: after 3 rows the first band is odd-coloured.
    const int band = std::max(1, owner->default_row_height);
    const platform::rect area{0, top, width, height};
    OSMemDC buffer(window_dc, &area, false);
    platform::dc& d = buffer.dc();
    int index = count;
    for (int y = top; y < height; y += band, ++index)
        d.fill_solid_rect({0, y, width, std::min(y + band, height)},
                          (index % 2) ? owner->odd_row_color : owner->even_row_color);
}

void gui_tree_box_list::paint_all(platform::dc& d)
{
    if (is_header) {
        paint_header_row(0, d, nullptr);
        return;
    }
    const int count = row_count();
    // Starts at the list box's top row and stops at the first row whose top is below the client.
    const int top = std::max(0, int(send_message(lb::get_top_index)));
    for (int row = top; row < count; ++row) {
        if (row_rect(row).top >= height)
            break;
        paint_body_row(row, is_selected(row), d, nullptr);
    }
    // Then the band below the last row.
    paint_empty_area(d);
}

void gui_tree_box_list::redraw_visible()
{
    if (!is_window() || !is_visible())
        return;
    // Paints through a new window dc outside WM_PAINT, after scrolling or keyboard selection.
    std::unique_ptr<platform::dc> d = get_dc();
    if (d)
        paint_all(*d);
}

void gui_tree_box_list::repaint_row(int row)
{
    // Out-of-range rows, including -1 for no hot row, are ignored.
    if (row >= 0 && row < row_count())
        draw_row(row, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Horizontal scrolling

void gui_tree_box_list::update_horizontal_scroll()
{
    if (is_header || !owner || !is_window())
        return;
    int widest = 0;
    const int count = row_count();
    // A 1×1 memory dc with the list's font measures text without drawing into the window.
    platform::memory_dc measure(1, 1);
    measure.select_font(list_font(*this));
    for (int row = 0; row < count; ++row) {
        gui_tree_item* item = item_of(row);
        if (!item)
            continue;
        // A row needs its indent plus the expander column, then its text width plus 5: level 1,
        // indent 16 and 60-pixel text give 32 + 65 = 97.
        int w = (item->level() + 1) * indent;
        if (owner->get_text) {
            std::wstring text;
            owner->get_text(owner, item, text);
            if (!text.empty())
                w += measure.text_extent(text).cx + 5;
        }
        widest = std::max(widest, w);
    }
    extent = widest;
    send_message(lb::set_horizontal_extent, wparam(extent));
    const int rest = extent - scroll_x;
    // The offset is kept while content still reaches past the right edge, reset to 0 when all
    // content lies left of the view, otherwise moved so the content's end meets the right edge:
    // extent 500, width 300, scroll_x 350 give rest 150 and scroll_x 200.
    if (rest > width) {
        // the offset stays
    } else if (rest <= 0) {
        scroll_x = 0;
    } else {
        scroll_x = std::max(extent - width, 0);
    }
    platform::set_scroll_pos(handle(), platform::sb_horz, scroll_x, true);
}

void gui_tree_box_list::on_hscroll(int code, int position)
{
    // The editor was placed for the old offset, so it is hidden.
    hide_editor();
    namespace sb = platform::sb;
    const int high = max_scroll_x();
    int x = scroll_x;
    switch (code) {
    case sb::line_up:
        // Line steps move one pixel.
        x = std::max(0, x - 1);
        break;
    case sb::line_down:
        x = std::min(high, x + 1);
        break;
    case sb::page_up:
        // Page steps move one page and are clamped: scroll 250, page 300 and high 200 give 200.
        x = std::clamp(x - scroll_page(), 0, high);
        break;
    case sb::page_down:
        x = std::clamp(x + scroll_page(), 0, high);
        break;
    case sb::top:
        x = 0;
        break;
    case sb::bottom:
        x = high;
        break;
    case sb::thumb_track:
    case sb::thumb_position:
        // The thumb position arrives as wparam's signed high word, read in on_message.
        x = std::clamp(position, 0, high);
        break;
    default:
        break;
    }
    scroll_x = x;
    platform::set_scroll_pos(handle(), platform::sb_horz, scroll_x, true);
    redraw_visible();
}

// ---------------------------------------------------------------------------
// Editing

void gui_tree_box_list::hide_editor()
{
    // edited_row is cleared even when no editor exists or it is already hidden.
    edited_row = -1;
    if (editor && editor->is_window() && editor->is_visible())
        editor->show(platform::sw_hide);
}

void gui_tree_box_list::start_edit(int row)
{
    if (!owner || row < 0 || row >= row_count())
        return;
    gui_tree_item* item = item_of(row);
    edited_row = row;
    platform::rect r = row_rect(row);
    // The editor starts 2 pixels left of where the text would start without an icon: level 1,
    // indent 16, scroll 0 give 30.
    r.left = (item ? item->level() + 1 : 1) * indent - scroll_x - 2;
    // The editor window is created on the first rename and reused afterwards, with the list's
    // font.
    if (!editor) {
        editor = std::make_unique<gui_tree_box_edit>(this);
        editor->create_control(L"Edit", L"", platform::ws::child | platform::ws::tab_stop | platform::es::auto_hscroll,
                               {0, 0, 1, 1}, handle(), editor_id);
        const platform::font f = list_font(*this);
        editor->send_message(wm::set_font, wparam(&f), 0);
    }
    // Clearing centre and right alignment leaves the text left-aligned like the row's.
    editor->set_style(editor->style() & ~(platform::es::center | platform::es::right));
    editor->row = row;
    // Each rename commits on focus loss, also after an accepted one.
    editor->commit_on_focus_loss = 1;
    // The editor takes the window colours; recreate_brush must follow the change of back_color.
    editor->back_color = system_window_color;
    editor->recreate_brush();
    editor->edit_text_color = system_window_text_color;
    std::wstring text;
    if (owner->get_text && item)
        owner->get_text(owner, item, text);
    editor->set_text(text);
    // Inset in the row: 1 pixel right of the left edge, 2 below the top, 3 shorter than the row.
    editor->set_position(r.left + 1, r.top + 2, r.right - r.left - 2, r.bottom - r.top - 3,
                         platform::swp_no_zorder | platform::swp_no_activate);
    editor->show(platform::sw_show_no_activate);
    // The editor takes the focus, so losing it later commits; select_all puts the whole text under
    // the caret.
    editor->set_focus();
    editor->select_all();
}

void gui_tree_box_list::commit_edit(int row, const std::wstring& text)
{
    // Without get_text there is nothing to compare with, so nothing is committed.
    if (!owner || !owner->get_text)
        return;
    gui_tree_item* item = row >= 0 ? item_of(row) : nullptr;
    std::wstring old_text;
    if (item)
        owner->get_text(owner, item, old_text);
    // Unchanged text is not offered to the owner and the editor stays as it is.
    if (text == old_text)
        return;
    // Switched off before edit_done, so a focus loss during the owner's callback does not commit a
    // second time.
    if (editor)
        editor->commit_on_focus_loss = 0;
    // Without edit_done every change is refused and the old text restored.
    const int accepted = owner->edit_done ? owner->edit_done(owner, row, text) : 0;
    if (accepted) {
        hide_editor();
        return;
    }
    // Refused: the old text comes back fully selected, and focus loss commits again.
    if (editor && editor->is_window()) {
        editor->set_text(old_text);
        editor->select_all();
        editor->commit_on_focus_loss = 1;
    }
}

// ---------------------------------------------------------------------------
// Mouse

void gui_tree_box_list::on_left_down(platform::message& msg)
{
    hide_editor();
    const int x = msg.position.x, y = msg.position.y;
    int on_expander = 0;
    const int row = hit_test(x, y, &on_expander);
    if (row == -1)
        return;
    // Forgets any row marked by an earlier press or drag.
    hot_row = -1;
    // A press on the expander only captures the mouse; on_left_up toggles the item if the release
    // is on the same expander.
    if (on_expander) {
        hot_row = row;
        expander_pressed = 1;
        set_capture();
        return;
    }
    gui_tree_item* item = item_of(row);
    // before_click can swallow the click; a row with no item or that cannot be selected ignores
    // it, including the list box's own selection.
    if ((owner->before_click && !owner->before_click(owner, row, x, y)) || !item || !item->is_selectable())
        return;
    bool handled = false;
    // With dragging on and no Ctrl or Shift, the list handles the press itself, so pressing an
    // already selected row keeps the whole selection for a drag.
    if (owner->drag_enabled && !(msg.key_flags & (platform::mk_control | platform::mk_shift))) {
        anchor_row = row;
        if (!is_selected(row)) {
            // With nothing yet selected in a multi-select list, the default handling runs first
            // and any capture it took is released before the row is selected.
            const bool first_of_many = multiple() && selected_rows().empty();
            if (first_of_many) {
                default_message(msg);
                if (platform::get_capture() == handle())
                    platform::release_capture();
            }
            clear_selection();
            select_row(row);
            announce_selection();
            hide_editor();
            // Anchor and caret move to the row so later Shift clicks and keys extend from it.
            if (first_of_many) {
                send_message(lb::set_anchor_index, wparam(row));
                send_message(lb::set_caret_index, wparam(row));
            }
        }
        handled = true;
    }
    set_focus();
    if (handled) {
        // The press point and drag_armed let on_mouse_move start a drag once the pointer has moved
        // drag_threshold pixels.
        down_x = x;
        down_y = y;
        drag_armed = 1;
        set_capture();
    } else {
        // Other presses go to the list box's own selection handling.
        default_message(msg);
    }
}

bool gui_tree_box_list::on_navigation_key(int virtual_key)
{
    namespace vk = platform::input::vk;
    int step = 0;
    switch (virtual_key) {
    // step is the search direction: Down, Page Down and Home search downwards, Up, Page Up and End
    // upwards.
    case vk::down:
    case vk::next:
    case vk::home:
        step = 1;
        break;
    case vk::up:
    case vk::prior:
    case vk::end:
        step = -1;
        break;
    default:
        return false;
    }
    const int n = row_count();
    if (n <= 0)
        return true;
    // Starts from the caret row when it is selected, else from the first selected row, or -1 with
    // no selection.
    int from = int(send_message(lb::get_caret_index));
    if (from < 0 || from >= n || !is_selected(from)) {
        const std::list<int> selected = selected_rows();
        from = selected.empty() ? -1 : selected.front();
    }
    const int row_height = std::max(1, row_rect(std::max(from, 0)).height());
    // A page is the number of rows of the starting row's height that fit: height 200 with 20-pixel
    // rows gives 10.
    const int page = std::max(1, height / row_height);
    int target = from;
    switch (virtual_key) {
    case vk::down: target = from + 1; break;
    // With no selection both Down (-1 + 1) and Up go to row 0.
    case vk::up: target = from < 0 ? 0 : from - 1; break;
    case vk::next: target = from < 0 ? 0 : std::min(n - 1, from + page); break;
    case vk::prior: target = std::max(0, from - page); break;
    case vk::home: target = 0; break;
    // End, the only key left, targets the last row.
    default: target = n - 1; break;
    }
    // Rows that cannot be selected are passed over in the key's direction;
    // at the end of the list the nearest selectable one before it counts.
    auto selectable = [&](int row) {
        gui_tree_item* item = item_of(row);
        return item && item->is_selectable();
    };
    // First search from the target in the key's direction.
    int found = -1;
    for (int r = target; r >= 0 && r < n && found < 0; r += step)
        if (selectable(r))
            found = r;
    // Then, except for Up and Down, search back the other way, so End on an unselectable last row
    // lands on the nearest selectable row above it.
    for (int r = target - step; r >= 0 && r < n && found < 0 && virtual_key != vk::up && virtual_key != vk::down;
         r -= step)
        if (selectable(r))
            found = r;
    // Nothing changes when no row is selectable or when the single selected row is already the
    // result.
    if (found < 0 || (found == from && is_selected(from) && selected_rows().size() == 1))
        return true;
    hide_editor();
    clear_selection();
    select_row(found);
    // Anchor and caret follow so the next key starts from the new row.
    send_message(lb::set_anchor_index, wparam(found));
    send_message(lb::set_caret_index, wparam(found));
    // Into view: the row's top below the client top, its bottom above the
    // client bottom where the row fits.
    if (row_rect(found).top < 0)
        send_message(lb::set_top_index, wparam(found));
    // Scrolls one row at a time until the row's bottom fits or the row reaches the top.
    for (int top = int(send_message(lb::get_top_index)); row_rect(found).bottom > height && top < found; ++top)
        send_message(lb::set_top_index, wparam(top + 1));
    announce_selection();
    redraw_visible();
    return true;
}

void gui_tree_box_list::on_left_up(platform::message& msg)
{
    const int x = msg.position.x, y = msg.position.y;
    if (expander_pressed) {
        expander_pressed = 0;
        platform::release_capture();
        int on_expander = 0;
        const int row = hit_test(x, y, &on_expander);
        // The item is toggled only when the release is on the expander of the pressed row.
        gui_tree_item* item = (on_expander && row == hot_row) ? item_of(row) : nullptr;
        if (item) {
            if (item->is_expanded()) {
                // Collapsing needs the item's can_collapse and before_collapse's consent when set;
                // refresh then rebuilds the rows.
                if (item->can_collapse() && (!owner->before_collapse || owner->before_collapse(owner, item))) {
                    item->collapse();
                    owner->refresh();
                    // When the collapse hid every selected row and keep_selection is set, the
                    // collapsed item is selected, or the first selectable row when it cannot be.
                    if (keep_selection && selected_rows().empty()) {
                        int target = -1;
                        const int count = row_count();
                        if (item->is_selectable()) {
                            for (int r = 0; r < count && target < 0; ++r)
                                if (item_of(r) == item)
                                    target = r;
                        } else {
                            for (int r = 0; r < count && target < 0; ++r)
                                if (gui_tree_item* other = item_of(r); other && other->is_selectable())
                                    target = r;
                        }
                        if (target >= 0) {
                            select_row(target);
                            announce_selection();
                            hide_editor();
                        }
                    }
                }
            } else if (item->can_expand() && (!owner->before_expand || owner->before_expand(owner, item))) {
                // Expanding hides no row, so no selection repair follows.
                item->expand();
                owner->refresh();
            }
        }
    }
    if (drag_armed) {
        drag_armed = 0;
        platform::release_capture();
        // A press on a row of a multi-row selection released without dragging narrows the
        // selection to that row, which on_left_down had left for a possible drag.
        if (anchor_row != -1 && selected_rows().size() > 1) {
            clear_selection();
            select_row(anchor_row);
            announce_selection();
            hide_editor();
        }
    }
    if (dragging) {
        // Copied first because releasing the capture runs on_capture_changed, which clears
        // dragged.
        std::list<gui_tree_item*> copy = dragged;
        platform::release_capture();
        // Losing the capture ended the drag (on_capture_changed); make sure
        // of it when the capture had already gone elsewhere.
        if (dragging)
            end_drag_state();
        dragging = 0;
        if (owner->drag_over) {
            const platform::point screen = client_to_screen({x, y});
            // A drop over the body goes through track_drag with drop 1, so the row rules apply;
            // elsewhere the owner gets screen coordinates with inside 0.
            if (pointer_over_body(screen))
                track_drag(x, y, 1, copy);
            else
                owner->drag_over(owner, screen.x, screen.y, 1, copy, 0, -1);
        }
    }
    // Default handling runs after every release.
    default_message(msg);
}

void gui_tree_box_list::on_double_click(platform::message& msg)
{
    // Default handling runs first so the list box updates its selection before it is read.
    default_message(msg);
    hide_editor();
    const int x = msg.position.x, y = msg.position.y;
    int selected = -1;
    const std::list<int> rows = selected_rows();
    if (rows.size() == 1)
        selected = rows.front();
    int on_expander = 0;
    const int row = hit_test(x, y, &on_expander);
    // A rename needs a hit on a row off its expander, exactly one selected row, and before_edit's
    // consent for that selected row, not necessarily the clicked one.
    if (row == -1 || on_expander || selected == -1 || !owner->before_edit || !owner->before_edit(owner, selected))
        return;
    gui_tree_item* item = item_of(selected);
    const int level = item ? item->level() : 0;
    // Only clicks right of where the editor would start begin a rename: level 0, indent 16, scroll
    // 0 need x ≥ 14.
    if (x >= row_rect(selected).left + (level + 1) * indent - scroll_x - 2)
        start_edit(selected);
}

void gui_tree_box_list::on_mouse_move(platform::message& msg)
{
    const int x = msg.position.x, y = msg.position.y;
    if (drag_armed) {
        // With the left button no longer down, the armed drag is dropped.
        if (!(msg.key_flags & platform::mk_left_button)) {
            platform::release_capture();
            drag_armed = 0;
        } else if (std::abs(x - down_x) >= drag_threshold || std::abs(y - down_y) >= drag_threshold) {
            begin_drag();
        }
        return;
    }
    if (!dragging)
        return;
    const platform::point screen = client_to_screen({x, y});
    if (drag_image)
        drag_image->drag_move(screen);
    // Over the body the target row is tracked and edge scrolling checked; outside it the hot row's
    // mark is removed and the owner is asked about the screen point.
    if (pointer_over_body(screen)) {
        track_drag(x, y, 0, dragged);
        adjust_auto_scroll(x, y);
    } else {
        if (hot_row != -1) {
            const int old = hot_row;
            hot_row = -1;
            repaint_row(old);
        }
        if (owner->drag_over)
            owner->drag_over(owner, screen.x, screen.y, 0, dragged, 0, -1);
    }
}

bool gui_tree_box_list::pointer_over_body(platform::point screen)
{
    // The drag image follows the pointer, so the window found under the
    // pointer is the image's; the body is recognised by its rectangle.
    return is_window() && is_visible() && window_rect().contains(screen);
}

void gui_tree_box_list::on_capture_changed()
{
    // Any capture loss cancels the editor, an expander press, an armed drag and a running drag,
    // and forgets the dragged items.
    hide_editor();
    expander_pressed = 0;
    drag_armed = 0;
    if (dragging)
        end_drag_state();
    dragged.clear();
}

void gui_tree_box_list::end_drag_state()
{
    // Removes the item-less end row begin_drag appended, while it is still last.
    const int count = row_count();
    if (count > 0 && !item_of(count - 1))
        send_message(lb::delete_string, wparam(count - 1));
    dragging = 0;
    if (drag_image) {
        drag_image->end_drag();
        drag_image.reset();
    }
    stop_scroll_timer();
    // drag_ended runs before on_left_up offers any drop.
    if (owner->drag_ended)
        owner->drag_ended(owner);
    // dragging is already 0, so this repaint clears the drag frame; hot_row is kept for a drop
    // that follows.
    repaint_row(hot_row);
}

void gui_tree_box_list::begin_drag()
{
    hide_editor();
    drag_armed = 0;
    dragging = 1;
    if (drag_image) {
        drag_image->end_drag();
        drag_image.reset();
    }
    if (hot_row != -1) {
        const int old = hot_row;
        hot_row = -1;
        repaint_row(old);
    }
    // The image shows the anchor row, at most 250 pixels wide and as tall as that row, or the
    // default row height without one.
    const int image_width = std::max(1, std::min(width, 250));
    const int image_height = std::max(1, anchor_row >= 0 && anchor_row < row_count() ? row_rect(anchor_row).height()
                                                                                       : owner->default_row_height);
    platform::bitmap picture(image_width, image_height, platform::pixel_format::bgra32_premultiplied);
    {
        // The memory dc is closed before the bitmap goes into the image list.
        platform::memory_dc d(picture);
        d.fill_solid_rect({0, 0, image_width, image_height}, 0xFFFFFF);
        // draw_row with a target paints the row at the origin without scroll.
        if (anchor_row >= 0)
            draw_row(anchor_row, nullptr, &d);
    }
    drag_image = std::make_unique<platform::image_list>(image_width, image_height);
    drag_image->add(picture);

    dragged.clear();
    // The dragged items are the selected rows' items, top to bottom.
    for (int row : selected_rows())
        if (gui_tree_item* item = item_of(row))
            dragged.push_back(item);
    if (owner->drag_started)
        owner->drag_started(owner);
    // A row without an item makes the end of the tree a target.
    const lresult added = send_message(lb::add_string, 0, 0);
    // The end row gets data 0, so item_of returns null for it, and the drag image's height.
    if (added >= 0) {
        send_message(lb::set_item_data, wparam(added), 0);
        send_message(lb::set_item_height, wparam(added), lparam(image_height));
    }
    // The image is held 50 pixels from its left edge and at half its height.
    drag_image->begin_drag(0, {50, image_height / 2});
    drag_image->drag_enter(platform::get_cursor_pos());
}

void gui_tree_box_list::track_drag(int x, int y, int drop, std::list<gui_tree_item*>& list)
{
    const int count = row_count();
    const int previous = hot_row;
    // After end_drag_state deletes the end row, a hot_row that marked it equals the new count:
    // with 10 tree rows the end row is 10, and after deletion count is 10, so the drop goes to the
    // end.
    const bool end_position = drop && previous == count;
    const int candidate = end_position ? previous : hit_test(x, y);
    int accepted = 0;
    // Selected rows, the dragged ones among them, are never targets.
    if (candidate != -1 && (end_position || !is_selected(candidate))) {
        gui_tree_item* item = candidate < count ? item_of(candidate) : nullptr;
        if (item) {
            bool inside_dragged = false;
            // No drop onto a dragged item or any of its descendants.
            for (gui_tree_item* moved : list)
                if (item->has_ancestor_or_self(moved))
                    inside_dragged = true;
            // Leaves are not targets; a container is offered to the owner, or accepted when
            // drag_over is unset.
            if (!item->is_leaf() && !inside_dragged)
                accepted = owner->drag_over ? owner->drag_over(owner, x, y, drop, list, 1, candidate) : 1;
        } else if (end_position || (dragging && candidate == count - 1)) {
            accepted = owner->drag_over ? owner->drag_over(owner, x, y, drop, list, 1, -1) : 1;
        }
    }
    // A refused point clears the mark and repaints the old target.
    if (!accepted) {
        hot_row = -1;
        repaint_row(previous);
        return;
    }
    // Only a change of target repaints, the old row first.
    if (candidate != previous) {
        hot_row = candidate;
        repaint_row(previous);
        repaint_row(candidate);
    }
}

void gui_tree_box_list::adjust_auto_scroll(int x, int y)
{
    const int row = hit_test(x, y);
    const int band = owner->default_row_height;
    int direction = -1; // none
    // Within one default row height of the top (not on row 0) scrolls up, near the bottom (not on
    // the last row) down; direction 1 means up.
    if (row > 0 && y < band)
        direction = 1;
    else if (row != row_count() - 1 && y > height - band)
        direction = 0;
    if (direction < 0) {
        stop_scroll_timer();
        return;
    }
    // A running timer keeps its first direction until the pointer leaves both edge bands.
    if (scroll_timer == 0) {
        scroll_up = direction;
        set_timer(scroll_timer_id, scroll_timer_period_ms);
        scroll_timer = scroll_timer_id;
    }
}

void gui_tree_box_list::stop_scroll_timer()
{
    if (scroll_timer) {
        kill_timer(scroll_timer);
        scroll_timer = 0;
    }
}

void gui_tree_box_list::on_timer(platform::message& msg)
{
    // Each tick moves the top row by one within the list's bounds; other timers go only to default
    // handling.
    if (msg.w == scroll_timer_id && scroll_timer) {
        const int top = int(send_message(lb::get_top_index));
        if (scroll_up) {
            if (top > 0)
                send_message(lb::set_top_index, wparam(top - 1));
        } else if (top + 1 < row_count()) {
            send_message(lb::set_top_index, wparam(top + 1));
        }
    }
    default_message(msg);
}

void gui_tree_box_list::on_context_menu(platform::message& msg)
{
    if (!owner->context_menu)
        return;
    const platform::point screen{platform::get_x_lparam(msg.l), platform::get_y_lparam(msg.l)};
    const platform::point client = screen_to_client(screen);
    const int row = hit_test(client.x, client.y);
    if (row != -1) {
        gui_tree_item* item = item_of(row);
        // Right-clicking a row with no item or one that cannot be selected shows no menu.
        if (!item || !item->is_selectable())
            return;
        // An unselected row becomes the only selection, in multi-select lists too; a selected row
        // keeps the selection for the menu.
        if (!is_selected(row)) {
            if (multiple()) {
                clear_selection();
                select_row(row);
            } else {
                select_row(row);
            }
            announce_selection();
            hide_editor();
        }
    }
    owner->context_menu(owner, float(screen.x), float(screen.y), row == -1 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Messages

platform::lresult gui_tree_box_list::on_message(platform::message& msg)
{
    switch (msg.number) {
    case wm::paint:
        // All rows and the empty band are painted into the message's dc.
        if (msg.paint_dc)
            paint_all(*msg.paint_dc);
        return 0;
    case wm::erase_background:
        // Non-zero leaves the background unerased; rows and the empty band cover the client.
        return 1;
    case wm::size: {
        // Width and height come from the size in lparam; painting and hit testing rely on them.
        width = platform::get_x_lparam(msg.l);
        height = platform::get_y_lparam(msg.l);
        hide_editor();
        if (!is_header)
            update_horizontal_scroll();
        return default_message(msg);
    }
    case wm::hscroll:
        if (!is_header)
            on_hscroll(platform::loword(msg.w), std::int16_t(platform::hiword(msg.w)));
        return 0;
    case wm::timer:
        on_timer(msg);
        return 0;
    case wm::key_down:
        // block_arrow_keys swallows all four arrows before navigation.
        if (block_arrow_keys && (msg.virtual_key == platform::input::vk::left ||
                                 msg.virtual_key == platform::input::vk::right ||
                                 msg.virtual_key == platform::input::vk::up ||
                                 msg.virtual_key == platform::input::vk::down))
            return 0;
        // The body handles navigation keys itself; other keys go to the list box.
        if (!is_header && owner && on_navigation_key(msg.virtual_key))
            return 0;
        return default_message(msg);
    case wm::left_button_down:
        if (!is_header && owner)
            on_left_down(msg);
        return 0;
    case wm::left_button_up:
        if (is_header || !owner)
            return 0;
        on_left_up(msg);
        return 0;
    case wm::left_button_double_click:
        if (!is_header && owner)
            on_double_click(msg);
        return 0;
    case wm::mouse_move:
        if (!is_header && owner)
            on_mouse_move(msg);
        return default_message(msg);
    case wm::capture_changed:
        // Only a capture taken by another window cancels the mouse states, not one taken by the
        // list itself.
        if (!is_header && owner && msg.other != handle())
            on_capture_changed();
        return 0;
    case wm::right_button_down:
        // Right presses are swallowed so only the release acts.
        return 0;
    case wm::right_button_up: {
        if (is_header || !owner)
            return 0;
        const platform::point screen = client_to_screen(msg.position);
        // The release becomes a context-menu request with screen coordinates and is handled at
        // once.
        platform::message request = platform::make_message(handle(), wm_context_menu, wparam(handle().value),
                                                           platform::make_lparam(screen.x, screen.y));
        on_context_menu(request);
        return 0;
    }
    case wm_context_menu:
        if (!is_header && owner)
            on_context_menu(msg);
        return 0;
    case wm::reflect_base + wm::draw_item: {
        const auto* item = reinterpret_cast<const platform::draw_item_struct*>(msg.l);
        // An item id of -1 names no row and is not drawn.
        if (item && item->item_id != unsigned(-1))
            draw_row(int(item->item_id), item, nullptr);
        return 1;
    }
    case wm::reflect_base + wm::measure_item:
        // Rows are not measured here; the tree box gives each row its height.
        return 1;
    case wm::reflect_base + wm::command:
        // A selection change made by the list box itself hides the editor; the command stays
        // unhandled.
        if (platform::hiword(msg.w) == platform::lbn::sel_change)
            hide_editor();
        msg.handled = false;
        return 0;
    default:
        return default_message(msg);
    }
}

} // namespace vemi
