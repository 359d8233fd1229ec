/*
 * Tests view_type's widget list and its default answers, using a widget that makes no window and a
 * named view type. Adding a widget with a duplicate id drops it, ids match exactly, each removal
 * takes one widget, and the optional operations return empty or 0.
 */
#include "named_view_type.h"

#include "graphics/toolbar_widget.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "core/values/blob.h"

#include <gtest/gtest.h>

namespace vemi::graphics {
namespace {

class test_widget final : public toolbar_widget
{
public:
    test_widget(std::wstring id, std::wstring title) : toolbar_widget(nullptr, std::move(id), std::move(title)) {}
    std::shared_ptr<toolbar_widget_wnd> create_window() override { return nullptr; }
};

// Collects the titles in list order, which shows both which widgets were kept and in what order.
std::vector<std::wstring> titles(view_type& t)
{
    std::vector<std::wstring> out;
    for (const auto& w : *t.get_widgets())
        out.push_back(w->get_title());
    return out;
}

TEST(view_type_widgets, ids_are_unique_and_compared_exactly)
{
    testing::named_view_type t(L"T");
    t.add_widget(std::make_shared<test_widget>(L"WL", L"first"));
    t.add_widget(std::make_shared<test_widget>(L"CL", L"second"));
    // The duplicate WL is dropped, while W and wl are kept, so neither a prefix nor a difference
    // in case counts as a match.
    t.add_widget(std::make_shared<test_widget>(L"WL", L"duplicate"));
    t.add_widget(std::make_shared<test_widget>(L"W", L"prefix"));
    t.add_widget(std::make_shared<test_widget>(L"wl", L"case"));
    EXPECT_EQ(titles(t), (std::vector<std::wstring>{L"first", L"second", L"prefix", L"case"}));

    std::shared_ptr<toolbar_widget> found;
    t.find_widget(found, L"WL");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->get_title(), L"first");
    // find_widget clears found when no id matches exactly.
    t.find_widget(found, L"WLX");
    EXPECT_FALSE(found);
}

TEST(view_type_widgets, remove_takes_one_widget_per_call)
{
    testing::named_view_type t(L"T");
    t.add_widget(std::make_shared<test_widget>(L"A", L"a"));
    t.add_widget(std::make_shared<test_widget>(L"B", L"b"));
    t.remove_widget(L"A");
    EXPECT_EQ(titles(t), (std::vector<std::wstring>{L"b"}));
    // Removing an id that is not in the list leaves it unchanged.
    t.remove_widget(L"A");
    t.remove_widget(L"missing");
    EXPECT_EQ(titles(t), (std::vector<std::wstring>{L"b"}));
}

TEST(view_type_base, optional_operations_answer_not_supported)
{
    testing::named_view_type t(L"T");
    std::shared_ptr<db::hp_viewport_base<wchar_t>> viewport;
    t.create_hp_viewport(viewport);
    EXPECT_FALSE(viewport);
    std::shared_ptr<menu> m;
    t.get_menu(m, nullptr);
    EXPECT_FALSE(m);
    EXPECT_EQ(t.get_option(), 0);
    EXPECT_EQ(t.can_export_custom(), 0);
    EXPECT_EQ(t.can_export_template(), 0);
    // No exports, no export settings, no saved view state.
    EXPECT_EQ(t.edit_custom_export_settings(nullptr, nullptr), 0);
    EXPECT_EQ(t.edit_export_templates(nullptr, nullptr), 0);
    EXPECT_EQ(t.export_with_templates(nullptr, nullptr, nullptr, 0), 0);
    t.export_custom(nullptr, nullptr, nullptr);
    auto b = core::blob::create(0);
    // write_series_state returns false and writes nothing to the empty blob.
    EXPECT_FALSE(t.write_series_state(L"L_T", *b, nullptr, {}));
    EXPECT_EQ(b->size(), 0u);
}

} // namespace
} // namespace vemi::graphics
