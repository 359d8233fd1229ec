#pragma once

#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd.h"

namespace vemi {

class dial_view_type_2D_hp;

// The 2D viewport editor on its dialogs: the main dialog (template 2144)
// with its tab row and five tab dialogs; the control operations map the
// logic's control numbers onto them.  GUI thread only.
class view_type_2D_hp_wnd_mfc : public view_type_2D_hp_wnd
{
public:
    using view_type_2D_hp_wnd::view_type_2D_hp_wnd;
    ~view_type_2D_hp_wnd_mfc() override;

    // Makes the main dialog a child of `parent`'s dialog (hidden unless
    // `show`), builds the tabs and fills the lists.  1 on success.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The tabs, the logic's captions and lists, the grid columns, the tab
    // row (General shown), the theme and the layout.
    void on_init() override;
    void on_size(int type, double cx, double cy) override;

    dial_view_type_2D_hp* main_dialog() const;
    int needed_height() const override;

    void refresh_study_criteria() override;
    void get_selected_study_criteria(std::vector<int>& out) override;
    void refresh_series_criteria() override;
    void get_selected_series_criteria(std::vector<int>& out) override;
    void refresh_image_tags() override;
    void get_selected_image_tags(std::vector<int>& out) override;
    void set_control_value(int id, int value) override;
    void set_control_text(int id, const std::wstring& text) override;
    void enable_control(int id, bool enable) override;
    int get_control_value(int id) override;
    void get_control_text(int id, std::wstring& out) override;
    void clear_control_choices(int id) override;
    void add_control_choice(int id, const std::wstring& text) override;
};

} // namespace vemi
