/*
 * Implements the themed date field. The constructor adds one button and sets `date` to today;
 * create_edit makes the read-only inner edit. hit_test maps a client point to a button index, the
 * indicator or -1, and the mouse handlers use it to track hover and the pressed item. A left click
 * released on the same item it started on either toggles the indicator or, for button 0, opens the
 * calendar pop-up. draw_on_top paints each button's background and centred icon, chosen by state.
 */
#include "gui/gui_date_control.h"

#include "gui/bitmap.h"
#include "gui/gui_populate_date_wnd.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"

namespace vemi {

namespace wm = platform::wm;

gui_date_control::gui_date_control()
{
    // The control starts with exactly one button, at index 0, which is the index that opens the
    // calendar in the left-button-up handler.
    buttons.push_back(std::make_unique<gui_date_control_button>());
    core::date_time now;
    now.set_now();
    // Only the year, month and day of the current time are copied into `date`.
    date.set_date(now.year(), now.month(), now.day());
}

gui_date_control::~gui_date_control()
{
    // The pop-up was built with a pointer to this control, so it is destroyed before the inner
    // edit.
    m_popup.reset();
    m_edit.destroy();
}

void gui_date_control::create_edit()
{
    if (!make_edit(m_edit))
        return;
    m_edit.set_text(date.format(0));
    m_edit.send_message(platform::em::set_read_only, 1, 0);
    m_edit.show(platform::sw_show);
}

void gui_date_control::set_date(const core::date_time& day)
{
    date.set_date(day.year(), day.month(), day.day());
    // The text is set again after create_edit, so the new date shows whether or not create_edit
    // made the edit.
    create_edit();
    if (m_edit.is_window())
        m_edit.set_text(date.format(0));
}

void gui_date_control::set_text(const std::wstring& text)
{
    create_edit();
    if (m_edit.is_window())
        m_edit.set_text(text);
}

int gui_date_control::hit_test(int x, int y) const
{
    // The border width counts only when the control has both a border style and a skin part. With
    // c = 4, a button rect {100,0,124,24} matches x from 96 to 119.
    const int c = border_style && skin_part ? skin_part->get_border_width() : 0;
    const auto inside = [&](const platform::rect& r) {
        return r.left - c <= x && x < r.right - c && r.top - c <= y && y < r.bottom - c;
    };
    // Buttons are tested before the indicator, and the first rectangle containing the point wins.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (inside(buttons[i]->rect))
            return int(i);
    return on_indicator(x, y) ? indicator_item : -1;
}

void gui_date_control::open_calendar()
{
    // Assigning the new pop-up destroys any earlier one.
    m_popup = std::make_unique<gui_populate_date_wnd>(this);
    platform::window_create_params p;
    p.kind = platform::window_kind::popup;
    p.parent = handle();
    // The 20 x 20 size is temporary; once the calendar reports its minimum size, the pop-up and
    // the calendar are resized to it.
    p.position = {0, 0, 20, 20};
    p.background = 0xFFFFFF;
    // If creation fails, the pop-up is dropped, so open_popup returns null.
    if (!m_popup->create(p)) {
        m_popup.reset();
        return;
    }
    platform::rect size{0, 0, 0, 0};
    m_popup->calendar.send_message(platform::mcm::get_min_req_rect, 0, platform::lparam(&size));
    const platform::rect here = window_rect();
    m_popup->set_position(here.left, here.top, size.width(), size.height(), platform::swp_no_zorder);
    m_popup->calendar.set_position(0, 0, size.width(), size.height(), platform::swp_no_zorder);
    platform::system_time t;
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    // The calendar's selection is set to the control's current date before the pop-up is shown.
    m_popup->calendar.send_message(platform::mcm::set_cur_sel, 0, platform::lparam(&t));
    m_popup->show(platform::sw_show);
}

gui_populate_date_wnd* gui_date_control::open_popup() const
{
    // The pop-up object can outlive its window, so the window is checked as well.
    return m_popup && m_popup->is_window() ? m_popup.get() : nullptr;
}

void gui_date_control::build_skin_from_part(gui_theme_dialog& part)
{
    // Overload resolution picks the part's build_skin for gui_date_control.
    part.build_skin(this);
}

void gui_date_control::draw_on_top(platform::dc& d, int /*b*/, bool enabled, unsigned item_state)
{
    // The state index k selects the image: 0 normal, 1 pressed, 2 hover, 3 disabled. For example,
    // when the control is pushed, pressed_item is 0 and hover_item is 0, button 0 gets k = 1 and
    // the others get 0.
    const bool pushed = (item_state & platform::ods_selected) != 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const gui_date_control_button& button = *buttons[i];
        std::size_t k = 0;
        if (pushed)
            k = int(i) == pressed_item && int(i) == pointer.hover_item ? 1 : 0;
        else if (pointer.hover)
            k = int(i) == pointer.hover_item ? 2 : 0;
        else
            k = enabled ? 0 : 3;
        // A missing state image falls back to the normal one, and a button without a usable
        // background is skipped entirely.
        const std::shared_ptr<bitmap>& back = button.backgrounds[k] ? button.backgrounds[k] : button.backgrounds[0];
        const std::shared_ptr<bitmap>& icon = button.icons[k] ? button.icons[k] : button.icons[0];
        if (!back || !back->get_image())
            continue;
        owner_drawing::draw_image(d, back->get_image(), button.rect.left, button.rect.top);
        // The icon is centred on the background: a 24-pixel background with a 16-pixel icon gives
        // an offset of 4.
        if (icon && icon->get_image())
            owner_drawing::draw_image(d, icon->get_image(),
                                      button.rect.left + back->get_width() / 2 - icon->get_width() / 2,
                                      button.rect.top + back->get_height() / 2 - icon->get_height() / 2);
    }
}

platform::lresult gui_date_control::on_message(platform::message& msg)
{
    // Messages handled by the date-time field base return its result and are not processed further
    // here.
    if (std::optional<platform::lresult> r = handle_field_messages(msg))
        return *r;
    switch (msg.number) {
    case wm::mouse_move:
        // A repaint happens only when on_move_over reports a change.
        if (pointer.on_move_over(*this, hit_test(msg.position.x, msg.position.y)))
            repaint();
        return control::on_message(msg);
    case wm::mouse_hover:
        pointer.on_hover();
        repaint();
        return 0;
    case wm::mouse_leave:
        pointer.on_leave();
        repaint();
        return 0;
    case wm::left_button_down:
        // The item under the pointer is recorded on button down. The action on button up happens
        // only if the pointer is still over the same item, so dragging off an item cancels it.
        pressed_item = hit_test(msg.position.x, msg.position.y);
        return control::on_message(msg);
    case wm::left_button_up: {
        if (hit_test(msg.position.x, msg.position.y) == pressed_item) {
            if (pressed_item == indicator_item) {
                // The indicator toggles between 0 and 1; any other value becomes 1.
                indicator = indicator == 1 ? 0 : 1;
                repaint();
                if (m_edit.is_window())
                    m_edit.invalidate(true);
            } else if (pressed_item == 0) {
                open_calendar();
            }
        }
        // The pressed item is reset to -1 after every button up, whatever was hit.
        pressed_item = -1;
        return control::on_message(msg);
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
