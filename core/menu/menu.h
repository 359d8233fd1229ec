#pragma once

#include "core/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class menu;
class menu_item;

// First command id given to menu items (assign_command_ids).
constexpr int menu_first_command_id = 1234;

// A menu callback: the item, and the user object of whoever holds the
// callback (the item or one of its menus; empty when it has gone).
using menu_callback = void (*)(const std::shared_ptr<menu_item>& item,
                               const std::shared_ptr<void>& user_object);

// A platform popup menu under construction; the window layer implements it
// over its own menus.  GUI thread only.
class native_menu
{
public:
    virtual ~native_menu();
    virtual void append_string(int command_id, const std::wstring& label, bool checked,
                               bool grayed) = 0;
    virtual void append_separator() = 0;
    // Appends `popup` as a sub-menu captioned `text`; this menu takes it over.
    virtual void append_popup(std::unique_ptr<native_menu> popup, const std::wstring& text) = 0;
    // The menu's own data word (a sub-menu carries its holder item's command id).
    virtual void set_menu_data(int data) = 0;
};

// Makes empty platform menus; null when the platform cannot.
class native_menu_factory
{
public:
    virtual ~native_menu_factory();
    virtual std::unique_ptr<native_menu> create_menu() = 0;
};

// A menu: an ordered list of items, callbacks for the items that have none
// of their own, and a user object handed to those callbacks.  A menu owns
// its items, an item owns its sub-menu; parents are referred to weakly.
// GUI thread only; no lock.
class menu : public base, public std::enable_shared_from_this<menu>
{
public:
    using base::base;

    // A deep copy whose parent is `parent`.
    virtual std::shared_ptr<menu> clone(const std::shared_ptr<menu>& parent) = 0;
    virtual std::wstring get_id() const = 0;
    virtual std::wstring get_text() const = 0;
    // Empty for a root menu (or when the parent has gone).
    virtual std::shared_ptr<menu> get_parent() const = 0;
    virtual void append_item(const std::shared_ptr<menu_item>& item) = 0;
    virtual std::shared_ptr<menu_item> add_item(const std::wstring& id, const std::wstring& text,
                                                int command_id, int separator,
                                                const std::shared_ptr<menu>& sub_menu) = 0;
    // Before the item at `index`; at the end for any index out of range.  The
    // item (and its sub-menu) get this menu as parent.
    virtual void insert_item(const std::shared_ptr<menu_item>& item, int index) = 0;
    virtual void remove_item(const std::shared_ptr<menu_item>& item) = 0;
    virtual void remove_item_at(int index) = 0;
    virtual void remove_all_items() = 0;
    virtual int get_item_count() const = 0;
    virtual std::shared_ptr<menu_item> get_item(int index) const = 0;
    // The position of this very item, -1 when absent.
    virtual int get_item_index(const std::shared_ptr<menu_item>& item) const = 0;
    // Depth-first: the first item (not a sub-menu holder) with shortcut key
    // `key`; the modifiers take no part.
    virtual std::shared_ptr<menu_item> find_item_by_shortcut(int first, int key) const = 0;
    // Depth-first, each item before its sub-menu; holders are candidates.
    virtual std::shared_ptr<menu_item> find_item(const std::wstring& id) const = 0;
    // Depth-first; neither separators nor sub-menu holders are candidates.
    virtual std::shared_ptr<menu_item> find_item_by_command(int command_id) const = 0;
    virtual void set_execute_callback(menu_callback callback) = 0;
    virtual void set_update_callback(menu_callback callback) = 0;
    virtual menu_callback get_execute_callback() const = 0;
    virtual menu_callback get_update_callback() const = 0;
    virtual void set_user_object(const std::shared_ptr<void>& object) = 0;
    virtual std::shared_ptr<void> get_user_object() const = 0;
    // The platform menu to show, built after every item's update; a root menu
    // comes back wrapped as the only popup of an outer menu.  Null when the
    // factory makes no menu.
    virtual std::unique_ptr<native_menu> create_win32_menu(native_menu_factory& factory) = 0;
    // Gives every item below this menu whose command id is 0 the smallest
    // free id from 1234 on, free in the whole tree of its root.
    virtual void assign_command_ids() = 0;
    virtual void reserved_operation(int) = 0;

    // Set by the menu that takes this menu's holder item.
    virtual void set_parent(const std::shared_ptr<menu>& parent) = 0;
};

// An entry of a menu: a command, a separator or the holder of a sub-menu.
class menu_item : public std::enable_shared_from_this<menu_item>
{
public:
    virtual std::shared_ptr<menu_item> clone(const std::shared_ptr<menu>& parent) = 0;
    virtual std::wstring get_id() const = 0;
    virtual std::wstring get_text() const = 0;
    virtual void set_text(const std::wstring& text) = 0;
    virtual int get_command_id() const = 0;
    virtual void set_command_id(int command_id) = 0;
    virtual int is_separator() const = 0;
    virtual bool has_sub_menu() const = 0;
    virtual std::shared_ptr<menu> get_sub_menu() const = 0;
    virtual std::shared_ptr<menu> get_parent() const = 0;
    virtual void set_user_object(const std::shared_ptr<void>& object) = 0;
    virtual std::shared_ptr<void> get_user_object() const = 0;
    // Runs the item's own callback, or the nearest menu's up the parents.
    virtual void execute() = 0;
    virtual void update() = 0;
    virtual void set_enabled(int enabled) = 0;
    virtual int get_enabled() const = 0;
    virtual void set_check(int check) = 0;
    virtual int get_check() const = 0;
    // Key -1 with modifiers 0 clears the shortcut.  Modifiers: 1 Shift,
    // 2 Ctrl, 4 Alt.
    virtual void set_shortcut(int key, std::uint8_t modifiers) = 0;
    virtual int get_shortcut(std::uint8_t* modifiers) const = 0;
    virtual void set_execute_callback(menu_callback callback) = 0;
    virtual void set_update_callback(menu_callback callback) = 0;
    virtual menu_callback get_execute_callback() const = 0;
    virtual menu_callback get_update_callback() const = 0;
    virtual ~menu_item();

    // Set by the menu that takes the item.
    virtual void set_parent(const std::shared_ptr<menu>& parent) = 0;
};

// A new menu (the application's create_menu).
std::shared_ptr<menu> create_menu(std::shared_ptr<application> app, const std::wstring& id,
                                  const std::wstring& text);
// A new item: disabled, unchecked, no shortcut, no callbacks (the
// application's create_menu_item).
std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text,
                                            int command_id, int separator,
                                            const std::shared_ptr<menu>& sub_menu);

} // namespace vemi
