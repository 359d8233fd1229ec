#pragma once

#include "database/view/ostudies_series_icons_view_type_wnd.h"
#include "platform/window_handle.h"

namespace vemi {

class dial_studies_series_icons;
class gui_datagrid;

// The studies/series/icons view window on its dialogs: the frame and its
// four panes implement the window's list, filter, icon and layout
// operations.  Columns are addressed by grid key, or by table (0 studies, 1
// series) and column id; an unknown id or a missing pane does nothing.
class ostudies_series_icons_view_type_wnd_mfc : public ostudies_series_icons_view_type_wnd
{
public:
    using ostudies_series_icons_view_type_wnd::ostudies_series_icons_view_type_wnd;
    ~ostudies_series_icons_view_type_wnd_mfc() override;

    // Makes the frame inside `parent` at its scale and font size.
    int create_window(const std::shared_ptr<base_wnd>& parent, int flag, bool show);
    void on_init() override;
    void on_size(int type, double cx, double cy) override;

    int add_study_column(int column_id, const std::wstring& caption, int value_kind, int editable, int filter,
                         int filter_choices) override;
    int add_series_column(int column_id, const std::wstring& caption, int value_kind) override;
    int move_column(int table, int column_id, int position, int redraw) override;
    int get_column_position(int table, int column_id) override;
    int show_column(int table, int column_id, int visible, int redraw) override;
    int is_column_visible(int table, int column_id) override;
    int set_column_width(int table, int column_id, int width, int redraw) override;
    void add_filter_choice(int key, const std::wstring& text) override;
    void clear_filter_choices(int key) override;
    void redraw_lists() override;
    void set_filter_text(int key, const std::wstring& text) override;
    int is_filter_set(int key) override;
    void clear_filter_text(int key) override;
    void set_layout(float horizontal_ratio, float vertical_ratio) override;
    void get_layout(float& horizontal_ratio, float& vertical_ratio) override;
    void set_status_text(const std::wstring& text, int alert) override;
    void get_selected_studies(record_list& out) override;
    int count_selected_studies() override;
    void select_studies(const record_list& studies) override;
    void refresh_study_rows() override;
    void refresh_series_rows() override;
    void get_selected_series(record_list& out) override;
    int count_selected_series() override;
    void select_series(const record_list& series) override;
    void set_icon_mode(int mode) override;
    int get_icon_mode() override;
    void clear_icons() override;
    void show_series_icons(const std::shared_ptr<record>& parent) override;
    void show_image_icons(const std::shared_ptr<record>& parent) override;
    void get_selected_icons(record_list& out) override;
    int count_selected_icons() override;
    void select_icons(const record_list& entities) override;
    int count_icons() override;
    void update_filter_colours() override;
    void set_sort_column(int study_column_id) override;
    void get_sort_column(int table, int& key, int& direction) override;
    void set_list_font(const std::wstring& face, int point_size) override;

    void get_selected_study_rows(std::vector<int>& rows) override;
    void select_study_rows(const std::vector<int>& rows) override;

    // Icon operations of the icons pane.
    void remove_series_icon(const record* entity) override;
    void remove_image_icon(const record* entity) override;
    void refresh_icon_captions();
    int is_icon_visible(int index) override;
    int is_icon_thumbnail_set(int index) override;
    std::shared_ptr<record> get_icon_entity(int index) override;
    void set_icon_thumbnail(int index, const platform::bitmap* thumbnail, int redraw) override;
    void open_filter_choices(int study_column_id) override;
    bool is_shift_down() const override;
    // Pops up the menu of a list (kind 1 studies, 2 series) or, for kind 0,
    // of the filter row at a screen point, over `owner`, and runs the item
    // chosen.
    void show_context_menu(int kind, int screen_x, int screen_y, platform::window_handle owner);

    dial_studies_series_icons* frame() const;

private:
    gui_datagrid* grid(int table) const;
    int key_of(int table, int column_id) const;
};

// Makes the view window for `owner` and creates it inside `parent`.
std::shared_ptr<ostudies_series_icons_view_type_wnd_mfc> create_studies_series_icons_view_type_wnd(
    const std::shared_ptr<ostudies_series_icons_view_type>& owner, const std::shared_ptr<base_wnd>& parent);

} // namespace vemi
