/*
 * Keeps the text editor's single edit box filling the popup and sends its text to the owning
 * window. Enter and Escape commit without closing, and so does the edit's kill-focus notification,
 * so the window can receive the same text more than once. A resize refits the edit after the base
 * has handled it.
 */
#include "graphics/annotations/windows/dial_annotation_2d_text.h"

#include "graphics/annotations/windows/oannotation_2d_text_wnd.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi::graphics {

dial_annotation_2d_text::dial_annotation_2d_text(oannotation_2d_text_wnd& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_annotation_2d_text::~dial_annotation_2d_text() = default;

void dial_annotation_2d_text::do_data_exchange()
{
    if (const platform::window_handle h = item(edit_id))
        m_edit.subclass(h);
}

bool dial_annotation_2d_text::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    fit_edit();
    // Answers true, which leaves the initial focus to the dialog's default handling.
    return true;
}

void dial_annotation_2d_text::fit_edit()
{
    // There is nothing to fit until both the dialog and the edit exist.
    if (!is_window() || !m_edit.is_window())
        return;
    const platform::rect client = client_rect();
    m_edit.set_position(0, 0, client.width(), client.height(), platform::swp_no_zorder);
}

void dial_annotation_2d_text::commit()
{
    if (m_edit.is_window())
        m_window.commit(m_edit.get_text());
}

void dial_annotation_2d_text::on_ok() { commit(); }

void dial_annotation_2d_text::on_cancel() { commit(); }

platform::lresult dial_annotation_2d_text::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::size) {
        // The base handles the resize first; the edit is then stretched over the new client area.
        const platform::lresult result = gui_dialog::on_message(msg);
        fit_edit();
        return result;
    }
    if (msg.number == platform::wm::command && platform::command_id(msg) == edit_id &&
        platform::command_code(msg) == platform::en::kill_focus) {
        // Leaving the edit commits its text and consumes the notification.
        commit();
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi::graphics
