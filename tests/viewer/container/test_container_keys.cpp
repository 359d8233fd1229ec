// Keys typed into a container's real window (offscreen), delivered through
// the platform's key translation as the desktop delivers them: the
// navigation keys page, a shortcut bound to one of them wins, modifiers keep
// them from paging, and the live key state that shortcut matching reads
// holds the key while its press is dispatched.
#include "dispatch_fixture.h"
#include "host_fixture.h"

#include "platform/input.h"
#include "platform/input_simulation.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

namespace vk = platform::input::vk;

// A real container window of twelve images, one box: twelve pages.
struct keyed_container
{
    keyed_container() : host(200, 160, 12)
    {
        host.app->user_set = db::preference_set_base<wchar_t>::create();
        host.container->set_grid(1, 1, 0);
        host.container->show_page(0, 1);
        set = graphics::ocontainer_support_set::create(host.app, L"2D", 0);
        host.container->set_support_set(set);
    }
    // A click in the window, as a user gives it the keyboard; true once the
    // window has it.
    bool click()
    {
        platform::simulate::click(host.dialog()->client_to_screen({50, 50}));
        return vemi::testing::pump_until([&] { return platform::get_focus() == host.handle(); },
                                         std::chrono::seconds(2));
    }
    int page() const { return host.container->get_current_page(); }

    basic_host_setup<ocontainer_wnd_mfc> host;
    std::shared_ptr<graphics::ocontainer_support_set> set;
    held_input input;
    event_log log;
};

TEST(ContainerKeys, TheNavigationKeysPageTheContainer)
{
    keyed_container k;
    ASSERT_TRUE(k.host.made);
    ASSERT_TRUE(k.click()) << "the click did not give the window the keyboard";
    ASSERT_EQ(k.page(), 0);
    struct key_case
    {
        const char* name;
        int key;
        int page; // after the key
    };
    const key_case cases[] = {
        {"Page Down", vk::next, 1},  {"Down", vk::down, 2},       {"Right", vk::right, 3}, {"End", vk::end, 11},
        {"Page Down on the last page", vk::next, 11},             {"Page Up", vk::prior, 10},
        {"Up", vk::up, 9},           {"Left", vk::left, 8},       {"Home", vk::home, 0},
        {"Page Up on the first page", vk::prior, 0},              {"A letter", 'N', 0},
    };
    for (const key_case& c : cases) {
        platform::simulate::key_press(c.key);
        EXPECT_EQ(k.page(), c.page) << c.name;
    }
}

TEST(ContainerKeys, ModifiersKeepTheNavigationKeysFromPaging)
{
    keyed_container k;
    ASSERT_TRUE(k.host.made);
    ASSERT_TRUE(k.click());
    for (const int modifier : {vk::shift, vk::control, vk::menu}) {
        k.input.hold({modifier});
        platform::simulate::key_press(vk::next);
        EXPECT_EQ(k.page(), 0) << "modifier " << modifier;
    }
    k.input.hold({});
    platform::simulate::key_press(vk::next);
    EXPECT_EQ(k.page(), 1);
}

// A shortcut bound to a navigation key takes it, and matching sees the key
// that came through the key translation held while its press is handled.
TEST(ContainerKeys, AShortcutOnANavigationKeyWins)
{
    keyed_container k;
    ASSERT_TRUE(k.host.made);
    auto action = std::make_shared<recording_container_action>(L"FLIP", k.log);
    k.set->register_action(action, 1);
    put_shortcut(k.host.app->user_set, L"IMGACTION", L"FLIP", vk::down, 0, 0);
    ASSERT_TRUE(k.click());
    platform::simulate::key_press(vk::down);
    EXPECT_EQ(k.log, (event_log{"run FLIP"}));
    EXPECT_EQ(k.page(), 0) << "the bound key paged too";
    EXPECT_FALSE(platform::input::is_key_down(vk::down)) << "the key stays down after its release";
    platform::simulate::key_press(vk::next);
    EXPECT_EQ(k.page(), 1);
    EXPECT_EQ(k.log.size(), 1u);
}

} // namespace
} // namespace vemi::viewer::testing
