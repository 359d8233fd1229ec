/*
 * Binds the propagation dialog's eight controls, by the window's control index, to the template's
 * items, and passes their clicks to the logic window. `radio` maps indices 1, 2, 4 and 5 onto the
 * four radio members. `control` adds the two labels (0, 3) and the two buttons (6, 7).
 * `do_data_exchange` subclasses each member onto the item whose id sits at the same index of
 * `control_ids`, so that array must follow the window's enum order. Radio clicks go to the
 * window's `on_radio_clicked`, OK runs `propagate`, and Cancel ends the modal run with 0.
 */
#include "viewer/container/actions/dial_annotation_propagate.h"

#include "platform/control_messages.h"
#include "platform/message.h"
#include "viewer/container/actions/ocontainer_action_annotation_propagate_wnd.h"

namespace vemi::viewer {

namespace {

using propagate_window = ocontainer_action_annotation_propagate_wnd;

// The slot of a radio index among the four radios, or -1.
int radio_slot(int index)
{
    switch (index) {
    case propagate_window::all_images_radio:
        return 0;
    case propagate_window::selected_only_radio:
        return 1;
    case propagate_window::independent_radio:
        return 2;
    case propagate_window::shared_radio:
        return 3;
    default:
        return -1;
    }
}

} // namespace

// Indexed by the window's control enum, so the item ids 1 and 2 belong to Propagate (6) and Cancel
// (7).
const int dial_annotation_propagate::control_ids[8] = {2096, 2097, 2077, 2080, 2071, 2078, 1, 2};

dial_annotation_propagate::dial_annotation_propagate(propagate_window& w) : gui_dialog(template_id), m_window(w) {}

dial_annotation_propagate::~dial_annotation_propagate() = default;

gui_radio_button* dial_annotation_propagate::radio(int index)
{
    const int slot = radio_slot(index);
    return slot >= 0 ? &m_radios[slot] : nullptr;
}

platform::window* dial_annotation_propagate::control(int index)
{
    if (gui_radio_button* r = radio(index))
        return r;
    switch (index) {
    case propagate_window::annotations_label:
        return &m_labels[0];
    case propagate_window::style_label:
        return &m_labels[1];
    case propagate_window::propagate_button:
        return &m_propagate;
    case propagate_window::cancel_button:
        return &m_cancel;
    default:
        return nullptr;
    }
}

void dial_annotation_propagate::do_data_exchange()
{
    // A template item that cannot be found gives a null handle and is skipped, so that member
    // stays unattached.
    for (int i = 0; i < propagate_window::control_count; ++i)
        if (platform::window* c = control(i))
            if (platform::window_handle h = item(control_ids[i]))
                c->subclass(h);
}

bool dial_annotation_propagate::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (gui_button* b : {&m_propagate, &m_cancel})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    if (m_propagate.is_window())
        m_propagate.set_focus();
    // Returning false keeps the focus just put on Propagate instead of letting the dialog move it
    // to its first control.
    return false;
}

void dial_annotation_propagate::on_ok() { m_window.propagate(); }

void dial_annotation_propagate::on_cancel() { m_window.end_modal(0); }

platform::lresult dial_annotation_propagate::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
        const int id = platform::command_id(msg);
        for (int i = 0; i < propagate_window::control_count; ++i)
            if (control_ids[i] == id && radio(i)) {
                m_window.on_radio_clicked(i);
                return 0;
            }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi::viewer
