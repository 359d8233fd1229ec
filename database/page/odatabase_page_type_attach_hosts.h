/*
 * Binds the attach wizard and its pages to concrete dialogs. Each host overrides the virtual item
 * operations that its logic base declares, so the base classes' navigation and attach code runs
 * against real controls. The create and select hosts are templates over their logic class, so each
 * set of pages shares one implementation through aliases. The patient select page derives once
 * more to add filter text and its own show_item. create_attach_main_wnd only builds the wizard;
 * the caller still runs it, for example through do_modal.
 */
#pragma once

// The attach wizard and its seven pages on their dialogs: each host builds
// its dialog from its template's table of controls and forwards the item
// operations to it.  GUI thread only.

#include "database/page/odatabase_page_type_attach_create_page_wnd.h"
#include "database/page/odatabase_page_type_attach_main_wnd.h"
#include "database/page/odatabase_page_type_attach_select_patient_wnd.h"

#include <memory>

namespace vemi {

// Only pointers to these types appear here, so forward declarations are enough and their headers
// stay out of every includer.
class dial_database_page_type_item_table;
class gui_datagrid;

// The wizard on its dialog (template 2110): Back 2359 and Next 2360.
class odatabase_page_type_attach_main_wnd_mfc : public odatabase_page_type_attach_main_wnd
{
public:
    // The dialog resource this host builds its window from.
    static constexpr int template_id = 2110;

    using odatabase_page_type_attach_main_wnd::odatabase_page_type_attach_main_wnd;
    ~odatabase_page_type_attach_main_wnd_mfc() override;

    // Runs the wizard as a modal dialog under parent. The base attach() ends it with end_modal(1)
    // after a successful exchange.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    void move_item(int item, double x, double y, double cx, double cy) override;
    bool get_item_rect(int item, wnd_rect& out) override;
    void set_item_text(int item, const std::wstring& text) override;
    std::wstring get_item_text(int item) override;
    void focus_item(int item) override;
    void enable_item(int item, bool enable) override;

protected:
    // The base make_pages does nothing, so this override is where the seven page members get
    // created. The base on_init calls it before show_page(select_patient_page), so the pages must
    // exist by then or the wizard shows nothing.
    void make_pages() override;

private:
    // The dialog that backs this window; every item operation above is forwarded to it.
    dial_database_page_type_item_table* dialog() const;
};

// The create pages on their dialogs (templates 2114 to 2116).
template <class Logic>
class odatabase_page_type_attach_create_host : public Logic
{
public:
    using Logic::Logic;

    // Creates the page's dialog as a child of the wizard window rather than as a top-level window.
    int create_page(const std::shared_ptr<base_wnd>& wizard) override;
    void on_init() override;
    void set_item_text(int item, const std::wstring& text) override;
    std::wstring get_item_text(int item) override;
    void focus_item(int item) override;
    // Sets the has-value state of a control whose value is optional, separately from the value
    // itself.
    void set_item_has_value(int item, int value) override;
    int get_item_has_value(int item) override;
    // Date and time controls take a core::date_time. The logic base combines two such items
    // through get_item_date_time.
    void set_item_value(int item, const core::date_time& value) override;
    core::date_time get_item_value(int item) override;
    void enable_item(int item, bool enable) override;

protected:
    // Protected so that derived hosts can reach the same dialog.
    dial_database_page_type_item_table* dialog() const;
};

using odatabase_page_type_attach_create_patient_wnd_mfc =
    odatabase_page_type_attach_create_host<odatabase_page_type_attach_create_patient_wnd>;
using odatabase_page_type_attach_create_study_wnd_mfc =
    odatabase_page_type_attach_create_host<odatabase_page_type_attach_create_study_wnd>;
using odatabase_page_type_attach_create_series_wnd_mfc =
    odatabase_page_type_attach_create_host<odatabase_page_type_attach_create_series_wnd>;

// The final page on its dialog (template 2117).
class odatabase_page_type_attach_final_wnd_mfc : public odatabase_page_type_attach_final_wnd
{
public:
    using odatabase_page_type_attach_final_wnd::odatabase_page_type_attach_final_wnd;
    ~odatabase_page_type_attach_final_wnd_mfc() override;

    int create_page(const std::shared_ptr<base_wnd>& wizard) override;
    void on_init() override;
    void set_item_text(int item, const std::wstring& text) override;
    std::wstring get_item_text(int item) override;
};

// The select pages on their dialogs (templates 2111 to 2113): the list is a
// data grid whose rows, cells and sorting the page serves.
template <class Logic>
class odatabase_page_type_attach_select_host : public Logic
{
public:
    using Logic::Logic;

    // Same role as the create host's create_page: the select page is built as a child of the
    // wizard window.
    int create_page(const std::shared_ptr<base_wnd>& wizard) override;
    void on_init() override;
    // Adds a grid column and returns an int identifying it; filterable and editor are passed
    // through to the grid.
    int add_list_column(const std::wstring& title, int width, bool filterable, int editor) override;
    void sync_list(int item) override;
    int get_selected_row() override;
    void select_row(int row) override;
    void set_item_text(int item, const std::wstring& text) override;
    std::wstring get_item_text(int item) override;
    void set_item_focus(int item) override;
    void set_item_check(int item, int state) override;
    int get_item_check(int item) override;
    void enable_item(int item, bool enable) override;
    void show_item(int item, bool show) override;
    // Reports the grid's current sort through the key and ascending out-parameters and also
    // returns an int.
    int get_sort_state(int& key, int& ascending) override;

protected:
    dial_database_page_type_item_table* dialog() const;
    // The data grid holding the list rows, reached through the dialog.
    gui_datagrid* grid_control() const;
};

// Only the patient select page gets its own class; study and series use the template directly.
class odatabase_page_type_attach_select_patient_wnd_mfc
    : public odatabase_page_type_attach_select_host<odatabase_page_type_attach_select_patient_wnd>
{
public:
    using odatabase_page_type_attach_select_host::odatabase_page_type_attach_select_host;
    ~odatabase_page_type_attach_select_patient_wnd_mfc() override;

    // Overrides the template's show_item again for items that only this page has.
    void show_item(int item, bool show) override;
    // Filter text is read and written per key, in addition to the generic item text calls.
    std::wstring get_filter_text(int key) override;
    void set_filter_text(int key, const std::wstring& text) override;
};
using odatabase_page_type_attach_select_study_wnd_mfc =
    odatabase_page_type_attach_select_host<odatabase_page_type_attach_select_study_wnd>;
using odatabase_page_type_attach_select_series_wnd_mfc =
    odatabase_page_type_attach_select_host<odatabase_page_type_attach_select_series_wnd>;

// Makes the wizard (not run) for the records of `source`.
std::shared_ptr<odatabase_page_type_attach_main_wnd> create_attach_main_wnd(
    const std::shared_ptr<application>& app, const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
    const std::shared_ptr<node>& source, std::int32_t study_root, std::int32_t notify);

} // namespace vemi
