/*
 * Declares the dialog-backed form of a preference list page. It inherits its constructors, creates
 * itself as a modeless dialog, lays itself out on size changes, and overrides the per-group
 * operations on controls, columns, lists and selection. single_group reports the flag held in
 * m_single.
 */
#pragma once

#include "preferences/window/ouser_preference_list_page_wnd.h"

namespace vemi {

class dial_user_preference_list;
class gui_datagrid;

// The dialog side of a list page (template 2093).
class ouser_preference_list_page_wnd_mfc final : public ouser_preference_list_page_wnd
{
public:
    using ouser_preference_list_page_wnd::ouser_preference_list_page_wnd;
    ~ouser_preference_list_page_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void on_size(int type, double cx, double cy) override;

    void set_single_group(int single) override;
    void set_control_text(int code, const std::wstring& text) override;
    void enable_control(int code, int enable) override;
    void add_column(const std::wstring& title, int width) override;
    void remove_columns() override;
    void refresh_lists(int group) override;
    void get_selected_items(int group, item_list& out) override;
    void select_items(int group, const item_list& items) override;
    void select_item(int group, const item_pointer& item, int clear) override;

    // The group's grid (null before the dialog exists).
    gui_datagrid* grid(int group) const;
    bool single_group() const { return m_single; }

private:
    // The dialog behind this page; its body is not declared inline here.
    dial_user_preference_list* dialog() const;
    void layout();
    // False until changed; single_group returns it as is.
    bool m_single = false;
};

} // namespace vemi
