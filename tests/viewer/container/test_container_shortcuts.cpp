// Shortcut matching against the live input state, injected through the
// platform layer, and the container's key dispatch: tools started by their
// mouse shortcuts, container and annotation actions and presets started by
// their keys, the keyboard hook and the order of the receivers.
#include "dispatch_fixture.h"

#include "db/preferences/window_level_base.h"
#include "graphics/image.h"
#include "graphics/shortcut_pressed.h"
#include "viewer/container/container_key_hook_event.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

namespace vk = platform::input::vk;

// A shortcut from key, modifier bits and mouse button bits. The cases use key -1 for a
// buttons-only shortcut.
shortcut_base<wchar_t> shortcut(int key, std::uint8_t modifiers, std::uint8_t buttons)
{
    shortcut_base<wchar_t> s;
    s.key = key;
    s.modifiers = modifiers;
    s.mouse_buttons = buttons;
    return s;
}

// The cases fix the bits: Shift 1, Ctrl 2, Alt 4 (7 is all three), and left 1, right 2, middle 4.
// Any extra modifier or button held fails a mouse test. A keyboard test ignores the buttons, and a
// shortcut without a key never passes it.
TEST(ContainerShortcuts, IsPressedComparesTheLiveStateExactly)
{
    struct pressed_case
    {
        const char* name;
        std::vector<int> held;
        int key;
        std::uint8_t modifiers;
        std::uint8_t buttons;
        bool test_mouse;
        bool expected;
    };
    const pressed_case cases[] = {
        {"right button alone", {vk::rbutton}, -1, 0, 2, true, true},
        {"right button with Ctrl held", {vk::rbutton, vk::control}, -1, 0, 2, true, false},
        {"right button with left held", {vk::rbutton, vk::lbutton}, -1, 0, 2, true, false},
        {"right button with middle held", {vk::rbutton, vk::mbutton}, -1, 0, 2, true, false},
        {"right button not held", {}, -1, 0, 2, true, false},
        {"buttons only, keyboard test", {vk::rbutton}, -1, 0, 2, false, false},
        {"no key and no buttons", {}, -1, 0, 0, true, false},
        {"Alt and left", {vk::menu, vk::lbutton}, -1, 4, 1, true, true},
        {"Alt and left without Alt", {vk::lbutton}, -1, 4, 1, true, false},
        {"Ctrl F", {vk::control, 'F'}, 'F', 2, 0, false, true},
        {"Ctrl F whatever buttons are held", {vk::control, 'F', vk::lbutton, vk::rbutton}, 'F', 2, 0, false, true},
        {"Ctrl F with Shift", {vk::control, vk::shift, 'F'}, 'F', 2, 0, false, false},
        {"Ctrl F with Alt", {vk::control, vk::menu, 'F'}, 'F', 2, 0, false, false},
        {"Ctrl F without F", {vk::control}, 'F', 2, 0, false, false},
        {"Shift Ctrl Alt F", {vk::shift, vk::control, vk::menu, 'F'}, 'F', 7, 0, false, true},
        {"key and button, mouse test", {'F', vk::mbutton}, 'F', 0, 4, true, true},
        {"key and button, button up", {'F'}, 'F', 0, 4, true, false},
        // Bad input never matches, whatever is held.
        {"key 0", {vk::shift}, 0, 1, 0, false, false},
        {"key 255", {vk::shift}, 255, 1, 0, false, false},
        {"key 300", {vk::shift}, 300, 1, 0, false, false},
        {"key -2", {vk::rbutton}, -2, 0, 2, true, false},
        {"modifier bit 8", {'F'}, 'F', 8, 0, false, false},
        {"button bit 8", {vk::rbutton}, -1, 0, 2 | 8, true, false},
        {"key 254", {254}, 254, 0, 0, false, true},
        {"key 1 (the left button as a key)", {vk::lbutton}, 1, 0, 0, false, true},
    };
    held_input input;
    for (const auto& c : cases) {
        // Clears the previous case's keys so that no case sees another's held input.
        platform::simulate::release_held();
        for (const int k : c.held)
            platform::simulate::hold(k, true);
        EXPECT_EQ(graphics::is_pressed(shortcut(c.key, c.modifiers, c.buttons), c.test_mouse), c.expected)
            << c.name;
    }
}

// The four tools with their default shortcuts, in the order they register.
struct default_tools
{
    // Window level answers Alt+left, pan answers right, zoom answers Alt+right and scope answers
    // right too. Pan registers before scope, which settles their clash. The slider's left entry
    // must be ignored because has_shortcut is 0.
    explicit default_tools(dispatch_world& w)
    {
        window_level = w.add_tool(L"IMGTOOL_WL");
        pan = w.add_tool(L"IMGTOOL_PAN");
        zoom = w.add_tool(L"IMGTOOL_ZOOM");
        scope = w.add_tool(L"IMGTOOL_SCOPE");
        slider = w.add_tool(L"IMGTOOL_SLIDER");
        slider->has_shortcut = 0;
        put_shortcut(w.app->user_set, L"IMGTOOL", L"IMGTOOL_WL", -1, 4, 1);
        put_shortcut(w.app->user_set, L"IMGTOOL", L"IMGTOOL_PAN", -1, 0, 2);
        put_shortcut(w.app->user_set, L"IMGTOOL", L"IMGTOOL_ZOOM", -1, 4, 2);
        put_shortcut(w.app->user_set, L"IMGTOOL", L"IMGTOOL_SCOPE", -1, 0, 2);
        // An entry the slider must not answer to.
        put_shortcut(w.app->user_set, L"IMGTOOL", L"IMGTOOL_SLIDER", -1, 0, 1);
    }
    std::shared_ptr<recording_tool> window_level, pan, zoom, scope, slider;
};

// Plain right picks pan, the first registered match. Ctrl+right matches nothing, since the
// comparison is exact. Without a support set no tool is found.
TEST(ContainerShortcuts, MouseShortcutsChooseTheTool)
{
    dispatch_world w(4);
    default_tools t(w);
    struct tool_case
    {
        const char* name;
        std::vector<int> held;
        std::shared_ptr<recording_tool> expected;
    };
    const tool_case cases[] = {
        {"plain right: pan, registered before scope", {vk::rbutton}, t.pan},
        {"Alt right: zoom", {vk::menu, vk::rbutton}, t.zoom},
        {"Alt left: window level", {vk::menu, vk::lbutton}, t.window_level},
        {"plain left: none (not the slider)", {vk::lbutton}, nullptr},
        {"Ctrl right: none", {vk::control, vk::rbutton}, nullptr},
    };
    for (const auto& c : cases) {
        // Holding an empty list starts each case with nothing held.
        w.input.hold(std::initializer_list<int>{});
        for (const int k : c.held)
            platform::simulate::hold(k, true);
        EXPECT_EQ(w.container->find_shortcut_tool(), c.expected) << c.name;
    }
    w.container->set_support_set(nullptr);
    w.input.hold({vk::rbutton});
    EXPECT_FALSE(w.container->find_shortcut_tool()) << "no support set";
}

// The shortcut tool pan takes the right press with kind 1 and no can_begin call, and capture
// starts. The current tool T sees nothing. Pan then gets the move and the right release, after
// which capture ends.
TEST(ContainerShortcuts, ARightPressStartsItsShortcutToolWithoutCanBegin)
{
    dispatch_world w(4);
    default_tools t(w);
    const auto current = w.add_tool(L"T");
    w.container->set_current_tool(current, 0);
    t.pan->ends_on = "right up";
    w.input.hold({vk::rbutton});
    w.container->dispatch_right_down(0, 0, 0, 10, 10);
    EXPECT_EQ(w.log, (event_log{"IMGTOOL_PAN press 0 10 10 kind 1", "capture 0"}));
    EXPECT_EQ(w.container->get_active_tool(), t.pan);
    w.log.clear();
    w.container->dispatch_mouse_move(0, 0, 0, 12, 10);
    w.input.hold({});
    w.container->dispatch_right_up(0, 0, 0, 12, 10);
    EXPECT_EQ(w.log, (event_log{"IMGTOOL_PAN move 0 12 10", "IMGTOOL_PAN right up 0 12 10", "end capture"}));
}

// Unlike the right press, the Alt+left shortcut tool is asked can_begin before its press, both
// with kind 0. On a plain left press, the slider is asked first and declines, then the current
// tool T.
TEST(ContainerShortcuts, AltLeftStartsWindowLevelAndPlainLeftTheCurrentTool)
{
    dispatch_world w(4);
    default_tools t(w);
    const auto current = w.add_tool(L"T");
    w.container->set_current_tool(current, 0);
    w.input.hold({vk::menu, vk::lbutton});
    w.container->dispatch_left_down(0, 0, 0, 10, 10);
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ(w.log[0], "IMGTOOL_WL can_begin 0 10 10 kind 0");
    EXPECT_EQ(w.log[1], "IMGTOOL_WL press 0 10 10 kind 0");
    w.container->dispatch_left_up(0, 0, 0, 10, 10);
    w.log.clear();
    t.slider->accepts = 0; // the press misses the slider
    w.input.hold({vk::lbutton});
    w.container->dispatch_left_down(0, 0, 0, 10, 10);
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ(w.log[0], "IMGTOOL_SLIDER can_begin 0 10 10 kind 0");
    EXPECT_EQ(w.log[1], "T can_begin 0 10 10 kind 0");
    w.container->dispatch_left_up(0, 0, 0, 10, 10);
}

// Without a drag, Ctrl+F runs FLIP. During T's drag, which never ends on its own, both key down
// and key up go to T with code 70 ('F') and FLIP does not run.
TEST(ContainerShortcuts, KeysDuringADragReachTheToolOnly)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    tool->ends_on = "never";
    w.container->set_current_tool(tool, 0);
    auto action = std::make_shared<recording_container_action>(L"FLIP", w.log);
    w.set->register_action(action, 1);
    put_shortcut(w.app->user_set, L"IMGACTION", L"FLIP", 'F', 2, 0);
    w.input.hold({vk::control, 'F'});
    w.container->dispatch_key_down(0, 'F', 0, 1);
    EXPECT_EQ(w.log, (event_log{"run FLIP"})) << "no drag: the action runs";
    w.log.clear();
    w.input.hold({});
    w.container->dispatch_left_down(0, 0, 0, 5, 5);
    w.log.clear();
    w.input.hold({vk::control, 'F'});
    w.container->dispatch_key_down(0, 'F', 0, 1);
    w.container->dispatch_key_up(0, 'F', 0, 1);
    EXPECT_EQ(w.log, (event_log{"T key down 0 70", "T key up 0 70"}));
}

// The container action FLIP is found before the annotation action RATIO. Even disabled, it takes
// the key and runs nothing.
TEST(ContainerShortcuts, TheFirstShortcutFoundTakesTheKeyEvenWhenItCannotRun)
{
    dispatch_world w(4);
    auto flip = std::make_shared<recording_container_action>(L"FLIP", w.log);
    flip->enabled = 0;
    w.set->register_action(flip, 1);
    auto measure = std::make_shared<recording_action>(L"RATIO", w.log);
    w.set->register_annotation_action(measure, 1);
    put_shortcut(w.app->user_set, L"IMGACTION", L"FLIP", 'F', 2, 0);
    put_shortcut(w.app->user_set, L"ANNOTACTION", L"RATIO", 'F', 2, 0);
    w.input.hold({vk::control, 'F'});
    w.container->dispatch_key_down(0, 'F', 0, 1);
    EXPECT_TRUE(w.log.empty()) << "the disabled action consumed the key";

    // Once flip is registered with 0, RATIO answers Ctrl+F. It starts and becomes the container's
    // annotation action.
    w.set->register_action(flip, 0);
    w.container->dispatch_key_down(0, 'F', 0, 1);
    EXPECT_EQ(w.log, (event_log{"action start 0"}));
    EXPECT_EQ(w.container->get_annotation_action(), measure);

    // The action now takes the keys, and the dispatch ends with it.
    w.log.clear();
    // While the annotation action runs, it gets the keys, here box 1 with code 70, and no shortcut
    // is looked up.
    w.container->dispatch_key_down(1, 'F', 0, 1);
    EXPECT_EQ(w.log, (event_log{"action key down 1 70"}));
    measure->finish(w.container, 1, 0);

    w.log.clear();
    // An unavailable RATIO still takes the key and does nothing. Key releases never start a
    // shortcut.
    measure->available = 0;
    w.container->dispatch_key_down(0, 'F', 0, 1);
    EXPECT_TRUE(w.log.empty()) << "not available: consumed without effect";

    w.log.clear();
    w.container->dispatch_key_up(0, 'F', 0, 1);
    measure->available = 1;
    w.container->dispatch_key_up(0, 'F', 0, 1);
    EXPECT_TRUE(w.log.empty()) << "no shortcut on a release";
}

// FLIP's entry is overwritten with a plain string. An entry of that type never matches, so OTHER
// is found.
TEST(ContainerShortcuts, AnEntryOfAnotherTypeIsNoMatch)
{
    dispatch_world w(4);
    auto flip = std::make_shared<recording_container_action>(L"FLIP", w.log);
    w.set->register_action(flip, 1);
    auto other = std::make_shared<recording_container_action>(L"OTHER", w.log);
    w.set->register_action(other, 1);
    put_shortcut(w.app->user_set, L"IMGACTION", L"OTHER", 'F', 0, 0);
    w.app->user_set->find_property_set(L"PS_SHORTCUTS")->find_group(L"IMGACTION")->set_string(L"FLIP", L"F");
    w.input.hold({'F'});
    EXPECT_EQ(w.container->find_shortcut_action(), other);
}

// The callback under id 10 gets a key_hook_event for each key down and up, carrying the box, key,
// Shift, Ctrl and direction. Returning 1 consumes the key, so FLIP does not run.
TEST(ContainerShortcuts, TheKeyboardHookComesFirstAndMayConsumeTheKey)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    tool->ends_on = "never";
    auto flip = std::make_shared<recording_container_action>(L"FLIP", w.log);
    w.set->register_action(flip, 1);
    put_shortcut(w.app->user_set, L"IMGACTION", L"FLIP", 'F', 0, 0);
    std::vector<ocontainer_wnd::key_hook_event> seen;
    int answer = 1;
    w.container->set_box_callback(
        10,
        [&](ocontainer_wnd&, std::intptr_t argument, const std::shared_ptr<object>&) {
            seen.push_back(*reinterpret_cast<const ocontainer_wnd::key_hook_event*>(argument));
            return answer;
        },
        {});
    w.input.hold({'F'});
    w.container->dispatch_key_down(2, 'F', 1, 0);
    w.container->dispatch_key_up(2, 'F', 1, 0);
    EXPECT_TRUE(w.log.empty());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].box, 2);
    EXPECT_EQ(seen[0].key, 'F');
    EXPECT_EQ(seen[0].shift, 1);
    EXPECT_EQ(seen[0].ctrl, 0);
    EXPECT_EQ(seen[0].down, 1);
    EXPECT_EQ(seen[1].down, 0);

    // Returning 0 lets FLIP run. The Shift argument of 1 does not block FLIP's modifier-free
    // shortcut, because matching reads the live state, where only F is held.
    answer = 0;
    w.container->dispatch_key_down(2, 'F', 1, 0);
    EXPECT_EQ(w.log, (event_log{"run FLIP"}));
    EXPECT_EQ(seen.size(), 3u);
    // Box -1 skips the hook entirely.
    w.container->dispatch_key_down(-1, 'F', 1, 0);
    EXPECT_EQ(seen.size(), 3u) << "box -1: nothing";
}

// A window level preset bound to `key` in `set`.
std::shared_ptr<db::owindow_level_base_1_0_0_0<wchar_t>> add_preset(
    const std::shared_ptr<db::preference_set_base<wchar_t>>& set, const std::wstring& id, double centre, int key,
    int active)
{
    // Every preset gets width 100 and no modifiers. Each is appended to the "WL" group of the
    // given set, in call order.
    auto item = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", id, id);
    item->set_center(centre);
    item->set_width(100);
    item->shortcut_key = key;
    item->shortcut_modifiers = 0;
    item->active = active;
    set->groups[L"WL"].push_back(item);
    return item;
}

// The user set is searched before the site set, and inactive presets are skipped. W therefore
// picks the user's 20 over the inactive 10 and the site's 30, applied only to the selected box 0
// with a repaint. S exists only in the site set and gives 50.
TEST(ContainerShortcuts, PresetKeysTheUsersBeforeTheSites)
{
    dispatch_world w(4);
    for (const auto& r : w.items) {
        r->image = graphics::image::create(L"image");
        r->image->set_window_values(40, 400);
    }
    w.container->select_renderer(w.items[0], 1, 1, 0, 0, nullptr);
    w.app->site_set = db::preference_set_base<wchar_t>::create();
    // Puts an IMGTOOL shortcut entry named NONE into each set.
    put_shortcut(w.app->user_set, L"IMGTOOL", L"NONE", -1, 0, 0);
    put_shortcut(w.app->site_set, L"IMGTOOL", L"NONE", -1, 0, 0);
    add_preset(w.app->user_set, L"off", 10, 'W', 0); // not active
    const auto user = add_preset(w.app->user_set, L"user", 20, 'W', 1);
    add_preset(w.app->site_set, L"site", 30, 'W', 1);
    add_preset(w.app->site_set, L"site only", 50, 'S', 1);

    w.input.hold({'W'});
    EXPECT_EQ(w.container->find_shortcut_preset(), user);
    const int paints = w.container->get_paint_count();
    w.container->dispatch_key_down(0, 'W', 0, 0);
    EXPECT_EQ(w.items[0]->image->window_center, 20);
    EXPECT_EQ(w.items[1]->image->window_center, 40) << "only the selection";
    EXPECT_GT(w.container->get_paint_count(), paints);

    w.input.hold({'S'});
    w.container->dispatch_key_down(0, 'S', 0, 0);
    EXPECT_EQ(w.items[0]->image->window_center, 50) << "the site's when the user has none";

    // A set without shortcut preferences is passed over.
    w.app->site_set->groups.erase(L"PS");
    w.container->select_renderer(w.items[0], 1, 1, 0, 0, nullptr);
    w.items[0]->image->set_window_values(40, 400);
    EXPECT_FALSE(w.container->find_shortcut_preset());
    w.container->dispatch_key_down(0, 'S', 0, 0);
    EXPECT_EQ(w.items[0]->image->window_center, 40);
}

} // namespace
} // namespace vemi::viewer::testing
