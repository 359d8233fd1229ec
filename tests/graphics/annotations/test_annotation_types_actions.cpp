/*
 * Covers the base annotation type, the scale-keyed icon lookup, action lifetime and the support
 * set's registries. The base type stores the values it was built with, makes no annotation, and
 * reports status 104. Icons are looked up by scale, falling back to the nearest set step below the
 * requested scale. The one-shot action checks that an action is the container's current, active
 * action only between its base `execute` and its `finish`. The support set refuses a second type
 * or action with an id it already holds. Unique names take the lowest free "mN", counting child
 * annotations too.
 */
#include "annotation_fakes.h"

#include "graphics/annotation_action.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/group.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"

#include <gtest/gtest.h>

namespace vemi::graphics::testing {
namespace {

// One fake application is shared by every type, action and container a test builds.
struct type_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
};

TEST_F(type_fixture, the_base_type_carries_its_values_and_creates_nothing)
{
    // The arguments are the app, category 1, id, title, version and type flag 0, as the getters
    // below read them back.
    auto base = std::make_shared<annotation_type>(app, 1, L"2D_LINE", L"Line", L"1.0.0", 0);
    EXPECT_EQ(base->get_id(), L"2D_LINE");
    EXPECT_EQ(base->get_title(), L"Line");
    EXPECT_EQ(base->get_version(), L"1.0.0");
    EXPECT_EQ(base->get_category(), 1);
    EXPECT_EQ(base->get_type_flag(), 0);
    EXPECT_EQ(base->get_application(), app);
    int status = 0;
    EXPECT_EQ(base->create_annotation(L"2D", L"m1", &status), nullptr);
    EXPECT_EQ(status, 104);
    // The status pointer may be null; the call still returns null without writing anything.
    EXPECT_EQ(base->create_annotation(L"2D", L"m1", nullptr), nullptr);

    auto kind = make_test_type(app);
    auto made = kind->create_annotation(L"2D", L"m1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(made->get_type(), kind);
    kind.reset();
    // Dropping the last outside reference to the type leaves `get_type` returning null, so an
    // annotation does not keep its type alive.
    EXPECT_EQ(made->get_type(), nullptr); // the annotation outlives its type
    EXPECT_EQ(made->equals(made), 0);
    std::uint32_t c = 0;
    made->get_line_colour(c);
    EXPECT_EQ(c, 0xFF0000FFu);
}

TEST_F(type_fixture, icons_come_from_the_exact_scale_or_the_next_step_below)
{
    auto type = std::make_shared<annotation_type>(app, 1, L"2D_LINE", L"Line", L"1.0.0", 1);
    auto one = create_empty_bitmap(34, 34, 1);
    auto one_and_half = create_empty_bitmap(51, 51, 1);
    auto two = create_empty_bitmap(68, 68, 1);
    // Only slot 0 at scale 1.0 is set; the lookups below probe scales and slots around it.
    type->set_icon(1.0, 0, one);
    struct case_t
    {
        double scale;
        int which;
        std::shared_ptr<bitmap> expected;
    };
    // Tracing the lookup: 1.3 has no entry, so the next step below, 1.0, answers. 0.9 has nothing
    // below it and gets null. Slots 1, 2 and -1 are empty even at 1.0.
    for (const case_t& k : {case_t{1.3, 0, one}, case_t{1.0, 0, one}, case_t{0.9, 0, nullptr},
                            case_t{1.0, 2, nullptr}, case_t{1.0, 1, nullptr}, case_t{1.0, -1, nullptr}})
        EXPECT_EQ(type->get_icon(k.scale, k.which), k.expected) << k.scale << " " << k.which;
    auto other = std::make_shared<annotation_type>(app, 1, L"2D_LINE", L"Line", L"1.0.0", 1);
    other->set_icon(1.5, 0, one_and_half);
    other->set_icon(2.0, 0, two);
    // With steps only at 1.5 and 2.0: 1.9 falls to 1.5, and 3.2 falls to 2.0. 1.25 has no lower
    // step and gets null even though 1.5 exists above it.
    for (const case_t& k : {case_t{2.0, 0, two}, case_t{1.9, 0, one_and_half}, case_t{3.2, 0, two},
                            case_t{1.5, 0, one_and_half}, case_t{1.25, 0, nullptr}, case_t{2.0, 2, nullptr}})
        EXPECT_EQ(other->get_icon(k.scale, k.which), k.expected) << k.scale << " " << k.which;
}

TEST_F(type_fixture, the_artwork_loads_per_scale_step)
{
    auto type = std::make_shared<annotation_type>(app, 1, L"2D_LINE", L"Line", L"1.0.0", 1);
    // 1.3 is not one of the nine steps listed below, so no entry is created at all.
    type->load_scale_icon(1.3, 1543); // not a step: nothing
    EXPECT_EQ(type->has_icon_entry(1.3), 0);
    const double steps[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
    // The sizes follow 34 * step rounded half up, for example 34 * 1.25 = 42.5 -> 43 and 34 * 2.75
    // = 93.5 -> 94.
    const int sizes[] = {34, 43, 51, 60, 68, 77, 85, 94, 102};
    // `first` takes nine values, 1507 to 1579 in steps of 9, and each gets a fresh type. Every
    // step of a type is loaded with the same `first`; the failure message prints `first + i` for
    // the step that failed.
    for (int first = 1507; first <= 1579; first += 9) {
        auto kind = std::make_shared<annotation_type>(app, 1, L"K", L"K", L"1.0.0", 1);
        for (int i = 0; i < 9; ++i) {
            kind->load_scale_icon(steps[i], first);
            const auto icon = kind->get_icon(steps[i], 0);
            ASSERT_TRUE(icon) << first + i;
            EXPECT_EQ(icon->get_width(), sizes[i]) << first + i;
            // Loading artwork fills only slot 0 of each step.
            EXPECT_EQ(kind->get_icon(steps[i], 1), nullptr);
        }
    }
}

// ---- actions ----

class one_shot final : public annotation_action
{
public:
    using annotation_action::annotation_action;
    // Available in cell 0 only, so tests can probe a refusing cell.
    int is_available(const container_ptr&, int cell) override { return cell == 0 ? 1 : 0; }
    int execute(const container_ptr& c, int cell) override
    {
        // The base `execute` makes this action the container's current action and sets `active`.
        // The records below see that state from inside the run.
        annotation_action::execute(c, cell);
        std::shared_ptr<annotation_action> current;
        c->get_current_annotation_action(current);
        current_during_work = current.get() == this;
        active_during_work = active;
        c->redraw_cell(cell);
        // `finish` clears the current action and `active` before `execute` returns, which makes
        // the action one-shot.
        finish(c, cell, 0);
        return 1;
    }
    // Filled during `execute`, so the test can see state that is gone once it returns.
    bool current_during_work = false;
    int active_during_work = 0;
};

TEST_F(type_fixture, a_one_shot_action_is_current_only_while_it_runs)
{
    auto r = std::make_shared<cell_renderer>(app);
    auto c = std::make_shared<cell_container>(app, r);
    auto action = std::make_shared<one_shot>(app, 1, L"2D_LENGTH", L"Length", 0);
    EXPECT_EQ(action->get_id(), L"2D_LENGTH");
    // A freshly built action is in the menu and enabled, but not active.
    EXPECT_EQ(action->in_menu, 1);
    EXPECT_EQ(action->enabled, 1);
    EXPECT_EQ(action->active, 0);
    EXPECT_EQ(action->allows_context_menu(), 0);
    ASSERT_EQ(action->is_available(c, 0), 1);
    EXPECT_EQ(action->execute(c, 0), 1);
    EXPECT_TRUE(action->current_during_work);
    EXPECT_EQ(action->active_during_work, 1);
    EXPECT_EQ(action->active, 0);
    std::shared_ptr<annotation_action> current;
    c->get_current_annotation_action(current);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(c->redraws, (std::vector<int>{0}));
    // The current action changes twice: once when it is set on `execute`, and once when it is
    // cleared on `finish`.
    EXPECT_EQ(c->action_changes, 2);

    auto waiting = std::make_shared<annotation_action>(app, 0, L"2D_RATIO", L"Ratio", 0);
    // The plain base action reports itself unavailable, yet `execute` still makes it current.
    EXPECT_EQ(waiting->is_available(c, 0), 0);
    waiting->execute(c, 0);
    c->get_current_annotation_action(current);
    EXPECT_EQ(current, waiting);
    EXPECT_EQ(waiting->active, 1);
    // `finish` with 1 clears the current action just as 0 did for the one-shot.
    waiting->finish(c, 0, 1);
    c->get_current_annotation_action(current);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(waiting->active, 0);
}

TEST_F(type_fixture, types_and_actions_register_once_in_their_set)
{
    auto set = ocontainer_support_set::create(app, L"2D", 0);
    auto type = make_test_type(app);
    EXPECT_EQ(set->register_annotation_type(type, 1), 1);
    // `make_test_type` always builds id "TEST_KIND", so the second registration is refused and the
    // lookup still finds the first type.
    EXPECT_EQ(set->register_annotation_type(make_test_type(app), 1), 0); // same id
    EXPECT_EQ(set->find_annotation_type(L"TEST_KIND"), type);
    auto action = std::make_shared<one_shot>(app, 1, L"2D_LENGTH", L"Length", 0);
    EXPECT_EQ(set->register_annotation_action(action, 1), 1);
    // Only the id counts: a different title does not let a second "2D_LENGTH" in.
    EXPECT_EQ(set->register_annotation_action(std::make_shared<one_shot>(app, 1, L"2D_LENGTH", L"Again", 0), 1),
              0);
    EXPECT_EQ(set->find_annotation_action(L"2D_LENGTH"), action);
}

TEST_F(type_fixture, unique_names_take_the_smallest_free_number)
{
    auto r = std::make_shared<cell_renderer>(app);
    auto type = make_test_type(app);
    EXPECT_EQ(make_unique_annotation_name(r), L"m1");
    auto m1 = type->create_annotation(L"2D", L"m1", nullptr);
    auto m2 = type->create_annotation(L"2D", L"m2", nullptr);
    auto m4 = type->create_annotation(L"2D", L"m4", nullptr);
    r->picture->add_annotation(m1, nullptr);
    r->picture->add_annotation(m4, nullptr);
    // With m1 and m4 in the picture, 2 is the lowest free number. m2 is not counted yet because it
    // is not attached.
    EXPECT_EQ(make_unique_annotation_name(r), L"m2");
    auto holder = group::create(L"holder");
    holder->set_parent(m1);
    // The group named "holder" takes no number, but m2 hung under m1 does, so the next free number
    // is 3.
    m2->set_parent(m1); // children count too
    EXPECT_EQ(make_unique_annotation_name(r), L"m3");
    auto m3 = type->create_annotation(L"2D", L"M3", nullptr); // case-sensitive
    r->picture->add_annotation(m3, nullptr);
    // "M3" does not match "m3", so m3 is still free.
    EXPECT_EQ(make_unique_annotation_name(r), L"m3");
    EXPECT_EQ(make_unique_annotation_name(nullptr), L"");
    struct empty_renderer final : renderer
    {
        using renderer::renderer;
    };
    // Both a null renderer and one of a plain `renderer` subclass give an empty name.
    EXPECT_EQ(make_unique_annotation_name(std::make_shared<empty_renderer>(app)), L"");
}

} // namespace
} // namespace vemi::graphics::testing
