/*
 * Connects the segment calibration dialog's controls to the window that owns it, which does the
 * actual work. do_data_exchange subclasses each control that a window index names, and
 * on_init_dialog restyles the edits and buttons. Enter, Escape and command messages are turned
 * into calls of calibrate, on_enter, on_new_length_changed and end_modal on the window. The dialog
 * holds only a reference to that window, so the window must outlive it.
 */
#include "graphics/annotations/windows/dial_annotation_2d_action_segment_calibration.h"

#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi::graphics {

namespace {

using window_type = oannotation_2d_action_segment_calibration_wnd;

} // namespace

dial_annotation_2d_action_segment_calibration::dial_annotation_2d_action_segment_calibration(window_type& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_annotation_2d_action_segment_calibration::~dial_annotation_2d_action_segment_calibration() = default;

gui_edit_box* dial_annotation_2d_action_segment_calibration::edit(int index)
{
    // The slot is the index minus current_edit, which relies on the two edit indices being
    // consecutive, as 7 and 8 are.
    if (index == window_type::current_edit || index == window_type::new_edit)
        return &m_edits[index - window_type::current_edit];
    return nullptr;
}

platform::window* dial_annotation_2d_action_segment_calibration::control(int index)
{
    if (index == window_type::cancel_button)
        return &m_cancel;
    if (index == window_type::calibrate_button)
        return &m_calibrate;
    // Labels and units take the indices from current_label to new_unit, one static each, in order.
    if (index >= window_type::current_label && index <= window_type::new_unit)
        return &m_statics[index - window_type::current_label];
    // Any other index falls to edit, which answers null unless the index names one of the two
    // edits.
    return edit(index);
}

void dial_annotation_2d_action_segment_calibration::do_data_exchange()
{
    // Indices 1 to control_count are looked up in control_ids; a control missing from the template
    // stays unsubclassed.
    for (int i = 1; i <= window_type::control_count; ++i)
        if (platform::window* c = control(i))
            if (const platform::window_handle h = item(control_ids[i]))
                c->subclass(h);
}

bool dial_annotation_2d_action_segment_calibration::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The is_window checks skip any control the template did not supply.
    for (gui_edit_box& e : m_edits)
        if (e.is_window()) {
            e.border_style = 1;
            e.rebuild_skin();
        }
    for (gui_button* b : {&m_cancel, &m_calibrate})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    // The window sets the focus itself.
    return false;
}

void dial_annotation_2d_action_segment_calibration::on_ok()
{
    const platform::window_handle focus = platform::get_focus();
    // Enter with the Calibrate button focused calibrates at once.
    if (focus && focus == m_calibrate.handle()) {
        m_window.calibrate();
        return;
    }
    const gui_edit_box& typed = m_edits[window_type::new_edit - window_type::current_edit];
    // Otherwise the window learns whether Enter came from the new-length edit (new_edit) or from
    // anywhere else (0).
    m_window.on_enter(focus && focus == typed.handle() ? int(window_type::new_edit) : 0);
}

// Escape and Cancel both end the modal run with 0.
void dial_annotation_2d_action_segment_calibration::on_cancel() { m_window.end_modal(0); }

platform::lresult dial_annotation_2d_action_segment_calibration::on_message(platform::message& msg)
{
    if (msg.number != platform::wm::command)
        return gui_dialog::on_message(msg);
    const int id = platform::command_id(msg);
    const int code = platform::command_code(msg);
    // Every change of the new-length text is forwarded at once and the message is consumed.
    if (id == control_ids[window_type::new_edit] && code == platform::en::change) {
        m_window.on_new_length_changed();
        return 0;
    }
    // A click of Calibrate comes from the button (Enter has no sender).
    if (id == control_ids[window_type::calibrate_button] && code == platform::bn::clicked && msg.l != 0) {
        m_window.calibrate();
        return 0;
    }
    // All other commands go to the base dialog, including a Calibrate notification that has no
    // sender.
    return gui_dialog::on_message(msg);
}

} // namespace vemi::graphics
