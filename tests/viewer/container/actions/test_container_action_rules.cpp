// The rules the container actions share, and the simple actions over them,
// on containers of recording renderers: the base rule, the selection rule,
// the action targets with and without propagation flags, the ancestor
// search, the preset resets, the filters, select all and the page actions.
#include "../world_fixture.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/container_action.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/image.h"
#include "gui/wnd.h"
#include "viewer/container/actions/container_action_rules.h"
#include "viewer/container/actions/container_geometry_actions.h"
#include "viewer/container/actions/container_navigation_actions.h"
#include "viewer/container/actions/container_selection_actions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vemi::viewer::testing {
namespace {

using ids = std::vector<int>;
using action_factory = std::shared_ptr<graphics::container_action> (*)(std::shared_ptr<application>, std::wstring,
                                                                      std::wstring);

// An action id paired with the factory that builds it.
struct named_factory
{
    const wchar_t* id;
    action_factory make;
};

// Every action of the selection, geometry and navigation families.
const std::vector<named_factory>& all_actions()
{
    // Built once on first use and shared by every test.
    static const std::vector<named_factory> list{
        {L"SELECT_ALL", create_container_action_select_all},
        {L"FLIP_U", create_container_action_flip_u},
        {L"FLIP_V", create_container_action_flip_v},
        {L"ROTATE", create_container_action_rotate},
        {L"ROTATE_INV", create_container_action_rotate_inv},
        {L"RESET", create_container_action_reset},
        {L"RESET_WL", create_container_action_reset_window_level},
        {L"RESET_CL", create_container_action_reset_color_lut},
        {L"RESET_OT", create_container_action_reset_opacity_table},
        {L"RESET_CF", create_container_action_reset_convolution_filter},
        {L"SCALE_FIT", create_container_action_scale_fit},
        {L"SCALE_ORIGINAL", create_container_action_scale_original},
        {L"MF_PLAY", create_container_action_multi_frame_play},
        {L"MF_PAUSE", create_container_action_multi_frame_pause},
        {L"MF_NEXT", create_container_action_multi_frame_next_frame},
        {L"MF_PREV", create_container_action_multi_frame_previous_frame},
        {L"NEAREST_FILTER", create_container_action_nearest_filter},
        {L"LINEAR_FILTER", create_container_action_linear_filter},
        {L"NEXT_PATIENT", create_container_action_next_patient},
        {L"PREVIOUS_PATIENT", create_container_action_previous_patient},
        {L"NEXT_STUDY", create_container_action_next_study},
        {L"PREVIOUS_STUDY", create_container_action_previous_study},
        {L"PREVIOUS_PAGE", create_container_action_previous_page},
        {L"NEXT_PAGE", create_container_action_next_page},
    };
    return list;
}

// Looks up the factory by id and builds the action with the title "title of " plus the id. The
// application is null unless given. An unknown id records a test failure and returns null.
std::shared_ptr<graphics::container_action> make(const wchar_t* id, const std::shared_ptr<application>& app = nullptr)
{
    for (const auto& a : all_actions())
        if (std::wstring(a.id) == id)
            return a.make(app, a.id, std::wstring(L"title of ") + a.id);
    ADD_FAILURE() << "no action";
    return nullptr;
}

// Replaces out with the ids of the recording renderers in the list, in list order, skipping
// anything else, and returns their count.
int ids_of(const action_renderer_list& list, std::vector<int>& out)
{
    out.clear();
    for (const auto& r : list)
        if (const auto rr = std::dynamic_pointer_cast<recording_renderer>(r))
            out.push_back(rr->id);
    return int(out.size());
}

// Each factory must keep the id and the title it was given, even with a null application.
TEST(ContainerActionRules, FactoriesKeepIdAndTitle)
{
    for (const auto& a : all_actions()) {
        const auto action = a.make(nullptr, a.id, L"Title");
        ASSERT_TRUE(action) << a.id;
        EXPECT_EQ(action->get_id(), a.id);
        EXPECT_EQ(action->get_title(), L"Title");
    }
}

// A null container disables every action, SCALE_ORIGINAL's execute does nothing and returns 0,
// both rules are false, no targets are found and redisplay returns without effect.
TEST(ContainerActionRules, AnEmptyReferenceDisablesEveryAction)
{
    for (const auto& a : all_actions())
        EXPECT_EQ(make(a.id)->is_enabled(nullptr), 0) << a.id;
    // The pixel-for-pixel zoom asks the base rule too, and does nothing.
    EXPECT_EQ(make(L"SCALE_ORIGINAL")->execute(nullptr, 0), 0);
    EXPECT_FALSE(rule_active_renderer(nullptr));
    EXPECT_FALSE(rule_selection(nullptr));
    EXPECT_TRUE(collect_action_targets(nullptr, {L"FLIP"}).empty());
    redisplay(nullptr); // nothing, no crash
}

TEST(ContainerActionRules, NoActiveRendererDisablesEveryAction)
{
    // A world with no renderers has no active renderer.
    container_world w(0);
    ASSERT_FALSE(w.container->has_active_renderer());
    auto item = graphics::container_propagate_item::create(nullptr, L"p"); // every key propagated
    w.container->set_propagate_item(item);
    // Even with every key propagated, no action is enabled without an active renderer.
    for (const auto& a : all_actions())
        EXPECT_EQ(make(a.id, w.app)->is_enabled(w.container), 0) << a.id;
    EXPECT_TRUE(collect_action_targets(w.container, {L"FLIP"}).empty());
    w.container->set_propagate_item(nullptr);
}

TEST(ContainerActionRules, BaseAndSelectionRules)
{
    // Three renderers. Box 0's renderer is active, and none is selected yet.
    container_world w(3);
    EXPECT_TRUE(rule_active_renderer(w.container)) << "box 0's renderer";
    EXPECT_FALSE(rule_selection(w.container));
    // The preset resets need a selection, so they start disabled.
    for (const wchar_t* id : {L"RESET_WL", L"RESET_CL", L"RESET_OT", L"RESET_CF"})
        EXPECT_EQ(make(id, w.app)->is_enabled(w.container), 0) << id;
    // Select all and the two filters need only the base rule.
    for (const wchar_t* id : {L"SELECT_ALL", L"NEAREST_FILTER", L"LINEAR_FILTER"})
        EXPECT_EQ(make(id, w.app)->is_enabled(w.container), 1) << id;
    // Selecting renderer 1 satisfies the selection rule, which enables the resets.
    w.container->select_renderer(w.items[1], 1, 1, 0, 0, nullptr);
    EXPECT_TRUE(rule_selection(w.container));
    for (const wchar_t* id : {L"RESET_WL", L"RESET_CL", L"RESET_OT", L"RESET_CF"})
        EXPECT_EQ(make(id, w.app)->is_enabled(w.container), 1) << id;
}

// Without a selection, the targets are the active renderer when the propagation item marks any of
// the asked keys, and none otherwise. A selection replaces that rule and lists the selected
// renderers.
TEST(ContainerActionRules, TargetsAreTheSelectionElseThePropagatedActiveRenderer)
{
    container_world w(4);
    std::vector<int> got;
    // No selection, no propagation item.
    EXPECT_EQ(ids_of(collect_action_targets(w.container, {L"FLIP"}), got), 0);
    EXPECT_EQ(make(L"FLIP_U", w.app)->is_enabled(w.container), 0);

    auto item = graphics::container_propagate_item::create(nullptr, L"p");
    w.container->set_propagate_item(item);
    struct row
    {
        int flags;
        bool targets_active;
    };
    // Flags 0 or 8|16|32 give no target. Any value with 1, 2 or 4 set, including 2|16, targets the
    // active renderer, box 0. The flips are enabled exactly when there is a target.
    for (const row& r : {row{0, false}, row{8 | 16 | 32, false}, row{1, true}, row{2, true}, row{4, true},
                         row{2 | 16, true}}) {
        item->find_property(L"FLIP")->flags = r.flags;
        ids_of(collect_action_targets(w.container, {L"FLIP"}), got);
        EXPECT_EQ(got, r.targets_active ? ids({0}) : ids({})) << r.flags;
        EXPECT_EQ(make(L"FLIP_U", w.app)->is_enabled(w.container), r.targets_active ? 1 : 0) << r.flags;
        EXPECT_EQ(make(L"FLIP_V", w.app)->is_enabled(w.container), r.targets_active ? 1 : 0) << r.flags;
    }
    // Any one key of the set is enough.
    item->find_property(L"FLIP")->flags = 0;
    item->find_property(L"POS")->flags = 0;
    item->find_property(L"FOV")->flags = 1;
    ids_of(collect_action_targets(w.container, {L"POS", L"FOV"}), got);
    EXPECT_EQ(got, ids({0}));

    // A selection wins, in the container's order.
    w.container->select_renderer(w.items[3], 1, 1, 0, 0, nullptr);
    w.container->select_renderer(w.items[2], 1, 0, 0, 0, nullptr);
    ids_of(collect_action_targets(w.container, {L"FLIP"}), got);
    EXPECT_EQ(got, ids({2, 3}));
    EXPECT_EQ(make(L"FLIP_U", w.app)->is_enabled(w.container), 1);
    // Detaches the item so the container does not keep it past the test.
    w.container->set_propagate_item(nullptr);
}

TEST(ContainerActionRules, RedisplayShowsTheCurrentPageAgain)
{
    // Eight renderers, so page 1 exists.
    container_world w(8);
    w.container->show_page(1, 0);
    const int before = w.paints();
    // Shows the current page again: the page stays 1 and painting happens again.
    redisplay(w.container);
    EXPECT_EQ(w.container->get_current_page(), 1);
    EXPECT_GT(w.paints(), before);
}

// A window whose parent the test sets.
class chain_wnd final : public wnd
{
public:
    // Sets the parent member directly, so the test builds the chain without real windows.
    chain_wnd(int kind, const std::shared_ptr<base_wnd>& parent) : wnd(nullptr), kind(kind) { m_parent = parent; }
    int kind;
};

// A container lying in a given window.
class parented_container final : public ocontainer_wnd
{
public:
    using ocontainer_wnd::ocontainer_wnd;
    // The ancestor search starts from this window.
    std::shared_ptr<base_wnd> get_parent_window() const override { return parent; }
    std::shared_ptr<base_wnd> parent;
};

// The search walks up from the container's parent and returns the nearest window the predicate
// accepts. It returns null when none matches, the container is null or the container has no
// parent.
TEST(ContainerActionRules, AncestorSearchFindsTheNearestWantedWindow)
{
    const auto top = std::make_shared<chain_wnd>(1, nullptr);
    const auto middle = std::make_shared<chain_wnd>(2, top);
    const auto near = std::make_shared<chain_wnd>(3, middle);
    auto container = std::make_shared<parented_container>(nullptr, nullptr, std::weak_ptr<object>());
    container->parent = near;
    // Builds a predicate that accepts chain windows of one kind.
    auto of_kind = [](int k) {
        return [k](const std::shared_ptr<base_wnd>& w) {
            const auto c = std::dynamic_pointer_cast<chain_wnd>(w);
            return c && c->kind == k;
        };
    };
    EXPECT_EQ(find_ancestor_window(container, of_kind(3)), near);
    EXPECT_EQ(find_ancestor_window(container, of_kind(1)), top);
    EXPECT_EQ(find_ancestor_window(container, of_kind(4)), nullptr);
    EXPECT_EQ(find_ancestor_window(nullptr, of_kind(1)), nullptr);
    // The typed form returns the first chain window upward, here the nearest one.
    EXPECT_EQ(find_ancestor_of_kind<chain_wnd>(container), near);
    container->parent = nullptr;
    EXPECT_EQ(find_ancestor_of_kind<chain_wnd>(container), nullptr);
}

// Each reset clears only its own preset, on the selected renderer 1's image, and repaints.
// Unselected images keep all four presets. Only the window level reset emits an event.
TEST(ContainerActionRules, ResetWindowLevelNotifiesTheOtherResetsDoNot)
{
    struct row
    {
        const wchar_t* id;
        ids events;
    };
    for (const row& r : {row{L"RESET_WL", {2822}}, row{L"RESET_CL", {}}, row{L"RESET_OT", {}}, row{L"RESET_CF", {}}}) {
        // A fresh world per row, so one reset cannot affect the next.
        container_world w(4);
        w.give_images();
        // The images keep their presets weakly: the test holds them.
        const auto wl = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"w", L"Brain");
        const auto cl = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"c", L"H");
        const auto ot = db::oopacity_table_base_1_0_0_0<wchar_t>::create(L"OT", L"1.0.0.0", L"o", L"R");
        const auto cf = db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(L"CF", L"1.0.0.0", L"f", L"S");
        for (const auto& item : w.items) {
            item->image->set_window_level(wl, 1);
            item->image->set_color_lut(cl);
            item->image->set_opacity_table(ot);
            item->image->set_convolution_filter(cf);
        }
        w.container->select_renderer(w.items[1], 1, 1, 0, 0, nullptr);
        // Cleared so that events from setting up count for nothing.
        w.app->broadcasts.clear();
        const int before = w.paints();
        const auto action = make(r.id, w.app);
        ASSERT_EQ(action->is_enabled(w.container), 1) << r.id;
        EXPECT_EQ(action->execute(w.container, 0), 1) << r.id;
        EXPECT_EQ(w.events(), r.events) << r.id;
        EXPECT_GT(w.paints(), before) << r.id;
        const auto& changed = w.items[1]->image;
        const auto& kept = w.items[0]->image;
        const std::wstring id = r.id;
        // The preset this row resets must be gone, and the other three must remain.
        EXPECT_EQ(changed->get_window_level() == nullptr, id == L"RESET_WL") << r.id;
        EXPECT_EQ(changed->get_color_lut() == nullptr, id == L"RESET_CL") << r.id;
        EXPECT_EQ(changed->get_opacity_table() == nullptr, id == L"RESET_OT") << r.id;
        EXPECT_EQ(changed->get_convolution_filter() == nullptr, id == L"RESET_CF") << r.id;
        EXPECT_TRUE(kept->get_window_level() && kept->get_color_lut() && kept->get_opacity_table() &&
                    kept->get_convolution_filter())
            << "not selected: " << r.id;
    }
}

// A filter action acts only on a change. Nearest while already off does nothing and paints
// nothing. Linear turns filtering on with one event. Linear again does nothing. Nearest then turns
// filtering off with one event.
TEST(ContainerActionRules, FiltersActOnlyOnAChange)
{
    container_world w(2);
    const auto nearest = make(L"NEAREST_FILTER", w.app);
    const auto linear = make(L"LINEAR_FILTER", w.app);
    ASSERT_EQ(w.container->is_filter_enabled(), 0);
    int before = w.paints();
    EXPECT_EQ(nearest->execute(w.container, 0), 1);
    EXPECT_EQ(w.events(), ids({}));
    EXPECT_EQ(w.paints(), before) << "nothing to change, nothing redrawn";

    EXPECT_EQ(linear->execute(w.container, 0), 1);
    EXPECT_EQ(w.container->is_filter_enabled(), 1);
    EXPECT_EQ(w.events(), ids({2768})) << "the change, not notified";
    // Cleared so the repeated linear below is checked on its own.
    w.app->broadcasts.clear();
    before = w.paints();
    EXPECT_EQ(linear->execute(w.container, 0), 1);
    EXPECT_EQ(w.events(), ids({}));
    EXPECT_EQ(w.paints(), before);

    // The repeated linear added no events, so the single event checked next comes from this change
    // alone.
    EXPECT_EQ(nearest->execute(w.container, 0), 1);
    EXPECT_EQ(w.container->is_filter_enabled(), 0);
    EXPECT_EQ(w.events(), ids({2768}));
}

TEST(ContainerActionRules, SelectAllSelectsEveryVisibleRendererAndNotifies)
{
    container_world w(5);
    // The hidden renderer must be left out of the selection.
    w.items[4]->set_hidden(1);
    const auto action = make(L"SELECT_ALL", w.app);
    ASSERT_EQ(action->is_enabled(w.container), 1);
    EXPECT_EQ(action->execute(w.container, 0), 1);
    // Renderers 0 to 3 only, and the hidden renderer 4 stays unselected.
    EXPECT_EQ(w.selected_ids(), ids({0, 1, 2, 3}));
    EXPECT_FALSE(w.events().empty()) << "notified";
}

TEST(ContainerActionRules, PageActionsAtBothEndsAndWithOnePage)
{
    struct row
    {
        int renderers;
        int page;
        int previous_enabled;
        int next_enabled;
    };
    // 2 x 2 boxes: a page is the first renderer shown, so 9 renderers give
    // pages 0 to 8.
    for (const row& r : {row{4, 0, 0, 0}, row{9, 0, 0, 1}, row{9, 8, 1, 0}, row{9, 2, 1, 1}}) {
        container_world w(r.renderers);
        w.container->show_page(r.page, 0);
        ASSERT_EQ(w.container->get_current_page(), r.page);
        const auto previous = make(L"PREVIOUS_PAGE", w.app);
        const auto next = make(L"NEXT_PAGE", w.app);
        EXPECT_EQ(previous->is_enabled(w.container), r.previous_enabled) << r.renderers << " " << r.page;
        EXPECT_EQ(next->is_enabled(w.container), r.next_enabled) << r.renderers << " " << r.page;
        // Runs next when it is enabled and previous otherwise, checking that the page moves in
        // that direction.
        if (r.next_enabled) {
            EXPECT_EQ(next->execute(w.container, 0), 1);
            EXPECT_GT(w.container->get_current_page(), r.page);
        } else if (r.previous_enabled) {
            EXPECT_EQ(previous->execute(w.container, 0), 1);
            EXPECT_LT(w.container->get_current_page(), r.page);
        }
    }
}

} // namespace
} // namespace vemi::viewer::testing
