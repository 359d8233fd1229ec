/*
 * Hosts the surface page's child dialog, addressed by numeric code: check, edit and control map
 * codes 1 to 20 onto the label, check box and edit members, and control_ids maps the same codes
 * onto template ids. do_data_exchange attaches each member through that table, and on_init_dialog
 * then styles them. on_message and on_ok turn clicks, focus loss and Enter into calls on the
 * owning window.
 */
#include "graphics/annotations/windows/dial_annotation_info_box_surface.h"

#include "graphics/annotations/windows/oannotation_info_box_surface_wnd.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi::graphics {

dial_annotation_info_box_surface::dial_annotation_info_box_surface(oannotation_info_box_surface_wnd& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_annotation_info_box_surface::~dial_annotation_info_box_surface() = default;

gui_check_box* dial_annotation_info_box_surface::check(int code)
{
    // Code 10 gives m_checks[0] and code 18 gives m_checks[8]; 9 or 19 gives null.
    return code >= 10 && code <= 18 ? &m_checks[code - 10] : nullptr;
}

gui_edit_box* dial_annotation_info_box_surface::edit(int code)
{
    return code == 19 || code == 20 ? &m_edits[code - 19] : nullptr;
}

platform::window* dial_annotation_info_box_surface::control(int code)
{
    if (code >= 1 && code <= 9)
        return &m_labels[code - 1];
    if (gui_check_box* c = check(code))
        return c;
    // Gives null for 0 and above 20, since edit rejects every code but 19 and 20.
    return edit(code);
}

void dial_annotation_info_box_surface::do_data_exchange()
{
    for (int code = 1; code <= 20; ++code)
        if (platform::window* c = control(code))
            if (const platform::window_handle h = item(control_ids[code]))
                c->subclass(h);
}

bool dial_annotation_info_box_surface::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The six statistics (codes 10 to 15) wrap in a narrow column.
    for (int i = 0; i < 6; ++i)
        m_checks[i].wrap_caption = true;
    for (gui_check_box& c : m_checks)
        if (c.is_window())
            c.rebuild_skin();
    for (gui_edit_box& e : m_edits)
        if (e.is_window()) {
            e.border_style = 1;
            e.rebuild_skin();
        }
    return false;
}

void dial_annotation_info_box_surface::on_ok()
{
    const platform::window_handle focus = platform::get_focus();
    for (int code = 19; code <= 20; ++code) {
        gui_edit_box& e = m_edits[code - 19];
        // Only the edit holding the focus applies its text; with no focus, or the focus elsewhere,
        // Enter does nothing.
        if (!focus || focus != e.handle())
            continue;
        // Code 19 applies as 2 and code 20 as 3, the same mapping used on focus loss.
        m_window.apply_threshold_text(code - 17, code);
        e.send_message(platform::em::set_sel, 0, -1);
        e.send_message(platform::em::scroll_caret, 0, 0);
    }
}

platform::lresult dial_annotation_info_box_surface::on_message(platform::message& msg)
{
    if (msg.number != platform::wm::command)
        return gui_dialog::on_message(msg);
    const int id = platform::command_id(msg);
    const int code = platform::command_code(msg);
    for (int c = 10; c <= 18; ++c)
        if (id == control_ids[c] && (code == platform::bn::clicked)) {
            // Through check_settings, code 10 toggles setting 5 and code 17 toggles setting 0.
            m_window.toggle(c, check_settings[c - 10]);
            return 0;
        }
    for (int c = 19; c <= 20; ++c)
        if (id == control_ids[c] && code == platform::en::kill_focus) {
            m_window.apply_threshold_text(c - 17, c);
            return 0;
        }
    return gui_dialog::on_message(msg);
}

} // namespace vemi::graphics
