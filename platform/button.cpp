// The standard button class: push, default push, check box, radio button,
// group box and owner-drawn buttons.

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/host_widget.h"
#include "platform/input.h"

#include <QPointer>

namespace vemi::platform {
namespace {

// Colours for drawing every button kind: face and border for a resting push button, grey text when
// disabled, and focus_colour for the frame of a focused or default push button and for the mark
// border of a focused check box or radio button.
constexpr colorref face_colour = rgb(225, 225, 225);
constexpr colorref border_colour = rgb(173, 173, 173);
constexpr colorref text_colour = rgb(0, 0, 0);
constexpr colorref grey_text_colour = rgb(109, 109, 109);
constexpr colorref focus_colour = rgb(0, 120, 215);

// One object per button: it holds the check value, the pushed look, focus, mouse tracking and a
// held space key. Messages it leaves unhandled get std::nullopt.
class button_behaviour final : public control_behaviour
{
public:
    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        // The type comes from the style on each message, so a bm::set_style change takes effect on
        // the next message.
        const std::uint32_t kind = host.style & bs::type_mask;
        // Painting messages go through handle_painting before the switch below.
        if (std::optional<lresult> r = handle_painting(host, msg))
            return r;
        switch (msg.number) {
        case wm::left_button_down:
        case wm::left_button_double_click:
            // Group boxes take no clicks: no tracking, no focus, no pushed look.
            if (kind == bs::group_box)
                return 0;
            // A press starts tracking. A double click counts as another press. Capture sends the
            // later mouse moves and the release to this control even outside it.
            m_tracking = true;
            set_pushed(host, true);
            if (window* w = host.owner()) {
                w->set_capture();
                w->set_focus();
            }
            return 0;
        case wm::mouse_move:
            // While tracking, the pushed look follows whether the pointer is inside the control's
            // rectangle, so dragging out and back toggles it.
            if (m_tracking)
                set_pushed(host, host.rect().contains(msg.position.x, msg.position.y));
            return 0;
        case wm::left_button_up: {
            if (!m_tracking)
                return 0;
            m_tracking = false;
            // Whether the pointer was inside at release is read from m_pushed before set_pushed
            // clears it; releasing outside gives no click.
            const bool inside = m_pushed;
            set_pushed(host, false);
            // Releasing capture can run other handlers that delete this control; the guard is then
            // null and click is not reached.
            QPointer<host_widget> guard(&host);
            if (get_capture() == host.handle())
                release_capture();
            if (guard && inside)
                click(host);
            return 0;
        }
        // Losing capture mid-press cancels it without a click.
        case wm::capture_changed:
            if (m_tracking) {
                m_tracking = false;
                set_pushed(host, false);
            }
            return 0;
        case wm::key_down:
            // Space pushes and its release clicks; m_space makes a key_up with no matching
            // key_down do nothing.
            if (msg.virtual_key == input::vk::space && kind != bs::group_box) {
                m_space = true;
                set_pushed(host, true);
            }
            return 0;
        case wm::key_up:
            if (msg.virtual_key == input::vk::space && m_space) {
                m_space = false;
                set_pushed(host, false);
                click(host);
            }
            return 0;
        case wm::set_focus:
        case wm::kill_focus:
            // Losing focus while space is held cancels the press, so no click follows. Either way
            // the control repaints for the focus colour, and with bs::notify the parent hears
            // bn::set_focus or bn::kill_focus.
            m_focused = msg.number == wm::set_focus;
            if (!m_focused && m_space) {
                m_space = false;
                set_pushed(host, false);
            }
            host.update_content();
            if (host.style & bs::notify)
                notify_command(host, m_focused ? bn::set_focus : bn::kill_focus);
            return 0;
        case wm::enable:
            host.update_content();
            return 0;
        case wm::get_dialog_code: {
            // Default push buttons report dlgc::def_push_button; plain and owner-drawn ones report
            // dlgc::undef_push_button; radio types add dlgc::radio_button.
            lresult code = dlgc::button;
            if (kind == bs::def_push_button)
                code |= dlgc::def_push_button;
            else if (kind == bs::push_button || kind == bs::owner_draw)
                code |= dlgc::undef_push_button;
            if (kind == bs::radio_button || kind == bs::auto_radio_button)
                code |= dlgc::radio_button;
            return code;
        }
        case bm::get_check:
            return m_check;
        case bm::set_check:
            // msg.w is stored as given. A repaint happens only when the value changes.
            if (m_check != int(msg.w)) {
                m_check = int(msg.w);
                host.update_content();
            }
            return 0;
        case bm::get_state:
            // The check value sits in the low bits, with the pushed and focus flags ORed in.
            return m_check | (m_pushed ? bst_pushed : 0) | (m_focused ? bst_focus : 0);
        case bm::set_state:
            set_pushed(host, msg.w != 0);
            return 0;
        case bm::set_style:
            // Only the low 16 style bits are replaced; the upper window-style bits stay. A
            // non-zero msg.l asks for a repaint.
            host.style = (host.style & ~0xFFFFu) | std::uint32_t(msg.w & 0xFFFF);
            if (msg.l)
                host.update_content();
            return 0;
        case bm::click:
            click(host);
            return 0;
        default:
            return std::nullopt;
        }
    }

    void text_changed(host_widget& host) override { host.update_content(); }

private:
    // Repaints only on a change, so mouse moves that keep the same inside/outside state cost
    // nothing.
    void set_pushed(host_widget& host, bool pushed)
    {
        if (m_pushed == pushed)
            return;
        m_pushed = pushed;
        host.update_content();
    }

    // Auto buttons change their state first; then the parent hears of the
    // click (the control itself first, reflected).
    void click(host_widget& host)
    {
        const std::uint32_t kind = host.style & bs::type_mask;
        if (kind == bs::auto_check_box) {
            // An auto check box toggles to checked from anything but checked, so an indeterminate
            // box becomes checked.
            m_check = m_check == bst_checked ? bst_unchecked : bst_checked;
            host.update_content();
        } else if (kind == bs::auto_three_state) {
            // An auto three-state box cycles its value 0 → 1 → 2 → 0.
            m_check = (m_check + 1) % 3;
            host.update_content();
        } else if (kind == bs::auto_radio_button) {
            // The other radios are unchecked before this one is checked, then the parent gets
            // bn::clicked for every kind.
            uncheck_group_radios(host);
            m_check = bst_checked;
            host.update_content();
        }
        notify_command(host, bn::clicked);
    }

    // The other automatic radio buttons of the group (siblings after the
    // WS_GROUP control before this one, up to the next WS_GROUP) lose the check.
    static void uncheck_group_radios(host_widget& host)
    {
        // Children are scanned in order. A ws::group sibling before this control clears the list;
        // the first one after it ends the scan. Example: A(group), B, C(group), D with B clicked
        // gives A and B.
        QWidget* parent = host.parentWidget();
        if (!parent)
            return;
        std::vector<host_widget*> group;
        bool in_group = false;
        for (QObject* o : parent->children()) {
            auto* sibling = dynamic_cast<host_widget*>(o);
            if (!sibling || sibling->is_destroying())
                continue;
            if (sibling->style & ws::group) {
                if (in_group)
                    break;
                group.clear();
            }
            group.push_back(sibling);
            if (sibling == &host)
                in_group = true;
        }
        // Only automatic radios are unchecked, and through bm::set_check, so each one updates its
        // own state and repaints.
        for (host_widget* sibling : group) {
            if (sibling == &host || (sibling->style & bs::type_mask) != bs::auto_radio_button)
                continue;
            message m = sibling->make_message(bm::set_check, bst_unchecked, 0);
            sibling->deliver(m);
        }
    }

    void paint(host_widget& host, dc& d) override
    {
        const std::uint32_t kind = host.style & bs::type_mask;
        const rect area{0, 0, host.width(), host.height()};
        const bool enabled = host.isEnabled();
        // Owner-drawn buttons paint nothing themselves. The parent gets wm::draw_item with the
        // state flags and the control id, and draws into this dc during that call.
        if (kind == bs::owner_draw) {
            draw_item_struct item;
            item.ctl_type = odt_button;
            item.ctl_id = unsigned(host.control_id);
            item.item_action = oda_draw_entire;
            item.item_state = (m_pushed ? ods_selected : 0) | (m_focused ? ods_focus : 0) |
                              (enabled ? 0 : ods_disabled) | (m_check == bst_checked ? ods_checked : 0);
            item.item_window = host.handle();
            item.item_dc = &d;
            item.item_rect = area;
            notify_parent(host.handle(), wm::draw_item, wparam(host.control_id), lparam(&item));
            return;
        }
        d.select_font(control_font(host));
        d.set_bk_mode(background_mode::transparent);
        d.set_text_color(enabled ? text_colour : grey_text_colour);
        if (kind == bs::push_button || kind == bs::def_push_button) {
            // A pressed push button gets a light blue face. The null brush makes rectangle draw
            // only the frame.
            d.fill_solid_rect(area, m_pushed ? rgb(204, 228, 247) : face_colour);
            d.select_brush(brush::null());
            d.select_pen(pen{pen::style::solid, 1, (m_focused || kind == bs::def_push_button) ? focus_colour
                                                                                                : border_colour});
            d.rectangle(area);
            rect text_area = area;
            d.draw_text(host.text, text_area, dt_center | dt_vcenter | dt_singleline);
            return;
        }
        // The other kinds ask the parent for a background through wm::ctl_color_static, falling
        // back to light grey.
        const colorref background =
            ask_control_colour(host, wm::ctl_color_static, d).value_or(rgb(240, 240, 240));
        d.fill_solid_rect(area, background);
        if (kind == bs::group_box) {
            d.select_brush(brush::null());
            d.select_pen(pen{pen::style::solid, 1, border_colour});
            // The frame's top sits at half the text height so the caption, drawn opaque in the
            // background colour from x 8, covers the line behind it.
            const int top = d.get_text_metrics().height / 2;
            d.rectangle({0, top, area.right, area.bottom});
            rect caption{8, 0, area.right, area.bottom};
            d.set_bk_mode(background_mode::opaque);
            d.set_bk_color(background);
            d.draw_text(host.text, caption, dt_left | dt_top | dt_singleline);
            return;
        }
        // Check boxes and radio buttons: a 13-pixel mark, then the text.
        const int mark = 13;
        // The mark is centred vertically: a 23-pixel-high control gives top 5 and a box from 5 to
        // 18.
        const int top = (area.height() - mark) / 2;
        const rect box{0, top, mark, top + mark};
        d.select_pen(pen{pen::style::solid, 1, m_focused ? focus_colour : rgb(51, 51, 51)});
        d.select_brush(brush::solid(m_pushed ? rgb(204, 228, 247) : rgb(255, 255, 255)));
        const bool radio = kind == bs::radio_button || kind == bs::auto_radio_button;
        if (radio)
            d.ellipse(box);
        else
            d.rectangle(box);
        // Checked draws a 7 x 7 dark inner shape, inset 3 pixels, with no outline. Indeterminate
        // fills the same square even for radios.
        if (m_check == bst_checked) {
            d.select_pen(pen{pen::style::null, 1, 0});
            d.select_brush(brush::solid(rgb(51, 51, 51)));
            const rect inner{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
            if (radio)
                d.ellipse(inner);
            else
                d.rectangle(inner);
        } else if (m_check == bst_indeterminate) {
            d.fill_solid_rect({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, rgb(51, 51, 51));
        }
        // The text starts 4 pixels right of the 13-pixel mark.
        rect text_area{mark + 4, 0, area.right, area.bottom};
        d.draw_text(host.text, text_area, dt_left | dt_vcenter | dt_singleline);
    }

    int m_check = bst_unchecked;
    bool m_pushed = false;
    bool m_focused = false;
    bool m_tracking = false;
    bool m_space = false;
};

} // namespace

// Each button gets its own behaviour object, so the state above is per control.
std::unique_ptr<control_behaviour> make_button_behaviour(host_widget&)
{
    return std::make_unique<button_behaviour>();
}

} // namespace vemi::platform
