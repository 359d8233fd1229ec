// The standard list box class: text items with a data word each; single,
// multiple or extended selection; owner-drawn with fixed or variable heights.

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/dc_qt.h"
#include "platform/font_qt.h"
#include "platform/host_widget.h"
#include "platform/input.h"

#include <QFontMetrics>
#include <QPointer>

#include <algorithm>
#include <string>
#include <vector>

namespace vemi::platform {
namespace {

constexpr colorref highlight = rgb(0, 120, 215);
constexpr colorref highlight_text = rgb(255, 255, 255);

class list_box_behaviour final : public control_behaviour
{
public:
    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        if (std::optional<lresult> r = handle_painting(host, msg))
            return r;
        switch (msg.number) {
        case lb::add_string:
            return insert(host, int(m_items.size()), msg.l);
        case lb::insert_string:
            return insert(host, int(std::intptr_t(msg.w)), msg.l);
        case lb::delete_string: {
            const int i = int(msg.w);
            if (!valid(i))
                return lb_err;
            m_items.erase(m_items.begin() + i);
            if (m_current == i)
                m_current = -1;
            else if (m_current > i)
                --m_current;
            host.update();
            return lresult(m_items.size());
        }
        case lb::reset_content:
            m_items.clear();
            m_current = -1;
            m_top = 0;
            host.update();
            return 0;
        case lb::get_count:
            return lresult(m_items.size());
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
            if (multi(host))
                return lb_err;
            const int i = int(std::intptr_t(msg.w));
            select_only(valid(i) ? i : -1);
            if (valid(i))
                ensure_visible(host, i);
            host.update();
            return valid(i) ? i : lb_err;
        }
        case lb::get_cur_sel:
            if (multi(host))
                return m_current;
            for (std::size_t i = 0; i < m_items.size(); ++i)
                if (m_items[i].selected)
                    return lresult(i);
            return lb_err;
        case lb::set_sel: {
            if (!multi(host))
                return lb_err;
            const int i = int(msg.l);
            if (i == -1) {
                for (item& it : m_items)
                    it.selected = msg.w != 0;
            } else if (valid(i)) {
                m_items[std::size_t(i)].selected = msg.w != 0;
            } else {
                return lb_err;
            }
            host.update();
            return 0;
        }
        case lb::get_sel:
            return valid(int(msg.w)) ? lresult(m_items[msg.w].selected ? 1 : 0) : lb_err;
        case lb::get_sel_count: {
            if (!multi(host))
                return lb_err;
            return lresult(std::count_if(m_items.begin(), m_items.end(), [](const item& i) { return i.selected; }));
        }
        case lb::get_top_index:
            return m_top;
        case lb::set_top_index:
            if (!valid(int(msg.w)))
                return lb_err;
            m_top = int(msg.w);
            host.update();
            return 0;
        case lb::set_horizontal_extent:
            m_extent = int(msg.w);
            return 0;
        case lb::get_horizontal_extent:
            return m_extent;
        case lb::set_item_height: {
            const int height = int(msg.l & 0xFFFF);
            if (height <= 0 || height > 255)
                return lb_err;
            if (host.style & lbs::owner_draw_variable) {
                if (!valid(int(msg.w)))
                    return lb_err;
                m_items[msg.w].height = height;
            } else {
                m_item_height = height;
            }
            host.update();
            return 0;
        }
        case lb::get_item_height:
            if (host.style & lbs::owner_draw_variable)
                return valid(int(msg.w)) ? m_items[msg.w].height : lb_err;
            return item_height(host);
        case lb::get_item_rect: {
            const int i = int(msg.w);
            if (!valid(i) || !msg.l)
                return lb_err;
            *reinterpret_cast<rect*>(msg.l) = item_rect(host, i);
            return 0;
        }
        case lb::item_from_point: {
            const int i = item_at(host, get_y_lparam(msg.l));
            return i < 0 ? lresult(make_lparam(int(m_items.size()) - 1, 1)) : lresult(make_lparam(i, 0));
        }
        case wm::left_button_down:
            if (window* w = host.owner())
                w->set_focus();
            click(host, item_at(host, msg.position.y), msg.key_flags);
            return 0;
        case wm::left_button_double_click:
            if (host.style & lbs::notify)
                notify_command(host, lbn::double_click);
            return 0;
        case wm::mouse_wheel: {
            const int steps = msg.wheel / wheel_delta * 3;
            m_top = std::clamp(m_top - steps, 0, std::max(0, int(m_items.size()) - 1));
            host.update();
            return 0;
        }
        case wm::key_down: {
            int next = m_current;
            if (msg.virtual_key == input::vk::down)
                next = m_current + 1;
            else if (msg.virtual_key == input::vk::up)
                next = m_current - 1;
            else if (msg.virtual_key == input::vk::home)
                next = 0;
            else if (msg.virtual_key == input::vk::end)
                next = int(m_items.size()) - 1;
            else
                return 0;
            if (valid(next)) {
                click(host, next, 0);
                ensure_visible(host, next);
            }
            return 0;
        }
        case wm::get_dialog_code:
            return dlgc::want_arrows | dlgc::want_chars;
        case wm::set_focus:
        case wm::kill_focus:
            host.update();
            if (host.style & lbs::notify)
                notify_command(host, msg.number == wm::set_focus ? lbn::set_focus : lbn::kill_focus);
            return 0;
        default:
            return std::nullopt;
        }
    }

private:
    struct item
    {
        std::wstring text;
        std::uintptr_t data = 0;
        int height = 0;
        bool selected = false;
    };

    bool valid(int i) const { return i >= 0 && i < int(m_items.size()); }
    static bool multi(const host_widget& host) { return host.style & (lbs::multiple_sel | lbs::extended_sel); }
    static bool owner_drawn(const host_widget& host)
    {
        return host.style & (lbs::owner_draw_fixed | lbs::owner_draw_variable);
    }
    static bool keeps_strings(const host_widget& host)
    {
        return !owner_drawn(host) || (host.style & lbs::has_strings);
    }

    int item_height(const host_widget& host) const
    {
        if (m_item_height > 0)
            return m_item_height;
        return QFontMetrics(qt::to_qfont(control_font(host))).height();
    }

    int height_of(const host_widget& host, int i) const
    {
        const int h = m_items[std::size_t(i)].height;
        return (host.style & lbs::owner_draw_variable) && h > 0 ? h : item_height(host);
    }

    rect item_rect(const host_widget& host, int i) const
    {
        int y = 0;
        for (int k = m_top; k < i; ++k)
            y += height_of(host, k);
        if (i < m_top)
            for (int k = i; k < m_top; ++k)
                y -= height_of(host, k);
        return {0, y, host.width(), y + height_of(host, i)};
    }

    int item_at(const host_widget& host, int y) const
    {
        int top = 0;
        for (int i = m_top; i < int(m_items.size()); ++i) {
            const int h = height_of(host, i);
            if (y >= top && y < top + h)
                return i;
            top += h;
        }
        return -1;
    }

    // lparam is a text (const wchar_t*) for lists that keep strings, else
    // the item's data word.
    lresult insert(host_widget& host, int index, lparam l)
    {
        if (index < 0 || index > int(m_items.size()))
            index = int(m_items.size());
        item it;
        if (keeps_strings(host))
            it.text = l ? reinterpret_cast<const wchar_t*>(l) : L"";
        else
            it.data = std::uintptr_t(l);
        m_items.insert(m_items.begin() + index, it);
        if (m_current >= index)
            ++m_current;
        if (host.style & lbs::owner_draw_variable) {
            measure_item_struct measure;
            measure.ctl_type = odt_listbox;
            measure.ctl_id = unsigned(host.control_id);
            measure.item_id = unsigned(index);
            measure.item_height = unsigned(item_height(host));
            measure.item_data = m_items[std::size_t(index)].data;
            QPointer<host_widget> guard(&host);
            notify_parent(host.handle(), wm::measure_item, wparam(host.control_id), lparam(&measure));
            if (!guard)
                return lb_err;
            if (valid(index))
                m_items[std::size_t(index)].height = int(measure.item_height);
        } else if (host.style & lbs::owner_draw_fixed && m_item_height == 0) {
            measure_item_struct measure;
            measure.ctl_type = odt_listbox;
            measure.ctl_id = unsigned(host.control_id);
            measure.item_height = unsigned(item_height(host));
            notify_parent(host.handle(), wm::measure_item, wparam(host.control_id), lparam(&measure));
            m_item_height = int(measure.item_height);
        }
        host.update();
        return index;
    }

    void select_only(int i)
    {
        for (std::size_t k = 0; k < m_items.size(); ++k)
            m_items[k].selected = int(k) == i;
        m_current = i;
        m_anchor = i;
    }

    void ensure_visible(const host_widget& host, int i)
    {
        if (i < m_top) {
            m_top = i;
            return;
        }
        while (m_top < i && item_rect(host, i).bottom > host.height())
            ++m_top;
    }

    void click(host_widget& host, int i, std::uint32_t key_flags)
    {
        if (!valid(i))
            return;
        if (host.style & lbs::multiple_sel) {
            m_items[std::size_t(i)].selected = !m_items[std::size_t(i)].selected;
            m_current = i;
        } else if (host.style & lbs::extended_sel) {
            if (key_flags & mk_shift && valid(m_anchor)) {
                const auto [lo, hi] = std::minmax(m_anchor, i);
                for (int k = 0; k < int(m_items.size()); ++k)
                    m_items[std::size_t(k)].selected = k >= lo && k <= hi;
                m_current = i;
            } else if (key_flags & mk_control) {
                m_items[std::size_t(i)].selected = !m_items[std::size_t(i)].selected;
                m_current = m_anchor = i;
            } else {
                select_only(i);
            }
        } else {
            select_only(i);
        }
        host.update();
        if (host.style & lbs::notify)
            notify_command(host, lbn::sel_change);
    }

    void paint(host_widget& host, dc& d) override
    {
        const rect area{0, 0, host.width(), host.height()};
        d.select_font(control_font(host));
        d.set_text_color(rgb(0, 0, 0));
        d.set_bk_color(rgb(255, 255, 255));
        const colorref background = ask_control_colour(host, wm::ctl_color_listbox, d).value_or(rgb(255, 255, 255));
        d.fill_solid_rect(area, background);
        const bool focused = host.hasFocus();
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
                draw.item_state = (it.selected ? ods_selected : 0) | (focused && i == m_current ? ods_focus : 0) |
                                  (host.isEnabled() ? 0 : ods_disabled);
                draw.item_window = host.handle();
                draw.item_dc = &d;
                draw.item_rect = r;
                draw.item_data = it.data;
                QPointer<host_widget> guard(&host);
                notify_parent(host.handle(), wm::draw_item, wparam(host.control_id), lparam(&draw));
                if (!guard)
                    return;
                continue;
            }
            if (it.selected)
                d.fill_solid_rect(r, highlight);
            d.set_bk_mode(background_mode::transparent);
            d.set_text_color(it.selected ? highlight_text : rgb(0, 0, 0));
            rect text_area{r.left + 2, r.top, r.right, r.bottom};
            d.draw_text(it.text, text_area, dt_left | dt_vcenter | dt_singleline | dt_noprefix);
        }
    }

    std::vector<item> m_items;
    int m_current = -1;
    int m_anchor = -1;
    int m_top = 0;
    int m_extent = 0;
    int m_item_height = 0; // 0: the font's height
};

} // namespace

std::unique_ptr<control_behaviour> make_list_box_behaviour(host_widget&)
{
    return std::make_unique<list_box_behaviour>();
}

} // namespace vemi::platform
