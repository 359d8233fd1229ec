/*
 * Runs the character-set confirmation dialog for its owning window. Item numbers 0 to 7 map to
 * template ids through control_ids and to member controls through control, and do_data_exchange
 * subclasses each pair. A click on the drop-down builds an owner-drawn popup from the window's
 * charset names and passes the chosen command to the window. OK ends the dialog only when the
 * window's confirm returns 1, while Cancel ends it with 2. Themed menu messages are dispatched
 * before the base dialog sees them.
 */
#include "database/page/dial_database_page_type_confirm_charset.h"

#include "database/page/odatabase_page_type_confirm_charset_wnd.h"
#include "gui/gui_menu.h"
#include "platform/control_messages.h"
#include "platform/menu.h"
#include "platform/message.h"

namespace vemi {

dial_database_page_type_confirm_charset::dial_database_page_type_confirm_charset(
    odatabase_page_type_confirm_charset_wnd& window)
    : gui_dialog(template_id), m_window(window)
{
}

dial_database_page_type_confirm_charset::~dial_database_page_type_confirm_charset() = default;

void dial_database_page_type_confirm_charset::do_data_exchange()
{
    // An item is skipped when it has no member control or when its template id has no control.
    for (int i = 0; i < int(control_ids.size()); ++i)
        if (platform::window* c = control(i))
            if (platform::window_handle h = item(control_ids[std::size_t(i)]))
                c->subclass(h);
}

platform::window* dial_database_page_type_confirm_charset::control(int number)
{
    // Item numbers 0 to 4 are the five statics. Any other number is matched against the window's
    // charset, OK and Cancel item numbers.
    if (number >= 0 && number < int(m_statics.size()))
        return &m_statics[std::size_t(number)];
    switch (number) {
    case odatabase_page_type_confirm_charset_wnd::charset_item: return &m_charsets;
    case odatabase_page_type_confirm_charset_wnd::ok_item: return &m_ok;
    case odatabase_page_type_confirm_charset_wnd::cancel_item: return &m_cancel;
    default: return nullptr;
    }
}

bool dial_database_page_type_confirm_charset::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    if (m_charsets.is_window()) {
        // The combo box is given its edit part before its skin is rebuilt.
        m_charsets.ensure_edit();
        m_charsets.rebuild_skin();
    }
    for (gui_button* b : {&m_ok, &m_cancel})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    return true;
}

int dial_database_page_type_confirm_charset::track_charset_menu(const std::vector<std::wstring>& names)
{
    // The popup is the only sub-menu of a top menu, as the menu model makes
    // its popups.
    auto sub = std::make_unique<platform::menu>();
    for (std::size_t i = 0; i < names.size(); ++i)
        sub->append_string(odatabase_page_type_confirm_charset_wnd::first_command + int(i), names[i]);
    gui_menu themed;
    themed.attach_owner_drawn(std::move(sub), this);
    // The popup is built first, and 0 (no choice) comes back when the menu could not be attached
    // or the drop-down does not exist.
    if (!themed.get_menu() || !m_charsets.is_window())
        return 0;
    const platform::rect r = m_charsets.window_rect();
    // With return_cmd the chosen command becomes the result instead of being posted, and a
    // dismissed popup gives 0.
    return themed.get_menu()->track(platform::tpm::right_align | platform::tpm::top_align | platform::tpm::return_cmd,
                                    r.right, r.top, handle());
}

platform::lresult dial_database_page_type_confirm_charset::on_message(platform::message& msg)
{
    using namespace platform;
    // Only button clicks are handled here. Other commands go on to menu dispatch and the base
    // dialog.
    if (msg.number == wm::command && command_code(msg) == bn::clicked) {
        switch (command_id(msg)) {
        case charset_id: {
            const int chosen = track_charset_menu(m_window.charset_names());
            // A result of 0 means the popup was dismissed, so the window's choice is left
            // unchanged.
            if (chosen)
                m_window.choose(chosen);
            return 0;
        }
        // Id 1 (OK) closes the dialog with 1 only when the window confirms with 1. Any other
        // answer keeps the dialog open.
        case 1:
            if (m_window.confirm() == 1)
                m_window.end_modal(1);
            return 0;
        case 2:
            m_window.end_modal(2);
            return 0;
        default: break;
        }
    }
    // The owner-drawn menu's messages are answered with 1 before the base dialog can handle them.
    if (gui_menu::dispatch(msg))
        return 1;
    return gui_dialog::on_message(msg);
}

} // namespace vemi
