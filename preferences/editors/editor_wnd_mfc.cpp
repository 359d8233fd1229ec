/*
 * Holds the dialog sides of the window level, convolution filter and DICOM printer editors. The
 * printer side creates a fresh editor_dialog for each do_modal run, with itself as the client, and
 * answers the logic window's control operations through the support helpers. Because its value
 * buttons are choosers that show only text, it keeps the chosen position of each one in positions.
 * Commands come back from the dialog through on_control_command, on_enter and on_escape.
 */
#include "preferences/editors/editor_wnd_mfc.h"

namespace vemi {

window_level_1_0_0_0_wnd_mfc::~window_level_1_0_0_0_wnd_mfc() = default;

convolution_filter_wnd_mfc::~convolution_filter_wnd_mfc() = default;

void convolution_filter_wnd_mfc::on_control(int code, int notification)
{
    // Text changes are handled entirely here and never reach the base; cells are codes first_cell
    // to first_cell + 24, so first_cell + 7 is cell 7.
    if (notification == platform::en::change) {
        editor_dialog* d = dialog();
        if (!d || d->focused_code() != code)
            return;
        if (code >= first_cell && code < first_cell + 25)
            on_cell_changed(code - first_cell);
        else if (code == normalisation_edit)
            on_normalisation_changed();
        return;
    }
    convolution_filter_wnd::on_control(code, notification);
}

dicom_printer_1_0_0_0_wnd_mfc::~dicom_printer_1_0_0_0_wnd_mfc() = default;

int dicom_printer_1_0_0_0_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // Every position is reset to -1 before each run, so a button never chosen reads -1; the dialog
    // lives only for the run, so dialog() is null outside it.
    positions.fill(-1);
    m_dialog = std::make_unique<editor_dialog>(template_id, controls(), *this);
    const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr), template_id);
    m_dialog.reset();
    // Only a result of 1 counts as confirmed; IDCANCEL from on_escape, or any other result, gives
    // 0.
    return result == 1 ? 1 : 0;
}

void dicom_printer_1_0_0_0_wnd_mfc::on_init()
{
    // The base sets the texts and states first, then the theme and icon are applied.
    dicom_printer_1_0_0_0_wnd::on_init();
    dress_editor_dialog(get_application(), dialog());
}

// Nothing is added: value buttons show the entries of their list_of list when clicked.
void dicom_printer_1_0_0_0_wnd_mfc::add_control_item(int, const std::wstring&) {}

// A chooser is enabled through its own enable, and any other control through its window.
void dicom_printer_1_0_0_0_wnd_mfc::enable_control(int index, bool enabled)
{
    editor_dialog* d = dialog();
    if (gui_combo_box* b = d ? d->chooser(index) : nullptr)
        b->enable(enabled);
    else if (platform::window* c = d ? d->control(index) : nullptr)
        c->enable(enabled);
}

// For a value button the position is stored and its shown text displayed. For example, position 2
// on the medium button (18) sets positions[18] to 2 and shows entry 2; an out-of-range position is
// still stored but shows an empty text. Other indices take the position as a check state.
void dicom_printer_1_0_0_0_wnd_mfc::select_control(int index, int position)
{
    if (const value_list* list = list_of(index)) {
        positions[std::size_t(index)] = position;
        set_editor_control_text(dialog(), index,
                                position >= 0 && position < int(list->shown.size()) ? list->shown[std::size_t(position)]
                                                                                    : std::wstring());
        return;
    }
    set_editor_check_state(dialog(), index, position);
}

void dicom_printer_1_0_0_0_wnd_mfc::set_control_text(int index, const std::wstring& text)
{
    set_editor_control_text(dialog(), index, text);
}

// A value button answers its stored position; any other index answers its check state, -1 when it
// has none.
int dicom_printer_1_0_0_0_wnd_mfc::get_control_selection(int index)
{
    if (list_of(index))
        return index >= 0 && index < int(positions.size()) ? positions[std::size_t(index)] : -1;
    return editor_check_state(dialog(), index);
}

std::wstring dicom_printer_1_0_0_0_wnd_mfc::get_control_text(int index) { return editor_control_text(dialog(), index); }

void dicom_printer_1_0_0_0_wnd_mfc::focus_control(int index) { focus_editor_control(dialog(), index); }

// Only clicks count: OK runs on_ok, a value button opens its popup (a dismissed popup leaves the
// selection as it was), and any other click goes to on_check_clicked.
void dicom_printer_1_0_0_0_wnd_mfc::on_control_command(int code, int notification)
{
    if (notification != platform::bn::clicked)
        return;
    if (code == ok_button) {
        on_ok();
        return;
    }
    if (const value_list* list = list_of(code)) {
        editor_dialog* d = dialog();
        const int index = d ? d->track_choices(code, list->shown) : -1;
        if (index >= 0)
            select_control(code, index);
        return;
    }
    on_check_clicked(code);
}

void dicom_printer_1_0_0_0_wnd_mfc::on_escape()
{
    // Ends with IDCANCEL, so do_modal answers 0 and on_ok never runs.
    if (m_dialog)
        m_dialog->end_dialog(platform::id_cancel);
}

} // namespace vemi
