#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_layout_base;
template <typename Char>
class preference_item_base;
template <typename Char>
class preference_set_base;
} // namespace db

// The logic of the hanging protocol editor: name, description and active
// flag, the criteria with the operator joining them, and the ordered
// layouts of one protocol.  Criteria and layouts change on the item at
// once; the four plain fields are written at OK and at Cancel, where a copy
// taken at construction tells whether to ask.  GUI thread.
class hanging_protocol_wnd : public wnd
{
public:
    using protocol_pointer = std::shared_ptr<db::hanging_protocol_base<wchar_t>>;
    using layout_pointer = std::shared_ptr<db::hp_layout_base<wchar_t>>;
    using set_pointer = std::shared_ptr<db::preference_set_base<wchar_t>>;

    // Control codes.
    static constexpr int caption_code = 0;
    static constexpr int active_code = 6;
    static constexpr int ok_code = 9;
    static constexpr int cancel_code = 10;
    static constexpr int name_code = 11;
    static constexpr int description_code = 12;
    static constexpr int and_code = 14;
    static constexpr int or_code = 15;

    hanging_protocol_wnd(std::shared_ptr<application> app, protocol_pointer item, int site_flag);
    ~hanging_protocol_wnd() override;

    virtual void set_site_set(const std::wstring& title, const set_pointer& set);
    virtual void set_user_set(const std::wstring& title, const set_pointer& set);
    virtual void refresh_criteria() = 0;
    virtual void get_selected_criteria(std::vector<int>& out) = 0;
    virtual void refresh_layouts() = 0;
    // Exactly one entry: the current row of the layouts grid (-1 for none).
    virtual void get_selected_layouts(std::vector<int>& out) = 0;
    virtual void select_layout_row(int row) = 0;
    virtual void set_control_state(int code, int state) = 0;
    virtual void set_control_text(int code, const std::wstring& text) = 0;
    virtual void enable_control(int code, bool enable) = 0;
    virtual int get_control_state(int code) = 0;
    virtual void get_control_text(int code, std::wstring& out) = 0;

    void on_init() override;

    // The grids' content.
    int criteria_count() const;
    std::wstring criterion_label(int row) const;
    std::wstring criterion_value(int row) const;
    void set_criterion_value(int row, const std::wstring& text);
    int layout_count() const;
    std::wstring layout_name(int row) const;

    // A click on AND (or_clicked false) or OR: the pair stays one radio
    // choice, a click on the checked one keeps it checked.
    void on_operator_clicked(bool or_clicked);
    void add_criteria();
    void remove_criteria();
    void add_layout_entry();
    void remove_layout_entry();
    void edit_layout();
    // A dragged layouts row c dropped at gap g.
    void move_layout(int gap, int current);
    void store_fields();
    void on_ok();
    void on_cancel();

    const protocol_pointer& get_item() const { return item; }
    int get_site_flag() const { return site_flag; }
    const std::wstring& get_site_title() const { return site_title; }
    const set_pointer& get_site_set() const { return site_set; }
    const std::wstring& get_user_title() const { return user_title; }
    const set_pointer& get_user_set() const { return user_set; }

protected:
    // The layout editor for `layout` cloned from `source` (may be empty),
    // run modally inside this editor: 1 when confirmed.
    virtual int run_layout_editor(const layout_pointer& source, const layout_pointer& layout);
    // The criteria selection in protocol mode, run modally; the chosen keys
    // after a result of 1.
    virtual int run_criteria_selection(std::vector<std::wstring>& keys);

    std::wstring text(const char* key) const;

    protocol_pointer item;
    std::shared_ptr<db::preference_item_base<wchar_t>> snapshot;
    std::wstring site_title;
    set_pointer site_set;
    std::wstring user_title;
    set_pointer user_set;
    int site_flag = 0;
};

} // namespace vemi
