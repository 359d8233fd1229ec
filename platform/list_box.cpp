// The standard list box class: text items with a data word each; single,
// multiple or extended selection; owner-drawn with fixed or variable heights;
// window scroll bars with ws::vscroll / ws::hscroll.
//
// Item geometry never walks the items: with every item of one height the
// rectangles, the item under a point and the largest top index are
// arithmetic; otherwise a prefix-sum (Fenwick) tree over the heights answers
// them in logarithmic time.  Lists of 100,000 rows stay smooth.

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/dc_qt.h"
#include "platform/font_qt.h"
#include "platform/host_widget.h"
#include "platform/input.h"
#include "platform/list_box_bulk_messages.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi::platform {
namespace {

// Colours for selected items in lists that are not owner-drawn: the row is filled with `highlight`
// and its text drawn in `highlight_text`.
constexpr colorref highlight = rgb(0, 120, 215);
constexpr colorref highlight_text = rgb(255, 255, 255);
// Width of the vertical bar and height of the horizontal bar; view_height and view_width subtract
// it while the matching bar is present.
constexpr int bar_thickness = 16;

// Private to this file: the window scroll bars of a list box.
constexpr std::uint32_t get_bar_info = 0x01F0;
// get_scroll_info and set_scroll_pos send these two message numbers to the list, and handle
// answers them from the bars' stored state.
constexpr std::uint32_t set_bar_pos = 0x01F1;

// Heights of the items with prefix sums.  Uniform heights answer by
// arithmetic; mixed heights through a Fenwick tree that is rebuilt lazily
// after an insertion or deletion in the middle.
class height_index
{
public:
    // Item count, taken from the heights vector, which always has exactly one entry per item.
    int count() const { return int(m_heights.size()); }
    int height(int i) const { return m_heights[std::size_t(i)]; }

    // An empty tree is valid, so the dirty flag can be cleared along with the rest.
    void clear()
    {
        m_heights.clear();
        m_tree.clear();
        m_histogram.clear();
        m_dirty = false;
    }

    // The histogram is updated in every case. Appending at the end of a valid tree extends it node
    // by node. For example, with 3 items, insert(3, h) pushes a fourth node. Any other position
    // shifts later heights, so the tree is only marked dirty and is rebuilt by the next prefix or
    // find.
    void insert(int i, int h)
    {
        ++m_histogram[h];
        if (i == count() && !m_dirty) {
            m_heights.push_back(h);
            append_node();
            return;
        }
        m_heights.insert(m_heights.begin() + i, h);
        m_dirty = true;
    }

    // Appends n items of height h.
    void append(int n, int h)
    {
        // Does nothing for zero or negative n. The histogram takes all n at once, while the tree
        // grows one node per item as long as it is still valid.
        if (n <= 0)
            return;
        m_histogram[h] += n;
        m_heights.reserve(m_heights.size() + std::size_t(n));
        for (int k = 0; k < n; ++k) {
            m_heights.push_back(h);
            if (!m_dirty)
                append_node();
        }
    }

    // Keeps the first n items.  The tree's first n nodes cover only those
    // items, so a valid tree stays valid cut short.
    void truncate(int n)
    {
        // When n is not below the count, nothing changes. A negative n keeps no items.
        if (n >= count())
            return;
        for (int i = std::max(0, n); i < count(); ++i)
            forget(m_heights[std::size_t(i)]);
        m_heights.resize(std::size_t(std::max(0, n)));
        if (!m_dirty)
            m_tree.resize(m_heights.size());
    }

    // Removing the last item leaves the tree valid, because node k covers only items up to k, so
    // the last node is the only one that covers the last item. Erasing anywhere else shifts later
    // items and marks the tree dirty.
    void erase(int i)
    {
        forget(m_heights[std::size_t(i)]);
        if (i == count() - 1) {
            m_heights.pop_back();
            if (!m_dirty)
                m_tree.pop_back();
            return;
        }
        m_heights.erase(m_heights.begin() + i);
        m_dirty = true;
    }

    // A Fenwick point update: the difference is added to node i + 1 and then to each node reached
    // by adding the lowest set bit (k & (~k + 1) is k & -k). For example, with i = 2 in an 8-node
    // tree it updates nodes 3, 4 and 8. A dirty tree is skipped, since rebuild recomputes it.
    void set(int i, int h)
    {
        const int old = m_heights[std::size_t(i)];
        if (old == h)
            return;
        forget(old);
        ++m_histogram[h];
        m_heights[std::size_t(i)] = h;
        if (!m_dirty)
            for (std::size_t k = std::size_t(i) + 1; k <= m_tree.size(); k += k & (~k + 1))
                m_tree[k - 1] += std::int64_t(h) - old;
    }

    // The height every item has, or 0 when they differ (or there are none).
    int uniform() const { return m_histogram.size() == 1 ? m_histogram.begin()->first : 0; }

    // Sum of the heights of items 0 .. i - 1.
    std::int64_t prefix(int i) const
    {
        // Uniform heights answer by multiplication, for example 20 * 6 = 120. Otherwise the query
        // sums nodes from i downward, removing the lowest set bit each step: i = 6 adds node 6
        // (items 4..5) and node 4 (items 0..3).
        if (const int h = uniform())
            return std::int64_t(h) * i;
        rebuild();
        std::int64_t sum = 0;
        for (std::size_t k = std::size_t(std::max(0, i)); k > 0; k -= k & (~k + 1))
            sum += m_tree[k - 1];
        return sum;
    }

    // The item whose span holds offset y from the top of item 0; -1 past
    // the end or for a negative offset.
    int find(std::int64_t y) const
    {
        // A negative offset or an empty list has no item.
        if (y < 0 || count() == 0)
            return -1;
        if (const int h = uniform()) {
            // With a common height the item is a division. For example, h = 20 and y = 45 give
            // item 2, and an offset at or past count * h gives -1.
            const std::int64_t i = y / h;
            return i < count() ? int(i) : -1;
        }
        // Binary lifting over the tree: it finds the largest count of leading items whose total
        // height is at most y, and that count is the index of the item holding y. For example,
        // heights 10, 30, 20 and y = 35: node 2 (40) is too big, node 1 (10) fits, so position
        // becomes 1 and the result is item 1, which spans 10..40.
        rebuild();
        std::size_t position = 0;
        std::size_t step = 1;
        while (step * 2 <= m_tree.size())
            step *= 2;
        std::int64_t rest = y;
        for (; step > 0; step /= 2) {
            if (position + step <= m_tree.size() && m_tree[position + step - 1] <= rest) {
                position += step;
                rest -= m_tree[position - 1];
            }
        }
        // A position equal to the count means y is at or past the total height.
        return int(position) < count() ? int(position) : -1;
    }

private:
    // Lowers a height's count and drops its entry at zero, so uniform() sees only heights that are
    // still present.
    void forget(int h)
    {
        auto it = m_histogram.find(h);
        if (it != m_histogram.end() && --it->second == 0)
            m_histogram.erase(it);
    }

    // Adds the node of the last height to a valid tree.
    void append_node()
    {
        // Node k covers items (k - low, k], so its sum is the new height plus the earlier nodes j
        // that tile that range, stepping j down by its lowest bit. For example, k = 4 adds node 3
        // and node 2, and 0 ends the loop.
        const std::size_t k = m_heights.size(); // 1-based index of the new node
        const std::size_t low = k & (~k + 1);
        std::int64_t sum = m_heights.back();
        // The node covers (k - low, k]: add the sums of the earlier nodes it spans.
        for (std::size_t j = k - 1; j > k - low; j -= j & (~j + 1))
            sum += m_tree[j - 1];
        m_tree.push_back(sum);
    }

    // A linear build: each node starts as its own height and is then added into its parent k +
    // lowbit(k). It is const, with mutable tree and flag, because the const queries prefix and
    // find call it.
    void rebuild() const
    {
        if (!m_dirty)
            return;
        m_tree.assign(m_heights.begin(), m_heights.end());
        for (std::size_t k = 1; k <= m_tree.size(); ++k) {
            const std::size_t parent = k + (k & (~k + 1));
            if (parent <= m_tree.size())
                m_tree[parent - 1] += m_tree[k - 1];
        }
        m_dirty = false;
    }

    std::vector<int> m_heights;
    mutable std::vector<std::int64_t> m_tree;
    mutable bool m_dirty = false;
    std::map<int, int> m_histogram; // height -> number of items
};

// Implements the list box messages for a host_widget. handle returns nullopt for any message it
// leaves to the default handling.
class list_box_behaviour final : public control_behaviour
{
public:
    // Painting messages are offered to the shared painting path first. Everything else is switched
    // on the message number.
    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        if (std::optional<lresult> r = handle_painting(host, msg))
            return r;
        switch (msg.number) {
        case lb::add_string:
            return insert(host, int(m_items.size()), msg.l);
        case lb::insert_string:
            // The index goes through intptr_t so that a wparam of -1 stays negative, and insert
            // then appends.
            return insert(host, int(std::intptr_t(msg.w)), msg.l);
        case lb::delete_string: {
            const int i = int(msg.w);
            if (!valid(i))
                return lb_err;
            // tell_deleted calls the parent, which may destroy the host or change the list, so the
            // guard and the index are checked again before erasing.
            QPointer<host_widget> guard(&host);
            tell_deleted(host, i);
            if (!guard || !valid(i))
                return lb_err;
            if (m_items[std::size_t(i)].selected)
                --m_selected;
            m_items.erase(m_items.begin() + i);
            m_heights.erase(i);
            // The caret follows the items below the one removed. The anchor is only dropped when
            // it now lies past the end.
            if (m_current == i)
                m_current = -1;
            else if (m_current > i)
                --m_current;
            if (m_anchor >= int(m_items.size()))
                m_anchor = -1;
            // Removing rows may lower the largest top index, for example when the list now fits in
            // the view.
            m_top = std::clamp(m_top, 0, max_top(host));
            changed(host);
            return lresult(m_items.size());
        }
        case lb::reset_content: {
            // Owner-drawn parents hear of each item, last first. The loop stops as soon as the
            // host is destroyed, and valid(i) covers a parent that shrank the list meanwhile.
            QPointer<host_widget> guard(&host);
            for (int i = int(m_items.size()) - 1; i >= 0 && guard; --i)
                if (valid(i))
                    tell_deleted(host, i);
            if (!guard)
                return 0;
            m_items.clear();
            m_heights.clear();
            m_selected = 0;
            m_current = -1;
            m_anchor = -1;
            m_top = 0;
            changed(host);
            return 0;
        }
        case lb::add_items:
            // wparam is the number of items and lparam their height. add_items and delete_items
            // below explain the rules.
            return add_items(host, int(std::intptr_t(msg.w)), int(msg.l));
        case lb::delete_items:
            return delete_items(host, int(std::intptr_t(msg.w)));
        case lb::get_count:
            return lresult(m_items.size());
        // lparam points to a std::wstring that receives a copy of the text, not to a character
        // buffer. With a null lparam only the length in wchar_t units is returned.
        case lb::get_text: {
            const int i = int(msg.w);
            if (!valid(i))
                return lb_err;
            if (msg.l)
                *reinterpret_cast<std::wstring*>(msg.l) = m_items[std::size_t(i)].text;
            return lresult(m_items[std::size_t(i)].text.size());
        }
        case lb::get_text_len:
            return valid(int(msg.w)) ? lresult(m_items[msg.w].text.size()) : lb_err;
        case lb::get_item_data:
            return valid(int(msg.w)) ? lresult(m_items[msg.w].data) : lb_err;
        case lb::set_item_data:
            if (!valid(int(msg.w)))
                return lb_err;
            m_items[msg.w].data = std::uintptr_t(msg.l);
            return 0;
        case lb::set_cur_sel: {
            // Only single-selection lists accept this. An invalid index such as -1 clears the
            // selection and caret, and the message then returns lb_err.
            if (multi(host))
                return lb_err;
            const int i = int(std::intptr_t(msg.w));
            select_only(valid(i) ? i : -1);
            if (valid(i))
                ensure_visible(host, i);
            host.update_content();
            return valid(i) ? i : lb_err;
        }
        case lb::get_cur_sel:
            // Multiple-selection lists report the caret. Single-selection lists report it only
            // while that item is selected.
            if (multi(host))
                return m_current;
            return m_current >= 0 && valid(m_current) && m_items[std::size_t(m_current)].selected ? m_current : lb_err;
        case lb::set_sel: {
            if (!multi(host))
                return lb_err;
            // wparam turns selection on or off. lparam is one index, or -1 for every item, in
            // which case the counter is set directly to all or none.
            const int i = int(msg.l);
            if (i == -1) {
                for (item& it : m_items)
                    it.selected = msg.w != 0;
                m_selected = msg.w ? int(m_items.size()) : 0;
            } else if (valid(i)) {
                select(i, msg.w != 0);
            } else {
                return lb_err;
            }
            host.update_content();
            return 0;
        }
        case lb::get_sel_items: {
            if (!multi(host))
                return lb_err;
            // wparam is the capacity of the int array in lparam. Selected indices are written in
            // ascending order until it is full, and the number written is returned. A null array
            // writes nothing.
            auto* out = reinterpret_cast<int*>(msg.l);
            const std::size_t room = out ? std::size_t(msg.w) : 0;
            std::size_t written = 0;
            for (std::size_t i = 0; i < m_items.size() && written < room; ++i)
                if (m_items[i].selected)
                    out[written++] = int(i);
            return lresult(written);
        }
        case lb::set_sel_items: {
            if (!multi(host))
                return lb_err;
            // The listed rows replace the whole selection. Invalid rows are skipped, and a
            // duplicate row counts once, because select only adjusts the counter on a real change.
            const bool none_before = m_selected == 0;
            if (m_selected > 0)
                for (item& it : m_items)
                    it.selected = false;
            m_selected = 0;
            const auto* rows = reinterpret_cast<const int*>(msg.l);
            for (std::size_t k = 0; rows && k < std::size_t(msg.w); ++k)
                if (valid(rows[k]))
                    select(rows[k], true);
            // No selection before nor after: nothing to repaint.
            if (!none_before || m_selected > 0)
                host.update_content();
            return m_selected;
        }
        case lb::get_sel:
            // Answers for every selection style, not just multiple-selection lists.
            return valid(int(msg.w)) ? lresult(m_items[msg.w].selected ? 1 : 0) : lb_err;
        case lb::get_sel_count:
            return multi(host) ? lresult(m_selected) : lb_err;
        case lb::set_anchor_index:
            if (!valid(int(msg.w)))
                return lb_err;
            m_anchor = int(msg.w);
            return 0;
        case lb::get_anchor_index:
            return m_anchor;
        case lb::set_caret_index:
            if (!valid(int(msg.w)))
                return lb_err;
            m_current = int(msg.w);
            return 0;
        case lb::get_caret_index:
            return m_current;
        case lb::get_top_index:
            return m_top;
        case lb::set_top_index:
            // The top is capped at max_top so the last page stays full. For example, asking for
            // the last item of 10 rows of 16 pixels in a 50-pixel view gives 7.
            if (!valid(int(msg.w)))
                return lb_err;
            m_top = std::min(int(msg.w), max_top(host));
            changed(host);
            return 0;
        case lb::set_horizontal_extent:
            // The scrollable width in pixels. Changing it re-places the bars because it decides
            // whether the horizontal bar is needed.
            m_extent = int(msg.w);
            place_bars(host);
            return 0;
        case lb::get_horizontal_extent:
            return m_extent;
        case lb::set_item_height: {
            // The height comes from the low 16 bits of lparam and must be 1..255. Variable lists
            // set the item at wparam; all other styles set the common height of every item.
            const int height = int(msg.l & 0xFFFF);
            if (height <= 0 || height > 255)
                return lb_err;
            if (host.style & lbs::owner_draw_variable) {
                if (!valid(int(msg.w)))
                    return lb_err;
                m_heights.set(int(msg.w), height);
            } else {
                m_item_height = height;
            }
            changed(host);
            return 0;
        }
        case lb::get_item_height:
            if (host.style & lbs::owner_draw_variable)
                return valid(int(msg.w)) ? height_of(host, int(msg.w)) : lb_err;
            return item_height(host);
        case lb::get_item_rect: {
            const int i = int(msg.w);
            // The rect is relative to the top item, so items above the top get negative
            // coordinates.
            if (!valid(i) || !msg.l)
                return lb_err;
            *reinterpret_cast<rect*>(msg.l) = item_rect(host, i);
            return 0;
        }
        case lb::item_from_point: {
            // Only the y coordinate in lparam is used. A hit returns the index with a high word of
            // 0. A miss returns the last index (-1 when the list is empty) with a high word of 1.
            const int i = item_at(host, get_y_lparam(msg.l));
            return i < 0 ? lresult(make_lparam(int(m_items.size()) - 1, 1)) : lresult(make_lparam(i, 0));
        }
        case get_bar_info: {
            // A burst of changes may still have the bar placement queued on the timer, so it is
            // done now to return current values.
            if (m_bars_pending)
                place_bars(host);
            scroll_bar_state* bar = msg.w == wparam(sb_vert) ? &m_vbar : &m_hbar;
            // A hidden bar, or no output pointer, returns 0 and leaves the output untouched.
            if (!bar->present || !msg.l)
                return 0;
            *reinterpret_cast<scroll_info*>(msg.l) = bar->info;
            return 1;
        }
        case set_bar_pos: {
            if (m_bars_pending)
                place_bars(host);
            // set_scroll_pos packs the bar into the high word of wparam.
            const bool vertical = hiword(msg.w) == sb_vert;
            scroll_bar_state& bar = vertical ? m_vbar : m_hbar;
            const int previous = bar.info.pos;
            // The position is clamped into the range, and a max below min is treated as min.
            bar.info.pos = std::clamp(int(msg.l), bar.info.min, std::max(bar.info.min, bar.info.max));
            // Only the vertical bar moves the list, and only to a valid item index. The horizontal
            // position is just stored.
            if (vertical && m_top != bar.info.pos && valid(bar.info.pos)) {
                m_top = bar.info.pos;
                host.update_content();
            }
            sync_bar(bar);
            return previous;
        }
        case wm::vscroll: {
            // Page steps use the number of whole visible rows, at least 1.
            const int page = std::max(1, visible_rows(host));
            int top = m_top;
            switch (loword(msg.w)) {
            case sb::line_up: --top; break;
            case sb::line_down: ++top; break;
            case sb::page_up: top -= page; break;
            case sb::page_down: top += page; break;
            case sb::thumb_position:
            // Thumb messages read the bar control's own position, and keep the current top when
            // there is no bar.
            case sb::thumb_track: top = m_vbar.present ? bar_position(m_vbar) : top; break;
            case sb::top: top = 0; break;
            case sb::bottom: top = max_top(host); break;
            default: return 0;
            }
            // scroll_to clamps the result, so stepping past either end stops at 0 or max_top.
            scroll_to(host, top);
            return 0;
        }
        case wm::hscroll:
            // Only the thumb messages change the stored horizontal position; line and page codes
            // leave it as it is.
            if (m_hbar.present) {
                scroll_info& info = m_hbar.info;
                switch (loword(msg.w)) {
                case sb::thumb_position:
                case sb::thumb_track: info.pos = bar_position(m_hbar); break;
                default: break;
                }
            }
            return 0;
        case wm::left_button_down:
            // Focus goes to the owning window before the click, so the focus notification precedes
            // the selection change.
            if (window* w = host.owner())
                w->set_focus();
            // A click below the last item finds no item, and click ignores it.
            click(host, item_at(host, msg.position.y), msg.key_flags);
            return 0;
        case wm::left_button_double_click:
            if (host.style & lbs::notify)
                notify_command(host, lbn::double_click);
            return 0;
        case wm::mouse_wheel: {
            // The division comes first, so a wheel movement smaller than wheel_delta scrolls
            // nothing. One full wheel_delta forward gives 3, which moves the top 3 rows up.
            const int steps = msg.wheel / wheel_delta * 3;
            scroll_to(host, m_top - steps);
            return 0;
        }
        case wm::key_down: {
            // With no caret (-1), down gives item 0 and up gives -2, which the valid check
            // rejects. Page keys are clamped to the ends of the list.
            int next = m_current;
            const int page = std::max(1, visible_rows(host));
            if (msg.virtual_key == input::vk::down)
                next = m_current + 1;
            else if (msg.virtual_key == input::vk::up)
                next = m_current - 1;
            else if (msg.virtual_key == input::vk::next)
                next = std::min(int(m_items.size()) - 1, m_current + page);
            else if (msg.virtual_key == input::vk::prior)
                next = std::max(0, m_current - page);
            else if (msg.virtual_key == input::vk::home)
                next = 0;
            else if (msg.virtual_key == input::vk::end)
                next = int(m_items.size()) - 1;
            else
                return 0;
            // An empty list, or a step past either end, does nothing.
            if (valid(next)) {
                // The key acts as a click without modifiers. In an extended list it selects only
                // that item; in a multiple-selection list it toggles it.
                click(host, next, 0);
                ensure_visible(host, next);
                // ensure_visible moves the top without updating the bars, so they are placed again
                // here.
                place_bars(host);
            }
            return 0;
        }
        case wm::get_dialog_code:
            return dlgc::want_arrows | dlgc::want_chars;
        case wm::set_focus:
        case wm::kill_focus:
            // A repaint follows each focus change so owner-drawn items get their focus state
            // redrawn.
            host.update_content();
            if (host.style & lbs::notify)
                notify_command(host, msg.number == wm::set_focus ? lbn::set_focus : lbn::kill_focus);
            return 0;
        default:
            return std::nullopt;
        }
    }

    // The font or size may have changed, so the cached font height is measured again on next use
    // and the bars are placed for the new size.
    void layout(host_widget& host) override
    {
        m_font_height = 0;
        place_bars(host);
    }

private:
    struct item
    {
        std::wstring text;
        std::uintptr_t data = 0;
        bool selected = false;
    };

    // info holds min, max, page and pos in list units: item indices for the vertical bar, pixels
    // for the horizontal one. present is decided by place_bars.
    struct scroll_bar_state
    {
        bool present = false;
        scroll_info info;
        std::unique_ptr<control> bar; // child scroll bar control, made on first need
    };

    bool valid(int i) const { return i >= 0 && i < int(m_items.size()); }
    static bool multi(const host_widget& host) { return host.style & (lbs::multiple_sel | lbs::extended_sel); }
    static bool owner_drawn(const host_widget& host)
    {
        return host.style & (lbs::owner_draw_fixed | lbs::owner_draw_variable);
    }
    // Lists that are not owner-drawn always keep text. Owner-drawn lists keep it only with
    // has_strings; otherwise the insert lparam is stored as the item's data word.
    static bool keeps_strings(const host_widget& host)
    {
        return !owner_drawn(host) || (host.style & lbs::has_strings);
    }

    // WM_DELETEITEM for an item about to go (owner-drawn lists).
    void tell_deleted(host_widget& host, int i)
    {
        if (!owner_drawn(host))
            return;
        delete_item_struct gone;
        gone.ctl_type = odt_listbox;
        gone.ctl_id = unsigned(host.control_id);
        gone.item_id = unsigned(i);
        gone.item_window = host.handle();
        gone.item_data = m_items[std::size_t(i)].data;
        notify_parent(host.handle(), wm::delete_item, wparam(host.control_id), lparam(&gone));
    }

    // The counter changes only when the state really flips, so selecting an already selected item
    // counts once.
    void select(int i, bool on)
    {
        item& it = m_items[std::size_t(i)];
        if (it.selected != on)
            m_selected += on ? 1 : -1;
        it.selected = on;
    }

    // An explicit height wins. Otherwise the font's line height is measured on first use and
    // cached until layout resets it.
    int item_height(const host_widget& host) const
    {
        if (m_item_height > 0)
            return m_item_height;
        if (m_font_height == 0)
            m_font_height = QFontMetrics(qt::to_qfont(control_font(host))).height();
        return m_font_height;
    }

    bool variable(const host_widget& host) const { return host.style & lbs::owner_draw_variable; }

    int height_of(const host_widget& host, int i) const
    {
        // Fixed lists store 0 as the height. A variable item whose stored height is 0 also falls
        // back to the common height.
        const int h = variable(host) ? m_heights.height(i) : 0;
        return h > 0 ? h : item_height(host);
    }

    // Offset of item i's top from item 0's top.
    std::int64_t offset_of(const host_widget& host, int i) const
    {
        // For example, with a common height of 16, item 10 starts at 160. Variable lists use the
        // prefix sums instead.
        return variable(host) ? m_heights.prefix(i) : std::int64_t(item_height(host)) * i;
    }

    std::int64_t total_height(const host_widget& host) const { return offset_of(host, int(m_items.size())); }

    rect item_rect(const host_widget& host, int i) const
    {
        // For example, with top 5, item 7 and height 16, y = 112 - 80 = 32 and the rect spans
        // 32..48 across the full host width.
        const int y = int(offset_of(host, i) - offset_of(host, m_top));
        return {0, y, host.width(), y + height_of(host, i)};
    }

    int item_at(const host_widget& host, int y) const
    {
        if (y < 0)
            return -1;
        // The view offset is turned into an offset from item 0. For example, with top 5, height 16
        // and y 20, the offset is 100 and the item is 6.
        const std::int64_t at = offset_of(host, m_top) + y;
        if (variable(host))
            return m_heights.find(at);
        const std::int64_t i = at / std::max(1, item_height(host));
        return i < std::int64_t(m_items.size()) ? int(i) : -1;
    }

    // The view is the host area minus whichever bars are present.
    int view_height(const host_widget& host) const { return host.height() - (m_hbar.present ? bar_thickness : 0); }
    int view_width(const host_widget& host) const { return host.width() - (m_vbar.present ? bar_thickness : 0); }

    // The largest top index that still fills the view from its top.
    int max_top(const host_widget& host) const
    {
        // For example, 10 items of 16 pixels in a 50-pixel view: total 160, first_hidden 110, 110
        // / 16 = 6, and offset 96 < 110 gives 7. Items 7..9 take 48 pixels, which fit.
        const int n = int(m_items.size());
        if (n == 0)
            return 0;
        const std::int64_t total = total_height(host);
        const std::int64_t first_hidden = total - view_height(host);
        if (first_hidden <= 0)
            return 0;
        // The first item whose top is at or after first_hidden.
        int i = variable(host) ? m_heights.find(first_hidden) : int(first_hidden / std::max(1, item_height(host)));
        // A miss means no item starts at that offset, so the last item is used.
        if (i < 0)
            return n - 1;
        if (offset_of(host, i) < first_hidden)
            ++i;
        return std::min(i, n - 1);
    }

    int visible_rows(const host_widget& host) const
    {
        // Rows shown whole: up to the row under the view's bottom edge.
        const int first = m_top;
        // For example, top 0, height 16 and a 50-pixel view put item 3 under the bottom edge,
        // giving 3 whole rows. When no item reaches the edge, all rows from the top are counted.
        const int last = item_at(host, view_height(host));
        return last < 0 ? int(m_items.size()) - first : last - first;
    }

    void scroll_to(host_widget& host, int top)
    {
        // Both ends are clamped, and an unchanged top skips the repaint.
        top = std::clamp(top, 0, max_top(host));
        if (top == m_top)
            return;
        m_top = top;
        changed(host);
    }

    // lparam is a text (const wchar_t*) for lists that keep strings, else
    // the item's data word.
    lresult insert(host_widget& host, int index, lparam l)
    {
        // Any out-of-range index, -1 included, appends.
        if (index < 0 || index > int(m_items.size()))
            index = int(m_items.size());
        item it;
        if (keeps_strings(host))
            it.text = l ? reinterpret_cast<const wchar_t*>(l) : L"";
        else
            it.data = std::uintptr_t(l);
        m_items.insert(m_items.begin() + index, it);
        // The height starts as 0. Variable lists replace it once the parent has measured the item.
        m_heights.insert(index, 0);
        // The caret follows the items that shift down. The new item starts unselected, so the
        // selection count does not change.
        if (m_current >= index)
            ++m_current;
        if (variable(host)) {
            measure_item_struct measure;
            measure.ctl_type = odt_listbox;
            measure.ctl_id = unsigned(host.control_id);
            measure.item_id = unsigned(index);
            // The parent is offered the common height and may overwrite it in the structure.
            measure.item_height = unsigned(item_height(host));
            measure.item_data = m_items[std::size_t(index)].data;
            QPointer<host_widget> guard(&host);
            notify_parent(host.handle(), wm::measure_item, wparam(host.control_id), lparam(&measure));
            // If the host was destroyed while the parent handled the message, nothing more is
            // touched.
            if (!guard)
                return lb_err;
            // The parent may have removed items meanwhile, so the index is checked again before
            // setting the height.
            if (valid(index))
                m_heights.set(index, int(measure.item_height));
        } else {
            measure_fixed_height(host);
        }
        changed(host);
        return index;
    }

    // A fixed-height owner-drawn list asks its parent for the height with
    // its first item.
    void measure_fixed_height(host_widget& host)
    {
        // It asks only while no height is set. No item index is filled in, and a reply of 0 leaves
        // it asking again on the next insert.
        if (!(host.style & lbs::owner_draw_fixed) || m_item_height != 0)
            return;
        measure_item_struct measure;
        measure.ctl_type = odt_listbox;
        measure.ctl_id = unsigned(host.control_id);
        measure.item_height = unsigned(item_height(host));
        notify_parent(host.handle(), wm::measure_item, wparam(host.control_id), lparam(&measure));
        m_item_height = int(measure.item_height);
    }

    // lb::add_items.
    lresult add_items(host_widget& host, int n, int height)
    {
        // Variable lists need a height of 1..255 for the new items. Other styles ignore the
        // height.
        if (variable(host) && (height <= 0 || height > 255))
            return lb_err;
        if (n <= 0)
            return lresult(m_items.size());
        // The new items have empty text, data 0 and no selection.
        m_items.resize(m_items.size() + std::size_t(n));
        // Fixed lists store 0 heights, which height_of reads as the common height.
        m_heights.append(n, variable(host) ? height : 0);
        measure_fixed_height(host);
        changed(host);
        return lresult(m_items.size());
    }

    // lb::delete_items.
    lresult delete_items(host_widget& host, int keep)
    {
        // A negative keep removes every item. A keep at or past the count removes nothing and
        // returns the count.
        keep = std::max(0, keep);
        if (keep >= int(m_items.size()))
            return lresult(m_items.size());
        QPointer<host_widget> guard(&host);
        // Unlike delete_string and reset_content, only items with a non-zero data word are
        // reported, last first.
        for (int i = int(m_items.size()) - 1; i >= keep && guard; --i)
            if (valid(i) && m_items[std::size_t(i)].data != 0)
                tell_deleted(host, i);
        if (!guard)
            return lb_err;
        // A parent may have changed the list while it heard of the items.
        keep = std::min(keep, int(m_items.size()));
        for (std::size_t i = std::size_t(keep); i < m_items.size(); ++i)
            if (m_items[i].selected)
                --m_selected;
        m_items.resize(std::size_t(keep));
        m_heights.truncate(keep);
        // A caret or anchor in the removed tail is dropped rather than moved.
        if (m_current >= keep)
            m_current = -1;
        if (m_anchor >= keep)
            m_anchor = -1;
        m_top = std::clamp(m_top, 0, max_top(host));
        changed(host);
        return lresult(m_items.size());
    }

    // The items or their geometry changed: the window repaints and the bars
    // follow once the current burst of changes is over (a list filled item
    // by item places them once).
    void changed(host_widget& host)
    {
        // The first change of a burst repaints and posts a zero-delay single shot with the host as
        // its context. Later changes return here until it fires. Bars are only marked pending for
        // lists with bar styles, and the bar messages place them early if asked first.
        if (m_burst)
            return;
        m_burst = true;
        host.update_content();
        m_bars_pending = (host.style & (ws::vscroll | ws::hscroll)) != 0;
        QTimer::singleShot(0, &host, [this, h = &host] {
            m_burst = false;
            if (m_bars_pending)
                place_bars(*h);
        });
    }

    void select_only(int i)
    {
        if (m_selected > 0) {
            for (item& it : m_items)
                it.selected = false;
        }
        m_selected = 0;
        if (valid(i))
            select(i, true);
        m_current = i;
        m_anchor = i;
    }

    void ensure_visible(const host_widget& host, int i)
    {
        // An item above the view becomes the top row. The callers do the repaint.
        if (i < m_top) {
            m_top = i;
            return;
        }
        const rect r = item_rect(host, i);
        if (r.bottom <= view_height(host))
            return;
        // The smallest top that shows item i's bottom.
        const std::int64_t need = offset_of(host, i + 1) - view_height(host);
        // For example, height 16 in a 50-pixel view with item 9: need = 160 - 50 = 110, giving 6,
        // and 96 < 110 raises it to 7.
        int top = variable(host) ? m_heights.find(need) : int(need / std::max(1, item_height(host)));
        if (top < 0)
            top = i;
        if (offset_of(host, top) < need)
            ++top;
        // Clamping to i makes an item taller than the view the top row.
        m_top = std::clamp(top, 0, i);
    }

    void click(host_widget& host, int i, std::uint32_t key_flags)
    {
        if (!valid(i))
            return;
        // A multiple-selection click toggles the item and moves the caret; the anchor stays.
        if (host.style & lbs::multiple_sel) {
            select(i, !m_items[std::size_t(i)].selected);
            m_current = i;
        } else if (host.style & lbs::extended_sel) {
            // Shift with an anchor selects exactly the range and clears every other item. For
            // example, anchor 2 and click 5 select 2..5. The caret moves but the anchor stays.
            if (key_flags & mk_shift && valid(m_anchor)) {
                const auto [lo, hi] = std::minmax(m_anchor, i);
                for (int k = 0; k < int(m_items.size()); ++k)
                    select(k, k >= lo && k <= hi);
                m_current = i;
            } else if (key_flags & mk_control) {
                select(i, !m_items[std::size_t(i)].selected);
                m_current = m_anchor = i;
            } else {
                select_only(i);
            }
        } else {
            select_only(i);
        }
        host.update_content();
        // The notification goes out after every valid click, whether or not the selection changed.
        if (host.style & lbs::notify)
            notify_command(host, lbn::sel_change);
    }

    // Window scroll bars: child scroll bar controls over the right and
    // bottom edges, shown while the content does not fit.
    void place_bars(host_widget& host)
    {
        // Creating, moving and messaging the bar controls can lead back here, and the flag stops
        // the nested call.
        if (m_placing)
            return;
        m_bars_pending = false;
        m_placing = true;
        const bool want_v = host.style & ws::vscroll;
        const bool want_h = host.style & ws::hscroll;
        // Two passes: a bar shown shrinks the other direction's view.
        m_vbar.present = false;
        m_hbar.present = false;
        // For example, a vertical bar can narrow the view below the extent and so require a
        // horizontal bar, whose height can in turn make the rows overflow. The second pass sees
        // the first pass's bars.
        for (int pass = 0; pass < 2; ++pass) {
            m_vbar.present = want_v && total_height(host) > view_height(host);
            m_hbar.present = want_h && m_extent > view_width(host);
        }
        // The old top and horizontal position are kept to detect whether clamping to the new view
        // moved them.
        const int top = m_top, left = m_hbar.info.pos;
        m_top = std::clamp(m_top, 0, max_top(host));
        // The vertical range is 0..max_top in items, with the whole visible rows as the page.
        m_vbar.info = {0, max_top(host), std::max(1, visible_rows(host)), m_top};
        const int hmax = std::max(0, m_extent - view_width(host));
        // The horizontal range is in pixels: the extent beyond the view width, with the view width
        // as the page.
        m_hbar.info = {0, hmax, std::max(1, view_width(host)), std::clamp(m_hbar.info.pos, 0, hmax)};
        if (m_top != top || m_hbar.info.pos != left)
            host.update_content();
        // The vertical bar stops above the horizontal one, so the corner stays uncovered when both
        // are shown.
        show_bar(host, m_vbar, rect{host.width() - bar_thickness, 0, host.width(), view_height(host)}, sbs::vert);
        show_bar(host, m_hbar, rect{0, host.height() - bar_thickness, view_width(host), host.height()}, sbs::horz);
        m_placing = false;
    }

    void show_bar(host_widget& host, scroll_bar_state& state, const rect& r, std::uint32_t kind)
    {
        if (!state.present) {
            // Hidden by its own flag: while the list (or its dialog) is not
            // shown yet the bar reads as invisible too, and left alone it
            // would appear with them.
            if (state.bar)
                state.bar->show(sw_hide);
            return;
        }
        if (!state.bar) {
            state.bar = std::make_unique<control>();
            // The bar is made on first need as a child of the host with id 0. If that fails the
            // pointer stays empty, and the stored info still answers bar queries.
            if (!state.bar->create_control(L"ScrollBar", L"", ws::child | kind, r, host.handle(), 0)) {
                state.bar.reset();
                return;
            }
        }
        // The bar is moved every time, since the view size or the other bar may have changed.
        state.bar->set_position(r.left, r.top, r.right - r.left, r.bottom - r.top, swp_no_zorder | swp_no_activate);
        sync_bar(state);
        // A hidden bar is shown without activation so focus stays where it is.
        if (!state.bar->is_visible())
            state.bar->show(sw_show_na);
    }

    // Copies the stored range, page and position into the control. Nothing happens when no control
    // exists.
    static void sync_bar(scroll_bar_state& state)
    {
        if (!state.bar)
            return;
        state.bar->send_message(sbm::set_range, wparam(state.info.min), lparam(state.info.max));
        state.bar->send_message(sbm::set_page, wparam(state.info.page));
        state.bar->send_message(sbm::set_pos, wparam(state.info.pos), 1);
    }

    // Reads the live position from the control while a drag is under way, and falls back to the
    // stored position without a control.
    static int bar_position(scroll_bar_state& state)
    {
        return state.bar ? int(state.bar->send_message(sbm::get_pos)) : state.info.pos;
    }

    void paint(host_widget& host, dc& d) override
    {
        const rect area{0, 0, host.width(), host.height()};
        d.select_font(control_font(host));
        d.set_text_color(rgb(0, 0, 0));
        d.set_bk_color(rgb(255, 255, 255));
        // The parent may supply the background through ctl_color_listbox; white is used otherwise.
        const colorref background = ask_control_colour(host, wm::ctl_color_listbox, d).value_or(rgb(255, 255, 255));
        d.fill_solid_rect(area, background);
        const bool focused = host.hasFocus();
        // Rows are walked from the top until one starts at or below the bottom of the area.
        for (int i = m_top; i < int(m_items.size()); ++i) {
            const rect r = item_rect(host, i);
            if (r.top >= area.bottom)
                break;
            const item& it = m_items[std::size_t(i)];
            if (owner_drawn(host)) {
                draw_item_struct draw;
                draw.ctl_type = odt_listbox;
                draw.ctl_id = unsigned(host.control_id);
                draw.item_id = unsigned(i);
                draw.item_action = oda_draw_entire;
                // The state combines selection, focus (only for the caret item while the host has
                // focus) and disabled.
                draw.item_state = (it.selected ? ods_selected : 0) | (focused && i == m_current ? ods_focus : 0) |
                                  (host.isEnabled() ? 0 : ods_disabled);
                draw.item_window = host.handle();
                draw.item_dc = &d;
                draw.item_rect = r;
                draw.item_data = it.data;
                QPointer<host_widget> guard(&host);
                notify_parent(host.handle(), wm::draw_item, wparam(host.control_id), lparam(&draw));
                // The parent may destroy the host while drawing, and painting stops if it does.
                if (!guard)
                    return;
                continue;
            }
            if (it.selected)
                d.fill_solid_rect(r, highlight);
            d.set_bk_mode(background_mode::transparent);
            d.set_text_color(it.selected ? highlight_text : rgb(0, 0, 0));
            // Text is inset by 2 pixels and drawn on one line, vertically centred, without prefix
            // handling.
            rect text_area{r.left + 2, r.top, r.right, r.bottom};
            d.draw_text(it.text, text_area, dt_left | dt_vcenter | dt_singleline | dt_noprefix);
        }
    }

    std::vector<item> m_items;
    height_index m_heights; // owner_draw_variable heights (0: the common height)
    int m_selected = 0;     // number of selected items
    // The caret item, or -1 for none.
    int m_current = -1;
    // The fixed end of shift-click ranges in extended lists, or -1 for none.
    int m_anchor = -1;
    // Index of the item drawn at the top of the view.
    int m_top = 0;
    // The horizontal scrollable width in pixels, set by set_horizontal_extent.
    int m_extent = 0;
    int m_item_height = 0;          // 0: the font's height
    mutable int m_font_height = 0;  // the font's height, measured once
    scroll_bar_state m_vbar;
    scroll_bar_state m_hbar;
    bool m_placing = false;
    bool m_bars_pending = false;
    bool m_burst = false; // a repaint and the bars are asked for already
};

} // namespace

// The host argument is not used; each list gets a fresh behaviour with no items.
std::unique_ptr<control_behaviour> make_list_box_behaviour(host_widget&)
{
    return std::make_unique<list_box_behaviour>();
}

// Asks the list for a copy of the bar's state. It returns false when the list reports no such bar.
bool get_scroll_info(window_handle w, int bar, scroll_info& info)
{
    return send_message(w, get_bar_info, wparam(bar), lparam(&info)) != 0;
}

int set_scroll_pos(window_handle w, int bar, int pos, bool redraw)
{
    // The redraw flag goes in the low word and the bar in the high word of wparam; the list
    // returns the bar's previous position.
    return int(send_message(w, set_bar_pos, make_wparam(redraw ? 1 : 0, bar), lparam(pos)));
}

} // namespace vemi::platform
