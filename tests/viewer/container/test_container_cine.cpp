// Cine playback: the page sequence of each mode, speeds and modes refused,
// the timer period, the playing member of a sync group, the bound settings
// and the steps filed while input waits.
#include "world_fixture.h"

#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/ographic_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vemi::viewer::testing {
namespace {

using pages = std::vector<int>;

// The pages shown over `ticks` ticks of the cine timer, from the current.
pages play_ticks(ocontainer_wnd& c, int ticks)
{
    pages out{c.get_current_page()};
    for (int i = 0; i < ticks; ++i) {
        // Each tick fires timer id 3, the id that start_playback starts in
        // SpeedRangeAndTimerRestart, and records the page that results, so a wrong step order
        // shows up as a mismatched vector.
        c.on_timer(3);
        out.push_back(c.get_current_page());
    }
    return out;
}

// One row per parameterised run: the renderer count given as container_world's first argument, the
// cine mode to set, and the pages expected from the first page on.
struct sequence_case
{
    int renderers, mode;
    pages expected;
};

class ContainerCineSequence : public ::testing::TestWithParam<sequence_case>
{
};

TEST_P(ContainerCineSequence, StepsThePages)
{
    const sequence_case& c = GetParam();
    container_world w(c.renderers, 1, 1);
    ASSERT_EQ(w.container->set_cine_mode(c.mode, 0), 1);
    ASSERT_EQ(w.container->start_playback(0), 1);
    // The first page is recorded before any tick, so asking for one tick fewer than the length of
    // expected makes both vectors the same length: seven pages means six ticks.
    EXPECT_EQ(play_ticks(*w.container, int(c.expected.size()) - 1), c.expected);
}

// Mode 2 bounces without repeating the ends (4 pages: 0,1,2,3,2,1,0,1,2). Mode 0 wraps forward
// (0,1,2,0). Mode 1 steps backward and wraps from 0 to the last page (0,2,1,0).
INSTANTIATE_TEST_SUITE_P(Modes, ContainerCineSequence,
                         ::testing::Values(sequence_case{2, 2, {0, 1, 0, 1, 0, 1, 0}},
                                           sequence_case{4, 2, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
                                           sequence_case{3, 0, {0, 1, 2, 0, 1}}, sequence_case{3, 1, {0, 2, 1, 0, 2}}));

TEST(ContainerCine, TwoPageSeriesInModeTwoLogsItsSequence)
{
    container_world w(2, 1, 1);
    w.container->set_cine_mode(2, 0);
    ASSERT_EQ(w.container->start_playback(1), 1);
    const pages seen = play_ticks(*w.container, 9);
    std::ostringstream log;
    for (const int p : seen)
        log << p << ' ';
    // The sequence goes to a file under VEMI_BINARY_DIR and to stdout so it can be inspected after
    // the run; only the EXPECT_EQ below decides the result.
    const std::filesystem::path file = std::filesystem::path(VEMI_BINARY_DIR) / "cine_mode2_pages.txt";
    std::ofstream(file) << "two-page series, mode 2, pages shown: " << log.str() << '\n';
    std::cout << "cine mode 2 pages: " << log.str() << '\n';
    EXPECT_EQ(seen, pages({0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(ContainerCine, OnePageCannotPlay)
{
    container_world w(4, 2, 2);
    // Four renderers built with (4,2,2) make one page, so can_play reports 0, playback is refused
    // and no timer is started.
    EXPECT_EQ(w.container->can_play(), 0);
    EXPECT_EQ(w.container->start_playback(1), 0);
    EXPECT_TRUE(w.container->timers_started.empty());
    // Hiding leaves one page too.
    container_world h(2, 1, 1);
    EXPECT_EQ(h.container->can_play(), 1);
    // Hiding the second of two renderers leaves one visible page, which is enough to make can_play
    // fall to 0.
    h.items[1]->set_hidden(1);
    EXPECT_EQ(h.container->can_play(), 0);
}

TEST(ContainerCine, SpeedRangeAndTimerRestart)
{
    container_world w(3, 1, 1);
    ASSERT_EQ(w.container->start_playback(1), 1);
    using timer = std::pair<std::uint32_t, std::uint32_t>;
    // The period is 1000 / speed in milliseconds, truncated, and it always runs on timer 3; speed
    // 30 gives 1000 / 30 = 33.
    EXPECT_EQ(w.container->timers_started, std::vector<timer>({{3u, 16u}}));
    EXPECT_EQ(w.container->set_cine_speed(0, 1), 0);
    EXPECT_EQ(w.container->set_cine_speed(61, 1), 0);
    // Refused speeds (0 and 61) start no timer, so exactly one timer start is still recorded.
    EXPECT_EQ(w.container->timers_started.size(), 1u) << "refused: the timer is left alone";
    EXPECT_EQ(w.container->set_cine_speed(30, 1), 1);
    EXPECT_EQ(w.container->timers_started.back(), timer(3u, 33u));
    // An accepted speed change stops timer 3 and then starts it again with the new period, which
    // leaves one stop and a second start.
    EXPECT_EQ(w.container->timers_stopped, std::vector<std::uint32_t>({3u}));
    EXPECT_EQ(w.container->get_cine_speed(), 30);
    EXPECT_EQ(w.container->set_cine_mode(3, 0), 0);
    // -1 compared as unsigned becomes a very large value, so it is refused like 3 and the mode
    // stays at 0.
    EXPECT_EQ(w.container->set_cine_mode(-1, 0), 0) << "compared unsigned";
    EXPECT_EQ(w.container->get_cine_mode(), 0);
}

TEST(ContainerCine, ClearingCineStopsAndNotifies)
{
    container_world w(3, 1, 1);
    w.container->start_playback(0);
    w.container->set_cine_enabled(0);
    EXPECT_FALSE(w.container->is_playing());
    // Disabling cine stops playback and sends event 2822 exactly once; playback then cannot start
    // again.
    EXPECT_EQ(w.events(), std::vector<int>({2822}));
    EXPECT_EQ(w.container->start_playback(0), 0);
}

TEST(ContainerCine, CallsGoToThePlayingMemberOfTheGroup)
{
    container_world a(3, 1, 1);
    container_world b(3, 1, 1);
    const auto group = std::make_shared<graphics::container_synchro_item>(nullptr, L"sync");
    group->set_mode(3);
    for (auto* w : {&a, &b}) {
        // Both containers join one group in mode 3 and each keeps a pointer back to the group; the
        // cine calls below depend on that pointer.
        group->add_container(w->container, 1, 0, 0, nullptr, 0.0);
        w->container->set_synchro_item(group);
    }
    ASSERT_TRUE(group->find_entry(a.container));
    std::shared_ptr<graphics::container_synchro_item> held;
    a.container->get_synchro_item(held);
    ASSERT_EQ(held, group);
    ASSERT_EQ(b.container->start_playback(0), 1);
    ASSERT_EQ(b.container->find_playing_container(), b.container.get());
    // Both members resolve to b, the one whose timer is running, no matter which member is asked.
    ASSERT_EQ(a.container->find_playing_container(), b.container.get());
    int other = -1;
    EXPECT_TRUE(a.container->is_playing(&other));
    // The out-argument reads 1 while another member of the group plays; b was the second container
    // added.
    EXPECT_EQ(other, 1);
    EXPECT_EQ(a.container->start_playback(0), 1) << "allowed, but nothing starts";
    // Starting through a reports success but starts no timer on a, because b is already playing
    // for the group.
    EXPECT_TRUE(a.container->timers_started.empty());
    EXPECT_EQ(a.container->set_cine_mode(1, 0), 1);
    // A mode set through a is applied to b, the playing member.
    EXPECT_EQ(b.container->get_cine_mode(), 1);
    a.container->stop(0);
    EXPECT_FALSE(b.container->is_playing());
    // Stopping a stops b, which shows as b's timer 3 being stopped.
    EXPECT_EQ(b.container->timers_stopped, std::vector<std::uint32_t>({3u}));
}

TEST(ContainerCine, BoundValuesOutsideTheirRangesReadAsOwnFields)
{
    container_world w(3, 1, 1);
    w.app->user_set = db::preference_set_base<wchar_t>::create();
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_CINE", L"");
    w.app->user_set->groups[L"PS"].push_back(set);
    auto group = property_map_base<wchar_t>::create(L"PLAY", true, -1, 0);
    set->add_group(group);
    group->set_int(L"CINESPEED", 0);
    // Both stored values are outside the accepted ranges (speed 0, mode 7), so binding must fall
    // back to the container's own fields.
    group->set_int(L"CINEMODE", 7);
    w.container->set_cine_speed(20, 0);
    w.container->set_cine_mode(1, 0);
    w.container->bind_cine_preferences(1, L"PS_CINE", L"PLAY");
    // Speed 0 is never used, since the period would be 1000 / 0.
    EXPECT_EQ(w.container->get_cine_speed(), 20) << "0 would give a period of 1000 / 0";
    EXPECT_EQ(w.container->get_cine_mode(), 1) << "mode 7 never steps";
    EXPECT_EQ(w.container->set_cine_speed(12, 0), 1);
    EXPECT_EQ(w.container->set_cine_mode(2, 0), 1);
    EXPECT_EQ(w.container->get_cine_speed(), 12);
    EXPECT_EQ(w.container->get_cine_mode(), 2);
    int error = 0;
    // Once bound, an accepted setter also writes into the bound group: CINESPEED reads back 12.
    EXPECT_EQ(group->get_int(L"CINESPEED", error, nullptr), 12);
    std::wstring id, name;
    EXPECT_EQ(w.container->get_cine_preferences(&id, &name), 1);
    EXPECT_EQ(id, L"PS_CINE");
    // A missing property refuses the change.
    w.container->bind_cine_preferences(1, L"PS_CINE", L"ELSEWHERE");
    EXPECT_EQ(w.container->set_cine_speed(10, 0), 0);
}

TEST(ContainerCine, TenTicksWhileAMessageWaitsLeaveOneRequest)
{
    container_world w(4, 1, 1);
    // A manager must exist so that deferred redraw requests have somewhere to be filed.
    w.app->manager = std::make_shared<ographic_manager>(nullptr, graphic_manager_factories{});
    w.container->start_playback(0);
    // While a message waits, a tick changes no page and files a redraw request instead.
    w.container->message_waiting = 1;
    for (int i = 0; i < 10; ++i)
        w.container->on_timer(3);
    EXPECT_EQ(w.container->get_current_page(), 0) << "nothing shown at once";
    graphic_manager::redraw_list requests;
    w.app->manager->take_container_redraws(requests);
    // Ten ticks leave a single request for the container, at position 1 (one step on from page 0,
    // not ten) with flag 1.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front()->get_container(), w.container);
    EXPECT_EQ(requests.front()->position, 1);
    EXPECT_EQ(requests.front()->flag, 1);
    w.app->manager.reset();
}

} // namespace
} // namespace vemi::viewer::testing
