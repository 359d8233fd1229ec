/*
 * Implements the menu tree. omenu keeps an ordered list of items, and omenu_item is a command, a
 * separator or the holder of a sub-menu; both keep their parent, callbacks and user object in
 * menu_links. Items enter a menu through insert_item, which makes that menu the parent of the item
 * and of the item's sub-menu, so every parent chain runs through menus only. Before a menu is
 * shown, create_win32_menu updates each item, numbers sub-menu items with assign_command_ids and
 * builds platform menus through a native_menu_factory. execute and update use an item's own
 * callback, else the nearest menu's.
 */
#include "core/menu/menu.h"

#include "core/text/key_names.h"

#include <algorithm>
#include <set>

namespace vemi {

native_menu::~native_menu() = default;
native_menu_factory::~native_menu_factory() = default;
menu_item::~menu_item() = default;

namespace menu_parts {

// What a menu and a menu item hold alike, with their accessors: the parent
// and the user object (neither owned) and the execute and update callbacks.
template <class Interface>
class menu_links : public Interface
{
public:
    using Interface::Interface;

    std::shared_ptr<menu> get_parent() const override { return m_parent.lock(); }
    void set_parent(const std::shared_ptr<menu>& parent) override { m_parent = parent; }
    void set_execute_callback(menu_callback callback) override { m_execute = callback; }
    void set_update_callback(menu_callback callback) override { m_update = callback; }
    menu_callback get_execute_callback() const override { return m_execute; }
    menu_callback get_update_callback() const override { return m_update; }
    void set_user_object(const std::shared_ptr<void>& object) override { m_user_object = object; }
    // Only a weak reference is stored, so whoever sets the user object must keep it alive
    // elsewhere.
    std::shared_ptr<void> get_user_object() const override { return m_user_object.lock(); }

protected:
    // A clone's links: under `parent`, with this one's callbacks and user object.
    void copy_links_to(menu_links& copy, const std::shared_ptr<menu>& parent) const
    {
        // The copy gets the parent passed in, not this one's; the callbacks and the weak user
        // object are shared with the original.
        copy.m_parent = parent;
        copy.m_execute = m_execute;
        copy.m_update = m_update;
        copy.m_user_object = m_user_object;
    }

    std::weak_ptr<menu> m_parent;
    menu_callback m_execute = nullptr;
    menu_callback m_update = nullptr;
    std::weak_ptr<void> m_user_object;
};

} // namespace menu_parts

using menu_parts::menu_links;

class omenu final : public menu_links<menu>
{
public:
    omenu(std::shared_ptr<application> app, std::wstring id, std::wstring text)
        : menu_links(std::move(app)), m_id(std::move(id)), m_text(std::move(text))
    {
    }

    std::shared_ptr<menu> clone(const std::shared_ptr<menu>& parent) override
    {
        // The copy starts empty; each item is cloned with the copy as parent, so the new tree's
        // parent links point into the new tree.
        auto copy = std::make_shared<omenu>(m_application, m_id, m_text);
        copy_links_to(*copy, parent);
        for (const auto& item : m_items)
            copy->m_items.push_back(item->clone(copy));
        return copy;
    }

    std::wstring get_id() const override { return m_id; }
    std::wstring get_text() const override { return m_text; }

    void append_item(const std::shared_ptr<menu_item>& item) override
    {
        insert_item(item, get_item_count());
    }

    std::shared_ptr<menu_item> add_item(const std::wstring& id, const std::wstring& text,
                                        int command_id, int separator,
                                        const std::shared_ptr<menu>& sub_menu) override
    {
        auto item = create_menu_item(id, text, command_id, separator, sub_menu);
        append_item(item);
        return item;
    }

    void insert_item(const std::shared_ptr<menu_item>& item, int index) override
    {
        if (!item)
            return;
        // An index equal to the count, negative or larger all append; for example, index 5 in a
        // three-item menu puts the item last.
        if (index >= 0 && index < get_item_count())
            m_items.insert(m_items.begin() + index, item);
        else
            m_items.push_back(item);
        // shared_from_this needs this menu to be owned by a shared_ptr, as create_menu makes it.
        // The sub-menu gets this menu, not the holder item, as parent, which is the link that
        // callback lookup and the root search in assign_command_ids follow.
        const auto self = shared_from_this();
        item->set_parent(self);
        if (const auto sub = item->get_sub_menu())
            sub->set_parent(self);
    }

    void remove_item(const std::shared_ptr<menu_item>& item) override
    {
        const int index = get_item_index(item);
        if (index != -1)
            remove_item_at(index);
    }

    void remove_item_at(int index) override
    {
        if (index >= 0 && index < get_item_count())
            m_items.erase(m_items.begin() + index);
    }

    void remove_all_items() override { m_items.clear(); }
    int get_item_count() const override { return static_cast<int>(m_items.size()); }

    std::shared_ptr<menu_item> get_item(int index) const override
    {
        if (index < 0 || index >= get_item_count())
            return nullptr;
        return m_items[static_cast<std::size_t>(index)];
    }

    int get_item_index(const std::shared_ptr<menu_item>& item) const override
    {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    }

    std::shared_ptr<menu_item> find_item_by_shortcut(int first, int key) const override
    {
        // A holder item is never matched itself; only its sub-menu is searched.
        for (const auto& item : m_items) {
            if (const auto sub = item->get_sub_menu()) {
                if (auto found = sub->find_item_by_shortcut(first, key))
                    return found;
            } else if (item->get_shortcut(nullptr) == key) {
                return item;
            }
        }
        return nullptr;
    }

    std::shared_ptr<menu_item> find_item(const std::wstring& id) const override
    {
        for (const auto& item : m_items) {
            if (item->get_id() == id)
                return item;
            if (const auto sub = item->get_sub_menu())
                if (auto found = sub->find_item(id))
                    return found;
        }
        return nullptr;
    }

    std::shared_ptr<menu_item> find_item_by_command(int command_id) const override
    {
        for (const auto& item : m_items) {
            if (const auto sub = item->get_sub_menu()) {
                if (auto found = sub->find_item_by_command(command_id))
                    return found;
            } else if (item->is_separator() == 0 && item->get_command_id() == command_id) {
                return item;
            }
        }
        return nullptr;
    }

    std::unique_ptr<native_menu> create_win32_menu(native_menu_factory& factory) override
    {
        auto built = factory.create_menu();
        if (!built)
            return nullptr;
        for (const auto& item : m_items) {
            // update runs before the item's state is read, so an update callback can change the
            // text, check or enabled state that goes into the platform menu.
            item->update();
            if (const auto sub = item->get_sub_menu()) {
                // Sub-menu items get ids before they are built; the popup carries the holder's
                // command id as its data, and a sub-menu whose platform menu cannot be made is
                // left out.
                sub->assign_command_ids();
                if (auto popup = sub->create_win32_menu(factory)) {
                    popup->set_menu_data(item->get_command_id());
                    built->append_popup(std::move(popup), item->get_text());
                }
            } else if (item->is_separator() != 0) {
                built->append_separator();
            } else {
                // Grayed exactly when enabled is 0, which a new item stays at until set_enabled
                // changes it.
                built->append_string(item->get_command_id(), label_of(*item),
                                     item->get_check() != 0, item->get_enabled() == 0);
            }
        }
        // Only a menu without a live parent is wrapped; if the outer menu cannot be made, the
        // unwrapped one is returned.
        if (get_parent())
            return built;
        auto outer = factory.create_menu();
        if (!outer)
            return built;
        outer->append_popup(std::move(built), std::wstring());
        return outer;
    }

    void assign_command_ids() override
    {
        // Example: the root tree already uses 1234 and 1236, and this subtree has two items with
        // id 0; the first gets 1235, the second 1237.
        std::vector<std::shared_ptr<menu_item>> subtree;
        collect(*this, subtree);
        // Returning here, when no item of the subtree has id 0, skips the walk over the whole
        // tree.
        if (std::none_of(subtree.begin(), subtree.end(),
                         [](const auto& item) { return item->get_command_id() == 0; }))
            return;
        std::shared_ptr<menu> root = shared_from_this();
        // Ids are checked against the whole tree, so sibling sub-menus never share a number; the
        // walk stops at the first menu whose parent has gone.
        while (auto parent = root->get_parent())
            root = parent;
        std::vector<std::shared_ptr<menu_item>> whole;
        collect(*root, whole);
        std::set<int> used;
        for (const auto& item : whole)
            if (item->get_command_id() != 0)
                used.insert(item->get_command_id());
        int candidate = menu_first_command_id;
        for (const auto& item : subtree) {
            if (item->get_command_id() != 0)
                continue;
            // The candidate only moves forward and each id given is added to used, so no two items
            // get the same id. Separators and holders in the subtree get ids too.
            while (used.count(candidate) != 0)
                ++candidate;
            item->set_command_id(candidate);
            used.insert(candidate);
        }
    }

    void reserved_operation(int) override {}

private:
    // Every item below `m`, depth first, each item before its sub-menu.
    static void collect(const menu& m, std::vector<std::shared_ptr<menu_item>>& out)
    {
        // Goes through get_item and get_sub_menu, so it works on any menu implementation.
        for (int i = 0; i < m.get_item_count(); ++i) {
            auto item = m.get_item(i);
            out.push_back(item);
            if (const auto sub = item->get_sub_menu())
                collect(*sub, out);
        }
    }

    // The text, then a tab and the shortcut ("Ctrl+O", or " F5" without
    // modifiers) when the key has a name.
    static std::wstring label_of(const menu_item& item)
    {
        std::uint8_t modifiers = 0;
        const int key = item.get_shortcut(&modifiers);
        std::wstring label = item.get_text();
        const std::wstring key_name = virtual_key_name(key);
        // An empty key name gives the text alone, with no tab.
        if (key_name.empty())
            return label;
        const std::wstring modifier_name = modifier_keys_name(modifiers);
        label += L'\t';
        label += modifier_name.empty() ? std::wstring(L" ") : modifier_name + L"+";
        label += key_name;
        return label;
    }

    const std::wstring m_id;
    const std::wstring m_text;
    std::vector<std::shared_ptr<menu_item>> m_items;
};

class omenu_item final : public menu_links<menu_item>
{
public:
    omenu_item(std::wstring id, std::wstring text, int command_id, int separator,
               std::shared_ptr<menu> sub_menu)
        : m_id(std::move(id)), m_text(std::move(text)), m_separator(separator),
          m_sub_menu(std::move(sub_menu)), m_command_id(command_id)
    {
    }

    std::shared_ptr<menu_item> clone(const std::shared_ptr<menu>& parent) override
    {
        // The copy is made without a sub-menu and gets a clone of it afterwards. That clone's
        // parent is `parent`, the menu the copied item belongs to, which is the same link
        // insert_item would set.
        auto copy = std::make_shared<omenu_item>(m_id, m_text, m_command_id, m_separator, nullptr);
        copy_links_to(*copy, parent);
        copy->m_enabled = m_enabled;
        copy->m_check = m_check;
        copy->m_shortcut_key = m_shortcut_key;
        copy->m_shortcut_modifiers = m_shortcut_modifiers;
        if (m_sub_menu)
            copy->m_sub_menu = m_sub_menu->clone(parent);
        return copy;
    }

    std::wstring get_id() const override { return m_id; }
    std::wstring get_text() const override { return m_text; }
    void set_text(const std::wstring& text) override { m_text = text; }
    int get_command_id() const override { return m_command_id; }
    void set_command_id(int command_id) override { m_command_id = command_id; }
    int is_separator() const override { return m_separator; }
    bool has_sub_menu() const override { return m_sub_menu != nullptr; }
    std::shared_ptr<menu> get_sub_menu() const override { return m_sub_menu; }

    void execute() override { run(m_execute, &menu::get_execute_callback); }
    void update() override { run(m_update, &menu::get_update_callback); }

    void set_enabled(int enabled) override { m_enabled = enabled; }
    int get_enabled() const override { return m_enabled; }
    void set_check(int check) override { m_check = check; }
    int get_check() const override { return m_check; }
    void set_shortcut(int key, std::uint8_t modifiers) override
    {
        m_shortcut_key = key;
        m_shortcut_modifiers = modifiers;
    }
    int get_shortcut(std::uint8_t* modifiers) const override
    {
        if (modifiers)
            *modifiers = m_shortcut_modifiers;
        return m_shortcut_key;
    }

private:
    // The item's own callback, else the nearest menu's up the parent links.
    void run(menu_callback own, menu_callback (menu::*of_menu)() const)
    {
        // The item must be owned by a shared_ptr, as create_menu_item makes it.
        const auto self = shared_from_this();
        if (own) {
            // An own callback receives the item's user object and a menu's callback receives that
            // menu's, so each callback sees the object of whoever holds it.
            own(self, get_user_object());
            return;
        }
        // The search stops at the first menu that has a callback of the requested kind; with none
        // up to the root, nothing runs.
        for (auto m = get_parent(); m; m = m->get_parent()) {
            if (const menu_callback callback = ((*m).*of_menu)()) {
                callback(self, m->get_user_object());
                return;
            }
        }
    }

    const std::wstring m_id;
    std::wstring m_text;
    const int m_separator;
    std::shared_ptr<menu> m_sub_menu;
    int m_enabled = 0;
    int m_check = 0;
    int m_command_id;
    // A new item starts without a shortcut.
    int m_shortcut_key = -1;
    std::uint8_t m_shortcut_modifiers = 0;
};

std::shared_ptr<menu> create_menu(std::shared_ptr<application> app, const std::wstring& id,
                                  const std::wstring& text)
{
    // make_shared gives the shared ownership that shared_from_this in insert_item needs.
    return std::make_shared<omenu>(std::move(app), id, text);
}

std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text,
                                            int command_id, int separator,
                                            const std::shared_ptr<menu>& sub_menu)
{
    return std::make_shared<omenu_item>(id, text, command_id, separator, sub_menu);
}

} // namespace vemi
