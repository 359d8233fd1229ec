#pragma once

#include "database/view/database_view_type_wnd.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vemi {

class connection_request_base;
class connection_response_base;
class database_view_page;
class menu;
class menu_item;
class ostudies_series_icons_view_type;
struct ostudies_series_icons_view_type_search_info;
struct ostudies_series_icons_view_type_search_find_error;
namespace core {
class date_time;
}
template <typename Char>
class property_map_base;
namespace db {
template <typename Char>
class preference_set_base;
class patient_base;
class series_base;
class study_base;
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
    void on_timer(std::uint32_t timer_id) override;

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
    // descending), keeping its selection; the series are written into the
    // single selected study's child list in their new order.
    virtual void sort_study_rows(int key, int direction);
    virtual void sort_series_rows(int key, int direction);
    // A committed edit of a study's comment (modify_study_comment).
    virtual int change_comment(int row, const std::wstring& text);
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
    // The icons moved into view (resize, end of scroll): asks for the next
    // thumbnail.
    virtual void restart_icon_scan() { request_next_icon(0); }

    // Clears the icons and forgets the outstanding icon request.
    void reset_icons();
    void refresh_page_toolbar();

    int get_icons_owner() const { return m_icons_owner; }
    void set_icons_owner(int id) { m_icons_owner = id; }

    // The database page's display scale and its services; overridable so a
    // window can be shown without a page.
    virtual double get_page_scale() const;
    virtual std::shared_ptr<database_view_page> get_view_page() const;

    // ---- row selection by index (a row map, never a scan per row) ----
    // The selected study rows in row order.
    virtual void get_selected_study_rows(std::vector<int>& rows);
    // Selects exactly those study rows.
    virtual void select_study_rows(const std::vector<int>& rows);

    // ---- filter values and their cells ----
    // Mode of the setters: 1 shows a hidden column first when the value
    // restricts, 2 does nothing for a hidden column when the value
    // restricts, any other sets the filter whatever the column.
    int check_text_filter(int column_id, std::wstring& text, int& no_filter) const;
    int check_number_filter(int column_id, std::int64_t value, std::wstring& display, int& no_filter) const;
    int check_date_filter(int column_id, int preset, const std::wstring& from, const std::wstring& to,
                          std::wstring& display, int& no_filter) const;
    void set_text_filter(int column_id, const std::wstring& key, const std::wstring& text, int mode);
    void set_number_filter(int column_id, const std::wstring& key, std::int64_t value, int mode);
    void set_date_filter(int column_id, const std::wstring& preset_key, int preset, const std::wstring& from,
                         const std::wstring& to, const std::wstring& from_key, const std::wstring& to_key,
                         int mode);
    // Every study column's filter cleared (ids 0 to 23).
    void clear_filters();
    // Cancels the requests, empties the studies, clears the filters and sets
    // those of `values` (absent: nothing at all).  Starts no search.
    void apply_filters(const property_map* values, int mode);
    // A typed birth date: era form (M/T/S/H then year, month, day digits) or
    // eight digits in the order of the date format; 1 when it is a date.
    int read_birth_date(const std::wstring& text, core::date_time& date, int& era) const;
    // A date in the application's date format.
    virtual std::wstring format_date(const core::date_time& date) const;
    // Today's local date (midnight).
    virtual core::date_time today() const;
    // Runs the date range picker over the window; 1 when confirmed.
    virtual int pick_date_range(core::date_time& from, core::date_time& to);
    // Copies the filters into a "get study" request's parameters (texts as
    // contains patterns); 1 when one of them restricts the search.
    int copy_filters_to_request(property_map& parameters);
    // Writes the from/to dates of a relative preset; the preset (0 when the
    // key is missing).
    int compute_date_range(const std::wstring& preset_key, const std::wstring& from_key,
                           const std::wstring& to_key);
    // "LIMIT" of "GENERAL" in "PS_DB_VIEWTYPES"; 500 without it, 0 below 0.
    int get_study_limit() const;
    // The filters copied into the view type's unbound filter memo.
    void store_global_filters();

    // ---- requests ----
    using search_info = ostudies_series_icons_view_type_search_info;
    using search_info_pointer = std::shared_ptr<search_info>;
    using find_error = ostudies_series_icons_view_type_search_find_error;
    using response_pointer = std::shared_ptr<connection_response_base>;
    static constexpr int max_running_requests = 5;

    void search_studies(int start) override;
    void refresh(const std::list<std::wstring>* sources) override;
    void on_post(std::uintptr_t code, std::intptr_t argument) override;
    // Queues the request (ownership passes) after the cancellation rules,
    // then starts what may start.
    void queue_request(std::unique_ptr<connection_request_base> request);
    void start_queued_requests();
    void cancel_all_requests();
    search_info_pointer find_request(int request_id);
    // The completion callback of the window's requests (worker thread).
    static int on_request_reply(const std::shared_ptr<application>& app, int request_id,
                                const std::wstring& additional_text, const std::weak_ptr<void>& owner,
                                const response_pointer& response);
    // Asks the user to sign in again; 1 when a new session is open.
    virtual int renew_session();
    void show_search_result(const std::vector<patient_pointer>& patients, const std::wstring& source,
                            const connection_response_base& closing, const search_info_pointer& info);
    void update_status_line();
    void show_counts_only();
    std::wstring format_counts();
    void count_entities(int& studies, int& series, int& images, int& reports) const;
    bool is_study_search_running();
    // Empties a level: 1 studies (with the icons and series), 2 series, 3 images.
    void clear_level(int level);
    // Appends the rows; with `sort` 1 and a sorted column, sorts them (the
    // rows redrawn, the selection kept) and answers true.
    bool append_study_rows(const std::vector<patient_pointer>& patients, int sort);
    void remove_study_rows(const std::vector<int>& rows);
    // Empties the study rows.  Their records are released a slice at a time
    // while the window waits (release_timer_id), so that emptying the list
    // for a new search costs the search nothing; at once when the window has
    // no timer.
    void clear_study_rows();
    // The records of emptied study rows not yet released.
    std::size_t get_rows_to_release() const { return m_released_rows.size(); }
    // The timer that releases emptied rows, and the rows released per tick.
    static constexpr std::uint32_t release_timer_id = 13120;
    static constexpr std::size_t rows_released_per_tick = 2000;
    // Requests and the background refresh slot, for the tests' look.
    std::vector<search_info_pointer> get_requests();
    search_info_pointer get_refresh_search();
    const std::vector<std::shared_ptr<find_error>>& get_status_items() const { return m_status_items; }

    // ---- series, images, icons ----
    // Asks for the series of `study` (a new request every time), or empties
    // the series level for none.
    void request_series(const std::shared_ptr<record>& study);
    // Abandons every request, then asks for the images of `series`.
    void request_images(const std::shared_ptr<record>& series);
    void add_online_filter(property_map& parameters) const;
    void on_series_found(const std::vector<std::shared_ptr<record>>& series, const std::wstring& source,
                         const connection_response_base& closing, const search_info_pointer& info);
    void on_images_found(const std::vector<std::shared_ptr<record>>& images, const std::wstring& source,
                         const connection_response_base& closing, const search_info_pointer& info);
    // A "get series" or "get image" that failed: an expired session is
    // renewed and the request queued again; any other failure drops the
    // children of `parent` (the selected study or series), keeps the failure
    // for the status line and, with `clear_series`, empties the series list.
    void end_failed_search(record& parent, const std::wstring& source, const connection_response_base& closing,
                           const search_info_pointer& info, bool clear_series);
    // One "get icon" at a time for the first visible icon without thumbnail.
    void request_next_icon(int restart);
    static int on_icon_response(const std::shared_ptr<application>& app, int request_id,
                                const std::wstring& additional_text, const std::weak_ptr<void>& owner,
                                const response_pointer& response);
    void apply_icon_response(const connection_response_base& response);
    // Host operations on the icons (none without an icons pane).
    virtual int is_icon_visible(int /*index*/) { return 0; }
    virtual int is_icon_thumbnail_set(int /*index*/) { return 1; }
    virtual std::shared_ptr<record> get_icon_entity(int /*index*/) { return nullptr; }
    // Stores the thumbnail (none: marked as attempted without one).
    virtual void set_icon_thumbnail(int /*index*/, const platform::bitmap* /*thumbnail*/, int /*redraw*/) {}
    virtual void remove_series_icon(const record* /*entity*/) {}
    virtual void remove_image_icon(const record* /*entity*/) {}

    // ---- navigation and study actions ----
    int can_navigate(int level, int flags);
    int navigate(int level, int flags);
    void select_entities(int level, const record_list& entities);
    void collect_navigation_rows(int level, int flags, std::vector<int>& rows);
    int next_patient_row(int reference, int start) const;
    int previous_patient_row(int reference, int start) const;
    void apply_initial_focus();
    // Opens a study column's filter choices; nothing here.
    virtual void open_filter_choices(int /*study_column_id*/) {}
    int modify_study_comment(const std::wstring& comment);
    std::wstring online_text(std::int64_t state) const;
    static int parse_age(const std::wstring& text, int& not_an_age);

    // ---- menus ----
    // The menu of a list (kind 1 studies, 2 series or series icons, 3 image
    // icons) and of the filter row; empty without an application menu.
    std::shared_ptr<menu> build_context_menu(int kind);
    std::shared_ptr<menu> build_filter_context_menu();
    int get_menu_kind() const { return m_menu_kind; }
    // Runs or updates an item of those menus.
    void run_menu_command(menu_item& item);
    void update_menu_item(menu_item& item);
    void remember_transfer_target(const std::shared_ptr<menu_item>& item, const std::shared_ptr<node>& target)
    {
        m_transfer_targets.emplace_back(item, target);
    }
    // Fills the hanging-protocol sub-menu with the personal ("HPUSER") and
    // site ("HPSITE") protocols that fit the selection's study (or patient):
    // "<group>|<name>" for a protocol of one layout, a sub-menu of
    // "<group>|<name>|<index>" items for one of several.
    void add_hanging_protocol_items(const std::shared_ptr<menu>& sub);
    // Opens the selection with the protocol an "HP..." id names.
    void open_with_hanging_protocol(const std::wstring& id);
    // Whether Shift is held; a modifier read of the platform.
    virtual bool is_shift_down() const;

    // ---- application events other than preference changes ----
    // 2552 current source, 2632 deletions (a: list of entities, b: 1 when
    // permanent), 2635 modification (a: entity, b: the new values), 2636
    // attachment (a: pair of entities), 2853 session opened (a: node).
    void on_view_event(int event_id, std::intptr_t a, std::intptr_t b);
    // The rows' records that stand for the entity (online ones only).
    void find_entity_rows(const std::shared_ptr<record>& entity, record_list& out);

    // ---- refresh ----
    void on_refresh_studies_found(const std::vector<patient_pointer>& patients, const connection_response_base& closing);
    void merge_refreshed_studies(const connection_response_base& closing, const std::vector<patient_pointer>& patients);
    void on_refresh_series_found(const connection_response_base& closing, const std::vector<std::shared_ptr<record>>& series);

protected:
    std::shared_ptr<ostudies_series_icons_view_type> get_view_type() const;
    // Puts the study (or series) rows in the order of `order` (old row
    // indexes); an order that does not name every row exactly once changes
    // nothing.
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
    std::vector<patient_pointer> m_released_rows; // emptied rows, released by release_timer_id
    std::vector<series_pointer> m_series_rows;
    std::shared_ptr<property_map> m_filters;
    std::int32_t m_icons_owner = 0;
    bool m_listening = false;

    // Requests: the queue and the refresh slot under m_lock.
    std::recursive_mutex m_lock;
    std::vector<search_info_pointer> m_requests;
    search_info_pointer m_search;
    std::vector<std::shared_ptr<find_error>> m_status_items;
    std::shared_ptr<find_error> m_search_status;
    // Icons: replies of "get icon" under m_icon_lock (never held with m_lock).
    std::recursive_mutex m_icon_lock;
    std::deque<std::pair<int, response_pointer>> m_icon_queue;
    std::int32_t m_icon_continue = 0;
    std::int32_t m_icon_index = 0;
    std::int32_t m_menu_kind = 0;
    // The target node of each "TRANSFER" item of the last context menu.
    std::vector<std::pair<std::weak_ptr<menu_item>, std::weak_ptr<node>>> m_transfer_targets;

    std::weak_ptr<void> owner_reference();
    void decode_replies(std::uintptr_t code, int request_id);
    // Releases up to `count` emptied rows; the timer stops with the last.
    void release_emptied_rows(std::size_t count);
};

} // namespace vemi
