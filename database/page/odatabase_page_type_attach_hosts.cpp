/*
 * Binds the attach wizard and its pages to item-table dialogs. table_of gives, for each dialog
 * template, the items of its dialog as index, control id and kind. The wizard's dialog runs
 * modally and routes Back and Next clicks, and make_pages builds the seven pages, each holding a
 * reference to the wizard, then creates each page inside it. The host templates forward every item
 * operation of a page's logic class to its dialog; with no dialog they do nothing or return an
 * empty value (-1 for check states). The select hosts also wire the data grid to the logic class
 * through callbacks, and a maker at the end builds the wizard.
 */
#include "database/page/odatabase_page_type_attach_hosts.h"

#include "core/application.h"
#include "database/page/dial_database_page_type_modify.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "gui/gui_theme_preference_panel.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/message.h"

#include <type_traits>

namespace vemi {

using kind = dial_database_page_type_item_table::kind;
using entry = dial_database_page_type_item_table::entry;

namespace {

// Each entry maps a logic item index to a dialog control id and its kind; an unknown template
// gives an empty table.
std::vector<entry> table_of(int template_id)
{
    switch (template_id) {
    // The wizard: item 1 is the Back button (2359) and item 2 the Next button (2360), matching the
    // ids do_modal handles.
    case 2110: return {{1, 2359, kind::button}, {2, 2360, kind::button}};
    case 2111: return {{0, 1007, kind::radio}, {1, 1008, kind::radio}, {2, 2362, kind::grid}};
    case 2112:
        return {{0, 1065, kind::label}, {1, 2467, kind::label}, {2, 1007, kind::radio}, {3, 1008, kind::radio},
                {4, 1027, kind::edit},  {5, 2466, kind::edit},  {6, 2032, kind::grid}};
    case 2113:
        return {{0, 1065, kind::label}, {1, 2467, kind::label}, {2, 2355, kind::label}, {3, 1068, kind::label},
                {4, 2136, kind::label}, {5, 1027, kind::edit},  {6, 2466, kind::edit},  {7, 2356, kind::edit},
                {8, 2358, kind::edit},  {9, 2128, kind::edit},  {10, 1007, kind::radio}, {11, 1008, kind::radio},
                {12, 2033, kind::grid}};
    // The patient page starts with its title at index 1, followed by the shared patient field
    // entries.
    case 2114: {
        std::vector<entry> t{{1, 1031, kind::label}};
        const auto fields = patient_field_entries();
        t.insert(t.end(), fields.begin(), fields.end());
        return t;
    }
    case 2115:
    // Study and series pages share one layout and differ only in the labels and edits at indexes
    // 4, 5, 9 and 10. For example, 2115 gives index 9 control 2356, and 2116 gives 2353.
    case 2116: {
        const bool study = template_id == 2115;
        return {{1, 1031, kind::label},
                {2, 2345, kind::label},
                {3, 2347, kind::label},
                {4, study ? 2355 : 2351, kind::label},
                {5, study ? 2357 : 2352, kind::label},
                {6, 2136, kind::label},
                {7, 2050, kind::date},
                {8, 2051, kind::time},
                {9, study ? 2356 : 2353, kind::edit},
                {10, study ? 2358 : 2354, kind::edit},
                {11, 2128, kind::edit}};
    }
    case 2117: return {{0, 1031, kind::label}, {1, 2015, kind::label}};
    default: return {};
    }
}

gui_theme* current_theme(const std::shared_ptr<application>& app)
{
    return app ? app->get_current_theme() : nullptr;
}

void theme_page(const std::shared_ptr<application>& app, dial_database_page_type_item_table* d)
{
    // Pages take the preference panel's dialog part of the theme; the wizard and the select pages
    // use general_100 instead.
    gui_theme* theme = current_theme(app);
    if (d && theme && theme->preference_panel && theme->preference_panel->dialog_part)
        d->set_theme(theme->preference_panel->dialog_part);
}

} // namespace

// ---- the wizard ----

odatabase_page_type_attach_main_wnd_mfc::~odatabase_page_type_attach_main_wnd_mfc() = default;

dial_database_page_type_item_table* odatabase_page_type_attach_main_wnd_mfc::dialog() const
{
    return dynamic_cast<dial_database_page_type_item_table*>(get_dialog());
}

int odatabase_page_type_attach_main_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // The dialog lives on this stack frame only for the modal run.
    dial_database_page_type_item_table d(template_id, table_of(template_id));
    d.on_click = [this](int id) {
        switch (id) {
        case 2360: go_next(); return true;
        case 2359: go_back(); return true;
        // Control 1 is swallowed so that pressing Return does not close the wizard.
        case 1: return true; // Return does not close the wizard
        // Control 2 ends the wizard with result 2; other ids return false and are left to the
        // dialog.
        case 2: end_modal(2); return true;
        default: return false;
        }
    };
    const int result = run_modal_in(parent, d, resource_module(nullptr), template_id);
    // Once the modal loop returns, every page's window is destroyed, while the page objects
    // themselves remain.
    for (int i = 0; i < page_count; ++i)
        if (const auto p = page(i))
            p->destroy_window();
    return result;
}

void odatabase_page_type_attach_main_wnd_mfc::on_init()
{
    const auto& app = get_application();
    auto* d = dialog();
    // The icon is loaded twice: once to test it and once to send it.
    if (d && app && app->load_application_icon())
        platform::send_message(d->handle(), platform::wm::set_icon, 1, app->load_application_icon());
    // The base on_init runs after the icon is set and before the theme is applied.
    odatabase_page_type_attach_main_wnd::on_init();
    if (gui_theme* theme = current_theme(app); d && theme && theme->general_100)
        d->set_theme(theme->general_100);
}

void odatabase_page_type_attach_main_wnd_mfc::make_pages()
{
    const auto& app = get_application();
    // The concrete wizard is cast to the logic type that pages take; pages keep it only as a weak
    // reference, so they do not keep the wizard alive.
    const auto self = std::dynamic_pointer_cast<odatabase_page_type_attach_main_wnd>(shared_from_this());
    select_patient = std::make_shared<odatabase_page_type_attach_select_patient_wnd_mfc>(app, self);
    select_study = std::make_shared<odatabase_page_type_attach_select_study_wnd_mfc>(app, self);
    select_series = std::make_shared<odatabase_page_type_attach_select_series_wnd_mfc>(app, self);
    create_patient = std::make_shared<odatabase_page_type_attach_create_patient_wnd_mfc>(app, self);
    create_study = std::make_shared<odatabase_page_type_attach_create_study_wnd_mfc>(app, self);
    create_series = std::make_shared<odatabase_page_type_attach_create_series_wnd_mfc>(app, self);
    final = std::make_shared<odatabase_page_type_attach_final_wnd_mfc>(app, self);
    // All seven pages are built before any is created, so each create_page runs with every page
    // member already set.
    const std::shared_ptr<odatabase_page_type_attach_base_page_wnd> made[] = {
        select_patient, select_study, select_series, create_patient, create_study, create_series, final};
    for (const auto& p : made)
        p->create_page(self);
}

void odatabase_page_type_attach_main_wnd_mfc::move_item(int item, double x, double y, double cx, double cy)
{
    auto* d = dialog();
    platform::window* c = d ? d->control(item) : nullptr;
    // Positions are truncated to whole pixels, and the z-order stays as it is.
    if (c && c->is_window())
        c->set_position(int(x), int(y), int(cx), int(cy), platform::swp_no_zorder);
}

bool odatabase_page_type_attach_main_wnd_mfc::get_item_rect(int item, wnd_rect& out)
{
    auto* d = dialog();
    platform::window* c = d ? d->control(item) : nullptr;
    if (!c || !c->is_window())
        return false;
    // The rectangle's top-left corner is converted from screen to dialog client coordinates; width
    // and height are kept as measured.
    const platform::rect r = c->window_rect();
    const platform::point p = d->screen_to_client({r.left, r.top});
    out = {double(p.x), double(p.y), double(r.width()), double(r.height())};
    return true;
}

void odatabase_page_type_attach_main_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    if (auto* d = dialog())
        d->set_item_text(item, text);
}

std::wstring odatabase_page_type_attach_main_wnd_mfc::get_item_text(int item)
{
    auto* d = dialog();
    return d ? d->get_item_text(item) : std::wstring();
}

void odatabase_page_type_attach_main_wnd_mfc::focus_item(int item)
{
    if (auto* d = dialog())
        d->focus_item(item);
}

void odatabase_page_type_attach_main_wnd_mfc::enable_item(int item, bool enable)
{
    if (auto* d = dialog())
        d->enable_item(item, enable);
}

// ---- the create pages ----

template <class Logic>
dial_database_page_type_item_table* odatabase_page_type_attach_create_host<Logic>::dialog() const
{
    return dynamic_cast<dial_database_page_type_item_table*>(this->get_dialog());
}

template <class Logic>
int odatabase_page_type_attach_create_host<Logic>::create_page(const std::shared_ptr<base_wnd>& wizard)
{
    // The table comes from the logic class's template id, so one host template serves all three
    // create pages.
    auto d = std::make_unique<dial_database_page_type_item_table>(Logic::template_id, table_of(Logic::template_id));
    if constexpr (std::is_same_v<Logic, odatabase_page_type_attach_create_patient_wnd>) {
        // The raw pointer is taken before d is moved into create_in, so the handler can still
        // reach the dialog.
        auto* raw = d.get();
        d->on_combo_click = [this, raw](int index) {
            if (index != Logic::sex_combo)
                return;
            // Only clicks on the sex combo open the menu. A result of 0 (no choice) changes
            // nothing, and any other command goes to choose_sex.
            if (const int chosen = raw->track_combo_menu(index, this->sex_texts(), Logic::first_sex_command))
                this->choose_sex(chosen);
        };
    }
    // Made as a hidden child of the wizard, with the resource module for the template.
    return this->create_in(wizard, std::move(d), 0, false, resource_module(nullptr), Logic::template_id);
}

template <class Logic>
void odatabase_page_type_attach_create_host<Logic>::on_init()
{
    // The title is made bold before the logic's on_init sets its text, and the theme is applied
    // after the fields are filled.
    if (auto* d = dialog())
        d->make_bold(Logic::title);
    Logic::on_init();
    theme_page(this->get_application(), dialog());
}

template <class Logic>
void odatabase_page_type_attach_create_host<Logic>::set_item_text(int item, const std::wstring& text)
{
    if (auto* d = dialog())
        d->set_item_text(item, text);
}

template <class Logic>
std::wstring odatabase_page_type_attach_create_host<Logic>::get_item_text(int item)
{
    auto* d = dialog();
    return d ? d->get_item_text(item) : std::wstring();
}

template <class Logic>
void odatabase_page_type_attach_create_host<Logic>::focus_item(int item)
{
    if (auto* d = dialog())
        d->focus_item(item);
}

template <class Logic>
void odatabase_page_type_attach_create_host<Logic>::set_item_has_value(int item, int value)
{
    // Has-value flags map onto the dialog's check state for date and time controls.
    if (auto* d = dialog())
        d->set_item_check(item, value);
}

template <class Logic>
int odatabase_page_type_attach_create_host<Logic>::get_item_has_value(int item)
{
    auto* d = dialog();
    return d ? d->get_item_check(item) : -1;
}

template <class Logic>
void odatabase_page_type_attach_create_host<Logic>::set_item_value(int item, const core::date_time& value)
{
    if (auto* d = dialog())
        d->set_item_value(item, value);
}

template <class Logic>
core::date_time odatabase_page_type_attach_create_host<Logic>::get_item_value(int item)
{
    auto* d = dialog();
    return d ? d->get_item_value(item) : core::date_time();
}

template <class Logic>
void odatabase_page_type_attach_create_host<Logic>::enable_item(int item, bool enable)
{
    if (auto* d = dialog())
        d->enable_item(item, enable);
}

// The member definitions live in this file, so the three create hosts are instantiated explicitly
// here.
template class odatabase_page_type_attach_create_host<odatabase_page_type_attach_create_patient_wnd>;
template class odatabase_page_type_attach_create_host<odatabase_page_type_attach_create_study_wnd>;
template class odatabase_page_type_attach_create_host<odatabase_page_type_attach_create_series_wnd>;

// ---- the final page ----

odatabase_page_type_attach_final_wnd_mfc::~odatabase_page_type_attach_final_wnd_mfc() = default;

// The final page gets its own table and no click handler.
int odatabase_page_type_attach_final_wnd_mfc::create_page(const std::shared_ptr<base_wnd>& wizard)
{
    auto d = std::make_unique<dial_database_page_type_item_table>(template_id, table_of(template_id));
    return create_in(wizard, std::move(d), 0, false, resource_module(nullptr), template_id);
}

void odatabase_page_type_attach_final_wnd_mfc::on_init()
{
    // The same order as the create hosts: bold title, the page's texts, then the theme.
    auto* d = dynamic_cast<dial_database_page_type_item_table*>(get_dialog());
    if (d)
        d->make_bold(title);
    odatabase_page_type_attach_final_wnd::on_init();
    theme_page(get_application(), d);
}

void odatabase_page_type_attach_final_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    if (auto* d = dynamic_cast<dial_database_page_type_item_table*>(get_dialog()))
        d->set_item_text(item, text);
}

std::wstring odatabase_page_type_attach_final_wnd_mfc::get_item_text(int item)
{
    auto* d = dynamic_cast<dial_database_page_type_item_table*>(get_dialog());
    return d ? d->get_item_text(item) : std::wstring();
}

// ---- the select pages ----

// kept apart: the forwarders below and the create pages' ones serve item
// operations that their logic classes name differently.

template <class Logic>
dial_database_page_type_item_table* odatabase_page_type_attach_select_host<Logic>::dialog() const
{
    return dynamic_cast<dial_database_page_type_item_table*>(this->get_dialog());
}

template <class Logic>
gui_datagrid* odatabase_page_type_attach_select_host<Logic>::grid_control() const
{
    auto* d = dialog();
    return d ? d->grid(Logic::list) : nullptr;
}

template <class Logic>
int odatabase_page_type_attach_select_host<Logic>::create_page(const std::shared_ptr<base_wnd>& wizard)
{
    // Controls 1007 and 1008 are the two radio buttons of the select tables; 1007 chooses true,
    // 1008 false, and other clicks go to the dialog.
    auto d = std::make_unique<dial_database_page_type_item_table>(Logic::template_id, table_of(Logic::template_id));
    d->on_click = [this](int id) {
        if (id != 1007 && id != 1008)
            return false;
        this->choose(id == 1007);
        return true;
    };
    return this->create_in(wizard, std::move(d), 0, false, resource_module(nullptr), Logic::template_id);
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::on_init()
{
    auto* d = dialog();
    gui_datagrid* g = grid_control();
    // The grid is set up only when it has both header and body windows; the logic's on_init and
    // the theme still run when it does not.
    if (d && g && g->header && g->body) {
        // Only patient selection, or a class derived from it, gets the filter band row and its
        // edit callback.
        constexpr bool filtered = std::is_base_of_v<odatabase_page_type_attach_select_patient_wnd, Logic>;
        g->has_border = 1;
        g->layout();
        g->header->send_message(platform::wm::set_font, platform::wparam(&d->bold_font()), 1);
        const platform::font& body_font = d->dialog_font();
        g->body->send_message(platform::wm::set_font, platform::wparam(&body_font), 1);
        if constexpr (filtered)
            g->show_band_row();
        // The body list is emptied once when it first switches to virtual rows, so no real list
        // items remain beside the rows drawn on demand.
        if (!g->virtual_rows) {
            g->body->send_message(platform::lb::reset_content);
            g->virtual_rows = 1;
        }
        g->set_selection_mode(0);
        // The static callbacks below reach the logic object only through user_data, so it must
        // stay valid for as long as the grid can call them.
        g->user_data = static_cast<Logic*>(this);
        g->get_row_count = [](gui_datagrid* grid) {
            return int(static_cast<Logic*>(grid->user_data)->rows().size());
        };
        g->fill_cell = [](gui_datagrid* grid, int row, datagrid_item_info* cell) {
            // Cells without a column are left untouched; an empty text also marks the cell as
            // empty.
            if (!cell || !cell->column)
                return;
            cell->text = static_cast<Logic*>(grid->user_data)->cell_text(row, cell->column->key);
            cell->empty = cell->text.empty() ? 1 : 0;
        };
        g->sort_rows = [](gui_datagrid* grid, int key, int direction) {
            static_cast<Logic*>(grid->user_data)->sort(key, direction);
        };
        if constexpr (filtered)
            g->band_text_edited = [](gui_datagrid* grid, int key, std::wstring& text) {
                return static_cast<Logic*>(grid->user_data)->apply_filter(key, text);
            };
        const double s = this->get_scale();
        // Row, header and band heights share one value scaled from 20. For example, scale 1.5
        // gives 30.
        const int h = int(20 * s);
        g->set_row_height(h);
        g->set_header_height(h);
        g->band_height = h;
        g->relayout();
        // Edit items with an index below the list are disabled at start; the table decides which
        // items are edits.
        for (int item = 0; item < Logic::list; ++item)
            if (const entry* e = d->find(item); e && e->what == kind::edit)
                d->enable_item(item, false);
    }
    // The logic's on_init runs after the grid callbacks are in place, so the columns it adds and
    // the rows it counts go through them.
    Logic::on_init();
    gui_theme* theme = current_theme(this->get_application());
    if (d && theme && theme->general_100) {
        d->set_theme(theme->general_100);
        // The datagrid skin is applied only when the theme has one and the grid exists.
        if (gui_theme_datagrid* skin = theme->general_100->get_datagrid(); skin && g)
            apply_datagrid_skin(*g, *skin);
    }
}

template <class Logic>
int odatabase_page_type_attach_select_host<Logic>::add_list_column(const std::wstring& title, int width,
                                                                     bool filterable, int editor)
{
    gui_datagrid* g = grid_control();
    // 0 means no column was added; the caller gets the same 0 when the grid rejects the column.
    if (!g || !g->is_window())
        return 0;
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = title;
    column->width = width;
    column->min_width = 20;
    column->align = 0;
    column->band_enabled = filterable ? 1 : 0;
    column->band_editor = std::uint8_t(editor);
    // A key of 0 leaves the column with the unique_ptr, which frees it on return.
    const int key = g->add_column(column.get());
    // Released only on success, since the grid keeps the pointer from then on.
    if (key)
        column.release(); // the grid owns it now
    return key;
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::sync_list(int /*item*/)
{
    // The item argument is ignored; the page has a single grid, so the row count is synced and
    // everything redrawn.
    if (gui_datagrid* g = grid_control(); g && g->is_window()) {
        g->sync_row_count();
        g->redraw_all();
    }
}

template <class Logic>
int odatabase_page_type_attach_select_host<Logic>::get_selected_row()
{
    gui_datagrid* g = grid_control();
    // -1 when there is no grid or no body.
    return g && g->body ? g->body->single_selected_row() : -1;
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::select_row(int row)
{
    if (gui_datagrid* g = grid_control(); g && g->body) {
        // The grid is redrawn as well, since its rows are drawn by the grid.
        g->body->send_message(platform::lb::set_cur_sel, platform::wparam(row));
        g->redraw_all();
    }
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::set_item_text(int item, const std::wstring& text)
{
    if (auto* d = dialog())
        d->set_item_text(item, text);
}

template <class Logic>
std::wstring odatabase_page_type_attach_select_host<Logic>::get_item_text(int item)
{
    auto* d = dialog();
    return d ? d->get_item_text(item) : std::wstring();
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::set_item_focus(int item)
{
    if (auto* d = dialog())
        d->focus_item(item);
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::set_item_check(int item, int state)
{
    if (auto* d = dialog())
        d->set_item_check(item, state);
}

template <class Logic>
int odatabase_page_type_attach_select_host<Logic>::get_item_check(int item)
{
    auto* d = dialog();
    return d ? d->get_item_check(item) : -1;
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::enable_item(int item, bool enable)
{
    if (auto* d = dialog())
        d->enable_item(item, enable);
}

template <class Logic>
void odatabase_page_type_attach_select_host<Logic>::show_item(int item, bool show)
{
    if (auto* d = dialog())
        d->show_item(item, show);
}

template <class Logic>
int odatabase_page_type_attach_select_host<Logic>::get_sort_state(int& key, int& ascending)
{
    gui_datagrid* g = grid_control();
    // Returns 0, leaving key and ascending untouched, when there is no grid or no sort key is set
    // (key 0).
    if (!g || !g->sort_key)
        return 0;
    key = g->sort_key;
    // Any nonzero direction is reported as 1.
    ascending = g->sort_direction ? 1 : 0;
    return 1;
}

// As with the create hosts, the three select hosts are instantiated here because their members are
// defined in this file.
template class odatabase_page_type_attach_select_host<odatabase_page_type_attach_select_patient_wnd>;
template class odatabase_page_type_attach_select_host<odatabase_page_type_attach_select_study_wnd>;
template class odatabase_page_type_attach_select_host<odatabase_page_type_attach_select_series_wnd>;

odatabase_page_type_attach_select_patient_wnd_mfc::~odatabase_page_type_attach_select_patient_wnd_mfc() = default;

void odatabase_page_type_attach_select_patient_wnd_mfc::show_item(int item, bool show)
{
    // After the list is shown, the ID column's popup is shown too; hiding the list or showing
    // other items does not do this.
    odatabase_page_type_attach_select_host::show_item(item, show);
    if (item == list && show)
        if (gui_datagrid* g = this->grid_control(); g && g->is_window())
            g->show_column_popup(id_column);
}

std::wstring odatabase_page_type_attach_select_patient_wnd_mfc::get_filter_text(int key)
{
    // Only the ID and name columns keep filter text; any other key gives an empty string.
    if (key == id_column)
        return m_id_filter;
    if (key == name_column)
        return m_name_filter;
    return {};
}

void odatabase_page_type_attach_select_patient_wnd_mfc::set_filter_text(int key, const std::wstring& text)
{
    gui_datagrid* g = this->grid_control();
    gui_datagrid_col_info* column = g ? g->find_column(key) : nullptr;
    // An unknown column key changes nothing, not even the stored filters.
    if (!column)
        return;
    // The band shows the new text before it is stored, and the ID column's popup is shown again
    // whichever column changed.
    column->band_text = text;
    g->redraw_all();
    g->show_column_popup(id_column);
    if (key == id_column)
        m_id_filter = text;
    else if (key == name_column)
        m_name_filter = text;
}

// ---- maker ----

std::shared_ptr<odatabase_page_type_attach_main_wnd> create_attach_main_wnd(
    const std::shared_ptr<application>& app, const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
    const std::shared_ptr<node>& source, std::int32_t study_root, std::int32_t notify)
{
    // Callers get the logic interface, while the object built is always the dialog-bound wizard.
    return std::make_shared<odatabase_page_type_attach_main_wnd_mfc>(app, items, source, study_root, notify);
}

} // namespace vemi
