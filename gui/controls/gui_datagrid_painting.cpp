// The data grid's painting: each header or body row into its own double
// buffer, straight through a client dc, and the stripes below the rows.

#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"

#include "gui/bitmap.h"
#include "gui/os_mem_dc.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/graphics.h"
#include "platform/memory_dc.h"

#include <algorithm>
#include <cstdlib>

namespace vemi {

using namespace platform;

namespace {

// The system window and window-text colours.
constexpr colorref window_colour = 0xFFFFFF;
constexpr colorref window_text_colour = 0x000000;

// A one-pixel solid pen of colour `c`, used for grid lines, separators, sort marks and strike
// lines.
pen solid_pen(colorref c) { return pen{pen::style::solid, 1, c}; }

// The format of a cell, title or filter text.  These texts are data (a
// patient's or series' description, a filter typed by the user, a column
// named after a tag): an '&' in them is drawn as it stands, never taken for
// a mnemonic prefix.
unsigned align_flags(std::uint8_t align)
{
    // Every alignment draws a single, vertically centred line. Code 2 is right-aligned, 1 is
    // centred, and any other value, 0 included, falls to left.
    constexpr unsigned line = dt_vcenter | dt_singleline | dt_noprefix;
    switch (align) {
    case 2:
        return dt_right | line;
    case 1:
        return dt_center | line;
    default:
        return dt_left | line;
    }
}

void line(dc& d, int x0, int y0, int x1, int y1)
{
    d.move_to(x0, y0);
    d.line_to(x1, y1);
}

int width_of(const gui_datagrid_col_info* c) { return std::max(0, c->width); } // negative widths count as 0

} // namespace

// The paint DC is stored in `m_paint_dc` so that `paint_row` and `paint_below_rows` draw through
// it. It is cleared afterwards, so later calls outside a paint fall back to a client DC.
void gui_datagrid_list_box::on_paint(message& msg)
{
    if (!msg.paint_dc)
        return;
    m_paint_dc = msg.paint_dc;
    const int n = item_count();
    // A negative top index is treated as 0. The loop stops at the first row whose top lies at or
    // below the client's bottom edge.
    for (int i = std::max(0, top_index()); i < n; ++i) {
        const rect r = item_rect(i);
        if (r.top >= client_rect().height())
            break;
        paint_row(i, nullptr, nullptr, nullptr);
    }
    paint_below_rows();
    m_paint_dc = nullptr;
}

// Picks one target in this order: an explicit `target`, used for a drag image drawn at the origin;
// the draw-item DC; the DC of a running paint; and last a fresh client DC.
void gui_datagrid_list_box::paint_row(int row, const draw_item_struct* item, dc* target,
                                      gui_datagrid_col_info* first_column)
{
    if (owner->updating || width < 1 || height < 1 || row < 0 || row >= item_count())
        return;
    bool selected_known = false;
    bool selected = false;
    if (item) {
        // A draw-item request that neither draws the whole item nor changes its selection, such as
        // a focus-only change, paints nothing. Otherwise the selection comes from the item state
        // instead of a query on the list.
        if (!(item->item_action & (oda_draw_entire | oda_select)))
            return;
        selected_known = true;
        selected = (item->item_state & ods_selected) != 0;
    }
    if (target) {
        paint_row_on(*target, row, selected_known, selected, rect{}, true, first_column);
        return;
    }
    if (item && item->item_dc) {
        paint_row_on(*item->item_dc, row, selected_known, selected, item_rect(row), false, nullptr);
        return;
    }
    if (m_paint_dc) {
        paint_row_on(*m_paint_dc, row, selected_known, selected, item_rect(row), false, nullptr);
        return;
    }
    std::unique_ptr<dc> client = get_dc();
    if (client)
        paint_row_on(*client, row, selected_known, selected, item_rect(row), false, nullptr);
}

void gui_datagrid_list_box::paint_row_on(dc& target, int row, bool selected_known, bool selected,
                                         const rect& item, bool drag_target, gui_datagrid_col_info* first_column)
{
    if (owner->updating || width < 1 || height < 1 || row < 0 || row >= item_count())
        return;
    rect area;
    int offset = scroll_x;
    if (drag_target) {
        // A drag image is as tall as a title, band or body row and starts at x = 0. For a header,
        // the offset is the summed width of the visible columns before `first_column`. Example:
        // visible widths 80 and 60 ahead of it give an offset of 140, which puts `first_column` at
        // x = 0.
        const int h = is_header ? (row == 0 ? owner->header_height : owner->band_height) : owner->row_height;
        area = rect{0, 0, width, h};
        offset = 0;
        if (is_header && first_column) {
            offset = 0;
            for (const gui_datagrid_col_info* c : owner->columns) {
                if (c == first_column)
                    break;
                if (c->visible)
                    offset += width_of(c);
            }
        }
    } else {
        // A row wholly above or below the client area paints nothing. Otherwise the area is
        // clipped vertically to the client. Example: an item spanning -8..12 gives an area of
        // 0..12.
        if (item.top >= height || item.bottom < 0)
            return;
        area = rect{0, std::max(item.top, 0), width, std::min(item.bottom, height)};
    }
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // Header rows are never selected; body rows without a known state ask the list.
    if (!is_header && !selected_known)
        selected = is_selected(row) != 0;

    OSMemDC buffer(target, &area, true, &m_row_pixels);
    dc& d = buffer.dc();
    // Uses the window's font, or the default GUI font when it has none. The old font is put back
    // once the row is drawn.
    const font old_font = d.select_font(window_font().value_or(default_gui_font()));
    // Row-local coordinates from the item's own top, so that a row cut by
    // the client's edge shows its visible part unsquashed.
    const int skipped = drag_target ? 0 : area.top - item.top;
    d.set_window_org({0, skipped});
    const int w = area.width();
    // `h` is the item's full height, not the clipped one, so painters lay the row out whole.
    // Example: an item spanning -8..12 gets `skipped` = 8 and `h` = 20, and only its drawn rows
    // 8..19 land in the visible area.
    const int h = drag_target ? area.height() : item.bottom - item.top;
    // Header row 0 is the title row; every other header row is the band row.
    if (is_header) {
        if (row == 0)
            paint_title_row(d, w, h, offset);
        else
            paint_band_row(d, w, h, offset);
    } else {
        paint_body_row(d, row, w, h, offset, selected);
    }
    d.select_font(old_font);
    d.set_window_org({area.left, area.top});
}

// Each visible column is paired with its index in `owner->columns`. That index is the position
// `paint_insert_mark` compares with `column_drop_index`.
std::vector<std::pair<gui_datagrid_col_info*, int>> gui_datagrid_list_box::visible_columns() const
{
    std::vector<std::pair<gui_datagrid_col_info*, int>> visible;
    for (int p = 0; p < int(owner->columns.size()); ++p)
        if (owner->columns[std::size_t(p)]->visible)
            visible.push_back({owner->columns[std::size_t(p)], p});
    return visible;
}

// The 5-pixel mark where a dragged column would go: at this column's left
// edge (x - cw), or right of the last visible column.
void gui_datagrid_list_box::paint_insert_mark(dc& d, int x, int cw, int h, int position, bool last)
{
    // No mark unless a drag is running and a drop position is set; -1 means none.
    if (!dragging || column_drop_index == -1)
        return;
    if (column_drop_index == position)
        d.fill_solid_rect({x - cw, 0, x - cw + 5, h}, owner->insert_mark_color);
    if (last && column_drop_index == position + 1)
        d.fill_solid_rect({x, 0, x + 5, h}, owner->insert_mark_color);
}

void gui_datagrid_list_box::paint_title_row(dc& d, int w, int h, int offset)
{
    gui_datagrid& g = *owner;
    // The header bitmap, when set, is stretched over the row; otherwise the row gets a flat fill.
    if (g.header_bitmap)
        d.stretch_blt(0, 0, w, h, *g.header_bitmap, 0, 0, g.header_bitmap->width(), g.header_bitmap->height());
    else
        d.fill_solid_rect({0, 0, w, h}, g.header_back_color);
    // With the band row visible, the bottom line is laid down before the columns so their
    // separators cross it. Without a band it is drawn last, over them.
    if (g.header_line && g.band_visible) {
        d.fill_solid_rect({0, h - 1, w, h}, g.header_line_color);
    }
    d.select_pen(solid_pen(g.grid_line_color));
    d.set_bk_mode(background_mode::transparent);
    const auto visible = visible_columns();
    // Columns start at `-offset`, so horizontal scrolling shifts every cell and separator left.
    int x = -offset;
    for (std::size_t k = 0; k < visible.size(); ++k) {
        gui_datagrid_col_info* c = visible[k].first;
        const int cw = width_of(c);
        const rect cell{x, 0, x + cw, h};
        const bool sorted = c->key == g.sort_key;
        if (sorted) {
            if (g.sorted_header_bitmap)
                d.stretch_blt(cell.left, 0, cw, h, *g.sorted_header_bitmap, 0, 0, g.sorted_header_bitmap->width(),
                              g.sorted_header_bitmap->height());
            else
                d.fill_solid_rect(cell, g.sorted_header_back_color);
        }
        rect text{cell.left + 5, 0, cell.right - 5, h};
        if (sorted) {
            // A sorted column's text gives up 10 more pixels on the right for the sort mark. The
            // mark is drawn as lines that shrink one pixel at each end, starting at 8 pixels wide.
            // Direction 0 puts the widest line on top; any other direction puts it at the bottom.
            // Example: with x = 0, cw = 100 and a header height of 20, direction 0's first line
            // runs from 88 to 96 at y = 8.
            text.right -= 10;
            const pen old = d.select_pen(solid_pen(g.sort_mark_color));
            for (int i = 0; i < 5; ++i) {
                // The mark's lines are clamped to the text's left edge; a line cut down to nothing
                // is skipped.
                const int from = std::max(text.left, x + cw - 12 + i);
                const int to = x + cw - 4 - i;
                const int y = g.sort_direction == 0 ? g.header_height / 2 - 2 + i : g.header_height / 2 + 1 - i;
                if (from < to)
                    line(d, from, y, to, y);
            }
            d.select_pen(old);
        }
        if (!c->title.empty() && text.width() > 0) {
            std::wstring title = c->title;
            // A column whose text band filter is active shows "* " before its title.
            if (c->band_enabled && c->band_editor == band_editor_text && c->filtered)
                title = L"* " + title;
            d.set_text_color(sorted ? g.sorted_header_text_color : g.header_text_color);
            d.draw_text(title, text, align_flags(c->align));
        }
        // Each column's separator is drawn at its right edge, after its text.
        x += cw;
        line(d, x, 0, x, h);
        paint_insert_mark(d, x, cw, h, visible[k].second, k + 1 == visible.size());
    }
    if (g.header_line && !g.band_visible)
        d.fill_solid_rect({0, h - 1, w, h}, g.header_line_color);
}

void gui_datagrid_list_box::paint_band_row(dc& d, int w, int h, int offset)
{
    gui_datagrid& g = *owner;
    d.fill_solid_rect({0, 0, w, h}, g.band_back_color);
    d.select_pen(solid_pen(g.band_grid_line_color));
    d.set_bk_mode(background_mode::transparent);
    const auto visible = visible_columns();
    int x = -offset;
    for (std::size_t k = 0; k < visible.size(); ++k) {
        gui_datagrid_col_info* c = visible[k].first;
        const int cw = width_of(c);
        // After the first column the fill starts one pixel right of the separator, so the previous
        // column's separator line stays visible.
        const int fill_left = k == 0 ? x : x + 1;
        // Disabled band cells get the band cell colour. The column whose text band editor is open
        // gets window white, and other cells keep the row fill.
        if (!c->band_enabled)
            d.fill_solid_rect({fill_left, 0, x + cw, h}, g.band_cell_color);
        else if (c == open_band_column && c->band_editor == band_editor_text)
            d.fill_solid_rect({fill_left, 0, x + cw, h}, window_colour);
        rect text{x + 5, 0, x + cw - 5, h};
        if (!c->band_text.empty() && text.width() > 0) {
            // Band text is muted in columns whose band is disabled.
            d.set_text_color(c->band_enabled ? g.band_text_color : g.band_muted_text_color);
            d.draw_text(c->band_text, text, align_flags(c->align));
        }
        x += cw;
        line(d, x, 0, x, h);
        paint_insert_mark(d, x, cw, h, visible[k].second, k + 1 == visible.size());
    }
    if (g.header_line)
        d.fill_solid_rect({0, h - 1, w, h}, g.band_line_color);
}

void gui_datagrid_list_box::paint_selection_strip(dc& d, int w, int h)
{
    platform::bitmap& source = *owner->selection_bitmap;
    // The stretch mode is read by setting nearest and immediately restoring the previous one, so
    // `mode` is the DC's current mode and the cached strip is drawn with it.
    const stretch_mode mode = d.set_stretch_mode(stretch_mode::nearest);
    d.set_stretch_mode(mode);
    // The key of the kept strip: the source's size, format and pixels (a
    // replaced bitmap may live at the old one's address) and the mode.
    const int size[3] = {source.width(), source.height(), int(source.format())};
    std::vector<std::uint8_t> pixels;
    if (source.lock()) {
        // Takes up to 4 × width bytes of each source line, or fewer when the stride is smaller, as
        // a snapshot compared against the cached strip. If the lock fails, the snapshot is empty.
        const std::size_t row = std::size_t(size[0]) * 4;
        for (int y = 0; y < size[1]; ++y) {
            const std::uint8_t* line = source.bits() + std::ptrdiff_t(y) * source.stride();
            pixels.insert(pixels.end(), line, line + std::min<std::size_t>(row, std::size_t(std::abs(source.stride()))));
        }
        source.unlock();
    }
    // The cached strip is reused only while the row size, stretch mode, source size and format,
    // and pixel snapshot all match the ones it was built from.
    const bool kept = m_selection_strip && m_selection_strip->target().width() == w &&
                      m_selection_strip->target().height() == h && m_selection_strip_mode == int(mode) &&
                      std::equal(size, size + 3, m_selection_strip_source_size) && pixels == m_selection_strip_source;
    if (!kept) {
        m_selection_strip.reset();
        auto strip = std::make_unique<memory_dc>(w, h);
        // If no memory DC can be made, the bitmap is stretched straight onto the row and nothing
        // is cached; the old cache was already dropped.
        if (strip->target().is_null()) {
            d.stretch_blt(0, 0, w, h, source, 0, 0, size[0], size[1]);
            return;
        }
        strip->set_stretch_mode(mode);
        strip->stretch_blt(0, 0, w, h, source, 0, 0, size[0], size[1]);
        m_selection_strip = std::move(strip);
        m_selection_strip_source = std::move(pixels);
        std::copy(size, size + 3, m_selection_strip_source_size);
        m_selection_strip_mode = int(mode);
    }
    d.bit_blt(0, 0, w, h, *m_selection_strip, 0, 0);
}

void gui_datagrid_list_box::paint_body_row(dc& d, int row, int w, int h, int offset, bool selected)
{
    gui_datagrid& g = *owner;
    const std::optional<font> f = window_font();
    // Picture cells are drawn as squares of the font's height, or 10 pixels without a window font.
    const int s = f ? std::abs(f->height) : 10;
    gui_datagrid_row* record = row_record(row);
    const bool enabled = g.is_enabled();
    // A row counts as special only with virtual rows and a special-row callback that says so.
    const bool special = g.virtual_rows && g.is_special_row && g.is_special_row(&g, row);

    colorref text_colour = g.text_color;
    // Colours are chosen in this order: special row, then selected, then flagged, then disabled
    // text. The fallback background alternates by row parity.
    colorref back = (row % 2) ? g.odd_row_color : g.even_row_color;
    if (special) {
        back = g.special_row_back_color;
        text_colour = g.special_row_text_color;
    } else if (selected) {
        back = g.selected_back_color;
        text_colour = enabled ? g.selected_text_color : g.selected_disabled_text_color;
    } else if (record) {
        if (record->flagged) {
            back = g.flagged_row_back_color;
            text_colour = g.flagged_row_text_color;
        } else if (!enabled) {
            text_colour = g.disabled_text_color;
        }
    }
    // A selected row is filled with the disabled-selection colour, the cached selection strip, or
    // the selected colour, in that order of precedence.
    if (selected) {
        if (!enabled)
            d.fill_solid_rect({0, 0, w, h}, g.selected_disabled_back_color);
        else if (g.selection_bitmap)
            paint_selection_strip(d, w, h);
        else
            d.fill_solid_rect({0, 0, w, h}, back);
    } else {
        d.fill_solid_rect({0, 0, w, h}, back);
    }
    const pen column_pen = solid_pen(g.grid_line_color);
    const pen strike_pen = solid_pen(text_colour);
    d.select_pen(column_pen);
    d.set_bk_mode(background_mode::transparent);

    int x = -offset;
    // Without a record the row keeps only its background and any drop line.
    if (record) {
        for (gui_datagrid_col_info* c : g.columns) {
            if (!c->visible)
                continue;
            datagrid_item_info* cell = record->find(c);
            if (!cell)
                continue;
            const int cw = width_of(c);
            // The cell under the editor is filled white and framed with a one-pixel border just
            // inside its right and bottom edges; special rows have no current cell.
            const bool current = !special && row == edit_row && c == edit_column;
            if (current) {
                d.fill_solid_rect({x, 0, x + cw, h}, window_colour);
                const pen old = d.select_pen(solid_pen(g.current_cell_frame_color));
                d.move_to(x, 0);
                d.line_to(x + cw - 1, 0);
                d.line_to(x + cw - 1, h - 1);
                d.line_to(x, h - 1);
                d.line_to(x, 0);
                d.select_pen(old);
            }
            rect text{x + 5, 0, x + cw - 5, h};
            // A choice editor's button takes the cell's right part, so the text stops short of it.
            if (current && c->editor == editor_choice)
                text.right = x + cw - editor_button_width;
            if (c->kind == cell_picture) {
                if (!special) {
                    // With virtual rows, `fill_cell` loads the cell's content before it is read.
                    if (g.virtual_rows && g.fill_cell)
                        g.fill_cell(&g, row, cell);
                    const int index = cell->int_value;
                    // `int_value` picks one of the column's pictures, and out-of-range indexes
                    // draw nothing. Pictures are skipped while dragging.
                    if (index >= 0 && index < gui_datagrid_col_info::picture_count && text.width() > 0 &&
                        c->images[std::size_t(index)] && !dragging) {
                        if (platform::bitmap* image = c->images[std::size_t(index)]->get_image()) {
                            graphics gr(d);
                            gr.set_clip(rectf{float(text.left), float(text.top), float(text.width()),
                                              float(text.height())});
                            gr.set_compositing_mode(compositing_mode::source_over);
                            gr.set_smoothing_mode(smoothing_mode::high_speed);
                            gr.set_interpolation_mode(interpolation_mode::high_quality_bilinear);
                            // The picture is centred in the text area. Example: a text width of 40
                            // and s = 12 give px = left + 14.
                            const int px = text.left + (text.width() - s) / 2;
                            const int py = text.top + (text.height() - s) / 2;
                            gr.draw_image(*image, rectf{float(px), float(py), float(s), float(s)});
                            gr.reset_clip();
                        }
                    }
                }
            } else {
                std::wstring value;
                if (special) {
                    if (g.get_special_row_text) {
                        std::wstring result;
                        // A special row's text comes from the callback, which is given an empty
                        // string to work with.
                        value = g.get_special_row_text(result, &g, row);
                    }
                } else {
                    if (g.virtual_rows && g.fill_cell)
                        g.fill_cell(&g, row, cell);
                    value = cell->format();
                }
                if (!value.empty() && text.width() > 0) {
                    // The current cell's text is black on its white fill, whatever the row's text
                    // colour.
                    d.set_text_color(current ? window_text_colour : text_colour);
                    d.draw_text(value, text, align_flags(c->align));
                }
            }
            // Struck-out records get a line in the text colour across the middle of each drawn
            // cell.
            if (record->struck_out) {
                d.select_pen(strike_pen);
                line(d, x + 1, h / 2, x + cw, h / 2);
                d.select_pen(column_pen);
            }
            // A special row draws only its first visible column that has a cell, and no column
            // separators.
            if (special)
                break;
            x += cw;
            // Separators are drawn only when they fall inside the row's width.
            if (x >= 0 && x < w)
                line(d, x, 0, x, h);
        }
    }
    // A drop at index r draws a line on top of row r and at the bottom of row r-1, so rows in the
    // middle show a two-pixel line. Row 0's top and the last row's bottom have no neighbour to
    // draw the other half, so they draw both lines themselves.
    if (dragging && (row_drop_index == row || row_drop_index == row + 1)) {
        const pen old = d.select_pen(solid_pen(0x000000));
        if (row_drop_index == row) {
            line(d, 0, 0, w, 0);
            if (row == 0)
                line(d, 0, 1, w, 1);
        } else {
            line(d, 0, h - 1, w, h - 1);
            if (row == item_count() - 1)
                line(d, 0, h - 2, w, h - 2);
        }
        d.select_pen(old);
    }
}

// Fills the client area below the last row with stripes one row high. The stripes continue the
// alternating row colours and extend the visible column separators down through them.
void gui_datagrid_list_box::paint_below_rows()
{
    // Header lists get no stripes, and nothing is drawn unless the window exists and is shown.
    if (is_header || !is_window() || !is_visible())
        return;
    const int n = item_count();
    const int client_h = client_rect().height();
    const int client_w = client_rect().width();
    // With no rows the stripes start at 0. A last row scrolled above the client also counts as 0.
    const int b = n > 0 ? std::max(0, item_rect(n - 1).bottom) : 0;
    if (client_h - b <= 0)
        return;
    const rect area{0, b, client_w, client_h};
    std::unique_ptr<dc> own;
    dc* target = m_paint_dc;
    if (!target) {
        // Painted as the paint handler paints it: shown as drawn.
        own = get_dc_for(area);
        target = own.get();
    }
    if (!target)
        return;
    OSMemDC buffer(*target, &area, false, &m_row_pixels);
    dc& d = buffer.dc();
    // The step is at least one pixel, so a row height of 0 or less cannot stall the loop.
    const int step = std::max(1, owner->row_height);
    // The first stripe takes the parity of row n. Example: with 3 rows, the stripe after row 2 is
    // row 3 and gets the odd colour.
    bool odd = n % 2 != 0;
    for (int y = b; y < client_h; y += step) {
        d.fill_solid_rect({0, y, client_w, std::min(client_h, y + step)}, odd ? owner->odd_row_color
                                                                               : owner->even_row_color);
        odd = !odd;
    }
    const pen old = d.select_pen(solid_pen(owner->grid_line_color));
    int x = -scroll_x;
    for (const gui_datagrid_col_info* c : owner->columns) {
        if (!c->visible)
            continue;
        x += width_of(c);
        // Each separator runs from the client bottom up to one pixel above the stripes, meeting
        // the last row's own separator. Zero-width columns get none.
        if (width_of(c) > 0)
            line(d, x, client_h - 1, x, b - 1);
    }
    d.select_pen(old);
}

} // namespace vemi
