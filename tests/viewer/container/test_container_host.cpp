#include "host_fixture.h"
#include "support/message_pump.h"

#include "graphics/container_tool.h"
#include "graphics/driver.h"
#include "graphics/container_toolbar.h"
#include "graphics/containers/container_synchro_item.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/bitmap.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "viewer/container/container_image_box_info_mfc.h"
#include "viewer/container/dial_container_box.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

namespace wm = platform::wm;

// Packs (x, y) into lparam as the message's client position. wparam defaults to 0, so no button or
// modifier flags are sent.
platform::lresult send_at(platform::window_handle h, std::uint32_t message, int x, int y, platform::wparam w = 0)
{
    return platform::send(h, message, w, platform::make_lparam(x, y));
}

TEST(ContainerHost, TheWindowComesUpInitialisedAndGoesDownDetached)
{
    // A 400 by 300 client. After creation the grid is one by one, page 0 is shown, and the
    // controller's weak reference points back at the container.
    host_setup s(400, 300, 3);
    ASSERT_TRUE(s.made);
    ASSERT_TRUE(s.dialog());
    EXPECT_EQ(s.dialog()->get_template_id(), 2028);
    EXPECT_EQ(s.dialog()->get_background_color(), platform::rgb(0x40, 0x40, 0x40));
    EXPECT_EQ(s.container->get_driver_kind(), 1);
    int rows = 0, columns = 0;
    s.container->get_grid(rows, columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(s.container->get_box_count(), 1);
    EXPECT_EQ(s.container->get_current_page(), 0);
    EXPECT_EQ(s.controller->container.lock(), s.container);
    // The whole client area is laid out: box 0 is the client less the margin.
    double x = 0, y = 0, w = 0, h = 0;
    s.container->get_box_rect(0, x, y, w, h);
    EXPECT_EQ(w, 398);
    EXPECT_EQ(h, 298);

    auto toolbar = s.container->get_toolbar();
    ASSERT_TRUE(toolbar);
    // The toolbar exists right after creation but starts hidden and disabled, holding SYNC then
    // CLOSE.
    EXPECT_EQ(toolbar->visible, 0);
    EXPECT_EQ(toolbar->enabled, 0);
    ASSERT_EQ(toolbar->get_items().size(), 2u);
    EXPECT_EQ(toolbar->get_items()[0]->get_id(), L"SYNC");
    EXPECT_EQ(toolbar->get_items()[1]->get_id(), L"CLOSE");

    // Listening to the six events, in this order of subscription.
    EXPECT_EQ(s.app->listener_count(s.container.get()), 6);
    // Listeners are keyed by (event id, container pointer), so each of the six subscriptions must
    // be found under this container.
    for (const int id : {2811, 101, 102, 60, 2708, 2709})
        EXPECT_TRUE(s.app->listeners.count({id, s.container.get()})) << id;
    const int paints = s.container->get_paint_count();
    // Data 0 names no container; only the container's own address, cast to container_wnd, makes it
    // repaint.
    s.app->broadcast(2811, 0, 0);
    EXPECT_EQ(s.container->get_paint_count(), paints) << "another container's annotations";
    s.app->broadcast(2811, reinterpret_cast<std::intptr_t>(static_cast<graphics::container_wnd*>(s.container.get())),
                     0);
    EXPECT_GT(s.container->get_paint_count(), paints);

    // A synchro group in mode 1 holding the container, so teardown can be shown to remove the
    // container's entry.
    auto group = std::make_shared<graphics::container_synchro_item>(nullptr, L"group");
    group->set_mode(1);
    s.container->set_synchro_item(group);
    group->add_container(s.container, 1, 1, 0, nullptr, 0.0);
    ASSERT_TRUE(group->find_entry(s.container));

    // Destroying the window must detach everything. The dialog goes, all six listeners are
    // removed, both controller links are cleared, the group entry is dropped and the box count
    // falls to 0.
    s.container->destroy_window();
    EXPECT_FALSE(s.container->get_container_dialog());
    EXPECT_EQ(s.app->listener_count(s.container.get()), 0);
    EXPECT_FALSE(s.controller->container.lock());
    EXPECT_FALSE(group->find_entry(s.container));
    std::shared_ptr<graphics::container_controller> controller;
    s.container->get_controller(controller);
    EXPECT_FALSE(controller);
    EXPECT_EQ(s.container->get_box_count(), 0);
}

// Fills its box with one colour.
class flat_renderer final : public graphics::renderer
{
public:
    flat_renderer() : graphics::renderer(nullptr) {}
    void draw(const std::shared_ptr<graphics::driver>& d) override
    {
        // Bytes 30, 160 and 220 are 0x1E, 0xA0 and 0xDC, which the paint test reads back as
        // 0x1EA0DC.
        d->set_clear_color_bytes(30, 160, 220, 255);
        d->clear();
    }
};

TEST(ContainerHost, WhatTheContainerPaintsReachesItsWindow)
{
    // A 120 by 80 client split into two boxes side by side. x 20 falls in box 0 and x 90 falls in
    // box 1, which has no renderer and stays black.
    host_setup s(120, 80, 0);
    ASSERT_TRUE(s.made);
    s.controller->renderers.push_back(std::make_shared<flat_renderer>());
    s.container->set_grid(1, 2, 0);
    s.container->show_page(0, 1);
    vemi::testing::pump_for(std::chrono::milliseconds(30)); // paint messages change nothing
    // The grabbed bitmap must be locked before bits() is read and unlocked afterwards.
    platform::bitmap picture = s.dialog()->grab_client();
    ASSERT_TRUE(picture.lock());
    const auto pixel = [&](int x, int y) {
        // Four bytes per pixel, with rows stride bytes apart. Byte 2 becomes the high byte, so the
        // stored 220, 160, 30 read back as 0x1EA0DC.
        const std::uint8_t* p = picture.bits() + std::ptrdiff_t(y) * picture.stride() + std::ptrdiff_t(x) * 4;
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(pixel(0, 40), 0x404040u);  // margin
    EXPECT_EQ(pixel(20, 40), 0x1EA0DCu); // box 0 shows the renderer
    EXPECT_EQ(pixel(90, 40), 0x000000u); // box 1 is empty
    picture.unlock();
}

TEST(ContainerHost, AMonitorAskingForOpenGLGetsTheGdiDriver)
{
    {
        // The last argument makes the parent a monitor window. Its OpenGL flag reads 1, yet the
        // driver kind stays 1, OpenGL is off and a drawing context still exists.
        host_setup s(200, 200, 1, true);
        ASSERT_TRUE(s.made);
        EXPECT_TRUE(ocontainer_wnd::as_monitor_wnd(s.parent));
        EXPECT_EQ(s.container->find_monitor_opengl_flag(), 1);
        // No "OPENGL1" driver exists: the container falls back rather than
        // staying blank.
        EXPECT_EQ(s.container->get_driver_kind(), 1);
        EXPECT_EQ(s.container->is_opengl(), 0);
        EXPECT_TRUE(s.container->get_context());
    }
    {
        // Without a monitor parent the flag is 0 and the driver kind is the same 1.
        host_setup s(200, 200, 1, false);
        EXPECT_FALSE(ocontainer_wnd::as_monitor_wnd(s.parent));
        EXPECT_EQ(s.container->find_monitor_opengl_flag(), 0);
        EXPECT_EQ(s.container->get_driver_kind(), 1);
    }
}

TEST(ContainerHost, MouseMessagesReachTheContainerInBoxPixels)
{
    host_setup s(203, 103, 4);
    ASSERT_TRUE(s.made);
    s.container->set_grid(1, 2, 0);
    // Cells of 100 x 101: box 0 at (1, 1), box 1 at (102, 1).
    double x = 0, y = 0, w = 0, h = 0;
    s.container->get_box_rect(1, x, y, w, h);
    ASSERT_EQ(x, 102);
    ASSERT_EQ(y, 1);
    struct message_case
    {
        std::uint32_t message;
        int x, y;
        recording_host::call expected;
    };
    // Worked case: a left release at client (110, 30) lies in box 1, whose origin is (102, 1), so
    // it is recorded as (8, 29). A right release at (101, 5) is box 0's last column, recorded as
    // (100, 4).
    const message_case cases[] = {
        {wm::left_button_down, 10, 20, {"left_down", 0, 9, 19}},
        {wm::left_button_up, 110, 30, {"left_up", 1, 8, 29}},
        {wm::right_button_down, 0, 50, {"right_down", -1, 0, 50}}, // the margin: client pixels
        {wm::right_button_up, 150, 0, {"right_up", -1, 150, 0}},   // the top margin
        {wm::right_button_up, 101, 5, {"right_up", 0, 100, 4}},    // box edges belong to the box
        {wm::middle_button_down, 150, 60, {"middle_down", 1, 48, 59}},
        {wm::middle_button_up, 150, 60, {"middle_up", 1, 48, 59}},
        {wm::left_button_double_click, 50, 50, {"double", 0, 49, 49}},
    };
    for (const auto& c : cases) {
        s.container->calls.clear();
        send_at(s.handle(), c.message, c.x, c.y);
        // Every message in the table must produce exactly one call, naming the box and the
        // box-pixel position.
        ASSERT_EQ(s.container->calls.size(), 1u) << c.expected;
        EXPECT_EQ(s.container->calls[0], c.expected);
    }
}

TEST(ContainerHost, HoverIsEnteredOnTheFirstMoveAndLeftOnce)
{
    host_setup s(200, 100, 1);
    ASSERT_TRUE(s.made);
    // The first move records enter and then move; the second records only move. Client (10, 10)
    // less box 0's origin (1, 1) gives (9, 9).
    send_at(s.handle(), wm::mouse_move, 10, 10);
    send_at(s.handle(), wm::mouse_move, 12, 10);
    ASSERT_EQ(s.container->calls.size(), 3u);
    EXPECT_EQ(s.container->calls[0].what, "enter");
    EXPECT_EQ(s.container->calls[1], (recording_host::call{"move", 0, 9, 9}));
    EXPECT_EQ(s.container->calls[2], (recording_host::call{"move", 0, 11, 9}));
    EXPECT_EQ(s.dialog()->is_hovering(), 1);
    // Leaving records leave and clears hovering, so the next move records enter again.
    platform::send(s.handle(), wm::mouse_leave, 0, 0);
    EXPECT_EQ(s.container->calls.back().what, "leave");
    EXPECT_EQ(s.dialog()->is_hovering(), 0);
    s.container->calls.clear();
    send_at(s.handle(), wm::mouse_move, 20, 10);
    ASSERT_FALSE(s.container->calls.empty());
    EXPECT_EQ(s.container->calls[0].what, "enter");
}

TEST(ContainerHost, KeysGoToTheCapturedBoxOrBoxZero)
{
    host_setup s(200, 100, 4);
    ASSERT_TRUE(s.made);
    s.container->set_grid(1, 2, 0);
    platform::send(s.handle(), wm::key_down, platform::input::vk::next, 0);
    platform::send(s.handle(), wm::key_up, platform::input::vk::next, 0);
    // Enter is reported as a release, then pressed; Escape as a press.
    platform::send_command(s.handle(), platform::id_ok, 0, {});
    platform::send_command(s.handle(), platform::id_cancel, 0, {});
    // Without a capture, key presses go to box 0. 13 and 27 are the Enter and Escape key codes the
    // container receives from the two commands.
    const std::vector<recording_host::call> expected = {
        {"key_down", 0, double(platform::input::vk::next), 0},
        {"key_up", 0, double(platform::input::vk::next), 0},
        {"key_up", 0, 13, 0},
        {"key_down", 0, 13, 0},
        {"key_down", 0, 27, 0},
    };
    EXPECT_EQ(s.container->calls, expected);

    s.container->calls.clear();
    // With a last argument of 1, begin_capture records no call of its own, since only the key's
    // call follows. Compare the 0 used later, which records a left_down.
    s.container->begin_capture(1, 5, 5, 0, 0, 1);
    platform::send(s.handle(), wm::key_down, 'A', 0);
    ASSERT_EQ(s.container->calls.size(), 1u);
    EXPECT_EQ(s.container->calls[0], (recording_host::call{"key_down", 1, 'A', 0}));
    s.container->end_capture(1);
}

// Typed with the focus on the container's dialog, Enter is taken by the
// dialog manager before the window sees its key-down: the container still
// gets it pressed (a polyline or polygon being drawn ends on Enter), and the
// other keys as they come.
TEST(ContainerHost, EnterTypedOnTheDialogReachesTheContainerAsAPress)
{
    host_setup s(200, 100, 4);
    ASSERT_TRUE(s.made);
    s.dialog()->set_focus();
    // Waits up to two seconds for the focus to land on the dialog before any real keys are
    // simulated.
    ASSERT_TRUE(vemi::testing::pump_until([&] { return platform::get_focus() == s.handle(); },
                                          std::chrono::seconds(2)));
    s.container->calls.clear();
    // Real key presses travel through the system's input. Enter's press and release together yield
    // key_up, key_down, key_up, while Page Down yields a plain down then up.
    for (const int key : {int(platform::input::vk::return_), int(platform::input::vk::next)}) {
        platform::simulate::key(key, true);
        platform::simulate::key(key, false);
    }
    const std::vector<recording_host::call> expected = {
        {"key_up", 0, 13, 0},
        {"key_down", 0, 13, 0},
        {"key_up", 0, 13, 0},
        {"key_down", 0, double(platform::input::vk::next), 0},
        {"key_up", 0, double(platform::input::vk::next), 0},
    };
    EXPECT_EQ(s.container->calls, expected);
}

TEST(ContainerHost, TheCapturedBoxGetsMovesOutsideIt)
{
    host_setup s(203, 103, 4);
    ASSERT_TRUE(s.made);
    s.container->set_grid(1, 2, 0);
    s.container->calls.clear();
    // A left press taken by a responder on box 1 captures the mouse there.
    EXPECT_EQ(s.container->begin_capture(1, 3, 4, 0, 0, 0), 0);
    ASSERT_EQ(s.container->calls.size(), 1u);
    EXPECT_EQ(s.container->calls[0], (recording_host::call{"left_down", 1, 3, 4}));
    EXPECT_EQ(s.container->is_box_captured(1), 1);
    EXPECT_EQ(s.container->is_box_captured(0), 0);
    EXPECT_EQ(platform::get_capture(), s.handle());
    s.container->calls.clear();
    // Client (10, 120) lies outside box 1 yet still reaches it. 10 - 102 gives -92 and 120 - 1
    // gives 119.
    send_at(s.handle(), wm::mouse_move, 10, 120);
    ASSERT_FALSE(s.container->calls.empty());
    EXPECT_EQ(s.container->calls.back(), (recording_host::call{"move", 1, -92, 119}));
    s.container->end_capture(1);
    EXPECT_EQ(s.container->is_box_captured(1), 0);
    // end_capture gives the platform capture back as well as clearing the box's flag.
    EXPECT_NE(platform::get_capture(), s.handle());
}

// A tool whose drag end is the system's "drag ended" event.
class drag_tool final : public graphics::container_tool
{
public:
    std::wstring get_id() const override { return L"IMGTOOL_TEST"; }
    std::wstring get_title() const override { return L"Test"; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return -1; }
    std::uint8_t get_default_mouse_buttons() const override { return 1; }
    int is_active() override { return 1; }
    // Records (view index, cancel) and then broadcasts 2764 with cancel as the third argument, so
    // the test can count drag ends through the application.
    void end_drag(const container_ptr& container, int view_index, int cancel) override
    {
        ends.push_back({view_index, cancel});
        if (container)
            container->get_application()->broadcast(2764, 0, cancel);
    }
    std::vector<std::pair<int, int>> ends;
};

TEST(ContainerHost, OneDragEndsOnceAndACaptureTakenElsewhereCancelsIt)
{
    // The first half ends a drag normally. run_tasks and a short pump let any queued work run,
    // after which exactly one end and one 2764 must remain, and the tool must be inactive.
    host_setup s(200, 100, 1);
    ASSERT_TRUE(s.made);
    auto tool = std::make_shared<drag_tool>();

    // A drag that ends normally: the tool ends it, then the capture ends.
    s.container->begin_capture(0, 5, 5, 0, 0, 0);
    s.container->set_active_tool(tool);
    // The test calls end_drag itself. The end_capture that follows must not end the drag a second
    // time.
    tool->end_drag(s.container, 0, 0);
    s.container->end_capture(0);
    s.app->run_tasks();
    vemi::testing::pump_for(std::chrono::milliseconds(20));
    EXPECT_EQ(tool->ends, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(s.app->count(2764), 1);
    EXPECT_FALSE(s.container->get_active_tool());

    // Another window takes the capture during a drag: it ends cancelled.
    tool->ends.clear();
    s.container->begin_capture(0, 5, 5, 0, 0, 0);
    s.container->set_active_tool(tool);
    platform::window other;
    platform::window_create_params params;
    params.parent = s.handle();
    params.position = {0, 0, 10, 10};
    params.visible = true;
    ASSERT_TRUE(other.create(params));
    // A child window taking the capture mid-drag makes the container end the drag with cancel 1
    // and drop its box capture.
    other.set_capture();
    EXPECT_EQ(tool->ends, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(s.container->is_box_captured(0), 0);
    // Returns the capture taken by the child window.
    platform::release_capture();
}

TEST(ContainerHost, BoxWindowsWhenNotOnOneSurface)
{
    host_setup s(203, 103, 6);
    ASSERT_TRUE(s.made);
    // Turning off the single surface before laying out two boxes gives each box its own window,
    // context and driver. The container's own context is gone.
    s.container->set_single_surface(0);
    s.container->set_grid(1, 2, 0);
    EXPECT_FALSE(s.container->get_context()); // the surface's context is gone
    std::vector<platform::window_handle> windows;
    for (int i = 0; i < 2; ++i) {
        const auto box = s.container->box_entry(i);
        ASSERT_TRUE(box && box->has_window()) << i;
        EXPECT_TRUE(box->get_context()) << i;
        EXPECT_EQ(box->get_driver(), s.container->get_box_driver(i));
        // The reference dynamic_cast throws std::bad_cast if a box is not a
        // container_image_box_info_mfc.
        auto* w = dynamic_cast<const container_image_box_info_mfc&>(*box).get_window();
        ASSERT_TRUE(w);
        EXPECT_EQ(s.container->find_box_of_window(w), i);
        windows.push_back(w->handle());
    }
    // Box 1's window sits on its box, and reports in its own pixels.
    const auto* w1 = platform::window_from_handle(windows[1]);
    ASSERT_TRUE(w1);
    // The box window is 100 pixels wide, one grid cell. Positions sent to it are already box
    // pixels, so (5, 6) arrives in box 1 unchanged.
    EXPECT_EQ(w1->client_rect().width(), 100);
    s.container->calls.clear();
    send_at(windows[1], wm::middle_button_down, 5, 6);
    send_at(windows[1], wm::middle_button_up, 5, 6);
    const std::vector<recording_host::call> expected = {{"middle_down", 1, 5, 6}, {"middle_up", 1, 5, 6}};
    EXPECT_EQ(s.container->calls, expected);
    // Enter and Escape are both presses in a box window.
    s.container->calls.clear();
    platform::send_command(windows[0], platform::id_ok, 0, {});
    platform::send_command(windows[0], platform::id_cancel, 0, {});
    const std::vector<recording_host::call> keys = {{"key_down", 0, 13, 0}, {"key_down", 0, 27, 0}};
    EXPECT_EQ(s.container->calls, keys);

    // The wheel over a box window pages; over the bare dialog it does not.
    platform::send(windows[0], wm::mouse_wheel, platform::make_wparam(0, -120), 0);
    EXPECT_EQ(s.container->get_current_page(), 1);
    platform::send(s.handle(), wm::mouse_wheel, platform::make_wparam(0, -120), 0);
    EXPECT_EQ(s.container->get_current_page(), 1);

    // A capture lost by a box window ends the drag, not cancelled.
    auto tool = std::make_shared<drag_tool>();
    // Here the capture lands on box 1's own window rather than on the dialog.
    s.container->begin_capture(1, 5, 5, 0, 0, 1);
    s.container->set_active_tool(tool);
    EXPECT_EQ(s.container->is_box_captured(1), 1);
    EXPECT_EQ(platform::get_capture(), windows[1]);
    // Box 0's window taking the capture ends the drag with cancel 0. Compare the foreign child
    // window above, which ended it with cancel 1.
    platform::window_from_handle(windows[0])->set_capture();
    EXPECT_EQ(tool->ends, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(s.container->is_box_captured(1), 0);
    platform::release_capture();

    // Back on one surface: the box windows go.
    s.container->set_single_surface(1);
    EXPECT_FALSE(s.container->box_entry(0)->has_window());
    EXPECT_FALSE(platform::is_window(windows[0]));
    EXPECT_TRUE(s.container->get_context());
}

TEST(ContainerHost, TheWheelPagesTheContainer)
{
    host_setup s(200, 100, 5);
    ASSERT_TRUE(s.made);
    // A wheel delta of -120 in wparam's high word advances one page, and +120 goes back one.
    platform::send(s.handle(), wm::mouse_wheel, platform::make_wparam(0, -120), platform::make_lparam(10, 10));
    EXPECT_EQ(s.container->get_current_page(), 1);
    platform::send(s.handle(), wm::mouse_wheel, platform::make_wparam(0, 120), platform::make_lparam(10, 10));
    EXPECT_EQ(s.container->get_current_page(), 0);
}

TEST(ContainerHost, ControllerJobsArriveAsPostedMessages)
{
    host_setup s(200, 100, 1);
    ASSERT_TRUE(s.made);
    std::vector<int> order;
    // post_controller_job returns 1 once the job is queued. Jobs run only when messages are
    // pumped, and in the order they were posted.
    EXPECT_EQ(s.container->post_controller_job([&](ocontainer_wnd&) { order.push_back(1); }), 1);
    EXPECT_EQ(s.container->post_controller_job([&](ocontainer_wnd&) { order.push_back(2); }), 1);
    EXPECT_TRUE(vemi::testing::pump_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ContainerHost, TheLoadWatchRunsOnTheWindowTimer)
{
    host_setup s(200, 100, 1);
    ASSERT_TRUE(s.made);
    // With progress at -1.0 the watch switches itself off on a later timer tick. By then the
    // controller has been asked to preload at least once.
    s.controller->progress = -1.0;
    s.container->start_progress_watch();
    EXPECT_EQ(s.container->is_progress_watch_on(), 1);
    EXPECT_TRUE(vemi::testing::pump_until([&] { return s.container->is_progress_watch_on() == 0; }));
    EXPECT_GE(s.controller->preloads, 1);
}

TEST(ContainerHost, TrackingARectangleFollowsThePointerUntilTheRelease)
{
    host_setup s(203, 103, 2);
    ASSERT_TRUE(s.made);
    s.container->set_grid(1, 2, 0);

    // Without the left button down there is nothing to track.
    double cx = 1, cy = 1, w = 1, h = 1;
    // With the left-button flag clear, tracking returns at once with a zero rectangle.
    s.container->track_rectangle(0, 10, 10, cx, cy, w, h);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(w, 0);

    // The posted messages wait in the queue, and track_rectangle's own loop consumes them, not the
    // test.
    s.container->left_button_down = 1;
    // The messages wait in the queue; the tracking loop delivers them.
    int drawn_box = -2;
    platform::post(s.handle(), wm::mouse_move, 0, platform::make_lparam(31, 41));
    // Callback 15 notes the rubber-band box the first time it runs during tracking, and returns 0.
    s.container->set_box_callback(
        15,
        [&](ocontainer_wnd& c, std::intptr_t, const std::shared_ptr<object>&) {
            if (drawn_box == -2)
                drawn_box = c.get_rubber_band_box();
            return 0;
        },
        {});
    platform::post(s.handle(), wm::left_button_up, 0, platform::make_lparam(51, 21));
    // The start is (10, 10) and the release is (50, 20) in the box. The centre is ((10 + 50) / 2,
    // (10 + 20) / 2) = (30, 15) and the size is 40 by 10.
    s.container->track_rectangle(0, 10, 10, cx, cy, w, h);
    // Box 0 lies at (1, 1): the release at (51, 21) is (50, 20) in the box.
    EXPECT_EQ(cx, 30);
    EXPECT_EQ(cy, 15);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(drawn_box, 0); // the band was drawn over box 0 while tracking
    // When tracking ends, the rubber-band box is reset to -1.
    EXPECT_EQ(s.container->get_rubber_band_box(), -1);

    // A capture loss ends it with the last rectangle.
    platform::post(s.handle(), wm::mouse_move, 0, platform::make_lparam(21, 31));
    platform::post(s.handle(), wm::capture_changed, 0, 0);
    // The last move, (21, 31), is (20, 30) in the box. With the start at (10, 10), the centre is
    // (15, 20) and the size is 10 by 20.
    s.container->track_rectangle(0, 10, 10, cx, cy, w, h);
    EXPECT_EQ(cx, 15);
    EXPECT_EQ(cy, 20);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    EXPECT_NE(platform::get_capture(), s.handle()); // the capture it took is given back
}

} // namespace
} // namespace vemi::viewer::testing
