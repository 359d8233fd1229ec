#pragma once

// Helpers shared by the viewer's menu tests: a one-line-per-item dump of a
// menu tree, the sub-menu of an item, and a shortcut bound in a user
// preference set.

#include "core/menu/menu.h"
#include "core/values/shortcut_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace vemi::menu_testing {

// One line per item of `m` and its sub-menus: id, text, enabled and checked
// flags, shortcut key and modifiers when there is one.
inline void dump(const std::shared_ptr<menu>& m, std::wostringstream& out)
{
    for (int i = 0; m && i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        std::uint8_t modifiers = 0;
        const int key = item->get_shortcut(&modifiers);
        out << item->get_id() << L" '" << item->get_text() << L"' " << item->get_enabled() << item->get_check();
        if (key != -1)
            out << L" key " << key << L"+" << int(modifiers);
        out << L"\n";
        if (item->has_sub_menu())
            dump(item->get_sub_menu(), out);
    }
}

inline std::wstring dump(const std::shared_ptr<menu>& m)
{
    std::wostringstream out;
    dump(m, out);
    return out.str();
}

inline std::shared_ptr<menu> sub_menu_of(const std::shared_ptr<menu>& root, const std::wstring& id)
{
    const auto item = root ? root->find_item(id) : nullptr;
    return item ? item->get_sub_menu() : nullptr;
}

// Binds `key` with `modifiers` to the shortcut `name` of `category` in the
// user set's "PS_SHORTCUTS" (the set made when there is none).
inline void bind_shortcut(std::shared_ptr<db::preference_set_base<wchar_t>>& user_set, const std::wstring& category,
                          const std::wstring& name, int key, std::uint8_t modifiers)
{
    if (!user_set)
        user_set = db::preference_set_base<wchar_t>::create();
    auto set = user_set->find_property_set(L"PS_SHORTCUTS");
    if (!set) {
        set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
        user_set->groups[L"PS"].push_back(set);
    }
    auto group = set->find_group(category);
    if (!group) {
        group = property_map_base<wchar_t>::create(category, true, -1, 0);
        set->add_group(group);
    }
    shortcut_base<wchar_t> s;
    s.key = key;
    s.modifiers = modifiers;
    auto p = group->find_property(name, true, property_type::shortcut);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->set_shortcut(s));
}

} // namespace vemi::menu_testing
