// The viewer toolbar's cine widget: button geometry, the state it reads from
// the current container, its commands and the speed menu.

#include "viewer/page/oviewer_widget_cine.h"
#include "viewer/page/oviewer_widget_cine_mfc.h"
#include "viewer_widget_test_support.h"

namespace {

using namespace vemi;
using namespace vemi::widget_testing;

// The logic window over recorded button groups instead of a dialog.
class recording_cine : public oviewer_page_type_toolbar_widget_cine_wnd
{
public:
    using oviewer_page_type_toolbar_widget_cine_wnd::oviewer_page_type_toolbar_widget_cine_wnd;
    // Each override records into the arrays below instead of touching a dialog, so a test reads
    // back exactly what the logic window asked for.
    void enable_group(int group, std::int32_t enabled) override { enabled_groups[group] = enabled; }
    void set_group_state(int group, int value) override { states[group] = value; }
    int get_group_state(int group) override { return states[group]; }
    // Keeps the shown menu alive through shared_from_this, so the test can inspect and run its
    // items after on_speed returns.
    void show_speed_menu(menu& m) override { shown_menu = m.shared_from_this(); }

    // -9 marks a group the window never touched, so a missing enable or state call shows as -9 in
    // the groups() string.
    int enabled_groups[4] = {-9, -9, -9, -9};
    int states[4] = {-9, -9, -9, -9};
    std::shared_ptr<menu> shown_menu;
};

using cine_window = with_container<recording_cine>;

// Builds a factory titled "Cine" and its window over the shared widget world. Each world owns one
// window, and the destructor calls on_destroy so no window outlives its world.
struct cine_world : widget_world
{
    std::shared_ptr<oviewer_page_type_toolbar_widget_cine> factory =
        std::make_shared<oviewer_page_type_toolbar_widget_cine>(app, L"Cine");
    std::shared_ptr<cine_window> window = std::make_shared<cine_window>(factory);

    cine_world()
    {
        // Wires the page context and the counting host callback before on_init, so initialisation
        // already sees both.
        window->set_context(page);
        window->set_host_callback(&count_host_call);
        window->on_init();
    }
    ~cine_world() { window->on_destroy(); }

    // Renders the enabled flags of groups 1, 2 and 3 as three digits, then the play state (group
    // 1) and the mode state (group 2). For example, play disabled with modes and speed enabled,
    // not playing, in mode 2 reads "011 play 0 mode 2".
    std::wstring groups() const
    {
        std::wstring out;
        for (int g = 1; g <= 3; ++g)
            out += std::to_wstring(window->enabled_groups[g]);
        return out + L" play " + std::to_wstring(window->states[1]) + L" mode " + std::to_wstring(window->states[2]);
    }
};

TEST(viewer_widget_cine, geometry)
{
    struct row
    {
        double scale;
        int height;
        cine_widget_geometry::box play;
        int mode_width, mode_height, mode_y;
        int x[4]; // forward, backward, swing, speed
        double width;
    };
    const row rows[] = {
        {1.25, 40, {8, 0, 40, 40}, 32, 25, 7, {50, 83, 116, 149}, 187.25},
        {1.0, 34, {7, 1, 32, 32}, 26, 20, 7, {41, 68, 95, 122}, 153.0},
        // Off the nine scales the buttons still follow the scale.
        {1.6, 54, {11, 1, 51, 51}, 41, 32, 11, {65, 107, 149, 191}, 240.0},
    };
    // Play is buttons[0]; forward, backward, swing and speed follow at buttons[1..4], sharing one
    // size and y. In every row each mode button starts one pixel past the previous one's right
    // edge: at 1.0, 41 + 26 + 1 = 68.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.scale);
        // The geometry is computed straight from scale and height, with no window involved.
        const auto g = cine_widget_geometry::at(r.scale, r.height);
        EXPECT_EQ(g.buttons[0].x, r.play.x);
        EXPECT_EQ(g.buttons[0].y, r.play.y);
        EXPECT_EQ(g.buttons[0].width, r.play.width);
        EXPECT_EQ(g.buttons[0].height, r.play.height);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g.buttons[i + 1].x, r.x[i]);
            EXPECT_EQ(g.buttons[i + 1].y, r.mode_y);
            EXPECT_EQ(g.buttons[i + 1].width, r.mode_width);
            EXPECT_EQ(g.buttons[i + 1].height, r.mode_height);
        }
        EXPECT_DOUBLE_EQ(g.preferred_width, r.width);
    }
}

TEST(viewer_widget_cine, state_from_the_current_container)
{
    struct row
    {
        bool container;
        int playable, playing, mode;
        const wchar_t* expected;
    };
    // The first row has no current container, so every group is disabled and the mode reads -1
    // even though the container's mode is set to 0.
    const row rows[] = {
        {false, 0, 0, 0, L"000 play 0 mode -1"},
        // A single page: play disabled, modes and speed enabled.
        {true, 0, 0, 2, L"011 play 0 mode 2"},
        {true, 1, 0, 1, L"111 play 0 mode 1"},
        // Playing here or in a synchronized container: the pause image.
        {true, 1, 1, 0, L"111 play 1 mode 0"},
    };
    for (const auto& r : rows) {
        // A fresh world per row, so the recorded groups of one row cannot leak into the next.
        cine_world w;
        if (r.container)
            w.window->current = w.container;
        w.container->playable = r.playable;
        w.container->playing = r.playing;
        w.container->mode = r.mode;
        // update_state reads playable, playing and mode from the current container and writes them
        // into the enable and state groups.
        w.window->update_state();
        EXPECT_EQ(w.groups(), r.expected);
    }
}

// While the window lives, a broadcast naming another container still refreshes it from the current
// one. After on_destroy the window no longer answers: playing is cleared, yet the recorded groups
// still show play 1.
TEST(viewer_widget_cine, any_container_change_refreshes_the_window)
{
    cine_world w;
    w.window->current = w.container;
    w.container->playable = 1;
    w.container->playing = 1;
    auto other = std::make_shared<fake_container>(w.app);
    // The broadcast carries the other container's address, not the current one's.
    w.app->broadcast(2822, reinterpret_cast<std::intptr_t>(other.get()), 0);
    EXPECT_EQ(w.groups(), L"111 play 1 mode 0");
    w.window->on_destroy();
    w.container->playing = 0;
    w.app->broadcast(2822, reinterpret_cast<std::intptr_t>(other.get()), 0);
    EXPECT_EQ(w.groups(), L"111 play 1 mode 0");
}

TEST(viewer_widget_cine, commands_go_to_the_current_container)
{
    cine_world w;
    // Without a container only the host callback runs.
    w.window->on_play();
    w.window->on_mode(1);
    // Each command counts one host call whether or not a container is set; the six commands in
    // this test make six.
    EXPECT_EQ(host_calls, 2);
    EXPECT_TRUE(w.container->calls.empty());

    w.window->current = w.container;
    w.container->playable = 1;
    w.window->on_play();
    // Two presses toggle: the first starts play and the second stops it, recorded as "play 1" then
    // "stop 1".
    w.window->on_play();
    EXPECT_EQ(w.container->calls, (std::vector<std::wstring>{L"play 1", L"stop 1"}));
    // on_mode writes the mode into the container and mirrors it in state group 2.
    w.window->on_mode(2);
    EXPECT_EQ(w.container->mode, 2);
    EXPECT_EQ(w.window->states[2], 2);
    w.window->on_mode(0);
    EXPECT_EQ(w.window->states[2], 0);
    EXPECT_EQ(host_calls, 6);
}

// A container of one page (one multi-frame image, a cine loop) plays the
// frames of its selected images: the play button is enabled when Image >
// Play or Pause could run, shows the pause picture while the frames play,
// and runs Pause or Play.  A container of several pages plays its pages.
TEST(viewer_widget_cine, a_single_page_plays_the_frames_of_its_selected_images)
{
    struct row
    {
        int pages_playable;
        int frame_play, frame_pause; // the frame actions' enabled states
        const wchar_t* expected;
        const wchar_t* container_calls;
        std::size_t plays, pauses;
    };
    // pages_playable 0 is a single page, so the frame actions decide. With MF_PLAY enabled, play
    // is enabled and on_play runs MF_PLAY. With MF_PAUSE enabled, the pause image shows and
    // on_play runs MF_PAUSE. With neither enabled, play is disabled and on_play falls through to
    // the container. A playable container ignores the frame actions.
    const row rows[] = {
        {0, 1, 0, L"111 play 0 mode 0", L"", 1, 0},
        {0, 0, 1, L"111 play 1 mode 0", L"", 0, 1},
        {0, 0, 0, L"011 play 0 mode 0", L"play 1", 0, 0},
        {1, 1, 0, L"111 play 0 mode 0", L"play 1", 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::wstring(r.expected) + L" " + r.container_calls);
        cine_world w;
        w.window->current = w.container;
        const auto play = std::make_shared<fake_action>(L"MF_PLAY", r.frame_play);
        const auto pause = std::make_shared<fake_action>(L"MF_PAUSE", r.frame_pause);
        // Both frame actions are registered in the world's action set, where the window finds them
        // by their ids.
        w.set->register_action(play, 1);
        w.set->register_action(pause, 1);
        w.container->playable = r.pages_playable;
        w.window->update_state();
        EXPECT_EQ(w.groups(), r.expected);
        w.window->on_play();
        std::wstring calls;
        for (const auto& c : w.container->calls)
            calls += c;
        EXPECT_EQ(calls, r.container_calls);
        EXPECT_EQ(play->runs.size(), r.plays);
        EXPECT_EQ(pause->runs.size(), r.pauses);
    }
}

TEST(viewer_widget_cine, speed_menu)
{
    cine_world w;
    w.app->table = localisation_table{localisation_table::map_type{
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_SPEED", L"Speed"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_1", L"1 image per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_60", L"60 images per second"},
    }};
    // on_speed builds and shows the menu and counts one host call.
    w.window->on_speed();
    ASSERT_TRUE(w.window->shown_menu);
    EXPECT_EQ(host_calls, 1);
    auto m = w.window->shown_menu;
    EXPECT_EQ(m->get_id(), L"");
    EXPECT_EQ(m->get_text(), L"Speed");
    // No container: every item enabled, none checked.
    update_all(m);
    // Items without a localised text show an empty title. There are eight fixed speeds from 1 to
    // 60 images per second, and each reads 10: enabled, not checked.
    EXPECT_EQ(dump(m), L"PLAY|1 '1 image per second' 10\nPLAY|2 '' 10\nPLAY|5 '' 10\nPLAY|10 '' 10\n"
                       L"PLAY|15 '' 10\nPLAY|20 '' 10\nPLAY|30 '' 10\nPLAY|60 '60 images per second' 10\n");
    EXPECT_EQ(m->get_item(0)->get_command_id(), 1234);
    // With no current container, executing an item does not reach the container, whose speed stays
    // 10.
    m->find_item(L"PLAY|30")->execute();
    EXPECT_EQ(w.container->speed, 10);

    w.window->current = w.container;
    struct row
    {
        int speed;
        const wchar_t* checked; // null: none
    };
    // Only a speed equal to an item's number is checked. 25 and 0 match no item, so every check
    // reads 0.
    const row rows[] = {{10, L"PLAY|10"}, {60, L"PLAY|60"}, {1, L"PLAY|1"}, {25, nullptr}, {0, nullptr}};
    for (const auto& r : rows) {
        w.container->speed = r.speed;
        update_all(m);
        for (int i = 0; i < m->get_item_count(); ++i)
            EXPECT_EQ(m->get_item(i)->get_check(), r.checked && m->get_item(i)->get_id() == r.checked ? 1 : 0)
                << r.speed << " " << i;
    }
    m->find_item(L"PLAY|30")->execute();
    EXPECT_EQ(w.container->speed, 30);
    // An id with no menu item, PLAY|25, passed straight to apply_speed_item leaves the speed at
    // 30.
    auto odd = vemi::create_menu_item(L"PLAY|25", L"", 0, 0, nullptr);
    oviewer_page_type_toolbar_widget_cine_wnd::apply_speed_item(
        odd, std::static_pointer_cast<oviewer_page_type_toolbar_widget_cine_wnd>(w.window));
    EXPECT_EQ(w.container->speed, 30);
}

} // namespace
