/*
 * Holds the logic of the printer selection window. on_init fills the font size chooser from a
 * fixed table and the copies chooser with 1 to 10, then takes the initial choices from the print
 * manager; chooser clicks keep Properties enabled only with a printer chosen and Print only when
 * all three choosers have an entry. on_print reads the choices back, returns without ending the
 * run when one is missing, and otherwise updates the print manager's default printer and
 * resolution setting, saving once if either changed. on_properties edits the chosen printer in its
 * own window and saves when its content changed.
 */
#include "print/oprint_select_printer_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/items/dicom_printer_base.h"
#include "graphics/print_manager.h"

#include <algorithm>

namespace vemi {

namespace {

// Table order is chooser order, so a size's index in it is its chooser entry.
constexpr int font_sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int copies_choices = 10;

} // namespace

// E.g. 14 points gives 5; 13 points, not in the table, gives -1.
int font_size_to_choice(int points)
{
    const auto found = std::find(std::begin(font_sizes), std::end(font_sizes), points);
    return found == std::end(font_sizes) ? -1 : int(found - std::begin(font_sizes));
}

int choice_to_font_size(int index)
{
    // E.g. index 0 gives 8 and index 16, one past the end, gives -1.
    return index >= 0 && index < int(std::size(font_sizes)) ? font_sizes[index] : -1;
}

oprint_select_printer_wnd::oprint_select_printer_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

oprint_select_printer_wnd::~oprint_select_printer_wnd() = default;

std::wstring oprint_select_printer_wnd::text(const char* key) const
{
    const auto app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void oprint_select_printer_wnd::on_init()
{
    set_text(text("DIAL_PRINT_SELECT_TITLE"));
    set_control_text(printer_label, text("DIAL_PRINT_SELECT_STATIC_PRINTER"));
    set_control_text(properties_button, text("DIAL_PRINT_SELECT_BUT_PROP"));
    set_control_text(copies_label, text("DIAL_PRINT_SELECT_STATIC_COPY"));
    set_control_text(original_check, text("DIAL_PRINT_SELECT_CHECK_ORIGINAL"));
    set_control_text(print_button, text("DIAL_PRINT_SELECT_BUT_PRINT"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    for (const int size : font_sizes)
        add_control_choice(font_size_chooser, std::to_wstring(size));
    for (int c = 1; c <= copies_choices; ++c)
        add_control_choice(copies_chooser, std::to_wstring(c));
    const auto app = get_application();
    if (const auto manager = app ? app->get_print_manager() : nullptr) {
        // A saved font size missing from the table gives -1, leaving the font chooser without an
        // entry and so Print disabled until the user picks a size.
        set_control_state(font_size_chooser, font_size_to_choice(manager->get_font_size()));
        set_control_state(printer_chooser, find_printer_choice(manager->get_default_dicom_printer()));
        // Entry 0 of the copies chooser is one copy.
        set_control_state(copies_chooser, 0);
        set_control_state(original_check, manager->get_original_resolution());
    }
    // Run after the states are set, so the buttons match the initial choices.
    update_buttons();
}

std::shared_ptr<db::dicom_printer_base> oprint_select_printer_wnd::get_selected_printer()
{
    const auto app = get_application();
    const auto manager = app ? app->get_print_manager() : nullptr;
    const int choice = get_control_state(printer_chooser);
    // The index is checked against the manager's current list, so a stale or -1 choice gives null.
    if (!manager || choice < 0 || choice >= int(manager->get_dicom_printers().size()))
        return nullptr;
    return manager->get_dicom_printers()[std::size_t(choice)];
}

int oprint_select_printer_wnd::find_printer_choice(const std::shared_ptr<db::dicom_printer_base>& p)
{
    const auto app = get_application();
    const auto manager = app ? app->get_print_manager() : nullptr;
    if (!manager || !p)
        return -1;
    const auto& list = manager->get_dicom_printers();
    const auto found = std::find(list.begin(), list.end(), p);
    // Printers are matched by pointer, not by content.
    return found == list.end() ? -1 : int(found - list.begin());
}

void oprint_select_printer_wnd::update_print_button()
{
    enable_control(print_button, get_control_state(printer_chooser) != -1 &&
                                     get_control_state(copies_chooser) != -1 &&
                                     get_control_state(font_size_chooser) != -1);
}

void oprint_select_printer_wnd::update_buttons()
{
    enable_control(properties_button, get_control_state(printer_chooser) != -1);
    update_print_button();
}

void oprint_select_printer_wnd::on_chooser(int code, int chosen)
{
    // -1 means the popup closed without a choice; the previous choice stays.
    if (chosen < 0)
        return;
    set_control_state(code, chosen);
    // Only the printer choice also decides whether Properties is enabled.
    if (code == printer_chooser)
        update_buttons();
    else
        update_print_button();
}

void oprint_select_printer_wnd::on_print()
{
    const int c = get_control_state(copies_chooser);
    const int f = get_control_state(font_size_chooser);
    printer = get_selected_printer();
    font_size = choice_to_font_size(f);
    // Entry 0 means one copy, so the index is shifted by one; -1 stays -1.
    copies = c == -1 ? -1 : c + 1;
    // Only a check state of exactly 1 counts as on.
    original_resolution = get_control_state(original_check) == 1 ? 1 : 0;
    // The window stays open here, though the fields above already hold the partial choice.
    if (!printer || font_size == -1 || copies == -1)
        return;
    const auto app = get_application();
    if (const auto manager = app ? app->get_print_manager() : nullptr) {
        bool changed = false;
        if (manager->get_original_resolution() != original_resolution) {
            manager->set_original_resolution(original_resolution);
            changed = true;
        }
        if (manager->get_default_dicom_printer() != printer) {
            manager->set_default_dicom_printer(printer);
            changed = true;
        }
        // One save covers both changes; nothing is saved when neither changed.
        if (changed)
            manager->save_settings(nullptr);
    }
    end_run(1);
}

void oprint_select_printer_wnd::on_properties()
{
    const auto p = get_selected_printer();
    const auto app = get_application();
    const auto manager = app ? app->get_print_manager() : nullptr;
    if (!p || !manager)
        return;
    const auto editor = app->create_dicom_printer_wnd(p, &manager->get_dicom_printers(), 1);
    if (!editor)
        return;
    // A snapshot of the printer before editing, to tell afterwards whether the editor changed
    // anything.
    const auto before = std::static_pointer_cast<db::dicom_printer_base>(p->clone_tree(false, false));
    const int result = editor->do_modal(shared_from_this());
    if (result == 1 && before && !p->same_content(*before)) {
        // Re-applies the same choice so the chooser shows the printer's edited entry, such as a
        // new name.
        set_control_state(printer_chooser, get_control_state(printer_chooser));
        // Saved only when the editor ended with 1 and the content differs from the snapshot.
        manager->save_settings(nullptr);
    }
}

} // namespace vemi
