/*
 * Wires the template's nine image buttons, the box and the label to their wrappers, hides four
 * buttons at start, places the visible ones left to right at the size of their text, and forwards
 * button clicks to the owning toolbar window. Clicks are handled before the base dialog sees them.
 * Every other message goes to the base first, and a size message then triggers layout, so
 * positions follow the new client width.
 */
#include "database/page/dial_database_page_type_toolbar.h"

#include "database/page/odatabase_page_type_toolbar_wnd_mfc.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/input.h"
#include "platform/message.h"

namespace vemi {

dial_database_page_type_toolbar::dial_database_page_type_toolbar(odatabase_page_type_toolbar_wnd_mfc& window,
                                                                 double scale)
    : gui_dialog(template_id), m_window(window), m_scale(scale)
{
}

dial_database_page_type_toolbar::~dial_database_page_type_toolbar() = default;

void dial_database_page_type_toolbar::do_data_exchange()
{
    // Only ids present in the template get a window; the rest stay empty wrappers, which is why
    // later code checks is_window before using one.
    for (std::size_t i = 0; i < button_ids.size(); ++i)
        if (platform::window_handle h = item(button_ids[i]))
            m_buttons[i].subclass(h);
    if (platform::window_handle h = item(box_id))
        m_box.subclass(h);
    if (platform::window_handle h = item(label_id))
        m_label.subclass(h);
}

bool dial_database_page_type_toolbar::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // Indices 2, 4, 5 and 6 are ids 2023, 2027, 2025 and 2026; layout never places them, so they
    // stay hidden.
    for (int index : {2, 4, 5, 6})
        if (m_buttons[std::size_t(index)].is_window())
            m_buttons[std::size_t(index)].show(platform::sw_hide);
    return true;
}

platform::size dial_database_page_type_toolbar::button_size(int index)
{
    alpha_button& b = m_buttons[std::size_t(index)];
    platform::size text{0, 0};
    if (auto d = get_dc()) {
        d->select_font(dialog_font());
        text = d->text_extent(b.is_window() ? b.get_text() : std::wstring());
    }
    const int s20 = int(20 * m_scale);
    const int s34 = int(34 * m_scale);
    // At scale 1.0 with text 40 by 13 pixels: width is max(44, 54) = 54 and height is 34 + 2 + 13
    // = 49; without a DC the text is 0 by 0 and the size is the scaled minimum.
    return {std::max(text.cx + 4, s20 + s34), s34 + 2 + text.cy};
}

void dial_database_page_type_toolbar::layout()
{
    const platform::rect client = client_rect();
    int x = 15;
    const int y = int(10 * m_scale);
    int open_right = x;
    // Quit, Preferences, Export and Open (ids 2021, 2022, 2024, 2028), 5 pixels apart; open_right
    // ends at the last one's right edge.
    for (int index : {0, 1, 3, 7}) {
        alpha_button& b = m_buttons[std::size_t(index)];
        const platform::size sz = button_size(index);
        if (b.is_window())
            b.set_position(x, y, sz.cx, sz.cy, platform::swp_no_zorder);
        open_right = x + sz.cx;
        x += sz.cx + 5;
    }
    const int box_width = int(230 * m_scale);
    const int box_height = int(22 * m_scale);
    alpha_button& remove = m_buttons[8];
    // At scale 1.0 with open_right at 250, the box fits only when the client is at least 495
    // pixels wide (250 + 5 + 230 + 10); below that the box, the label and button 8 are hidden.
    if (client.width() - 10 < open_right + 5 + box_width) {
        if (m_box.is_window())
            m_box.show(platform::sw_hide);
        if (m_label.is_window())
            m_label.show(platform::sw_hide);
        if (remove.is_window())
            remove.show(platform::sw_hide);
        return;
    }
    if (m_box.is_window()) {
        m_box.show(platform::sw_show_na);
        m_box.set_position(client.width() - box_width - 10, 20, box_width, box_height, platform::swp_no_zorder);
    }
    if (m_label.is_window()) {
        m_label.show(platform::sw_show_na);
        const int left = client.width() - box_width - 10;
        // The label sits under the button row and runs from the box's left edge to the client's
        // right edge.
        m_label.set_position(left, int(10 * m_scale) + int(34 * m_scale) + 2, client.width() - left, box_height,
                             platform::swp_no_zorder);
    }
    // Button 8 (id 2029) is hidden whether or not the box fits.
    if (remove.is_window())
        remove.show(platform::sw_hide);
}

platform::lresult dial_database_page_type_toolbar::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
        switch (platform::command_id(msg)) {
        case 2021:
            m_window.on_quit();
            return 0;
        case 2022:
            m_window.on_preferences();
            return 0;
        case 2023:
            m_window.on_import();
            return 0;
        case 2024:
            m_window.on_export();
            return 0;
        case 2027:
            m_window.on_create_cd();
            return 0;
        case 2028:
            // Open passes whether Shift is down as the click is processed.
            m_window.on_open(platform::input::is_key_down(platform::input::vk::shift));
            return 0;
        case 2026:
            m_window.on_transfer();
            return 0;
        case 2029:
            return 0;
        case box_id:
            m_window.on_box_clicked(m_box.get_pressed_item());
            return 0;
        default:
            break;
        }
    }
    const platform::lresult r = gui_dialog::on_message(msg);
    if (msg.number == platform::wm::size)
        layout();
    return r;
}

} // namespace vemi
