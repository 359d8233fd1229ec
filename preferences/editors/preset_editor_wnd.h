#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
template <typename Char>
class preference_item_base;
}
struct editor_control;

// The shortcut choosers of the preset editors.  Modifier entries: "" then
// the masks 4, 2, 1, 6, 3, 5, 7 (1 Shift, 2 Ctrl, 4 Alt).
int modifier_choice_to_mask(int choice);      // 0 for entry 0, -1 or any unknown entry
int modifier_mask_to_choice(int mask);        // -1 (nothing shown) for a mask above 7
int key_from_choice(const std::vector<int>& key_codes, int choice); // -1: entry 0 or out of the list

// What the window level, colour LUT, opacity table and convolution filter
// editors share: the control operations their dialog side implements, the
// properties half (name, description, active flag, shortcut choosers) and
// the announcement of live changes.  The logic never touches a control: it
// names each one by its control code.  GUI thread.
class preset_editor_wnd : public wnd
{
public:
    using item_list = std::vector<std::shared_ptr<db::preference_item_base<wchar_t>>>;

    // The codes of the properties half in one editor's table.
    struct property_codes
    {
        int name, description, active, modifier, key;
    };
    // The localisation keys of the name failures.
    struct name_keys
    {
        const char* empty;
        const char* duplicate;
    };

    preset_editor_wnd(std::shared_ptr<application> app, const item_list* siblings, int live_update);
    ~preset_editor_wnd() override;

    // The control operations, in this order.
    virtual void enable_control(int code, bool enabled) = 0;
    virtual void set_control_state(int code, int state) = 0;
    virtual void set_control_text(int code, const std::wstring& text) = 0;
    // -1 for a code without a state.
    virtual int get_control_state(int code) = 0;
    // Empty for a code without a text.
    virtual void get_control_text(int code, std::wstring& out) = 0;
    virtual void focus_control(int code) = 0;
    virtual void add_modifier_choice(const std::wstring& text) = 0;
    virtual void add_key_choice(const std::wstring& text) = 0;

    // The codes of the properties half in this editor's table.
    virtual const property_codes& properties() const = 0;
    // A command of a control (not of the shortcut choosers, which the dialog
    // side serves).
    virtual void on_control(int code, int notification) = 0;
    // Enter: the window level editor runs OK, the others do nothing.
    virtual void on_enter() {}
    virtual void on_ok() = 0;

    // The items the name is checked against; null: no name checks.
    const item_list* siblings;
    // The keys the key chooser offers, in chooser order after its empty
    // entry.
    std::vector<int> key_codes;
    int live_update;

protected:
    std::wstring text(const char* key) const;
    // The title and the texts of the controls that have a key.
    void init_texts(const char* title_key, const std::vector<editor_control>& table);
    // OK of the editors whose item changes live: the name checks, then the
    // properties are written and the run ends with 1.
    void confirm_properties(db::preference_item_base<wchar_t>& item, const name_keys& keys);
    // Fills both choosers and selects the item's shortcut in them.
    void init_shortcut(const db::preference_item_base<wchar_t>& item, const property_codes& codes);
    // Fills name, description and active flag from the item.
    void init_properties(const db::preference_item_base<wchar_t>& item, const property_codes& codes);
    // The name checks of OK; false after the message was shown and the name
    // focused.
    bool check_name(const db::preference_item_base<wchar_t>& item, const property_codes& codes,
                    const name_keys& keys);
    // Writes modifier mask, key, name, description and active flag.
    void write_properties(db::preference_item_base<wchar_t>& item, const property_codes& codes);
    // The message box of a failed check (one "OK" button), then the focus.
    void refuse(const char* key, int focus_code);
    // Event 102 with the item when live_update is set.
    void notify_item_changed(const db::preference_item_base<wchar_t>* item);
};

} // namespace vemi
