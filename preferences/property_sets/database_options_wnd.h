#pragma once

#include "preferences/property_sets/property_set_wnd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vemi {

template <typename Char>
class property_base;
namespace db {
template <typename Char>
class preference_set_base;
}

// The 39 modality codes of the database filter, in table order.
inline constexpr int modality_count = 39;

// The general page of the database options: the modality filter, the
// automatic refresh and the maximum number of listed studies of group
// "GENERAL" of "PS_DB_VIEWTYPES".  Every change is written at once and,
// with the notify flag, announced with event 102 (except the limit).  The
// logic names controls by ids; the dialog side implements the operations.
class database_options_general_wnd : public wnd
{
public:
    enum control
    {
        modalities_group = 0,
        // 1 to 39: the modality check boxes
        filters_label = 90,
        filters = 91,
        others_group = 100,
        refresh_label = 101,
        refresh = 102,
        limit_label = 103,
        limit = 104,
    };
    using set_pointer = std::shared_ptr<db::property_set_base<wchar_t>>;

    database_options_general_wnd(std::shared_ptr<application> app, const set_pointer& set, int notify);
    ~database_options_general_wnd() override;

    virtual void set_control_text(int id, const std::wstring& text) = 0;
    virtual std::wstring get_control_text(int id) = 0;
    virtual void set_control_value(int id, int value) = 0;
    virtual int get_control_value(int id) = 0;
    virtual void add_control_choice(int id, const std::wstring& text) = 0;
    virtual void refresh_list(int id) = 0;
    virtual void get_list_selection(int id, std::vector<int>& rows) = 0;
    // The modal modality selection (nothing when it was cancelled).
    virtual std::vector<std::wstring> select_modalities() = 0;

    // The code of index 1 to 39, empty for any other.
    static std::wstring modality_code(int index);
    // The localised text of refresh choice 0 to 5, empty for any other.
    std::wstring refresh_text(int choice) const;
    // The seconds of refresh choice 0 to 5, -1 for any other.
    static int refresh_seconds(int choice);

    void set_property_set(const set_pointer& set, int notify);
    void on_init() override;
    void load_values();

    // The text the check boxes and filters make.
    std::wstring build_modalities_text();
    // A check box of ids 1 to 39 was clicked (its new state is shown).
    void on_modality_check(int id);
    // "+" and "-".
    void add_modality_filter();
    void remove_modality_filters();
    // The user picked refresh choice `choice`.
    void on_refresh_choice(int choice);
    // Edit 104 lost the focus, or Enter was pressed in it.
    void commit_limit();

    // The filter list's rows.
    int filter_count() const { return int(m_filters.size()); }
    std::wstring filter_text(int row) const;

    int notify = 0;
    int initialised = 0;

private:
    std::wstring text(const char* key) const;
    std::shared_ptr<property_base<wchar_t>> find(const wchar_t* key) const;
    void save_modalities();
    void notify_change() const;

    std::weak_ptr<db::property_set_base<wchar_t>> m_set;
    std::vector<std::wstring> m_singles;
    int m_all = 0;
    std::vector<std::wstring> m_filters;
};

// The modal list of the 39 codes from which "+" builds a filter.  The
// result holds the chosen codes in ascending row order after OK.
class database_options_general_select_modalities_wnd : public wnd
{
public:
    using wnd::wnd;
    ~database_options_general_select_modalities_wnd() override;

    virtual int add_column(const std::wstring& title) = 0;
    virtual void refresh_list() = 0;
    virtual void get_list_selection(std::vector<int>& rows) = 0;
    virtual void set_list_selection(const std::vector<int>& rows) = 0;
    virtual void set_control_text(int id, const std::wstring& text) = 0;

    void on_init() override;
    // OK: the selected codes in ascending row order.
    void accept();

    int code_count() const { return int(m_codes.size()); }
    std::wstring code_text(int row) const;

    std::vector<std::wstring> result;
    int column_key = -1;

private:
    std::vector<std::wstring> m_codes;
};

// Where the area that holds the database options' pages has scrolled to, in
// pixels: the shown page's size (1500 x 1500 until a page is shown), the
// part of it in view and the two positions, each kept within 0 .. content
// less visible size.  Line steps are 8 pixels, page steps the visible size.
struct database_option_scroll_state
{
    static constexpr int line_step = 8;

    database_option_scroll_state();

    int content_width = 1500;
    int content_height = 1500;
    int horizontal_position = 0;
    int vertical_position = 0;
    int visible_width = 0;
    int visible_height = 0;

    // A page of that size is shown: both positions return to 0.
    void set_content(int width, int height);
    // The area's client size; a bar `bar` pixels thick takes room from the
    // other axis while the content exceeds the room left.  Positions return
    // to 0.
    void set_client(int width, int height, int bar);
    // A scroll bar code (line, page, thumb with `value`, top, bottom) or the
    // request codes 998 and 999 (`value` lines back or on).  True when the
    // position moved.
    bool scroll(bool vertical, int code, int value);
    // A wheel turn (120 a notch; forward scrolls towards the top).  Part
    // notches move nothing.  True when the position moved.
    bool wheel(int delta);
    // The largest position of an axis.
    int largest(bool vertical) const;
};

// The database options: the general page first, then a page for each
// database view type that offers one (in the registry's order, titled with
// the type's name).  A rebound set and flag reach every page; a changed
// group of the set reaches every view type's page.
class database_options_wnd : public property_set_wnd
{
public:
    using property_set_wnd::property_set_wnd;
    ~database_options_wnd() override;

    struct page
    {
        std::shared_ptr<wnd> window;
        std::wstring title;
    };

    // Makes the dialog of a page as a child of the window.
    virtual void add_page(const std::wstring& title, const std::shared_ptr<wnd>& window) = 0;
    // The general page (empty when it could not be made).
    virtual std::shared_ptr<database_options_general_wnd> create_general_page() = 0;

    void on_init() override;
    // Stores the set and the flag, then rebinds every page.
    void set_property_set(set_pointer set, int notify) override;
    // Passes the changed group to every view type's page.
    void on_property_set_changed(const std::shared_ptr<property_map_base<wchar_t>>& part) override;

    const std::vector<page>& pages() const { return m_pages; }

    // The preference set through which a view type's page reaches `set`:
    // the application's current or default set when `set` is its
    // "PS_DB_VIEWTYPES"; otherwise a set of this window's own that holds
    // `set` (kept while the window lives, so such a set lives as long).
    std::shared_ptr<db::preference_set_base<wchar_t>> page_preference_set(const set_pointer& set);

private:
    std::vector<page> m_pages;
    std::shared_ptr<db::preference_set_base<wchar_t>> m_own_preference_set;
};

} // namespace vemi
