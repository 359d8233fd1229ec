#pragma once

#include "database/view/database_view_type_wnd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemi {

class database_view_page;
class ostudies_series_icons_view_type;
template <typename Char>
class property_map_base;
namespace db {
template <typename Char>
class preference_set_base;
class patient_base;
class series_base;
} // namespace db
namespace platform {
class bitmap;
}

// The logic window of the studies/series/icons view inside one database page
// area: the grid keys of both lists' columns, the study rows (patient records
// each holding its study as first child), the series rows, the filter values
// and the view's preference handling.  It reaches its lists, filter cells,
// icons and layout only through the abstract host operations below, which
// the window-layer host implements on its frame and panes.  GUI thread only.
class ostudies_series_icons_view_type_wnd : public database_view_type_wnd
{
public:
    using preference_set = db::preference_set_base<wchar_t>;
    using property_map = property_map_base<wchar_t>;
    using group_pointer = std::shared_ptr<property_map>;
    using patient_pointer = std::shared_ptr<db::patient_base>;
    using series_pointer = std::shared_ptr<db::series_base>;

    // The application events the window listens to, in registration order.
    static constexpr std::array<int, 8> listened_events{2552, 2632, 102, 101, 2853, 2635, 2636, 2557};

    explicit ostudies_series_icons_view_type_wnd(const std::shared_ptr<ostudies_series_icons_view_type>& owner);
    ~ostudies_series_icons_view_type_wnd() override;

    void on_init() override;
    void on_destroy() override;

    // ---- host operations (table 0 studies, 1 series; a column id out of
    // range or a missing pane does nothing and answers 0, or -1 for a
    // position) ----
    virtual int add_study_column(int column_id, const std::wstring& caption, int value_kind, int editable,
                                 int filter, int filter_choices) = 0;
    virtual int add_series_column(int column_id, const std::wstring& caption, int value_kind) = 0;
    virtual int move_column(int table, int column_id, int position, int redraw) = 0;
    virtual int get_column_position(int table, int column_id) = 0;
    virtual int show_column(int table, int column_id, int visible, int redraw) = 0;
    virtual int is_column_visible(int table, int column_id) = 0;
    virtual int set_column_width(int table, int column_id, int width, int redraw) = 0;
    virtual void add_filter_choice(int key, const std::wstring& text) = 0;
    virtual void clear_filter_choices(int key) = 0;
    virtual void redraw_lists() = 0;
    virtual void set_filter_text(int key, const std::wstring& text) = 0;
    virtual int is_filter_set(int key) = 0;
    virtual void clear_filter_text(int key) = 0;
    virtual void set_layout(float horizontal_ratio, float vertical_ratio) = 0;
    // The ratios the frame uses now.
    virtual void get_layout(float& horizontal_ratio, float& vertical_ratio) = 0;
    virtual void set_status_text(const std::wstring& text, int alert) = 0;
    virtual void get_selected_studies(record_list& out) = 0;
    virtual int count_selected_studies() = 0;
    virtual void select_studies(const record_list& studies) = 0;
    virtual void refresh_study_rows() = 0;
    virtual void refresh_series_rows() = 0;
    virtual void get_selected_series(record_list& out) = 0;
    virtual int count_selected_series() = 0;
    virtual void select_series(const record_list& series) = 0;
    virtual void set_icon_mode(int mode) = 0;
    virtual int get_icon_mode() = 0;
    virtual void clear_icons() = 0;
    virtual void show_series_icons(const std::shared_ptr<record>& parent) = 0;
    virtual void show_image_icons(const std::shared_ptr<record>& parent) = 0;
    virtual void get_selected_icons(record_list& out) = 0;
    virtual int count_selected_icons() = 0;
    virtual void select_icons(const record_list& entities) = 0;
    virtual int count_icons() = 0;
    virtual void update_filter_colours() = 0;
    virtual void set_sort_column(int study_column_id) = 0;
    virtual void get_sort_column(int table, int& key, int& direction) = 0;
    virtual void set_list_font(const std::wstring& face, int point_size) = 0;

    // ---- selection of the database view window ----
    bool has_selection(int kind) override { return get_selection_count(kind) > 0; }
    int get_selection_count(int kind) override;
    void get_selection(int kind, record_list& out) override;

    // ---- rows ----
    // Shows the patients (each with its study as first child) as the study
    // rows; the rows are replaced.  Nothing but the emptying when the first
    // record is no patient.
    void show_patients(const std::vector<patient_pointer>& patients);
    int get_study_row_count() const { return static_cast<int>(m_study_rows.size()); }
    const patient_pointer& get_study_row(int row) const { return m_study_rows[std::size_t(row)]; }
    // The series of the study shown in the series list.
    void show_series(const std::vector<series_pointer>& series);
    int get_series_row_count() const { return static_cast<int>(m_series_rows.size()); }
    series_pointer get_series_row(int row) const;

    // ---- columns and preferences ----
    int get_study_column_key(int column_id) const;
    int get_series_column_key(int column_id) const;
    // The column id of a grid key in a table; -1 when none.
    int find_column_by_grid_key(int table, int key) const;
    // The view group of the current preference set and that set; empty when missing.
    std::pair<group_pointer, std::shared_ptr<preference_set>> get_view_preferences() const;
    void apply_view_preferences();
    void apply_initial_sorting();
    void fill_modality_choices();
    // The user resized a column to `width` pixels: stores width / scale and
    // announces the group (event 102).
    void save_column_width(int table, int key, int width);
    // The user moved a column: stores every column's position (none when a
    // position cannot be read) and announces the group.
    void save_column_positions(int table);
    // The user dragged a bar: stores both ratios when each lies in [0, 1].
    void save_layout_ratios(float horizontal_ratio, float vertical_ratio);
    // Shows a study column in every view (through the preferences), or in
    // this one when the preferences do not hold it.
    void show_study_column(int column_id);

    // ---- filter row ----
    const property_map& get_filters() const { return *m_filters; }
    // The text of entry `index` of a column's choice list (sex, date, online,
    // report status); empty outside the list.
    std::wstring choice_text(int column_id, int index) const;
    int choice_index_of_text(int column_id, const std::wstring& text) const;
    std::int64_t choice_value_of_index(int column_id, int index) const;
    int choice_index_of_value(int column_id, std::int64_t value) const;
    // Resets the column's filter value and its cell.
    void clear_column_filter(int column_id);
    // A choice picked in a filter cell: (column key, value); 1 when taken,
    // with the text to show in `display` (may stay empty).
    virtual int on_choice_filter(int key, std::int64_t value, std::wstring& display);
    // A text committed in a filter cell; 1 when taken.
    virtual int on_text_filter(int key, std::wstring& text);

    // ---- actions ----
    // Opens the selection in the viewer through the area (mode 1 studies, 2
    // series), closing what is open first unless `keep_open` (Shift held).
    void open_selection(int mode, bool keep_open);
    // Offers the entities to the application's drop dispatch (0 moving, 1 dropped).
    void offer_drop(const record_list& entities, int x, int y, int flag);
    // The display name of the source node with that identifier, or the
    // identifier itself.
    std::wstring source_name(const std::wstring& identifier) const;
    // The study of a row's patient (its first child when it is a study).
    static std::shared_ptr<record> study_of_row(const patient_pointer& patient);

    // ---- notifications from the lists and the icons ----
    // Sorts a list by the column of that grid key (direction 1 ascending, 0
    // descending), keeping its selection; nothing here.
    virtual void sort_study_rows(int /*key*/, int /*direction*/) {}
    virtual void sort_series_rows(int /*key*/, int /*direction*/) {}
    // A committed edit of a study's comment; 0 (refused) here.
    virtual int change_comment(int /*row*/, const std::wstring& /*text*/) { return 0; }
    // The studies selection changed: with exactly one study selected whose
    // series are loaded, they fill the series list (and the series icons).
    virtual void on_study_selection_changed();
    // The series selection changed: in series icon mode their icons are
    // selected; in image mode the single selected series shows its images.
    virtual void on_series_selection_changed();
    // The user changed the icon selection: in series mode the same series
    // are selected in the series list.
    virtual void on_icon_selection_changed();
    // The icon mode toolbar was clicked.
    virtual void on_icon_mode_clicked();
    // The icons moved into view (resize, end of scroll); nothing here.
    virtual void restart_icon_scan() {}

    // Clears the icons and forgets the outstanding icon request.
    void reset_icons();
    void refresh_page_toolbar();

    int get_icons_owner() const { return m_icons_owner; }
    void set_icons_owner(int id) { m_icons_owner = id; }

    // The database page's display scale and its services; overridable so a
    // window can be shown without a page.
    virtual double get_page_scale() const;
    virtual std::shared_ptr<database_view_page> get_view_page() const;

protected:
    std::shared_ptr<ostudies_series_icons_view_type> get_view_type() const;
    // Puts the study (or series) rows in the order of `order` (old row indexes).
    void reorder_study_rows(const std::vector<int>& order);
    void reorder_series_rows(const std::vector<int>& order);
    void apply_database_font();

private:
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);
    void announce_group(const std::pair<group_pointer, std::shared_ptr<preference_set>>& prefs);

    std::array<std::int32_t, 24> m_study_column_ids{};
    std::array<std::int32_t, 11> m_series_column_ids{};
    std::vector<patient_pointer> m_study_rows;
    std::vector<series_pointer> m_series_rows;
    std::shared_ptr<property_map> m_filters;
    std::int32_t m_icons_owner = 0;
    bool m_listening = false;
};

} // namespace vemi
