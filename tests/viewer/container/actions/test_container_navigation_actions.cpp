// The navigation actions: the neighbouring study or patient through a fake
// database page and area, and the multi-frame play, pause and steps over
// renderers that count what they are asked.
#include "../world_fixture.h"

#include "sources/fake_database_page.h"

#include "core/managers/node_area.h"
#include "core/managers/node_base.h"
#include "graphics/container_action.h"
#include "sources/database_area_navigation.h"
#include "viewer/container/actions/container_navigation_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::viewer::testing {
namespace {

using ids = std::vector<int>;

// Records the calls of the navigation actions, in order.
class fake_area final : public node_area, public database_area_navigation
{
public:
    // Logs each query as "can level flags" in call order and answers with can, so a test can both
    // disable the action and check the arguments it passed.
    bool can_select_relative(int level, int flags) override
    {
        calls.push_back("can " + std::to_string(level) + " " + std::to_string(flags));
        return can;
    }
    // Always succeeds, so only the close step can stop the navigation.
    bool select_relative(int level, int flags) override
    {
        calls.push_back("select " + std::to_string(level) + " " + std::to_string(flags));
        return true;
    }
    void open_selection(int level) override { calls.push_back("open " + std::to_string(level)); }
    std::vector<std::string> calls;
    bool can = true;
};

// Logs "all" when asked to close with a null list and "some" otherwise. It answers
// closing_allowed, so a test can make the close fail with 0.
class navigation_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<monitor_config> get_monitor_config() override { return config; }
    int close_patients(const std::list<std::shared_ptr<opened_patient>>* patients, int) override
    {
        closes.push_back(patients == nullptr ? "all" : "some");
        return closing_allowed;
    }
    std::shared_ptr<monitor_config> config;
    std::vector<std::string> closes;
    int closing_allowed = 1;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

// An application whose first monitor shows a database page, whose source
// tree has a node with a fake area selected, and a container of one
// renderer (the base rule holds).
struct navigation_world
{
    // Order matters: the page is created into the monitor window and shown before the application
    // gets the config. The source node gets the fake area before the page selects it. The
    // container of one renderer is shown last.
    navigation_world() : app(std::make_shared<navigation_application>()), setup(100, 100, 1)
    {
        auto config = std::make_shared<test::one_monitor_config>();
        page = std::make_shared<test::fake_database_page>();
        page_type = std::make_shared<test::database_page_type>(app, page);
        std::shared_ptr<vemi::page> p;
        // create_page fills p through its first argument.
        page_type->create_page(p, config->screen->window);
        config->screen->window->shown = p;
        app->config = config;
        source = std::make_shared<node_base>(app, std::weak_ptr<node_type>(), L"n1", L"Source", L"uid",
                                             std::weak_ptr<connection>());
        area = std::make_shared<fake_area>();
        source->set_area(area);
        page->select_node(source);
        setup.container->show_page(0, 0);
    }
    // Passes the id as both string arguments, like the factory calls elsewhere in the tests.
    std::shared_ptr<graphics::container_action> make(
        std::shared_ptr<graphics::container_action> (*factory)(std::shared_ptr<application>, std::wstring,
                                                               std::wstring),
        const wchar_t* id)
    {
        return factory(app, id, id);
    }

    std::shared_ptr<navigation_application> app;
    container_setup setup;
    std::shared_ptr<test::fake_database_page> page;
    std::shared_ptr<test::database_page_type> page_type;
    std::shared_ptr<node_base> source;
    std::shared_ptr<fake_area> area;
};

using factory = std::shared_ptr<graphics::container_action> (*)(std::shared_ptr<application>, std::wstring,
                                                                std::wstring);

struct relative_row
{
    const wchar_t* id;
    factory make;
    // Holds the level and flags exactly as fake_area logs them, such as "1 38".
    std::string level_and_flags;
};

const std::vector<relative_row>& relative_rows()
{
    // Studies use level 1 and patients level 0. Next and previous differ only in their flags, 38
    // and 70.
    static const std::vector<relative_row> rows{
        {L"NEXT_STUDY", create_container_action_next_study, "1 38"},
        {L"PREVIOUS_STUDY", create_container_action_previous_study, "1 70"},
        {L"NEXT_PATIENT", create_container_action_next_patient, "0 38"},
        {L"PREVIOUS_PATIENT", create_container_action_previous_patient, "0 70"},
    };
    return rows;
}

TEST(ContainerNavigationActions, StudiesAndPatientsPassTheirLevelAndStepFlags)
{
    for (const auto& r : relative_rows()) {
        navigation_world w;
        const auto action = w.make(r.make, r.id);
        // The expected log holds one can entry, followed by select and then open -1, after the
        // application was asked to close all patients.
        ASSERT_EQ(action->is_enabled(w.setup.container), 1) << r.level_and_flags;
        EXPECT_EQ(action->execute(w.setup.container, 0), 1);
        EXPECT_EQ(w.app->closes, std::vector<std::string>{"all"});
        EXPECT_EQ(w.area->calls, (std::vector<std::string>{"can " + r.level_and_flags, "select " + r.level_and_flags,
                                                            "open -1"}))
            << r.level_and_flags;
    }
}

TEST(ContainerNavigationActions, NoNeighbourDisables)
{
    for (const auto& r : relative_rows()) {
        navigation_world w;
        // With no neighbour reported, every relative action must be disabled.
        w.area->can = false;
        EXPECT_EQ(w.make(r.make, r.id)->is_enabled(w.setup.container), 0) << r.level_and_flags;
    }
}

TEST(ContainerNavigationActions, ARefusedCloseLeavesTheSelection)
{
    navigation_world w;
    w.app->closing_allowed = 0;
    const auto action = w.make(create_container_action_next_study, L"NEXT_STUDY");
    // A refused close still answers 1, but the log stays empty, so execute asked nothing of the
    // area before closing.
    EXPECT_EQ(action->execute(w.setup.container, 0), 1);
    EXPECT_EQ(w.app->closes, std::vector<std::string>{"all"});
    EXPECT_TRUE(w.area->calls.empty()) << "neither selected nor opened";
}

TEST(ContainerNavigationActions, AMissingPageSourceOrAreaDisablesAndDoesNothing)
{
    {
        navigation_world w;
        // Without an area the action is disabled, yet execute still answers 1 while closing
        // nothing.
        w.source->set_area(nullptr);
        const auto action = w.make(create_container_action_next_patient, L"NEXT_PATIENT");
        EXPECT_EQ(action->is_enabled(w.setup.container), 0);
        EXPECT_EQ(action->execute(w.setup.container, 0), 1);
        EXPECT_TRUE(w.app->closes.empty()) << "nothing closed without an area";
    }
    {
        navigation_world w;
        // With no node selected on the page the action is disabled.
        w.page->selected.clear();
        EXPECT_EQ(w.make(create_container_action_next_patient, L"NEXT_PATIENT")->is_enabled(w.setup.container), 0);
    }
    {
        navigation_world w;
        // Without a monitor config no page can be found. The area is never consulted.
        w.app->config.reset();
        EXPECT_EQ(w.make(create_container_action_next_patient, L"NEXT_PATIENT")->is_enabled(w.setup.container), 0);
        EXPECT_TRUE(w.area->calls.empty());
    }
    {
        // The base rule comes first: a container without renderers.
        navigation_world w;
        w.setup.controller->renderers.clear();
        w.setup.container->show_page(0, 0);
        EXPECT_EQ(w.make(create_container_action_next_study, L"NEXT_STUDY")->is_enabled(w.setup.container), 0);
        EXPECT_TRUE(w.area->calls.empty());
    }
}

// A renderer with frames: counts plays, pauses and steps; a step is taken
// while the frame stays within [0, frames).
class frame_renderer final : public graphics::renderer
{
public:
    // A renderer without the base's constructor argument; only the overrides below are exercised.
    frame_renderer(int frames, int playing) : graphics::renderer(nullptr), frames(frames), playing(playing) {}
    int is_playing() override { return playing; }
    // Playable only with more than one frame, so single-frame renderers disable all four frame
    // actions.
    int is_playable() override { return frames > 1 ? 1 : 0; }
    // A frame taken asks for a redraw until the next draw.
    int needs_redraw() override { return dirty; }
    void draw(const std::shared_ptr<graphics::driver>&) override { dirty = 0; }
    int play(int by_user) override
    {
        plays.push_back(by_user);
        playing = 1;
        return 1;
    }
    int pause(int by_user) override
    {
        pauses.push_back(by_user);
        playing = 0;
        return 1;
    }
    // Counts every attempt, refused or not. At the last frame, for example frame 9 of 10, it
    // answers 0 and leaves dirty at 0, so no redraw follows.
    int step_forward() override
    {
        ++steps;
        if (frame + 1 >= frames)
            return 0;
        ++frame;
        dirty = 1;
        return 1;
    }
    // At frame 0 it answers 0 without marking a redraw, which the step-back test relies on.
    int step_backward() override
    {
        ++steps;
        if (frame <= 0)
            return 0;
        --frame;
        dirty = 1;
        return 1;
    }
    int frames;
    int playing;
    int frame = 0;
    int steps = 0;
    int dirty = 0;
    std::vector<int> plays;
    std::vector<int> pauses;
};

struct frame_world : container_world
{
    // Renderers of the given frame counts and playing states, all selected.
    frame_world(const std::vector<std::pair<int, int>>& made) : container_world(0)
    {
        for (const auto& [frames, playing] : made) {
            frame_items.push_back(std::make_shared<frame_renderer>(frames, playing));
            controller->renderers.push_back(frame_items.back());
        }
        container->show_page(0, 0);
        container->select_all(0, 0, nullptr, nullptr);
        app->broadcasts.clear();
    }
    std::vector<std::shared_ptr<frame_renderer>> frame_items;
};

TEST(ContainerNavigationActions, FrameStepsSkipPlayingRenderers)
{
    // Renderer 0 plays and renderer 1 is paused at frame 3. A step must move only renderer 1, to
    // frame 4, with renderer 0 never asked to step.
    frame_world w({{10, 1}, {10, 0}}); // one plays a cine, one is paused
    w.frame_items[1]->frame = 3;
    const auto next = create_container_action_multi_frame_next_frame(w.app, L"MF_NEXT", L"");
    ASSERT_EQ(next->is_enabled(w.container), 1);
    int before = w.paints();
    EXPECT_EQ(next->execute(w.container, 0), 1);
    EXPECT_EQ(w.frame_items[0]->steps, 0);
    EXPECT_EQ(w.frame_items[1]->frame, 4);
    EXPECT_GT(w.paints(), before);

    const auto previous = create_container_action_multi_frame_previous_frame(w.app, L"MF_PREV", L"");
    EXPECT_EQ(previous->execute(w.container, 0), 1);
    EXPECT_EQ(w.frame_items[1]->frame, 3);

    // The play test: one selected renderer that has frames and does not
    // play; play is asked of every selected renderer, the playing one too.
    const auto play = create_container_action_multi_frame_play(w.app, L"MF_PLAY", L"");
    ASSERT_EQ(play->is_enabled(w.container), 1);
    EXPECT_EQ(play->execute(w.container, 0), 1);
    // Play is asked of both renderers with by_user 1. Afterwards none is paused, so both play and
    // next are disabled.
    EXPECT_EQ(w.frame_items[0]->plays, ids({1}));
    EXPECT_EQ(w.frame_items[1]->plays, ids({1}));
    EXPECT_EQ(play->is_enabled(w.container), 0) << "all play now";
    EXPECT_EQ(next->is_enabled(w.container), 0);

    const auto pause = create_container_action_multi_frame_pause(w.app, L"MF_PAUSE", L"");
    ASSERT_EQ(pause->is_enabled(w.container), 1);
    EXPECT_EQ(pause->execute(w.container, 0), 1);
    // Pause likewise reaches both; with nothing left playing, pause becomes disabled.
    EXPECT_EQ(w.frame_items[0]->pauses, ids({1}));
    EXPECT_EQ(w.frame_items[1]->pauses, ids({1}));
    EXPECT_EQ(pause->is_enabled(w.container), 0);
}

TEST(ContainerNavigationActions, StepBackOnFrameZeroRedrawsNothing)
{
    frame_world w({{5, 0}});
    const auto previous = create_container_action_multi_frame_previous_frame(w.app, L"MF_PREV", L"");
    // Enabled even at frame 0: is_enabled does not check whether a step back is possible.
    ASSERT_EQ(previous->is_enabled(w.container), 1);
    const int before = w.paints();
    EXPECT_EQ(previous->execute(w.container, 0), 1);
    // One attempt is made and refused, so dirty stays 0 and no paint follows.
    EXPECT_EQ(w.frame_items[0]->steps, 1);
    EXPECT_EQ(w.frame_items[0]->frame, 0);
    EXPECT_EQ(w.paints(), before);
}

TEST(ContainerNavigationActions, SingleFrameImagesDisableTheFrameActions)
{
    frame_world w({{1, 0}, {1, 0}});
    for (const auto& action :
         {create_container_action_multi_frame_play(w.app, L"MF_PLAY", L""),
          create_container_action_multi_frame_next_frame(w.app, L"MF_NEXT", L""),
          create_container_action_multi_frame_previous_frame(w.app, L"MF_PREV", L""),
          create_container_action_multi_frame_pause(w.app, L"MF_PAUSE", L"")})
        EXPECT_EQ(action->is_enabled(w.container), 0) << std::string(action->get_id().begin(), action->get_id().end());
    // Nothing selected: nothing to play either.
    frame_world unselected({{10, 0}});
    // Leaves nothing selected, so even a ten-frame renderer cannot enable play.
    unselected.container->deselect_all_but(0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(create_container_action_multi_frame_play(unselected.app, L"MF_PLAY", L"")->is_enabled(
                  unselected.container),
              0);
}

} // namespace
} // namespace vemi::viewer::testing
