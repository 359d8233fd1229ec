#pragma once

#include "preferences/window/user_preference_wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
template <typename Char>
class preference_set_base;
}

// A page of the user preferences window that lists the preference items of
// one kind for the user (group 11, the local set) and the site (group 4,
// the site set), and creates, modifies, deletes and reorders them: in the
// application's default set directly, in any other set by requests to the
// current session's source.  The logic never touches a control: its dialog
// side implements the control operations.  GUI thread only.
class ouser_preference_list_page_wnd : public user_preference_page_wnd
{
public:
    using item_pointer = std::shared_ptr<db::preference_item_base<wchar_t>>;
    using item_list = std::vector<item_pointer>;
    using set_pointer = std::shared_ptr<db::preference_set_base<wchar_t>>;

    static constexpr int user_group = 11;
    static constexpr int site_group = 4;
    // Control codes.
    enum code
    {
        site_box = 3,
        site_list = 4,
        site_modify = 5,
        user_box = 10,
        user_list = 11,
        user_modify = 12,
    };

    ouser_preference_list_page_wnd(std::shared_ptr<application> app, int kind);
    ~ouser_preference_list_page_wnd() override;

    int leave_page() override { return 1; }
    void handle_request(const preference_page_request& request) override;

    // The control operations.
    virtual void set_single_group(int single) = 0;
    virtual void set_control_text(int code, const std::wstring& text) = 0;
    virtual void enable_control(int code, int enable) = 0;
    virtual void add_column(const std::wstring& title, int width) = 0;
    virtual void remove_columns() = 0;
    virtual void refresh_lists(int group) = 0;
    virtual void get_selected_items(int group, item_list& out) = 0;
    virtual void select_items(int group, const item_list& items) = 0;
    virtual void select_item(int group, const item_pointer& item, int clear) = 0;

    // Opens the editor of a new item (`item`, or a default one) for the
    // group and adds what the user confirmed.
    void create_item(int group, item_pointer item);

    void on_init() override;
    void on_destroy() override;

    // The commands of the dialog side.
    void modify_selected_item(int group);
    void delete_selected_items(int group);
    // Rows dropped inside the group's list before row `drop_row`.
    void move_selected_items(int group, int drop_row);
    void update_modify_button(int group);

    // The rows: the items of the page's kind in the group's set.
    int get_row_count(int group) const;
    std::wstring get_cell_text(int group, int row, int column) const;
    item_pointer get_row_item(int group, int row) const;
    // The first row whose item has the item's id; -1 when none.
    int find_item_row(int group, const item_pointer& item) const;

    set_pointer group_set(int group) const;
    // The group's list of the page's kind; null without set or items.
    item_list* group_items(int group) const;
    // "%s %d" of the base name with the first free number from the count
    // of items plus 1.
    std::wstring make_default_name(const set_pointer& set) const;
    item_pointer create_default_item(const std::wstring& name) const;
    // Adds the item to the group's set; the item that now stands there, or
    // empty.  `stopped` (when given) tells that nothing can be sent (no
    // session), which the caller takes as final.
    item_pointer send_create_request(int group, const item_pointer& item, bool show_progress,
                                     bool* stopped = nullptr);
    // 1 when the set holds the edited values; 0 after a failure worth
    // another try; -1 when nothing can be sent (no session).
    int send_modify_request(int group, const item_pointer& edited, const item_pointer& other);
    void delete_items(int group, const item_list& items, int confirm);

    int kind() const { return m_kind; }
    const std::wstring& type_code() const { return m_type; }
    const std::wstring& base_name() const { return m_base_name; }
    const item_pointer& editing() const { return m_editing; }

protected:
    // Runs the item's editor modally over this page: 1 when confirmed.
    // Without an editor of the kind the answer is 0.
    virtual int run_item_editor(const item_pointer& item, int group, int in_place);
    // A message box over this page; the button pressed (1 the first).
    virtual int ask(const std::wstring& text, const std::wstring& details, const std::wstring& button1,
                    const std::wstring& button2);
    std::wstring text(const char* key) const;
    // The current session's node, session and connection.
    virtual struct session_target request_target();

private:
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);
    bool is_in_place_kind() const;
    // True for the default set, and for the local set while no session is
    // open; such sets change here, without requests.
    bool is_changed_directly(const set_pointer& set);
    // The default set's list of a type when `set` is another set changed
    // directly (the local computer's), else null.
    item_list* mirror_list(const set_pointer& set, const std::wstring& type);
    // Event 102 with the item.
    void announce(const item_pointer& item) const;
    void update_single_group();
    void show_failure(const char* key, int code, const std::wstring& message);
    // The sign-in retry of a failed request; true when signed in again.
    bool sign_in_after(const char* key, struct session_target& target);
    void move_within_default_set(int group, item_list& list, const item_list& wanted, const item_list& selected);

    int m_kind;
    std::wstring m_type;
    std::wstring m_base_name;
    item_pointer m_editing;
    bool m_listening = false;
};

// The type code of a list page kind ("AS", "WL", "CL", "OT", "CF", "HP").
std::wstring list_page_type_code(int kind);
// The shortcut cell: modifier names and "+" (a single space without
// modifiers), then the key name; empty without a key name.
std::wstring shortcut_cell_text(int key, int modifiers);

} // namespace vemi
