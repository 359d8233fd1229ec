/*
 * Implements the toolbar's control operations on its dialog. Each operation gets the dialog
 * through toolbar_dialog and acts on a button (indexes 0 to 8), the Preference Set box or its
 * label, and does nothing when the dialog or control has no window. The box's entries and
 * selection live in m_entries and m_selected: add_entry and clear_entries change only that list,
 * while select_entry also writes the chosen entry's text into the box. Popups are platform menus
 * tracked with return_cmd, so the chosen command id goes back to the caller, 0 when dismissed.
 */
#include "database/page/odatabase_page_type_toolbar_wnd_mfc.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/menu/placeholder_items.h"
#include "core/text/localisation_table.h"
#include "database/page/dial_database_page_type_toolbar.h"
#include "database/page/dial_database_page_type_toolbar_find_files.h"
#include "gui/bitmap.h"
#include "gui/gui_menu.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "gui/native_menus.h"
#include "platform/common_dialogs.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace vemi {

std::shared_ptr<odatabase_page_type_toolbar_wnd> create_toolbar_wnd(const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_toolbar_wnd_mfc>(app);
}

odatabase_page_type_toolbar_wnd_mfc::~odatabase_page_type_toolbar_wnd_mfc() = default;

int odatabase_page_type_toolbar_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, bool show)
{
    // Without a parent the dialog is built at scale 1.0.
    const double scale = parent ? parent->get_scale() : 1.0;
    return create_in(parent, std::make_unique<dial_database_page_type_toolbar>(*this, scale), 0, show,
                     resource_module(nullptr), dial_database_page_type_toolbar::template_id);
}

dial_database_page_type_toolbar* odatabase_page_type_toolbar_wnd_mfc::toolbar_dialog() const
{
    // Null when there is no dialog or it is of another type; every caller here checks for that.
    return dynamic_cast<dial_database_page_type_toolbar*>(get_dialog());
}

void odatabase_page_type_toolbar_wnd_mfc::on_init()
{
    odatabase_page_type_toolbar_wnd::on_init();
    // Order: base initialisation, then the theme, then the dialog's layout.
    apply_theme();
    if (auto* d = toolbar_dialog())
        d->layout();
}

void odatabase_page_type_toolbar_wnd_mfc::apply_theme()
{
    auto* d = toolbar_dialog();
    const auto app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    // Nothing is themed without a dialog, a current theme or its database part.
    if (!d || !theme || !theme->database)
        return;
    gui_theme_database* part = theme->database;
    if (part->dialog_part)
        d->set_theme(part->dialog_part);
    // Button i takes image set button_images[i]; a button without a window is skipped and the
    // index still advances, so the pairing stays aligned.
    for (std::size_t i = 0; i < dial_database_page_type_toolbar::button_images.size(); ++i) {
        alpha_button& b = d->button(int(i));
        if (!b.is_window())
            continue;
        b.set_images(part->get_button_images(dial_database_page_type_toolbar::button_images[i], get_scale()));
        // The part's second colour is the text's, its first the disabled text's.
        b.text_color = platform::colorref(part->values[1]);
        b.disabled_text_color = platform::colorref(part->values[0]);
    }
    gui_combo_box& box = d->box();
    if (box.is_window()) {
        if (part->dialog_part)
            box.set_theme(part->dialog_part);
        // Each button goes in at the front, so after the loop image 21's button is first and image
        // 20's second.
        for (int image : {20, 21}) {
            auto button = std::make_unique<gui_combo_button>();
            button->set_images(part->get_button_images(image, get_scale()));
            box.items.insert(box.items.begin(), std::move(button));
        }
        box.rebuild_skin();
    }
    if (d->label().is_window() && part->dialog_part)
        d->label().set_theme(part->dialog_part);
}

void odatabase_page_type_toolbar_wnd_mfc::enable_control(int index, bool enable)
{
    auto* d = toolbar_dialog();
    if (!d)
        return;
    // An index outside 0 to 8 that is neither the box's nor a windowed control is ignored.
    if (index >= 0 && index <= 8 && d->button(index).is_window())
        d->button(index).enable(enable);
    else if (index == box_index && d->box().is_window())
        d->box().enable(enable);
}

void odatabase_page_type_toolbar_wnd_mfc::select_entry(int index, int entry)
{
    if (index != box_index)
        return;
    // The index is stored even when out of range; the box then shows empty text, e.g. entry 3 with
    // two entries clears it.
    m_selected = entry;
    const std::wstring text =
        (entry >= 0 && entry < int(m_entries.size())) ? m_entries[std::size_t(entry)] : std::wstring();
    if (auto* d = toolbar_dialog(); d && d->box().is_window())
        d->box().set_text(text);
}

void odatabase_page_type_toolbar_wnd_mfc::add_entry(int index, const std::wstring& text)
{
    // Only the list changes; the box's shown text changes through select_entry.
    if (index == box_index)
        m_entries.push_back(text);
}

void odatabase_page_type_toolbar_wnd_mfc::clear_entries(int index)
{
    if (index != box_index)
        return;
    m_entries.clear();
    // -1 means no entry is selected, so the popup checks none.
    m_selected = -1;
}

void odatabase_page_type_toolbar_wnd_mfc::set_control_text(int index, const std::wstring& text)
{
    auto* d = toolbar_dialog();
    if (!d)
        return;
    if (index >= 0 && index <= 8 && d->button(index).is_window())
        d->button(index).set_text(text);
    else if (index == label_index && d->label().is_window())
        d->label().set_text(text);
}

void odatabase_page_type_toolbar_wnd_mfc::show_menu(const std::shared_ptr<menu>& m)
{
    const auto app = get_application();
    auto* d = toolbar_dialog();
    if (!m || !app || !d)
        return;
    add_placeholder_menu_items(*app, m);
    const platform::point at = platform::get_cursor_pos();
    // The menu opens at the mouse position, owned by the dialog's window.
    show_model_menu(*m, 0, at.x, at.y, d->handle());
}

void odatabase_page_type_toolbar_wnd_mfc::on_box_clicked(int pressed)
{
    auto* d = toolbar_dialog();
    // The chooser ignores its `selected` argument and checks the entry at m_selected instead. Item
    // ids are first_entry_command plus the entry's index, e.g. the third entry is 46002, and the
    // tracked id is the answer.
    on_preference_box(pressed, [this, d](const std::list<std::wstring>& entries, int /*selected*/) {
        if (!d)
            return 0;
        platform::menu popup;
        int i = 0;
        for (const auto& text : entries) {
            // The sets' names are the users' own.
            popup.append_string(first_entry_command + i, literal_menu_text(text),
                                i == m_selected ? platform::mf::checked : 0u);
            ++i;
        }
        const platform::rect box = d->box().window_rect();
        // The popup opens at the box's top-left corner.
        return popup.track(platform::tpm::return_cmd, box.left, box.top, d->handle());
    });
}

void odatabase_page_type_toolbar_wnd_mfc::choose_import_files(std::list<std::wstring>& paths)
{
    auto* d = toolbar_dialog();
    if (!d)
        return;
    platform::menu popup;
    popup.append_string(import_files_command, m_localisation ? (*m_localisation)["DB_TB_MENU_IMPORT_FILE"] : L"");
    popup.append_string(import_folder_command, m_localisation ? (*m_localisation)["DB_TB_MENU_IMPORT_DIR"] : L"");
    const platform::point at = platform::get_cursor_pos();
    const int chosen = popup.track(platform::tpm::return_cmd, at.x, at.y, d->handle());
    // A dismissed popup returns before the list is cleared, so `paths` keeps what it held.
    if (chosen == 0)
        return;
    // From here on the list starts empty; an empty folder answer leaves it empty.
    paths.clear();
    namespace cd = platform::common_dialogs;
    if (chosen == import_folder_command) {
        cd::request r;
        r.what = cd::kind::folder;
        r.owner = d->handle();
        r.title = L"Select a directory:";
        const std::wstring folder = cd::choose_folder(r);
        if (!folder.empty())
            find_files_in_folder(paths, folder);
    } else if (chosen == import_files_command) {
        cd::request r;
        r.what = cd::kind::open_files;
        r.owner = d->handle();
        r.initial_name = L"*.dcm;*.dic;*.dicom;*.tcl";
        r.filter = m_localisation ? (*m_localisation)["DB_TB_IMPORT_FILE_TYPE"] : L"";
        const std::vector<std::wstring> chosen_paths = cd::open_files(r);
        if (const auto app = get_application())
            expand_dicomdirs(*app, std::list<std::wstring>(chosen_paths.begin(), chosen_paths.end()), paths);
    }
}

int odatabase_page_type_toolbar_wnd_mfc::find_files_in_folder(std::list<std::wstring>& paths,
                                                              const std::wstring& folder)
{
    // Cleared first, so the dialog fills an empty list.
    paths.clear();
    auto* d = toolbar_dialog();
    dial_database_page_type_toolbar_find_files dialog(get_application());
    dialog.set_folder(folder);
    dialog.set_result_list(&paths);
    // The dialog writes into `paths` through the result-list pointer while it runs, uses the
    // window's font size, and is owned by the toolbar dialog when there is one.
    const std::intptr_t result = dialog.do_modal_with_font(dial_database_page_type_toolbar_find_files::template_id,
                                                           d ? d->handle() : platform::window_handle{}, L"",
                                                           std::uint16_t(get_font_size()));
    // Any end other than 1 discards what the dialog collected.
    if (result != 1)
        paths.clear();
    // Answers 1 whatever the dialog's result.
    return 1;
}

} // namespace vemi
