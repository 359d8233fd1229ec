#pragma once

#include "database/page/odatabase_page_type_toolbar_wnd.h"

#include <string>
#include <vector>

namespace vemi {

class dial_database_page_type_toolbar;

// The toolbar on its dialog (template 1228): the control operations on the
// dialog's buttons, box and label, the entries of the Preference Set box,
// and the popups (drawn by the window layer's menus).  GUI thread only.
class odatabase_page_type_toolbar_wnd_mfc : public odatabase_page_type_toolbar_wnd
{
public:
    using odatabase_page_type_toolbar_wnd::odatabase_page_type_toolbar_wnd;
    ~odatabase_page_type_toolbar_wnd_mfc() override;

    int create_window(const std::shared_ptr<base_wnd>& parent, bool show) override;
    void on_init() override;

    void choose_import_files(std::list<std::wstring>& paths) override;
    int find_files_in_folder(std::list<std::wstring>& paths, const std::wstring& folder) override;
    void enable_control(int index, bool enable) override;
    void select_entry(int index, int entry) override;
    void add_entry(int index, const std::wstring& text) override;
    void clear_entries(int index) override;
    void set_control_text(int index, const std::wstring& text) override;
    void show_menu(const std::shared_ptr<menu>& m) override;

    // The box was clicked with its small button `pressed`.
    void on_box_clicked(int pressed);

    const std::vector<std::wstring>& entries() const { return m_entries; }
    int selected_entry() const { return m_selected; }
    dial_database_page_type_toolbar* toolbar_dialog() const;

private:
    void apply_theme();

    std::vector<std::wstring> m_entries;
    int m_selected = -1;
};

} // namespace vemi
