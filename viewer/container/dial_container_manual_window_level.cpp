/*
 * Binds the manual window level dialog's six controls to ocontainer_manual_window_level_wnd.
 * control_ids maps indices 1 to 6 to resource ids, and do_data_exchange subclasses each control
 * found. On opening, the window's centre and width are shown with three decimals, and the centre
 * edit takes the focus with its text selected. Enter and a click on Apply both run the window's
 * apply; Cancel ends the modal run with 0.
 */
#include "viewer/container/dial_container_manual_window_level.h"

#include "platform/control_messages.h"
#include "platform/message.h"
#include "viewer/container/fixed_number.h"
#include "viewer/container/ocontainer_manual_window_level_wnd.h"

namespace vemi::viewer {

namespace {
using manual_window_level_window = ocontainer_manual_window_level_wnd;
}

// Index 0 is unused; the others are looked up by the window's index constants.
const int dial_container_manual_window_level::control_ids[7] = {0, 2086, 2, 2472, 2470, 2499, 2498};

dial_container_manual_window_level::dial_container_manual_window_level(manual_window_level_window& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_container_manual_window_level::~dial_container_manual_window_level() = default;

platform::window* dial_container_manual_window_level::control(int index)
{
    switch (index) {
    case manual_window_level_window::apply_button: return &m_apply;
    case manual_window_level_window::cancel_button: return &m_cancel;
    case manual_window_level_window::centre_edit: return &m_centre;
    case manual_window_level_window::width_edit: return &m_width;
    case manual_window_level_window::centre_label: return &m_centre_label;
    case manual_window_level_window::width_label: return &m_width_label;
    default: return nullptr;
    }
}

gui_edit_box* dial_container_manual_window_level::edit(int index)
{
    if (index == manual_window_level_window::centre_edit)
        return &m_centre;
    if (index == manual_window_level_window::width_edit)
        return &m_width;
    return nullptr;
}

void dial_container_manual_window_level::do_data_exchange()
{
    // Fixed range 1 to 6; controls missing from the template are skipped.
    for (int i = 1; i <= 6; ++i)
        if (platform::window* c = control(i))
            if (platform::window_handle h = item(control_ids[i]))
                c->subclass(h);
}

bool dial_container_manual_window_level::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // Skins only the buttons that were actually subclassed.
    for (gui_button* b : {&m_apply, &m_cancel})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    // A formatting failure yields an empty string and leaves the edit blank.
    m_centre.set_text(format_fixed(m_window.centre, 3));
    m_width.set_text(format_fixed(m_window.width, 3));
    // The focus is moved only if the edit was subclassed, and all its text is selected so typing
    // replaces it.
    if (m_centre.is_window()) {
        m_centre.set_focus();
        m_centre.send_message(platform::em::set_sel, 0, -1);
    }
    // Returns false after placing the focus itself, unlike the calibration dialog.
    return false;
}

// Enter applies whichever control has the focus; the focus is not checked here.
void dial_container_manual_window_level::on_ok() { m_window.apply(); }

void dial_container_manual_window_level::on_cancel() { m_window.end_modal(0); }

platform::lresult dial_container_manual_window_level::on_message(platform::message& msg)
{
    // The Apply click is matched by its resource id and handled before the base; every other
    // message goes to the base.
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked &&
        platform::command_id(msg) == control_ids[manual_window_level_window::apply_button]) {
        m_window.apply();
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi::viewer
