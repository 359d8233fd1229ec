/*
 * Hosts the print progress dialog's controls and sends its Cancel button to the owning window.
 * do_data_exchange attaches the button and the text to the template's items, on_init_dialog then
 * restyles the button, and control maps the window's codes onto them.
 */
#include "print/odial_process_print.h"

#include "platform/control_messages.h"
#include "platform/message.h"
#include "print/oprint_process_wnd.h"

namespace vemi {

odial_process_print::odial_process_print(oprint_process_wnd& w) : gui_dialog(template_id), m_window(w) {}

odial_process_print::~odial_process_print() = default;

platform::window* odial_process_print::control(int code)
{
    switch (code) {
    case oprint_process_wnd::cancel_button: return &m_cancel;
    case oprint_process_wnd::information_text: return &m_text;
    default: return nullptr;
    }
}

void odial_process_print::do_data_exchange()
{
    if (platform::window_handle h = item(cancel_id))
        m_cancel.subclass(h);
    if (platform::window_handle h = item(text_id))
        m_text.subclass(h);
}

bool odial_process_print::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The border and skin are applied only when do_data_exchange found the Cancel item.
    if (m_cancel.is_window()) {
        m_cancel.set_border(1);
        m_cancel.rebuild_skin();
    }
    return false;
}

platform::lresult odial_process_print::on_message(platform::message& msg)
{
    // Only a Cancel click is handled here; it answers 0 without passing the message on.
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked &&
        platform::command_id(msg) == cancel_id) {
        m_window.on_cancel();
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
