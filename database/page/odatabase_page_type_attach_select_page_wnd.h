#pragma once

#include "database/page/odatabase_page_type_attach_base_page_wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace core {
class date_time;
}

// What the three select pages of the attach wizard share: two exclusive
// choices ("new" and "existing") over a list of records that one request to
// the source fills, the list's columns with their texts and sort orders, and
// the selection kept by seq.  The host implements the item operations on
// the dialog's controls.  GUI thread only.
class odatabase_page_type_attach_select_page_wnd : public odatabase_page_type_attach_base_page_wnd
{
public:
    using record = db::item_base<wchar_t>;
    using record_ptr = std::shared_ptr<record>;

    enum sort_kind
    {
        sort_natural,
        sort_text,
        sort_date,
        sort_number,
        sort_none,
    };
    struct column
    {
        int key = 0;
        sort_kind sort = sort_none;
        std::function<std::wstring(const record&)> text;
        // The sort value of a date column, of a number column, and of a text
        // column when it differs from the shown text.
        std::function<core::date_time(const record&)> date;
        std::function<int(const record&)> number;
        std::function<std::wstring(const record&)> sort_text;
    };

    // `new_item` and `exist_item` are the choices, `list_item` the list.
    odatabase_page_type_attach_select_page_wnd(std::shared_ptr<application> app,
                                               const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard,
                                               int new_item, int exist_item, int list_item, bool back_enabled);
    ~odatabase_page_type_attach_select_page_wnd() override;

    // ---- item operations (the host's) ----
    // Adds a column; the grid's key of it (0 when none was added).
    virtual int add_list_column(const std::wstring& title, int width, bool filterable, int editor) = 0;
    // The grid takes the row count again.
    virtual void sync_list(int item) = 0;
    // The list's selected row, -1 when none.
    virtual int get_selected_row() = 0;
    virtual void select_row(int row) = 0;
    virtual void set_item_text(int item, const std::wstring& text) = 0;
    virtual std::wstring get_item_text(int item) = 0;
    virtual void set_item_focus(int item) = 0;
    virtual void set_item_check(int item, int state) = 0;
    virtual int get_item_check(int item) = 0;
    virtual void enable_item(int item, bool enable) = 0;
    // Shows (without activation) or hides; the select-patient page's list
    // also opens its ID filter editor.
    virtual void show_item(int item, bool show) = 0;
    // 1 with the sorted column and its direction (1 ascending), 0 when none.
    virtual int get_sort_state(int& key, int& ascending) = 0;

    void update_buttons() override;

    // The record of the selected row, empty when none.
    record_ptr get_selected_record();
    // Selects the first row with the record's seq (no change when none has
    // it); without a record the first row.
    void select_record(const record_ptr& rec);
    // The choices: "new" (1) or "existing" (0); the list follows.
    void choose(bool make_new);
    // True while "new" is chosen.
    bool new_chosen() { return get_item_check(m_new_item) == 1; }
    // The grid's sort: the rows by the column's order, the selection kept.
    void sort(int key, int ascending);
    // The text of a cell; empty outside the rows or for another key.
    std::wstring cell_text(int row, int key) const;
    const std::vector<record_ptr>& rows() const { return m_rows; }

protected:
    // Adds the columns (title key, width, filterable) in order.
    void add_columns(std::vector<std::pair<column, std::pair<const char*, int>>> columns, bool filterable_first_two);
    // The start of every page: "new" chosen, the choices' texts by their
    // keys, then the columns as `add_columns` adds them.
    void init_page(const char* new_key, const char* exist_key,
                   std::vector<std::pair<column, std::pair<const char*, int>>> columns, bool filterable_first_two);
    // The list shows while "existing" is chosen; the buttons follow.
    void show_list_for_choice();
    // Keeps `patient` as the page's patient and shows its ID and name in
    // the items `pid_item` and `name_item` (nothing shown for none).
    void show_patient(const record_ptr& patient, int pid_item, int name_item);
    // Replaces the rows with what `command` brings back: each response's
    // value `value_name` read as a record of `kind`; `once` keeps one record
    // per seq.  The list is sorted again when a column is sorted.
    void load(const std::wstring& command, const attach_exchange::filler& fill, const char* fail_key,
              const wchar_t* value_name, int kind, bool once);
    // Starts with the record of the first item chain at `kind` selected when
    // it is listed (same id and seq), else the first row.
    void select_start(int kind);
    // The study and series lists: `load` of the records of `kind`, then the
    // start selection and the buttons.
    void load_children(const std::wstring& command, const attach_exchange::filler& fill, const char* fail_key,
                       const wchar_t* value_name, int kind);

    std::vector<column> m_columns;
    std::vector<record_ptr> m_rows;
    // The patient whose records the study and series pages list.
    record_ptr m_patient;

private:
    int m_new_item;
    int m_exist_item;
    int m_list_item;
    bool m_back_enabled;
};

} // namespace vemi
