// Container tools (press and release around playback, icons by display
// scale), actions (enabling, stored shortcut), the shortcut clash rules, the
// support set's catalogues and current-tool records, and the load context.

#include "../fake_container.h"
#include "call_driver.h"
#include "container_test_app.h"

#include "core/values/property_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/controller_load_context.h"
#include "graphics/containers/ocontainer_action.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/containers/ocontainer_tool.h"
#include "graphics/containers/shortcut_rules.h"
#include "graphics/ographic_manager.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

namespace vemi::graphics {
namespace {

using testing::call_driver;
using testing::container_test_app;

// A container that records the play-state calls and the released tool.
class play_container final : public testing::quiet_container
{
public:
    // Takes ownership of the application pointer by moving it into the quiet_container base; the
    // recording fields below all start empty.
    explicit play_container(std::shared_ptr<application> app) : quiet_container(std::move(app)) {}
    // Hands out whatever driver the test stored in view_driver, which is null until a test assigns
    // one, so each press test sets it first.
    void get_view_driver(std::shared_ptr<driver>& out, int) override { out = view_driver; }
    int get_play_state() override { return play_state; }
    // Each call is stored as state, refresh and notify in call order, so a test can check both the
    // pause made by a press and the restore made by the release.
    void set_play_state(int state, int refresh, int notify) override
    {
        play_state = state;
        play_calls.push_back({state, refresh, notify});
    }
    // Only the view index and the last argument are kept; the two coordinates and the two other
    // integers are dropped.
    void on_tool_press(int view_index, double, double, int, int, int click) override
    {
        presses.push_back({view_index, click});
    }
    // Records the view index and always answers 1, whatever the tool asks for.
    int release_tool(int view_index) override
    {
        releases.push_back(view_index);
        return 1;
    }
    // Action enabling is checked against this target, which stays null until a test assigns a
    // renderer.
    void get_action_target(std::shared_ptr<renderer>& out) override { out = target; }

    std::shared_ptr<driver> view_driver;
    int play_state = 0;
    std::vector<std::array<int, 3>> play_calls;
    std::vector<std::array<int, 2>> presses;
    std::vector<int> releases;
    std::shared_ptr<renderer> target;
};

// Every test gets a fresh application, container and tool, so recorded calls and broadcast events
// never carry over from an earlier test.
struct tool_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<container_test_app>();
        container = std::make_shared<play_container>(app);
        tool = std::make_shared<ocontainer_tool>(app, L"IMGTOOL_ZOOM", L"CONT_TOOL_TITLE_ZOOM");
    }
    std::shared_ptr<container_test_app> app;
    std::shared_ptr<play_container> container;
    std::shared_ptr<ocontainer_tool> tool;
};

// has_shortcut is already 1 on a new tool even though every default part is empty: key -1, no
// modifiers, no buttons; paused_play_state is 0 before any press.
TEST_F(tool_fixture, a_tool_starts_inactive_with_no_default_shortcut)
{
    EXPECT_EQ(tool->has_shortcut, 1);
    EXPECT_EQ(tool->is_active(), 0);
    EXPECT_EQ(tool->get_default_key(), -1);
    EXPECT_EQ(tool->get_default_modifiers(), 0);
    EXPECT_EQ(tool->get_default_mouse_buttons(), 0);
    EXPECT_EQ(tool->paused_play_state, 0);
    EXPECT_EQ(tool->get_id(), L"IMGTOOL_ZOOM");
}

// Trace: play_state is 3, so the press stops playback with set_play_state(0, 0, 0) and keeps 3 in
// paused_play_state; the moved flag set just before is cleared by the press; the container sees
// the press as view 2 with a last argument of 0.
TEST_F(tool_fixture, press_pauses_playback_and_release_restores_it_with_a_refresh)
{
    container->view_driver = std::make_shared<call_driver>(0);
    container->play_state = 3;
    tool->moved = 1;
    EXPECT_EQ(tool->press(container, 2, 5, 6, 0, 1, 0), 1);
    EXPECT_EQ(tool->is_active(), 1);
    EXPECT_EQ(tool->has_moved(), 0);
    EXPECT_EQ(tool->paused_play_state, 3);
    ASSERT_EQ(container->play_calls.size(), 1u);
    EXPECT_EQ(container->play_calls[0], (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(container->presses, (std::vector<std::array<int, 2>>{{2, 0}}));

    // The record broadcast with 2764 is read during the broadcast.
    tool_release_record seen;
    // The record behind b is copied into seen here because the checks on it run only after release
    // has returned.
    app->on_broadcast = [&](int id, std::intptr_t, std::intptr_t b) {
        if (id == 2764)
            seen = *reinterpret_cast<const tool_release_record*>(b);
    };
    // Releasing view 2 with value 7 calls release_tool(2), then restores the saved state 3 with
    // refresh 1 and notify 0, then broadcasts the release record once.
    tool->release(container, 2, 7);
    EXPECT_EQ(tool->is_active(), 0);
    EXPECT_EQ(container->releases, (std::vector<int>{2}));
    ASSERT_EQ(container->play_calls.size(), 2u);
    EXPECT_EQ(container->play_calls[1], (std::array<int, 3>{3, 1, 0}));
    EXPECT_EQ(container->play_state, 3);
    const auto events = app->of(2764);
    ASSERT_EQ(events.size(), 1u);
    // The tool is compared through its container_tool base pointer, because that is the address
    // the broadcast carries and it need not equal the ocontainer_tool address.
    EXPECT_EQ(std::get<1>(events[0]), reinterpret_cast<std::intptr_t>(static_cast<container_tool*>(tool.get())));
    EXPECT_EQ(seen.container, container.get());
    EXPECT_EQ(seen.view_index, 2);
    EXPECT_EQ(seen.value, 7);
}

// With the driver built from 1, the press leaves playback alone and sets paused_play_state to -1,
// so the release has nothing to restore and makes no set_play_state call; play_state stays 3.
TEST_F(tool_fixture, a_driver_that_smooths_fast_keeps_playback_running)
{
    container->view_driver = std::make_shared<call_driver>(1);
    container->play_state = 3;
    tool->press(container, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(tool->paused_play_state, -1);
    tool->release(container, 0, 0);
    EXPECT_TRUE(container->play_calls.empty());
    EXPECT_EQ(container->play_state, 3);
}

// Each scale step holds a pair of bitmaps, the first for kind 0 and the second for kind 1.
TEST_F(tool_fixture, icons_answer_the_exact_scale_else_the_first_step_strictly_below)
{
    auto a = std::make_shared<platform::bitmap>();
    auto b = std::make_shared<platform::bitmap>();
    auto c = std::make_shared<platform::bitmap>();
    auto d = std::make_shared<platform::bitmap>();
    tool->icons[1.0] = {a, b};
    tool->icons[1.5] = {c, d};
    struct row
    {
        int kind;
        double scale;
        std::shared_ptr<platform::bitmap> expected;
    };
    // Trace: 1.6 has no exact step, so it falls to 1.5 and gives c or d by kind; 1.4 falls to 1.0
    // and gives a; 0.5 is below every step and gives null; kinds 2 and -1 give null even at an
    // existing scale; 3.5 falls to 1.5 and gives c.
    const row rows[] = {{0, 1.6, c}, {1, 1.6, d}, {0, 1.5, c}, {0, 1.4, a}, {1, 1.0, b}, {0, 0.5, nullptr},
                        {2, 1.5, nullptr}, {-1, 1.0, nullptr}, {0, 3.5, c}};
    for (const row& r : rows)
        EXPECT_EQ(tool->get_icon(r.kind, r.scale), r.expected) << r.kind << " " << r.scale;

    // With the single step 1.25, the scale 1.0 lies below every step and gets null, while 1.3
    // falls back to 1.25 and gets a.
    tool->icons.clear();
    tool->icons[1.25] = {a, b};
    EXPECT_EQ(tool->get_icon(0, 1.0), nullptr);
    EXPECT_EQ(tool->get_icon(0, 1.3), a);
}

// ---- actions ----

std::shared_ptr<property_map_base<wchar_t>> add_group(db::property_set_base<wchar_t>& set,
                                                          const std::wstring& name)
{
    // Creates the named map and adds it to the set, then returns it so the test can fill it with
    // entries.
    auto group = property_map_base<wchar_t>::create(name, false, -1, 0);
    set.add_group(group);
    return group;
}

std::shared_ptr<property_base<wchar_t>> put(property_map_base<wchar_t>& group, const std::wstring& key,
                                            std::uint8_t modifiers, int vkey, std::uint8_t buttons,
                                            const std::wstring& label = {})
{
    // Looks the key up with creation allowed and the shortcut type; callers use put to add keys
    // that are not there yet, so the result is used without a null check.
    auto p = group.find_property(key, true, property_type::shortcut);
    shortcut_base<wchar_t> value;
    value.modifiers = modifiers;
    value.key = vkey;
    value.mouse_buttons = buttons;
    // The label goes in the shortcut's id, which is the field the merge test reads back.
    value.id = label;
    p->set_shortcut(value);
    return p;
}

// Trace: a null container gives 0, a container with no action target gives 0, and the same
// container gives 1 once a renderer is set as its target; execute with this plain renderer answers
// 0.
TEST_F(tool_fixture, an_action_is_enabled_with_a_container_that_has_an_action_target)
{
    auto action = std::make_shared<ocontainer_action>(app, L"FLIP_U", L"CONT_ACTION_TITLE_FLIPU");
    EXPECT_EQ(action->is_enabled(nullptr), 0);
    EXPECT_EQ(action->is_enabled(container), 0);
    container->target = std::make_shared<renderer>(app);
    EXPECT_EQ(action->is_enabled(container), 1);
    EXPECT_EQ(action->execute(container, 0), 0);
}

// Every missing link resets both outputs to modifiers 0 and key -1, overwriting the 9s placed
// beforehand. The links checked are no preferences, no PS_SHORTCUTS set, no IMGACTION group, no
// entry under the action's own id, and an entry that is not a shortcut.
TEST_F(tool_fixture, an_action_reads_its_shortcut_from_the_user_preferences)
{
    auto action = std::make_shared<ocontainer_action>(app, L"FLIP_U", L"CONT_ACTION_TITLE_FLIPU");
    std::uint8_t modifiers = 9;
    int key = 9;
    action->get_shortcut(modifiers, key); // no preference set
    EXPECT_EQ(modifiers, 0);
    EXPECT_EQ(key, -1);

    app->preferences = db::wide_preference_set::create();
    EXPECT_FALSE(app->preferences->find_property_set(L"PS_SHORTCUTS"));
    action->get_shortcut(modifiers, key); // no shortcut set
    EXPECT_EQ(key, -1);
    auto shortcuts = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
    // Appending the set to the list under "PS" is enough for find_property_set to find it by its
    // name PS_SHORTCUTS.
    app->preferences->groups[L"PS"].push_back(shortcuts);
    ASSERT_EQ(app->preferences->find_property_set(L"PS_SHORTCUTS"), shortcuts);
    modifiers = 9, key = 9;
    action->get_shortcut(modifiers, key); // no group
    EXPECT_EQ(key, -1);

    auto group = add_group(*shortcuts, L"IMGACTION");
    // An entry under another id in the same group must not be taken for this action's shortcut.
    put(*group, L"FLIP_V", 1, 70, 0);
    action->get_shortcut(modifiers, key); // no entry
    EXPECT_EQ(modifiers, 0);
    EXPECT_EQ(key, -1);

    put(*group, L"FLIP_U", 2, 85, 0);
    action->get_shortcut(modifiers, key);
    EXPECT_EQ(modifiers, 2);
    EXPECT_EQ(key, 85);

    // The old entry is removed first so that set_string adds a string-typed entry under the same
    // id; reading it still yields the empty result.
    group->remove_property(L"FLIP_U");
    group->set_string(L"FLIP_U", L"not a shortcut"); // an entry of another type
    modifiers = 9, key = 9;
    action->get_shortcut(modifiers, key);
    EXPECT_EQ(modifiers, 0);
    EXPECT_EQ(key, -1);
}

// ---- shortcut rules ----

TEST(shortcut_rules, clashes_follow_the_keyboard_and_the_mouse_rules)
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"Shortcuts");
    auto tools = add_group(*set, L"IMGTOOL");
    // A MOUSE value of 1 marks the tool group as a mouse category; the action group has no such
    // value and counts as keyboard.
    tools->set_uchar(L"MOUSE", 1);
    auto actions = add_group(*set, L"IMGACTION");
    EXPECT_EQ(shortcut_is_mouse(tools), 1);
    EXPECT_EQ(shortcut_is_mouse(actions), 0);

    struct row
    {
        const char* name;
        bool a_tool, b_tool;
        std::uint8_t ma;
        int ka;
        std::uint8_t ba;
        std::uint8_t mb;
        int kb;
        std::uint8_t bb;
        int expected;
    };
    // Trace: two tools with no key clash only when their buttons and their modifiers are both the
    // same, and never when neither has buttons. An action with key 65 and modifiers 2 clashes with
    // a tool bound to the same key and modifiers, whatever the tool's buttons. Equal buttons
    // across a keyboard group and a mouse group do not clash.
    const row rows[] = {
        {"two actions without key", false, false, 0, -1, 0, 0, -1, 0, 0},
        {"two tools without key, same buttons", true, true, 0, -1, 1, 0, -1, 1, 1},
        {"two tools without key, other buttons", true, true, 0, -1, 1, 0, -1, 2, 0},
        {"two tools, same buttons, other modifiers", true, true, 1, -1, 1, 2, -1, 1, 0},
        {"two tools without buttons", true, true, 0, -1, 0, 0, -1, 0, 0},
        {"a key and a mouse shortcut with that key", false, true, 2, 65, 0, 2, 65, 4, 1},
        {"same key, other modifiers", false, false, 1, 65, 0, 2, 65, 0, 0},
        {"same buttons across a keyboard category", false, true, 0, -1, 1, 0, -1, 1, 0},
    };
    // The row number is built into each key (A0, B0, A1, ...), so later rows add new entries
    // instead of overwriting earlier ones in the two shared groups.
    int n = 0;
    for (const row& r : rows) {
        auto ga = r.a_tool ? tools : actions;
        auto gb = r.b_tool ? tools : actions;
        auto pa = put(*ga, L"A" + std::to_wstring(n), r.ma, r.ka, r.ba);
        auto pb = put(*gb, L"B" + std::to_wstring(n), r.mb, r.kb, r.bb);
        EXPECT_EQ(shortcuts_conflict(ga, pa, gb, pb), r.expected) << r.name;
        ++n;
    }
    // An entry that is no shortcut never clashes.
    tools->set_string(L"TEXT", L"x");
    // p is a mouse shortcut on button 1 with no key; paired with the string entry TEXT it still
    // answers 0.
    auto p = put(*tools, L"T", 0, -1, 1);
    EXPECT_EQ(shortcuts_conflict(tools, tools->get_property(L"TEXT"), tools, p), 0);
}

// The map flag lives in the GENERAL group. Setting it before that group exists does nothing and
// does not create the group; reading it gives 0 until the group exists and the flag has been set.
TEST(shortcut_rules, the_map_flag_and_the_category_name)
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"Shortcuts");
    EXPECT_EQ(get_shortcut_map_flag(set), 0);
    set_shortcut_map_flag(set, 1); // no "GENERAL": nothing
    EXPECT_FALSE(set->find_group(L"GENERAL"));
    auto general = add_group(*set, L"GENERAL");
    EXPECT_EQ(get_shortcut_map_flag(set), 0);
    set_shortcut_map_flag(set, 1);
    EXPECT_EQ(get_shortcut_map_flag(set), 1);
    set_shortcut_map_flag(set, 0);
    EXPECT_EQ(get_shortcut_map_flag(set), 0);
    // The category name is read from the group's NAME string and is empty while no NAME is set.
    EXPECT_EQ(get_shortcut_category_name(general), L"");
    general->set_string(L"NAME", L"General");
    EXPECT_EQ(get_shortcut_category_name(general), L"General");
}

// Trace: the group NAME is taken from defaults, turning "old" into "Tools". For IMGTOOL_ZOOM,
// present in both, the label "Zoom" comes from defaults while modifiers 2, key 90 and buttons 1
// stay from loaded instead of 0, -1 and 4. ONLY_LOADED keeps its own label "mine", and
// ONLY_DEFAULT is not copied into loaded.
TEST(shortcut_rules, merging_takes_labels_and_names_and_keeps_the_keys)
{
    auto loaded = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
    auto defaults = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
    auto lg = add_group(*loaded, L"IMGTOOL");
    lg->set_string(L"NAME", L"old");
    put(*lg, L"IMGTOOL_ZOOM", 2, 90, 1, L"");
    put(*lg, L"ONLY_LOADED", 1, 91, 0, L"mine");
    auto dg = add_group(*defaults, L"IMGTOOL");
    dg->set_string(L"NAME", L"Tools");
    put(*dg, L"IMGTOOL_ZOOM", 0, -1, 4, L"Zoom");
    put(*dg, L"ONLY_DEFAULT", 0, 1, 0, L"other");
    db::merge_shortcut_sets(*loaded, *defaults);
    int error = 0;
    EXPECT_EQ(lg->get_string(L"NAME", error), L"Tools");
    const auto zoom = lg->get_property(L"IMGTOOL_ZOOM")->get_shortcut(error);
    EXPECT_EQ(zoom.id, L"Zoom");
    EXPECT_EQ(zoom.modifiers, 2);
    EXPECT_EQ(zoom.key, 90);
    EXPECT_EQ(zoom.mouse_buttons, 1);
    EXPECT_EQ(lg->get_property(L"ONLY_LOADED")->get_shortcut(error).id, L"mine");
    EXPECT_FALSE(lg->get_property(L"ONLY_DEFAULT"));
    EXPECT_EQ(error, 0);
}

// ---- support set ----

// An object of one of the catalogues that only has an id.
template <class Interface>
class named final : public Interface
{
public:
    // Both the id and the title answer the same string, which is all the catalogues need to match
    // entries.
    explicit named(std::wstring i) : id(std::move(i)) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return id; }
    std::wstring id;
};

using named_action = named<container_action>;
using named_type = named<annotation_type>;
using named_annotation_action = named<annotation_action>;

// Each test gets a set named "2D" with tag 0 and an application that has a real graphic manager,
// so registering the set with that manager can be tested.
struct set_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<container_test_app>();
        app->manager = create_graphic_manager(app);
        set = ocontainer_support_set::create(app, L"2D", 0);
    }
    std::shared_ptr<ocontainer_tool> tool(const std::wstring& id)
    {
        return std::make_shared<ocontainer_tool>(app, id, id);
    }
    // Keeps only the event ids from 2760 to 2791, in the order they were recorded, and drops each
    // event's other fields.
    std::vector<int> catalogue_events() const
    {
        std::vector<int> out;
        for (const auto& e : app->events)
            if (std::get<0>(e) >= 2760 && std::get<0>(e) <= 2791)
                out.push_back(std::get<0>(e));
        return out;
    }
    std::shared_ptr<container_test_app> app;
    std::shared_ptr<ocontainer_support_set> set;
};

TEST_F(set_fixture, a_new_set_is_enabled_keeps_its_tag_and_is_not_registered)
{
    auto tagged = ocontainer_support_set::create(app, L"X", 7);
    EXPECT_EQ(tagged->get_tag(), 7);
    EXPECT_EQ(tagged->is_enabled(), 1);
    tagged->set_enabled(0);
    EXPECT_EQ(tagged->is_enabled(), 0);
    EXPECT_EQ(tagged->get_name(), L"X");
    EXPECT_EQ(tagged->is_registered(), 0);
}

// Trace: a second ZOOM object is refused with 0 and the list keeps insertion order, zoom then pan;
// find_tool matches the id exactly, so a different case or a trailing space finds nothing.
TEST_F(set_fixture, catalogues_are_unique_by_id_in_order_and_answer_the_first_match)
{
    auto zoom = tool(L"ZOOM");
    auto pan = tool(L"PAN");
    EXPECT_EQ(set->register_tool(zoom, 1), 1);
    EXPECT_EQ(set->register_tool(pan, 1), 1);
    EXPECT_EQ(set->register_tool(tool(L"ZOOM"), 1), 0);
    EXPECT_EQ(set->get_tools(), (std::list<std::shared_ptr<container_tool>>{zoom, pan}));
    EXPECT_EQ(set->find_tool(L"ZOOM"), zoom);
    EXPECT_EQ(set->find_tool(L"zoom"), nullptr);
    EXPECT_EQ(set->find_tool(L"ZOOM "), nullptr);

    auto flip = std::make_shared<named_action>(L"FLIP_U");
    EXPECT_EQ(set->register_action(flip, 1), 1);
    EXPECT_EQ(set->register_action(std::make_shared<named_action>(L"FLIP_U"), 1), 0);
    EXPECT_EQ(set->find_action(L"FLIP_U"), flip);
    EXPECT_EQ(set->get_actions().size(), 1u);

    auto ruler = std::make_shared<named_type>(L"RULER");
    EXPECT_EQ(set->register_annotation_type(ruler, 1), 1);
    EXPECT_EQ(set->register_annotation_type(std::make_shared<named_type>(L"RULER"), 1), 0);
    EXPECT_EQ(set->find_annotation_type(L"RULER"), ruler);

    auto copy = std::make_shared<named_annotation_action>(L"COPY");
    EXPECT_EQ(set->register_annotation_action(copy, 1), 1);
    EXPECT_EQ(set->register_annotation_action(std::make_shared<named_annotation_action>(L"COPY"), 1), 0);
    EXPECT_EQ(set->find_annotation_action(L"COPY"), copy);

    // Removing an object that is not listed answers 1 and changes nothing.
    EXPECT_EQ(set->register_tool(tool(L"ZOOM"), 0), 1);
    EXPECT_EQ(set->get_tools().size(), 2u);
    EXPECT_EQ(set->register_tool(zoom, 0), 1);
    EXPECT_EQ(set->get_tools(), (std::list<std::shared_ptr<container_tool>>{pan}));
    // Not registered in the manager: no event at all.
    EXPECT_TRUE(catalogue_events().empty());
}

// The set raises catalogue events only after register_container_support_set has added it, which
// also sets is_registered to 1.
TEST_F(set_fixture, events_run_only_while_the_manager_lists_the_set)
{
    auto zoom = tool(L"ZOOM");
    set->register_tool(zoom, 1);
    EXPECT_TRUE(catalogue_events().empty());
    ASSERT_EQ(app->manager->register_container_support_set(set, 1), 1);
    EXPECT_EQ(set->is_registered(), 1);

    auto pan = tool(L"PAN");
    auto flip = std::make_shared<named_action>(L"FLIP_U");
    auto ruler = std::make_shared<named_type>(L"RULER");
    auto copy = std::make_shared<named_annotation_action>(L"COPY");
    set->register_tool(pan, 1);
    set->register_tool(tool(L"PAN"), 1); // refused: no event
    set->register_tool(pan, 0);
    set->register_action(flip, 1);
    set->register_action(flip, 0);
    set->register_annotation_type(ruler, 1);
    set->register_annotation_type(ruler, 0);
    set->register_annotation_action(copy, 1);
    set->register_annotation_action(copy, 0);
    // One id per accepted add or remove, in call order; the refused duplicate PAN adds none.
    EXPECT_EQ(catalogue_events(), (std::vector<int>{2760, 2761, 2770, 2771, 2780, 2781, 2790, 2791}));
    const auto added = app->of(2760);
    // The first event carries the set through its container_support_set base and the tool through
    // its container_tool base.
    EXPECT_EQ(std::get<1>(added[0]), reinterpret_cast<std::intptr_t>(static_cast<container_support_set*>(set.get())));
    EXPECT_EQ(std::get<2>(added[0]), reinterpret_cast<std::intptr_t>(static_cast<container_tool*>(pan.get())));

    // Once the manager drops the set, is_registered goes back to 0, and the later removal of zoom
    // raises no catalogue event.
    app->manager->register_container_support_set(set, 0);
    EXPECT_EQ(set->is_registered(), 0);
    const auto before = catalogue_events().size();
    set->register_tool(zoom, 0);
    EXPECT_EQ(catalogue_events().size(), before);
}

// A record name registers once; a second try answers 0. set_current_tool on a name that was never
// registered, such as C, answers 0.
TEST_F(set_fixture, removing_a_tool_clears_only_the_first_record_naming_it)
{
    auto zoom = tool(L"ZOOM");
    auto type = std::make_shared<named_type>(L"RULER");
    set->register_tool(zoom, 1);
    EXPECT_EQ(set->register_current_tool(L"A", 1), 1);
    EXPECT_EQ(set->register_current_tool(L"A", 1), 0);
    EXPECT_EQ(set->register_current_tool(L"B", 1), 1);
    EXPECT_EQ(set->set_current_tool(L"A", zoom, type), 1);
    EXPECT_EQ(set->set_current_tool(L"B", zoom, nullptr), 1);
    EXPECT_EQ(set->set_current_tool(L"C", zoom, nullptr), 0);

    // Removing zoom clears only record A, both its tool and its type; record B still names zoom.
    set->register_tool(zoom, 0);
    std::shared_ptr<container_tool> out;
    std::shared_ptr<annotation_type> out_type;
    set->get_current_tool(out, L"A", &out_type);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(out_type, nullptr);
    set->get_current_tool(out, L"B", &out_type);
    EXPECT_EQ(out, zoom);
    EXPECT_EQ(out_type, nullptr);
    // This overload answers 1 or 0 by whether the record exists and fills out with the tool it
    // holds.
    EXPECT_EQ(set->get_current_tool(L"B", out), 1);
    EXPECT_EQ(out, zoom);
    EXPECT_EQ(set->get_current_tool(L"C", out), 0);

    // A record keeps its tool only weakly.
    zoom.reset();
    set->get_current_tool(out, L"B", nullptr);
    EXPECT_EQ(out, nullptr);

    // Removing A answers 1 both times, even when A is already gone, and leaves only B.
    EXPECT_EQ(set->register_current_tool(L"A", 0), 1);
    EXPECT_EQ(set->register_current_tool(L"A", 0), 1);
    EXPECT_EQ(set->get_current_tools().size(), 1u);
}

// Both records name the same type; removing that type clears record A completely, tool included,
// while B keeps zoom and the type.
TEST_F(set_fixture, removing_an_annotation_type_clears_the_first_record_naming_it)
{
    auto zoom = tool(L"ZOOM");
    auto type = std::make_shared<named_type>(L"RULER");
    set->register_annotation_type(type, 1);
    set->register_current_tool(L"A", 1);
    set->register_current_tool(L"B", 1);
    set->set_current_tool(L"A", zoom, type);
    set->set_current_tool(L"B", zoom, type);
    set->register_annotation_type(type, 0);
    std::shared_ptr<container_tool> out;
    std::shared_ptr<annotation_type> out_type;
    set->get_current_tool(out, L"A", &out_type);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(out_type, nullptr);
    set->get_current_tool(out, L"B", &out_type);
    EXPECT_EQ(out, zoom);
    EXPECT_EQ(out_type, type);
}

// ---- controller base and load context ----

TEST(load_context, reset_keeps_the_initial_image_choice)
{
    // A new context starts with initial_image_mode 0 and initial_image_index 1.
    controller_load_context c;
    EXPECT_EQ(c.initial_image_mode, 0);
    EXPECT_EQ(c.initial_image_index, 1);
    auto conditions = std::make_shared<object>();
    c.flip_horizontal = 1;
    c.flip_vertical = 1;
    c.rotation_angle = 90;
    c.pixel_to_pixel = 1;
    c.initial_image_mode = 8;
    c.initial_image_index = -1;
    c.image_conditions.push_back(conditions);
    // reset clears the flips, the rotation, pixel_to_pixel and the image conditions, but keeps the
    // initial image mode 8 and index -1 set above.
    c.reset();
    EXPECT_EQ(c.flip_horizontal, 0);
    EXPECT_EQ(c.flip_vertical, 0);
    EXPECT_EQ(c.rotation_angle, 0.0);
    EXPECT_EQ(c.pixel_to_pixel, 0);
    EXPECT_TRUE(c.image_conditions.empty());
    EXPECT_EQ(c.initial_image_mode, 8);
    EXPECT_EQ(c.initial_image_index, -1);
}

} // namespace
} // namespace vemi::graphics
