/*
 * Runs the export options dialog for its owning window. Three labels, three radios, six check
 * boxes, a frame, the format selector button and the Export and Cancel buttons are subclassed by
 * template id. The window's logic numbers are mapped to these controls through parallel tables. A
 * click on the selector shows a popup of formats and passes the chosen index to the window. Radio
 * clicks are kept exclusive by hand here. The preview box's click is handled by the base dialog
 * before the window hears of it. OK and Cancel do not end the dialog themselves but call the
 * window's finish with 1 or 0.
 */
#include "database/page/dial_database_page_type_export_options.h"

#include "database/page/odatabase_page_type_export_option_wnd.h"
#include "platform/control_messages.h"
#include "platform/menu.h"
#include "platform/message.h"

namespace vemi {

namespace {

using options_wnd = odatabase_page_type_export_option_wnd;

// The label ids are in the same order as the window's numbers from format_label to
// application_label, because control indexes m_labels by number − format_label.
constexpr int label_ids[] = {2336, 2338, 2339};
constexpr int selector_id = 2050;
constexpr int frame_id = 2337;
// All Frames, root folder, DICOMDIR, viewer, preferences, annotations.
constexpr int box_ids[] = {2328, 2329, 2330, 2334, 2335, 2340};
// This table runs parallel to box_ids: index i links box_ids[i] to the window's logic number, and
// check_box searches it.
constexpr int box_numbers[] = {options_wnd::all_frames_box, options_wnd::root_folder_box, options_wnd::dicom_dir_box,
                               options_wnd::preview_box,    options_wnd::preferences_box, options_wnd::annotations_box};
// The radio ids follow the window's numbers from original_radio to uncompressed_radio, which
// control relies on when it subtracts original_radio.
constexpr int radio_ids[] = {2331, 2332, 2333};

} // namespace

dial_database_page_type_export_options::dial_database_page_type_export_options(options_wnd& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_database_page_type_export_options::~dial_database_page_type_export_options() = default;

void dial_database_page_type_export_options::do_data_exchange()
{
    // The lambda skips any id that is missing from the template.
    const auto bind = [this](int id, platform::window& control) {
        if (platform::window_handle h = item(id))
            control.subclass(h);
    };
    for (int i = 0; i < 3; ++i) {
        bind(label_ids[i], m_labels[i]);
        bind(radio_ids[i], m_radios[i]);
    }
    for (int i = 0; i < 6; ++i)
        bind(box_ids[i], m_boxes[i]);
    bind(frame_id, m_frame);
    bind(selector_id, m_selector);
    bind(1, m_export);
    bind(2, m_cancel);
}

gui_check_box* dial_database_page_type_export_options::check_box(int number)
{
    for (int i = 0; i < 6; ++i)
        if (box_numbers[i] == number)
            return &m_boxes[i];
    return nullptr;
}

platform::window* dial_database_page_type_export_options::control(int number)
{
    // The label and radio ranges must be contiguous logic numbers for this subtraction to index
    // correctly.
    if (number >= options_wnd::format_label && number <= options_wnd::application_label)
        return &m_labels[number - options_wnd::format_label];
    if (number >= options_wnd::original_radio && number <= options_wnd::uncompressed_radio)
        return &m_radios[number - options_wnd::original_radio];
    if (number == options_wnd::cancel_button)
        return &m_cancel;
    if (number == options_wnd::export_button)
        return &m_export;
    // Any number that is not a label, a radio, Cancel or Export is looked up among the check
    // boxes, which returns null when it is not found.
    return check_box(number);
}

void dial_database_page_type_export_options::select_format(int index)
{
    // An out-of-range index leaves both selected and the selector's text unchanged.
    if (index < 0 || index >= int(formats.size()))
        return;
    selected = index;
    // selected is updated even before the selector window exists. Only the visible text waits for
    // the control.
    if (m_selector.is_window())
        m_selector.set_text(formats[index]);
}

bool dial_database_page_type_export_options::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (gui_button* b : {&m_export, &m_cancel, &m_selector})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    return true;
}

void dial_database_page_type_export_options::show_format_menu()
{
    platform::menu popup;
    // Each format's command is first_format_command plus its index, so the result maps straight
    // back to an index.
    for (int i = 0; i < int(formats.size()); ++i)
        popup.append_string(options_wnd::first_format_command + i, formats[i]);
    const platform::rect r = m_selector.window_rect();
    const int chosen = popup.track(platform::tpm::right_align | platform::tpm::vcenter_align |
                                       platform::tpm::return_cmd,
                                   r.right, (r.top + r.bottom) / 2, handle());
    // Only a result inside the appended command range reaches the window. Anything else, such as a
    // dismissed popup, is ignored.
    if (chosen >= options_wnd::first_format_command && chosen < options_wnd::first_format_command + int(formats.size()))
        m_window.choose_format(chosen - options_wnd::first_format_command);
}

void dial_database_page_type_export_options::on_ok()
{
    // The dialog does not end itself here. The window's finish decides, with 1 meaning export.
    m_window.finish(1);
}

void dial_database_page_type_export_options::on_cancel()
{
    m_window.finish(0);
}

platform::lresult dial_database_page_type_export_options::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
        const int id = platform::command_id(msg);
        if (id == selector_id) {
            show_format_menu();
            return 0;
        }
        // Radio clicks are handled entirely here and never reach the base dialog.
        for (int i = 0; i < 3; ++i)
            if (id == radio_ids[i]) {
                // For example, a click on 2332 gives i = 1, so radio 1 is checked and radios 0 and
                // 2 are cleared.
                for (int k = 0; k < 3; ++k)
                    m_radios[k].set_check(k == i ? 1 : 0);
                return 0;
            }
        // box_ids[3] is the preview box. The base dialog handles the click first and its result is
        // kept, and only then is the window told.
        if (id == box_ids[3]) {
            const platform::lresult r = gui_dialog::on_message(msg);
            m_window.preview_clicked();
            return r;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
