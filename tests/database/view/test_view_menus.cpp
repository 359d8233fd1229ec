// The list menus of the view window on screen: the hanging-protocol sub-menu
// filled from the protocols that fit the selected study, its items opening
// through the area, and the other commands handed to the area.

#include "view_screen_support.h"

#include "core/menu/menu.h"
#include "db/preferences/hanging_protocol_base.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

using protocol_impl = db::ohanging_protocol_base_1_0_0_0<wchar_t>;
using protocol_pointer = std::shared_ptr<db::hanging_protocol_base<wchar_t>>;

// Builds a protocol that passes `name` for both of its name arguments. It gets a MODALITY
// criterion only when `modality` is non-empty, and `layouts` layouts named "layout 0", "layout 1"
// and so on; zero adds no layout.
protocol_pointer make_protocol(const std::wstring& name, const std::wstring& modality, int layouts)
{
    auto p = protocol_impl::create(L"HP", L"1.0.0.0", name, name);
    if (!modality.empty())
        p->add_criterion(db::hp_criteria_base<wchar_t>::create(L"MODALITY", modality));
    for (int i = 0; i < layouts; ++i)
        p->add_layout(p->create_layout(L"layout " + std::to_wstring(i)));
    return p;
}

// Walks the items in menu order. `m` is checked before every call, so a null menu gives an empty
// vector and chained sub_of lookups that found nothing compare as empty instead of crashing.
std::vector<std::wstring> ids_of(const std::shared_ptr<menu>& m)
{
    std::vector<std::wstring> out;
    for (int i = 0; m && i < m->get_item_count(); ++i)
        out.push_back(m->get_item(i)->get_id());
    return out;
}

// The same walk as ids_of, over the texts shown instead of the ids.
std::vector<std::wstring> texts_of(const std::shared_ptr<menu>& m)
{
    std::vector<std::wstring> out;
    for (int i = 0; m && i < m->get_item_count(); ++i)
        out.push_back(m->get_item(i)->get_text());
    return out;
}

// Null when the menu is null or has no item with that id, otherwise whatever the item's
// get_sub_menu gives, so sub_of(sub_of(m, a), b) never dereferences null.
std::shared_ptr<menu> sub_of(const std::shared_ptr<menu>& m, const std::wstring& id)
{
    const auto item = m ? m->find_item(id) : nullptr;
    return item ? item->get_sub_menu() : nullptr;
}

// A view screen whose personal set holds Chest (CT), Compare (no criterion, two layouts), Angio
// (XA) and Empty (no layout), and whose site set holds Site one; the fifty rows are shown but none
// is selected until a test calls select_row.
struct menu_screen : view_screen
{
    // Member initializers run before the constructor body, so these protocols and rows exist when
    // the body files them into groups and shows the rows.
    protocol_pointer chest = make_protocol(L"Chest", L"CT", 1);
    protocol_pointer compare = make_protocol(L"Compare", L"", 2);
    protocol_pointer angio = make_protocol(L"Angio", L"XA", 1);
    protocol_pointer empty = make_protocol(L"Empty", L"", 0);
    protocol_pointer site_one = make_protocol(L"Site one", L"", 1);
    std::vector<std::shared_ptr<db::patient_base>> rows = fifty_rows();

    menu_screen()
    {
        // A fresh personal set whose HP group then holds exactly these four protocols in this
        // order, the order the menu assertions expect.
        app->current = preference_set::create();
        for (const auto& p : {chest, compare, angio, empty})
            app->current->groups[L"HP"].push_back(p);
        // The site set becomes the defaults object itself, so pushing Site one into the defaults'
        // HP group also puts it in the site group.
        app->site_set = app->defaults;
        app->defaults->groups[L"HP"].push_back(site_one);
        view->show_patients(rows);
    }
    // Selects the study of patient `i` (1, 2, 4, ... have CT, 0, 3, ... MR).
    void select_row(int i)
    {
        view->select_studies({rows[std::size_t(i)]->children().front()});
    }
};

// With a CT study, Chest matches and Compare, having no criterion, fits any study. Because Compare
// has two layouts it appears as a LAYOUT sub-menu instead of a plain item.
TEST(view_menus_screen, protocols_of_the_selected_study_by_group)
{
    menu_screen s;
    s.select_row(1);
    const auto m = s.view->build_context_menu(1);
    const auto protocols = sub_of(m, L"HP");
    ASSERT_TRUE(protocols);
    // The personal group is listed before the local one.
    EXPECT_EQ(ids_of(protocols), (std::vector<std::wstring>{L"HPUSER", L"HPSITE"}));
    EXPECT_EQ(texts_of(protocols), (std::vector<std::wstring>{L"Protocols - Personal", L"Protocols - Local"}));
    const auto personal = sub_of(protocols, L"HPUSER");
    // Angio asks for XA and Empty has no layout.
    EXPECT_EQ(ids_of(personal), (std::vector<std::wstring>{L"HPUSER|Chest", L"LAYOUT"}));
    EXPECT_EQ(texts_of(personal), (std::vector<std::wstring>{L"Chest", L"Compare"}));
    const auto layouts = sub_of(personal, L"LAYOUT");
    // Layout ids carry the zero-based index while their texts count from 1: layout 0 is shown as
    // "1".
    EXPECT_EQ(ids_of(layouts), (std::vector<std::wstring>{L"HPUSER|Compare|0", L"HPUSER|Compare|1"}));
    EXPECT_EQ(texts_of(layouts), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(ids_of(sub_of(protocols, L"HPSITE")), (std::vector<std::wstring>{L"HPSITE|Site one"}));

    // An MR study: the CT protocol goes.
    s.select_row(0);
    const auto mr = sub_of(sub_of(s.view->build_context_menu(1), L"HP"), L"HPUSER");
    // Compare still fits the MR study, and still as its LAYOUT sub-menu.
    EXPECT_EQ(ids_of(mr), (std::vector<std::wstring>{L"LAYOUT"}));
}

// A site set of its own with no source holding a session (a first run): the
// site group is still headed with its name, never "Protocols - " alone.
TEST(view_menus_screen, the_site_group_names_itself_without_a_session)
{
    menu_screen s;
    // A separate set replaces the shared defaults, so the site group holds only Site one and is no
    // longer the defaults object.
    s.app->site_set = preference_set::create();
    s.app->site_set->groups[L"HP"].push_back(s.site_one);
    s.select_row(1);
    const auto protocols = sub_of(s.view->build_context_menu(1), L"HP");
    ASSERT_TRUE(protocols);
    EXPECT_EQ(texts_of(protocols), (std::vector<std::wstring>{L"Protocols - Personal", L"Protocols - Local"}));
}

TEST(view_menus_screen, no_protocol_leaves_the_placeholder_only)
{
    menu_screen s;
    // Both the personal and the site HP groups are emptied before the menu is built.
    s.app->current->groups[L"HP"].clear();
    s.app->defaults->groups[L"HP"].clear();
    s.select_row(1);
    const auto protocols = sub_of(s.view->build_context_menu(1), L"HP");
    ASSERT_TRUE(protocols);
    // Only the application's placeholder, when it makes one.
    for (const auto& text : texts_of(protocols))
        EXPECT_EQ(text, L"BUGMENU");
    // Neither group item may appear once no protocol is left.
    EXPECT_EQ(protocols->find_item(L"HPUSER"), nullptr);
    EXPECT_EQ(protocols->find_item(L"HPSITE"), nullptr);
}

// Each id runs on a fresh screen with row 1 selected. The area must record exactly one open, for
// one patient, naming that row's patient and its first study.
TEST(view_menus_screen, a_protocol_item_opens_the_selection_through_the_area)
{
    struct row
    {
        const wchar_t* id;
        const wchar_t* protocol; // empty: none found
        int layout;              // -1: none chosen
    };
    // An index within Compare's two layouts picks that layout. Index 7 is past them, so Compare
    // opens with no layout. An unknown name opens with no protocol at all.
    const row rows[] = {
        {L"HPUSER|Compare|1", L"Compare", 1},
        {L"HPUSER|Chest", L"Chest", -1},
        {L"HPSITE|Site one", L"Site one", -1},
        {L"HPUSER|Compare|7", L"Compare", -1},
        {L"HPUSER|Nowhere", L"", -1},
    };
    for (const row& r : rows) {
        menu_screen s;
        s.select_row(1);
        const auto m = s.view->build_context_menu(1);
        // The item is run as the menu would run it, whatever its id.
        const auto item = create_menu_item(r.id, L"", 0, 0, nullptr);
        ASSERT_TRUE(item);
        s.view->run_menu_command(*item);
        // The failure message widens nothing: it copies the wide id code unit by code unit into a
        // narrow string, which is enough for these ASCII ids.
        ASSERT_EQ(s.area->protocol_opens.size(), 1u) << std::string(r.id, r.id + std::wcslen(r.id));
        const auto& opened = s.area->protocol_opens[0];
        EXPECT_EQ(opened.patients, 1u);
        EXPECT_EQ(opened.patient, s.rows[1]);
        EXPECT_EQ(opened.study, s.rows[1]->children().front());
        if (*r.protocol) {
            ASSERT_TRUE(opened.protocol);
            EXPECT_EQ(opened.protocol->name, r.protocol);
        } else {
            EXPECT_FALSE(opened.protocol);
        }
        // The layout is compared with the protocol's own layout object at that index, so only that
        // very layout passes.
        if (r.layout >= 0)
            EXPECT_EQ(opened.layout, opened.protocol->get_layouts()[std::size_t(r.layout)]);
        else
            EXPECT_FALSE(opened.layout);
    }
}

TEST(view_menus_screen, protocol_items_without_a_selection_open_nothing)
{
    menu_screen s;
    // No select_row here, so the window has no selected study when the command runs.
    const auto item = create_menu_item(L"HPUSER|Compare|0", L"", 0, 0, nullptr);
    s.view->build_context_menu(1);
    s.view->run_menu_command(*item);
    EXPECT_TRUE(s.area->protocol_opens.empty());
}

// The five list commands run from menus of kinds 1, 2 and 3, and MODIFY PATIENT from kind 1 only.
// Each is recorded with its menu's kind, except MODIFY PATIENT, which arrives with kind 0. None
// carries a target.
TEST(view_menus_screen, the_list_commands_go_to_the_area_with_their_kind)
{
    menu_screen s;
    s.select_row(1);
    for (const int kind : {1, 2, 3}) {
        const auto m = s.view->build_context_menu(kind);
        // find_item's result is dereferenced unchecked, so every one of these ids must exist in
        // the menus of all three kinds.
        for (const wchar_t* id : {L"EXPORT", L"CREATE_CD", L"DELETE", L"MODIFY", L"ATTACH"})
            s.view->run_menu_command(*m->find_item(id));
        if (kind == 1)
            s.view->run_menu_command(*m->find_item(L"MODIFY PATIENT"));
    }
    std::vector<std::pair<std::wstring, int>> got;
    for (const auto& c : s.area->commands) {
        got.emplace_back(c.id, c.kind);
        EXPECT_FALSE(c.target);
    }
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"EXPORT", 1}, {L"CREATE_CD", 1}, {L"DELETE", 1}, {L"MODIFY", 1}, {L"ATTACH", 1}, {L"MODIFY PATIENT", 0},
        {L"EXPORT", 2}, {L"CREATE_CD", 2}, {L"DELETE", 2}, {L"MODIFY", 2}, {L"ATTACH", 2},
        {L"EXPORT", 3}, {L"CREATE_CD", 3}, {L"DELETE", 3}, {L"MODIFY", 3}, {L"ATTACH", 3},
    };
    // The whole vector is compared, so the count and the run order of the recorded commands matter
    // as much as their values.
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace vemi::test
