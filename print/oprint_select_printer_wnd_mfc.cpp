/*
 * Gives the printer selection its dialog side: the three choosers are plain controls whose lists
 * open as popups, while the chosen indices and the copies and font size lists are kept in members
 * and the printer list is read from the print manager on each call. set_control_state stores an
 * index and writes its entry's text into the control; get_control_state returns the stored index,
 * or the check box state read from the dialog. Clicks on the dialog's controls are routed to the
 * logic window's handlers, and do_modal resets the stored choices before each run.
 */
#include "print/oprint_select_printer_wnd_mfc.h"

#include "core/application.h"
#include "db/items/dicom_printer_base.h"
#include "graphics/print_manager.h"
#include "gui/gui_combo_box.h"
#include "platform/control_messages.h"
#include "preferences/editors/preset_editor_mfc.h"

namespace vemi {

std::shared_ptr<oprint_select_printer_wnd> create_select_printer_wnd(std::shared_ptr<application> app)
{
    return std::make_shared<oprint_select_printer_wnd_mfc>(std::move(app));
}

oprint_select_printer_wnd_mfc::~oprint_select_printer_wnd_mfc() = default;

const std::vector<editor_control>& oprint_select_printer_wnd_mfc::controls()
{
    using k = editor_control_kind;
    // Pairs each logic control code with its dialog resource id and kind; built once and shared by
    // every dialog.
    static const std::vector<editor_control> table = {
        {printer_label, 3512, k::label, nullptr},     {printer_chooser, 3508, k::chooser, nullptr},
        {properties_button, 3514, k::button, nullptr}, {copies_label, 3513, k::label, nullptr},
        {copies_chooser, 3509, k::chooser, nullptr},  {font_size_label, 3507, k::label, nullptr},
        {font_size_chooser, 3510, k::chooser, nullptr}, {original_check, 3511, k::check, nullptr},
        {print_button, 1, k::button, nullptr},        {cancel_button, 2, k::button, nullptr},
    };
    return table;
}

int oprint_select_printer_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // Cleared before each run, since on_init appends the choices again and would otherwise double
    // them.
    font_size_choices.clear();
    copies_choices.clear();
    // Every chooser starts without an entry until on_init or the user sets one.
    printer_choice = font_size_choice = copies_choice = -1;
    // The dialog is built before the run; its initialisation calls back into on_init, which fills
    // the controls.
    m_dialog = std::make_unique<editor_dialog>(template_id, controls(), *this);
    const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr), template_id);
    m_dialog.reset();
    // Only the end_run(1) of on_print yields 1; Cancel, Escape and closing yield 0.
    return result == 1 ? 1 : 0;
}

void oprint_select_printer_wnd_mfc::on_init()
{
    oprint_select_printer_wnd::on_init();
    dress_editor_dialog(get_application(), dialog());
}

void oprint_select_printer_wnd_mfc::set_control_text(int code, const std::wstring& text)
{
    set_editor_control_text(dialog(), code, text);
}

void oprint_select_printer_wnd_mfc::enable_control(int code, bool on)
{
    editor_dialog* d = dialog();
    // Choosers are combo boxes and are enabled through that type; other controls through their
    // window.
    if (gui_combo_box* b = d ? d->chooser(code) : nullptr)
        b->enable(on);
    else if (platform::window* c = d ? d->control(code) : nullptr)
        c->enable(on);
}

void oprint_select_printer_wnd_mfc::add_control_choice(int code, const std::wstring& text)
{
    // Printer entries are not stored here: control_choices reads them from the print manager.
    if (code == copies_chooser)
        copies_choices.push_back(text);
    else if (code == font_size_chooser)
        font_size_choices.push_back(text);
}

std::vector<std::wstring> oprint_select_printer_wnd_mfc::control_choices(int code)
{
    if (code == copies_chooser)
        return copies_choices;
    if (code == font_size_chooser)
        return font_size_choices;
    std::vector<std::wstring> names;
    if (code == printer_chooser) {
        const auto app = get_application();
        if (const auto manager = app ? app->get_print_manager() : nullptr)
            for (const auto& p : manager->get_dicom_printers())
                names.push_back(p ? p->name : std::wstring());
    }
    return names;
}

void oprint_select_printer_wnd_mfc::set_control_state(int code, int value)
{
    // The check box state lives only in the dialog, not in a member.
    if (code == original_check) {
        set_editor_check_state(dialog(), code, value);
        return;
    }
    int* choice = code == printer_chooser     ? &printer_choice
                  : code == copies_chooser    ? &copies_choice
                  : code == font_size_chooser ? &font_size_choice
                                              : nullptr;
    if (!choice)
        return;
    const std::vector<std::wstring> entries = control_choices(code);
    // Out of range values, including -1, are ignored and leave the previous choice, e.g. a saved
    // font size not in the table.
    if (value < 0 || value >= int(entries.size()))
        return;
    *choice = value;
    // The control shows the chosen entry's text, e.g. entry 0 of the copies chooser shows 1.
    set_editor_control_text(dialog(), code, entries[std::size_t(value)]);
}

int oprint_select_printer_wnd_mfc::get_control_state(int code)
{
    switch (code) {
    case printer_chooser: return printer_choice;
    case copies_chooser: return copies_choice;
    case font_size_chooser: return font_size_choice;
    // Codes without a stored state give -1.
    case original_check: return editor_check_state(dialog(), code);
    default: return -1;
    }
}

void oprint_select_printer_wnd_mfc::on_control_command(int code, int notification)
{
    // Only clicks are handled; every other notification is ignored.
    if (notification != platform::bn::clicked)
        return;
    switch (code) {
    case print_button: on_print(); break;
    case cancel_button: on_escape(); break;
    case properties_button: on_properties(); break;
    case printer_chooser:
    case copies_chooser:
    case font_size_chooser: {
        editor_dialog* d = dialog();
        // The popup returns the chosen entry or -1; without a dialog -1 is passed, which
        // on_chooser ignores.
        on_chooser(code, d ? d->track_choices(code, control_choices(code)) : -1);
        break;
    }
    default: break;
    }
}

void oprint_select_printer_wnd_mfc::on_escape()
{
    if (m_dialog)
        m_dialog->end_dialog(platform::id_cancel);
}

} // namespace vemi
