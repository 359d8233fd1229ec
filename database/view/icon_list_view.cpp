/*
 * Shows items as a grid of picture cells with wrapped captions, scrolled vertically and selected
 * by mouse. Layout is computed, not stored: the column count comes from the client width, a cell's
 * rectangle from its index and m_scroll, and hit testing reverses that arithmetic. Painting walks
 * only visible_items(), taking each caption and picture from the owner's callbacks. Mouse messages
 * feed click(), which keeps m_anchor for Shift ranges, and a press that moves far enough hands the
 * pressed item to begin_drag. Setting m_redraw to 0 holds back the per-item repaints until
 * set_redraw(true) repaints everything at once.
 */
#include "database/view/icon_list_view.h"

#include "platform/dc.h"
#include "platform/image_list.h"
#include "platform/message.h"
#include "platform/pen.h"

#include <algorithm>

namespace vemi {

using namespace platform;

namespace {

constexpr int cell_margin = 5;
constexpr int caption_line = 16;
constexpr int drag_threshold = 4;

} // namespace

// Each paragraph (split at '\n') is broken into words at single spaces, so runs of spaces and
// empty paragraphs add no line. Example with one unit per character, width 10 and max_lines 1:
// "alpha beta gamma" gets "alpha beta", then " gamma" is appended because this is the last allowed
// line, and elided cuts it to "alpha b...".
std::vector<std::wstring> icon_list_view::caption_lines(const std::wstring& text, int width, std::size_t max_lines,
                                                        const std::function<int(std::wstring_view)>& measure)
{
    std::vector<std::wstring> lines;
    const auto fits = [&](const std::wstring& s) { return measure(s) <= width; };
    // The longest start of `s` that fits with "..." after it.
    const auto elided = [&](const std::wstring& s) {
        if (fits(s))
            return s;
        std::wstring head = s;
        // If even "..." alone does not fit, head empties and the line is just "...".
        while (!head.empty() && !fits(head + L"..."))
            head.pop_back();
        return head + L"...";
    };
    std::size_t paragraph = 0;
    // The `<=` lets an empty text or a trailing paragraph still be visited once; an empty
    // paragraph yields no words and so no line.
    while (paragraph <= text.size() && lines.size() < max_lines) {
        std::size_t paragraph_end = text.find(L'\n', paragraph);
        if (paragraph_end == std::wstring::npos)
            paragraph_end = text.size();
        std::vector<std::wstring> words;
        for (std::size_t at = paragraph; at < paragraph_end;) {
            const std::size_t space = std::min(text.find(L' ', at), paragraph_end);
            if (space > at)
                words.push_back(text.substr(at, space - at));
            at = space + 1;
        }
        std::size_t next = 0;
        while (next < words.size() && lines.size() < max_lines) {
            // As many whole words as fit; a word wider than the line is cut
            // at its end, never at its start.
            std::wstring line = words[next++];
            while (next < words.size() && fits(line + L' ' + words[next]))
                line += L' ' + words[next++];
            // On the last allowed line every remaining word of the paragraph is appended, so
            // elided ends it in "..." rather than dropping text silently.
            if (lines.size() + 1 == max_lines)
                while (next < words.size())
                    line += L' ' + words[next++];
            lines.push_back(elided(line));
        }
        // Past the last paragraph this becomes size() + 1, which ends the loop.
        paragraph = paragraph_end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

icon_list_view::icon_list_view() = default;

icon_list_view::~icon_list_view() = default;

bool icon_list_view::create_list(window_handle parent, const rect& position, int /*id*/)
{
    window_create_params p;
    p.kind = window_kind::child;
    p.parent = parent;
    p.position = position;
    p.visible = true;
    return create(p);
}

// With icon_size 100 a cell is 110 wide and 142 high (two 16-pixel caption lines plus the
// margins).
int icon_list_view::cell_width() const { return icon_size + 2 * cell_margin; }

int icon_list_view::cell_height() const { return icon_size + 2 * caption_line + 2 * cell_margin; }

int icon_list_view::columns() const
{
    const int w = is_window() ? client_rect().width() : 0;
    // At least one column even when the window is narrower than a cell or not created; a 350-pixel
    // client gives 3 columns.
    return std::max(1, w / cell_width());
}

int icon_list_view::content_height() const
{
    // Rounds up to whole rows: 7 items in 3 columns make 3 rows, 426 pixels.
    const int rows = (get_item_count() + columns() - 1) / columns();
    return rows * cell_height();
}

int icon_list_view::insert_item(int index, std::shared_ptr<void> data)
{
    // The index is clamped, so -1 inserts at the front and any index past the end appends.
    index = std::clamp(index, 0, get_item_count());
    m_items.insert(m_items.begin() + index, item{std::move(data), false});
    if (m_redraw && is_window())
        invalidate(true);
    return index;
}

bool icon_list_view::delete_item(int index)
{
    if (index < 0 || index >= get_item_count())
        return false;
    m_items.erase(m_items.begin() + index);
    // Only an anchor that now points past the end is reset; a Shift click with no anchor behaves
    // as a plain click.
    if (m_anchor >= get_item_count())
        m_anchor = -1;
    if (m_redraw && is_window())
        invalidate(true);
    return true;
}

void icon_list_view::delete_all_items()
{
    m_items.clear();
    // With no items left, the scroll returns to the top.
    m_scroll = 0;
    m_anchor = -1;
    if (is_window())
        invalidate(true);
}

void* icon_list_view::get_item_data(int index) const
{
    return index >= 0 && index < get_item_count() ? m_items[std::size_t(index)].data.get() : nullptr;
}

bool icon_list_view::is_selected(int index) const
{
    return index >= 0 && index < get_item_count() && m_items[std::size_t(index)].selected;
}

void icon_list_view::set_selected(int index, bool selected)
{
    // Out-of-range indices and unchanged states do nothing. selection_changed is not raised here;
    // only click() raises it.
    if (index < 0 || index >= get_item_count() || m_items[std::size_t(index)].selected == selected)
        return;
    m_items[std::size_t(index)].selected = selected;
    redraw_item(index);
}

int icon_list_view::get_selected_count() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const item& i) { return i.selected; }));
}

std::vector<int> icon_list_view::get_selected_items() const
{
    std::vector<int> out;
    for (int i = 0; i < get_item_count(); ++i)
        if (m_items[std::size_t(i)].selected)
            out.push_back(i);
    return out;
}

rect icon_list_view::get_cell_rect(int index) const
{
    const int c = columns();
    const int x = (index % c) * cell_width();
    // m_scroll moves every cell up, so cells above the view get negative tops.
    const int y = (index / c) * cell_height() - m_scroll;
    return {x, y, x + cell_width(), y + cell_height()};
}

rect icon_list_view::get_icon_rect(int index) const
{
    const rect cell = get_cell_rect(index);
    return {cell.left + cell_margin, cell.top + cell_margin, cell.left + cell_margin + icon_size,
            cell.top + cell_margin + icon_size};
}

void icon_list_view::set_scroll(int y)
{
    const int h = is_window() ? client_rect().height() : 0;
    // The highest scroll shows the last row at the bottom; content shorter than the view pins the
    // scroll at 0.
    const int limit = std::max(0, content_height() - h);
    y = std::clamp(y, 0, limit);
    if (y == m_scroll)
        return;
    m_scroll = y;
    if (is_window())
        invalidate(true);
}

void icon_list_view::scroll_by(int dy)
{
    set_scroll(m_scroll + dy);
    // end_scroll is called after every wheel step, even when the clamp left the scroll unchanged.
    if (end_scroll)
        end_scroll();
}

void icon_list_view::ensure_visible(int index)
{
    if (index < 0 || index >= get_item_count())
        return;
    const rect cell = get_cell_rect(index);
    const int h = is_window() ? client_rect().height() : 0;
    // A cell partly above the view scrolls up by its overhang; a cell partly below scrolls down by
    // its overshoot.
    if (cell.top < 0)
        set_scroll(m_scroll + cell.top);
    else if (cell.bottom > h)
        set_scroll(m_scroll + cell.bottom - h);
}

int icon_list_view::hit_test(point p) const
{
    if (p.x < 0 || p.y < 0)
        return -1;
    const int c = columns();
    const int column = p.x / cell_width();
    if (column >= c)
        return -1;
    // Adds the scroll before dividing: at scroll 0 the point (230, 150) is column 2, row 1, so
    // item 5 in a 3-column view.
    const int index = ((p.y + m_scroll) / cell_height()) * c + column;
    return index < get_item_count() ? index : -1;
}

std::vector<int> icon_list_view::visible_items() const
{
    std::vector<int> out;
    if (!is_window())
        return out;
    const int h = client_rect().height();
    const int c = columns();
    const int first_row = m_scroll / cell_height();
    // Rows from the one holding the top pixel to the one holding the bottom pixel: scroll 100 with
    // a 300-pixel client covers rows 0 to 2.
    const int last_row = (m_scroll + h - 1) / cell_height();
    for (int row = first_row; row <= last_row; ++row)
        for (int col = 0; col < c; ++col) {
            const int index = row * c + col;
            if (index >= 0 && index < get_item_count())
                out.push_back(index);
        }
    return out;
}

void icon_list_view::redraw_item(int index)
{
    if (m_redraw && is_window() && index >= 0 && index < get_item_count())
        invalidate_rect(get_cell_rect(index), true);
}

void icon_list_view::set_redraw(bool on)
{
    // While this is 0, insert_item, delete_item and redraw_item skip invalidation;
    // delete_all_items and set_scroll still repaint.
    m_redraw = on ? 1 : 0;
    if (on && is_window())
        invalidate(true);
}

void icon_list_view::paint(dc& d)
{
    const rect client = client_rect();
    d.fill_solid_rect(client, background);
    painted_items = 0;
    d.set_bk_mode(background_mode::transparent);
    for (int index : visible_items()) {
        const rect cell = get_cell_rect(index);
        const rect icon = get_icon_rect(index);
        const bool selected = m_items[std::size_t(index)].selected;
        if (selected)
            d.fill_solid_rect(cell, selected_colour);
        const int image = get_image ? get_image(index) : -1;
        if (images && image >= 0)
            images->draw(d, image, {icon.left, icon.top});
        std::wstring text = get_text ? get_text(index) : std::wstring();
        if (!text.empty()) {
            const rect caption{cell.left + 2, icon.bottom + 1, cell.right - 2, cell.bottom};
            d.set_text_color(selected ? rgb(255, 255, 255) : text_colour);
            // The number of caption lines is the caption height divided by 16, at least 1, with
            // widths measured on this device context.
            const auto lines = caption_lines(text, caption.width(), std::size_t(std::max(1, caption.height() / caption_line)),
                                             [&d](std::wstring_view s) { return d.text_extent(s).cx; });
            int top = caption.top;
            for (const auto& line : lines) {
                rect row{caption.left, top, caption.right, top + caption_line};
                d.draw_text(line, row, dt_center | dt_singleline | dt_noprefix);
                top += caption_line;
            }
        }
        ++painted_items;
    }
    // A thin thumb along the right edge while the content is taller than the view.
    const int total = content_height();
    if (total > client.height() && client.height() > 0) {
        // Thumb height is proportional to the visible share, at least 10: a 300-pixel view over
        // 852 pixels of content gets a 105-pixel thumb, whose top runs from 0 to 195 as the scroll
        // goes from 0 to 552.
        const int thumb = std::max(10, client.height() * client.height() / total);
        const int top = (client.height() - thumb) * m_scroll / std::max(1, total - client.height());
        d.fill_solid_rect({client.right - 4, top, client.right, top + thumb}, rgb(128, 128, 128));
    }
}

void icon_list_view::click(int index, std::uint32_t flags)
{
    std::vector<int> changed;
    auto set = [&](int i, bool on) {
        if (m_items[std::size_t(i)].selected != on) {
            m_items[std::size_t(i)].selected = on;
            changed.push_back(i);
        }
    };
    // A click on empty space clears the selection unless Ctrl or Shift is held.
    if (index < 0) {
        if (!(flags & (mk_control | mk_shift)))
            for (int i = 0; i < get_item_count(); ++i)
                set(i, false);
    } else if (flags & mk_control) {
        set(index, !m_items[std::size_t(index)].selected);
        m_anchor = index;
    } else if ((flags & mk_shift) && m_anchor >= 0) {
        // Shift selects exactly the range between anchor and index and deselects the rest, without
        // moving the anchor.
        const int from = std::min(m_anchor, index), to = std::max(m_anchor, index);
        for (int i = 0; i < get_item_count(); ++i)
            set(i, i >= from && i <= to);
    } else {
        for (int i = 0; i < get_item_count(); ++i)
            set(i, i == index);
        m_anchor = index;
    }
    // Only items whose state actually changed are repainted and reported.
    for (int i : changed) {
        redraw_item(i);
        if (selection_changed)
            selection_changed(i);
    }
}

lresult icon_list_view::on_message(message& msg)
{
    switch (msg.number) {
    case wm::paint:
        if (msg.paint_dc)
            paint(*msg.paint_dc);
        return 0;
    case wm::erase_background:
        // paint fills the whole client itself, so the background erase is reported as done.
        return 1;
    case wm::left_button_down: {
        set_focus();
        const int index = hit_test(msg.position);
        // Pressing on an already selected item without Ctrl or Shift keeps the multiple selection,
        // so a drag can carry all of it; the button-up narrows it if no drag starts.
        if (!(index >= 0 && m_items[std::size_t(index)].selected && !(msg.key_flags & (mk_control | mk_shift))))
            click(index, msg.key_flags);
        m_pressed = index;
        m_press_point = msg.position;
        m_drag_started = false;
        // Capture is taken only on an item, so its button-up arrives even outside the window.
        if (index >= 0)
            set_capture();
        return 0;
    }
    case wm::mouse_move:
        // A drag starts once the pointer moves more than 4 pixels on either axis with the left
        // button still down; capture is released before begin_drag runs.
        if (m_pressed >= 0 && !m_drag_started && (msg.key_flags & mk_left_button) &&
            (std::abs(msg.position.x - m_press_point.x) > drag_threshold ||
             std::abs(msg.position.y - m_press_point.y) > drag_threshold)) {
            m_drag_started = true;
            release_capture();
            if (begin_drag)
                begin_drag(m_pressed);
            return 0;
        }
        break;
    case wm::left_button_up:
        if (m_pressed >= 0 && !m_drag_started) {
            const int index = hit_test(msg.position);
            // A plain press and release on the same item without dragging narrows a multiple
            // selection to that item.
            if (index == m_pressed && !(msg.key_flags & (mk_control | mk_shift)) && get_selected_count() > 1)
                click(index, 0);
            if (get_capture() == handle())
                release_capture();
        }
        m_pressed = -1;
        return 0;
    case wm::left_button_double_click: {
        const int index = hit_test(msg.position);
        if (index >= 0 && double_clicked)
            double_clicked(index);
        return 0;
    }
    case wm::right_button_up:
        if (right_clicked)
            right_clicked(client_to_screen(msg.position));
        return 0;
    case wm::mouse_wheel:
        // One 120-unit notch scrolls one cell height (142 pixels); forward rotation scrolls up.
        scroll_by(-msg.wheel * cell_height() / 120);
        return 0;
    case wm::size:
        // Re-clamps the current scroll to the new size, since a taller or wider client can lower
        // the maximum scroll.
        set_scroll(m_scroll);
        break;
    default:
        break;
    }
    return default_message(msg);
}

} // namespace vemi
