/*
 * Builds the folder session window's three nested dialogs. The outer dialog creates the strip as
 * its child in on_init_dialog, and the strip creates the panel in its own; each child comes from a
 * template patched with the point size and is created at the scale. On every resize, each parent
 * lets the base class handle the message first and then repositions its child. This keeps the
 * panel centred in a strip that is itself centred vertically. The panel's Cancel is the one
 * control that acts: it stops the session window's scan.
 */
#include "sources/folder/dial_folder_node_session.h"

#include "gui/mfc_dialog.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "sources/folder/folder_node_session_wnd.h"

namespace vemi {

namespace {

bool create_child(gui_dialog& child, int template_id, platform::window_handle parent, std::uint16_t point_size,
                  double scale)
{
    // Returns false when the template cannot be loaded or the child cannot be created. The callers
    // then skip showing the child, and their placing step returns early because the child has no
    // window.
    const auto t = load_patched_template(template_id, L"", point_size);
    return t && child.create_indirect(*t, parent, scale);
}

} // namespace

// ---- the panel ----

dial_folder_node_session_login::dial_folder_node_session_login(folder_node_session_wnd& window)
    : gui_dialog(folder_session_panel_template), m_window(window)
{
}

dial_folder_node_session_login::~dial_folder_node_session_login() = default;

void dial_folder_node_session_login::do_data_exchange()
{
    // Only controls present in the template are subclassed: 2101 to 2104 become the four labels
    // and 2105 becomes the Cancel button.
    for (int i = 0; i < 4; ++i)
        if (platform::window_handle h = item(folder_session_first_control + i))
            m_labels[i].subclass(h);
    if (platform::window_handle h = item(folder_session_first_control + 4))
        m_cancel.subclass(h);
}

bool dial_folder_node_session_login::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // Control 1 in the dialog's own font, bold.
    m_bold = dialog_font();
    m_bold.weight = 700;
    if (m_labels[0].is_window())
        m_labels[0].send_message(platform::wm::set_font, platform::wparam(&m_bold), 0);
    return true;
}

platform::window* dial_folder_node_session_login::control(int index)
{
    // Indices are one-based, as in the header's list of controls, so 0 and anything above 5 give
    // null.
    if (index >= 1 && index <= 4)
        return &m_labels[index - 1];
    if (index == 5)
        return &m_cancel;
    return nullptr;
}

void dial_folder_node_session_login::set_control_text(int index, const std::wstring& text)
{
    // Text for a control whose window does not exist is dropped, not kept for later.
    if (index >= 1 && index <= 4) {
        if (m_labels[index - 1].is_window())
            m_labels[index - 1].set_text(text);
    } else if (index == 5 && m_cancel.is_window()) {
        m_cancel.set_text(text);
    }
}

void dial_folder_node_session_login::apply_theme(gui_theme_dialog* part)
{
    set_theme(part);
    for (auto& label : m_labels)
        if (label.is_window())
            label.set_theme(get_theme());
    if (m_cancel.is_window()) {
        // Cancel's skin is rebuilt only after its border and theme are set, so that it draws with
        // both.
        m_cancel.set_border(1);
        m_cancel.set_theme(get_theme());
        m_cancel.rebuild_skin();
    }
}

platform::lresult dial_folder_node_session_login::on_message(platform::message& msg)
{
    // A Cancel click stops the scan through the session window and is answered here with 0, so the
    // base dialog never sees it. Every other message goes on to the base.
    if (msg.number == platform::wm::command && platform::command_id(msg) == folder_session_first_control + 4 &&
        platform::command_code(msg) == platform::bn::clicked) {
        m_window.stop_scan(1);
        return 0;
    }
    return gui_dialog::on_message(msg);
}

// ---- the strip ----

dial_folder_node_session_strip::dial_folder_node_session_strip(folder_node_session_wnd& window, double scale,
                                                               std::uint16_t point_size)
    : gui_dialog(folder_session_strip_template), m_panel(window), m_scale(scale), m_point_size(point_size)
{
}

dial_folder_node_session_strip::~dial_folder_node_session_strip() = default;

bool dial_folder_node_session_strip::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    if (create_child(m_panel, folder_session_panel_template, handle(), m_point_size, m_scale))
        m_panel.show(platform::sw_show);
    centre_panel();
    return true;
}

void dial_folder_node_session_strip::centre_panel()
{
    if (!m_panel.is_window())
        return;
    const platform::rect mine = client_rect();
    const platform::rect panel = m_panel.window_rect();
    // The panel is centred on both axes. A 400 by 120 panel in an 800 by 220 strip goes to (200,
    // 50); a panel larger than the strip gets a negative offset.
    m_panel.move_to((mine.width() - panel.width()) / 2, (mine.height() - panel.height()) / 2);
}

platform::lresult dial_folder_node_session_strip::on_message(platform::message& msg)
{
    const platform::lresult r = gui_dialog::on_message(msg);
    if (msg.number == platform::wm::size)
        centre_panel();
    return r;
}

// ---- the window's dialog ----

dial_folder_node_session::dial_folder_node_session(folder_node_session_wnd& window, double scale,
                                                   std::uint16_t point_size)
    : gui_dialog(folder_session_template), m_strip(window, scale, point_size), m_scale(scale),
      m_point_size(point_size)
{
}

dial_folder_node_session::~dial_folder_node_session() = default;

bool dial_folder_node_session::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    set_background_color(platform::rgb(30, 30, 30), false);
    if (create_child(m_strip, folder_session_strip_template, handle(), m_point_size, m_scale))
        m_strip.show(platform::sw_show);
    place_strip();
    return true;
}

void dial_folder_node_session::place_strip()
{
    if (!m_strip.is_window())
        return;
    const platform::rect mine = client_rect();
    // The strip's height follows the scale: at 1.5 it is 330 pixels, and in a 600-pixel-high
    // client it starts at y = 135. It always spans the full width from x = 0 and keeps its
    // z-order.
    const int height = int(220 * m_scale);
    m_strip.set_position(0, (mine.height() - height) / 2, mine.width(), height, platform::swp_no_zorder);
}

platform::lresult dial_folder_node_session::on_message(platform::message& msg)
{
    const platform::lresult r = gui_dialog::on_message(msg);
    if (msg.number == platform::wm::size)
        place_strip();
    return r;
}

} // namespace vemi
