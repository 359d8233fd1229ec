// Placeholder items: every menu that is empty or holds only sub-menus gets
// "BUGMENU" at its top before it is shown.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/menu/placeholder_items.h"
#include "core/text/localisation_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::test {
namespace {

// Supplies the parts of an application that add_placeholder_menu_items is given. The table is
// default-constructed, so the texts come out as the test expects without any entries added.
class menu_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command,
                                                int separator, const std::shared_ptr<menu>& sub) override
    {
        // Qualified with vemi:: because the unqualified name would find this member function and
        // call it recursively.
        return vemi::create_menu_item(id, text, command, separator, sub);
    }
    localisation_table table;
};

// The texts of the tree, depth first, a sub-menu's texts in brackets.
std::wstring texts_of(const menu& m)
{
    // Joins the texts with commas and puts each sub-menu's texts in brackets after its holder's
    // text, so one string shows both order and nesting.
    std::wstring out;
    for (int i = 0; i < m.get_item_count(); ++i) {
        const auto item = m.get_item(i);
        if (i)
            out += L",";
        out += item->get_text();
        if (const auto sub = item->get_sub_menu())
            out += L"[" + texts_of(*sub) + L"]";
    }
    return out;
}

std::shared_ptr<menu> sub_menu(const std::vector<std::shared_ptr<menu_item>>& items)
{
    auto m = create_menu(nullptr, L"", L"popup");
    for (const auto& item : items)
        m->append_item(item);
    return m;
}

std::shared_ptr<menu_item> plain(const wchar_t* text)
{
    return create_menu_item(L"", text, 0, 0, nullptr);
}

std::shared_ptr<menu_item> holding(const wchar_t* text, const std::shared_ptr<menu>& sub)
{
    return create_menu_item(L"", text, 0, 0, sub);
}

// Each case's tree is changed in place. Only a menu with no plain item gets "BUGMENU" at the top,
// and every level is checked: both the outer menu and "Transfer to" get one in the nested case,
// while "Cat", which holds Src, does not.
TEST(placeholder_items, menus_without_a_plain_item_get_one_at_the_top)
{
    menu_application app;
    struct case_t
    {
        std::shared_ptr<menu> built;
        const wchar_t* expected;
    };
    const case_t cases[] = {
        {sub_menu({}), L"BUGMENU"},
        {sub_menu({plain(L"a")}), L"a"},
        // "Transfer to" holding an empty sub-menu.
        {sub_menu({holding(L"Transfer to", sub_menu({}))}), L"BUGMENU,Transfer to[BUGMENU]"},
        // A sub-menu made only of categories.
        {sub_menu({holding(L"Transfer to", sub_menu({holding(L"Cat", sub_menu({plain(L"Src")}))}))}),
         L"BUGMENU,Transfer to[BUGMENU,Cat[Src]]"},
        {sub_menu({plain(L"x"), holding(L"y", sub_menu({plain(L"z")}))}), L"x,y[z]"},
    };
    for (const case_t& c : cases) {
        add_placeholder_menu_items(app, c.built);
        EXPECT_EQ(texts_of(*c.built), c.expected);
    }
    // A null menu is accepted and changes nothing.
    add_placeholder_menu_items(app, nullptr); // nothing
}

} // namespace
} // namespace vemi::test
