/*
 * Hosts the export page's child dialog. do_data_exchange attaches m_button to the template's
 * button, and on_init_dialog gives the attached button a border and a new skin. on_message turns a
 * click on it into the owning window's export_selection, and every other message goes to
 * gui_dialog.
 */
#include "graphics/annotations/windows/dial_annotation_info_box_export.h"

#include "graphics/annotations/windows/oannotation_info_box_export_wnd.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi::graphics {

dial_annotation_info_box_export::dial_annotation_info_box_export(oannotation_info_box_export_wnd& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_annotation_info_box_export::~dial_annotation_info_box_export() = default;

void dial_annotation_info_box_export::do_data_exchange()
{
    // A template without the button leaves m_button unattached, so on_init_dialog skips its
    // styling and no click ever reaches the window.
    if (const platform::window_handle h = item(button_id))
        m_button.subclass(h);
}

bool dial_annotation_info_box_export::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    if (m_button.is_window()) {
        m_button.set_border(1);
        m_button.rebuild_skin();
    }
    return false;
}

platform::lresult dial_annotation_info_box_export::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_id(msg) == button_id &&
        platform::command_code(msg) == platform::bn::clicked) {
        m_window.export_selection();
        // Returning 0 marks the click as handled, so gui_dialog never sees it.
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi::graphics
