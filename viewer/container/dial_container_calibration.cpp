/*
 * Binds the calibration dialog's controls to ocontainer_calibration_wnd by index 1 to 30.
 * control_ids maps each index to a resource id, and the slot tables place each index in the radio,
 * static or edit array. do_data_exchange subclasses each control present in the template. Commands
 * are then turned back into indices by index_of. An edit losing focus commits its field, and
 * clicks on a radio or on Calibrate are forwarded. Enter commits the focused edit or calibrates;
 * Cancel ends the run with 0.
 */
#include "viewer/container/dial_container_calibration.h"

#include "platform/control_messages.h"
#include "platform/message.h"
#include "viewer/container/ocontainer_calibration_wnd.h"

namespace vemi::viewer {

namespace {

using calibration_window = ocontainer_calibration_wnd;

// The slot of each index among the radios (r), statics (s) and edits (e).
constexpr int radio_indices[6] = {1, 2, 3, 8, 9, 10};
constexpr int static_indices[7] = {4, 5, 11, 13, 14, 15, 16};
constexpr int edit_indices[15] = {6, 7, 12, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

// Linear search. For example, slot_of(edit_indices, 12) is 2, so index 12 is m_edits[2]; an index
// in no table gives -1.
template <std::size_t N>
int slot_of(const int (&indices)[N], int index)
{
    for (std::size_t i = 0; i < N; ++i)
        if (indices[i] == index)
            return int(i);
    return -1;
}

} // namespace

// Index 0 holds 0 and is never searched.
const int dial_container_calibration::control_ids[31] = {
    0,    2281, 2282, 2283, 2296, 2297, 2284, 2285, 2286, 2287, 2288, 2298, 2289, 2305, 2306, 2307,
    2308, 2290, 2291, 2292, 2293, 2294, 2295, 2299, 2300, 2301, 2302, 2303, 2304, 2,    1};

dial_container_calibration::dial_container_calibration(calibration_window& w) : gui_dialog(template_id), m_window(w) {}

dial_container_calibration::~dial_container_calibration() = default;

int dial_container_calibration::index_of(int id)
{
    // Starts at 1, so the 0 placeholder can never match an id.
    for (int i = 1; i <= calibration_window::control_count; ++i)
        if (control_ids[i] == id)
            return i;
    return -1;
}

gui_radio_button* dial_container_calibration::radio(int index)
{
    const int slot = slot_of(radio_indices, index);
    return slot >= 0 ? &m_radios[slot] : nullptr;
}

gui_edit_box* dial_container_calibration::edit(int index)
{
    const int slot = slot_of(edit_indices, index);
    return slot >= 0 ? &m_edits[slot] : nullptr;
}

// Radios, edits and statics together with the two buttons cover every index from 1 to 30, so only
// out-of-range indices give null.
platform::window* dial_container_calibration::control(int index)
{
    if (gui_radio_button* r = radio(index))
        return r;
    if (gui_edit_box* e = edit(index))
        return e;
    if (const int slot = slot_of(static_indices, index); slot >= 0)
        return &m_statics[slot];
    if (index == calibration_window::cancel_button)
        return &m_cancel;
    if (index == calibration_window::calibrate_button)
        return &m_calibrate;
    return nullptr;
}

void dial_container_calibration::do_data_exchange()
{
    // Controls missing from the template are skipped and stay unsubclassed.
    for (int i = 1; i <= calibration_window::control_count; ++i)
        if (platform::window* c = control(i))
            if (platform::window_handle h = item(control_ids[i]))
                c->subclass(h);
    // The unit labels have no index and are bound by id only.
    constexpr int unit_ids[3] = {2309, 2310, 2311};
    for (int i = 0; i < 3; ++i)
        if (platform::window_handle h = item(unit_ids[i]))
            m_units[i].subclass(h);
}

bool dial_container_calibration::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // Borders and skins are applied only to buttons that were subclassed.
    for (gui_button* b : {&m_cancel, &m_calibrate})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    return true;
}

void dial_container_calibration::on_ok()
{
    // Enter acts on the focused control. On Calibrate it calibrates; on an edit it commits that
    // field and keeps the dialog open; anywhere else it does nothing.
    const platform::window_handle focus = platform::get_focus();
    if (focus && focus == m_calibrate.handle()) {
        m_window.calibrate();
        return;
    }
    for (const int index : edit_indices)
        if (gui_edit_box* e = edit(index); focus && e->handle() == focus) {
            m_window.commit_calibration_field(index);
            // Selects the whole reshown text so the next typing replaces it.
            e->send_message(platform::em::set_sel, 0, -1);
            return;
        }
}

void dial_container_calibration::on_cancel() { m_window.end_modal(0); }

platform::lresult dial_container_calibration::on_message(platform::message& msg)
{
    if (msg.number != platform::wm::command)
        return gui_dialog::on_message(msg);
    const int id = platform::command_id(msg);
    const int code = platform::command_code(msg);
    // Unknown ids give -1, for which edit and radio return null, so those commands fall through to
    // the base.
    const int index = index_of(id);
    // After an Enter commit the edit shows the formatted value, so the later kill-focus finds the
    // text unchanged and commits nothing.
    if (code == platform::en::kill_focus && edit(index)) {
        m_window.commit_calibration_field(index);
        return 0;
    }
    if (code == platform::bn::clicked && radio(index)) {
        m_window.on_radio_clicked(index);
        return 0;
    }
    // Other button clicks, Cancel included, go to the base handler.
    if (code == platform::bn::clicked && index == calibration_window::calibrate_button) {
        m_window.calibrate();
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi::viewer
