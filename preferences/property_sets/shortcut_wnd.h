#pragma once

#include "preferences/property_sets/property_set_wnd.h"

#include <string>
#include <vector>

namespace vemi {

template <typename Char>
class property_base;
template <typename Char>
class property_map_base;

// The editor of "PS_SHORTCUTS": one row per named shortcut with its name,
// category, modifiers, key and mouse buttons; rows whose shortcut collides
// with another are marked "!".  Every change is written at once; shortcut
// changes are announced with event 102 (set, category) when notify is set,
// the "MAP" flag never.  The dialog side implements the control operations.
class shortcut_wnd : public property_set_wnd
{
public:
    using category_pointer = std::shared_ptr<property_map_base<wchar_t>>;
    using entry_pointer = std::shared_ptr<property_base<wchar_t>>;

    enum control
    {
        map_check = 5,
        info_text = 6,
    };
    enum column
    {
        conflict_column = 0,
        name_column,
        category_column,
        modifier_column,
        key_column,
        mouse_column,
    };

    shortcut_wnd(std::shared_ptr<application> app, set_pointer set, int notify);
    ~shortcut_wnd() override;

    // ---- dialog side ----
    // The grid asks its row count and cell texts again.
    virtual void refresh_list() = 0;
    // Entry and category of the selected row; both empty without one.
    virtual void get_selected_row(entry_pointer& entry, category_pointer& category) = 0;
    virtual void add_modifier_choice(const std::wstring& text) = 0;
    virtual void add_key_choice(const std::wstring& text) = 0;
    virtual void add_mouse_choice(const std::wstring& text) = 0;
    virtual void set_control_value(int item, int value) = 0;
    virtual void set_control_text(int item, const std::wstring& text) = 0;
    virtual int get_control_value(int item) = 0;

    void on_init() override;
    void set_property_set(set_pointer set, int notify) override;
    void load_values() override;

    // Rows for the named shortcuts of `set`, names first taken from the
    // default preference set's "PS_SHORTCUTS".
    void build_rows(const set_pointer& set);
    int row_count() const { return int(m_entries.size()); }
    entry_pointer get_row(int row, category_pointer& category) const;
    std::wstring get_cell_text(int row, int column) const;

    // The user chose choice `choice` of a column for the selected row.
    void set_row_modifiers(int choice);
    void set_row_key(int choice);
    void set_row_mouse(int choice);

    void find_conflicts();
    const std::vector<int>& conflicts() const { return m_conflicts; }
    std::wstring mouse_buttons_text(int flags) const;
    // The check box was clicked: its state becomes "MAP".
    void store_map_flag();

    int loaded = 0;

protected:
    void notify_change(const category_pointer& category);

private:
    std::wstring text(const char* key) const;
    // Applies `change` to the selected row's shortcut, then refreshes and
    // announces; nothing without a selected shortcut.
    template <typename Change>
    void change_selected(Change&& change);

    std::vector<category_pointer> m_categories;
    std::vector<entry_pointer> m_entries;
    std::vector<int> m_keys;
    std::vector<int> m_conflicts;
};

} // namespace vemi
