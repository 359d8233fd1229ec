// The view tools of the image containers on real renderers and cameras:
// window level, pan, rotate, zoom and scope drags, the frame and page slider
// tools, the filter switched off during a drag, and the icons by display
// scale.

#include "tool_test_support.h"

#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/ocontainer_tool.h"
#include "platform/bitmap.h"
#include "graphics/containers/slider.h"
#include "viewer/container/ocontainer_page_slider.h"
#include "viewer/container/tools/container_tools.h"
#include "viewer/container/tools/ocontainer_tool_scope.h"
#include "viewer/container/tools/ocontainer_tool_slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace vemi::viewer::testing {
namespace {

using tool_ptr = std::shared_ptr<graphics::container_tool>;

// Builds a fresh window level tool with its fixed identifier and display name.
tool_ptr window_level(const std::shared_ptr<application>& app)
{
    return create_container_tool_window_level(app, L"IMGTOOL_WINDOW_LEVEL", L"Window Level");
}

// The image of box 0 takes the window; a window level drag starts at (x, y).
tool_ptr start_window_level(one_box& b, double centre, double width, double x, double y)
{
    // The window is set before the press, so the drag starts from these values.
    b.image()->set_window_values(centre, width);
    auto tool = window_level(b.world.app);
    EXPECT_EQ(tool->press(b.container(), 0, x, y, 0, 0, 0), 1);
    return tool;
}

double centre_of(const std::shared_ptr<graphics::image>& img)
{
    double c = 0, w = 0;
    img->get_window(c, w);
    return c;
}

double width_of(const std::shared_ptr<graphics::image>& img)
{
    double c = 0, w = 0;
    img->get_window(c, w);
    return w;
}

// ---- window level ----

TEST(window_level_tool, a_monochrome_move_follows_the_box_size)
{
    one_box b(200, 100);
    ASSERT_TRUE(b.decode()->is_monochrome());
    // Starts from centre 40 and width 400 at (50, 50) in a 200 x 100 box. Each pixel to the right
    // widens by 2 x 400 / 200 = 4, so 10 pixels add 40.
    const auto tool = start_window_level(b, 40, 400, 50, 50);
    tool->on_mouse_move(b.container(), 0, 60, 55, 0, 0);
    EXPECT_DOUBLE_EQ(width_of(b.image()), 440);
    // The 5 rows down lower the centre by 4, from 40 to 36.
    EXPECT_DOUBLE_EQ(centre_of(b.image()), 36);
    EXPECT_EQ(tool->has_moved(), 1);
    // The next move starts from the last point and the new window.
    tool->on_mouse_move(b.container(), 0, 60, 55, 0, 0);
    EXPECT_DOUBLE_EQ(width_of(b.image()), 440);
    tool->on_left_button_up(b.container(), 0, 60, 55, 0, 0);
    EXPECT_EQ(tool->is_active(), 0);
    // Broadcasts 2822 and 2764 are each counted once at the release.
    EXPECT_EQ(b.world.app->count(2822), 1);
    EXPECT_EQ(b.world.app->count(2764), 1);
}

TEST(window_level_tool, a_width_of_zero_grows_by_the_least_step)
{
    one_box b(200, 100);
    b.decode();
    const auto tool = start_window_level(b, 50, 0, 10, 10);
    // The width step is the larger of 0.001 and 2 x width / box width. From width 0 one pixel
    // therefore gives 0.001, and the next 3 pixels 3 x 0.001 more.
    tool->on_mouse_move(b.container(), 0, 11, 10, 0, 0);
    EXPECT_NEAR(width_of(b.image()), 0.001, 1e-12);
    tool->on_mouse_move(b.container(), 0, 14, 10, 0, 0);
    // 0.001 is a floor: |2 x 0.001 / 200| is smaller.
    EXPECT_NEAR(width_of(b.image()), 0.004, 1e-12);
    tool->end_drag(b.container(), 0, 0);
}

TEST(window_level_tool, a_colour_move_uses_fixed_steps)
{
    one_box b(200, 100);
    ASSERT_FALSE(b.show_colour()->is_monochrome());
    const auto tool = start_window_level(b, 128, 256, 100, 50);
    tool->on_mouse_move(b.container(), 0, 80, 50, 0, 0);
    // Colour images ignore the window values for the step. The 20 pixels left take 12.75 off the
    // width of 256.
    EXPECT_NEAR(width_of(b.image()), 243.25, 1e-9);
    EXPECT_NEAR(centre_of(b.image()), 128, 1e-9);
    tool->on_mouse_move(b.container(), 0, 80, 40, 0, 0);
    // The 10 rows up add 12.8 to the centre of 128.
    EXPECT_NEAR(centre_of(b.image()), 140.8, 1e-9);
    tool->end_drag(b.container(), 0, 0);
}

TEST(window_level_tool, a_box_of_no_size_skips_the_move)
{
    // A box of zero width gives no step, so the move leaves the window as set and counts as no
    // movement.
    one_box b(0, 0);
    b.decode();
    const auto tool = start_window_level(b, 40, 400, 0, 0);
    tool->on_mouse_move(b.container(), 0, 10, 5, 0, 0);
    EXPECT_DOUBLE_EQ(width_of(b.image()), 400);
    EXPECT_DOUBLE_EQ(centre_of(b.image()), 40);
    EXPECT_EQ(tool->has_moved(), 0);
    tool->end_drag(b.container(), 0, 0);
}

TEST(window_level_tool, a_drag_far_left_writes_a_negative_width)
{
    one_box b(200, 100);
    b.decode();
    const auto tool = start_window_level(b, 40, 400, 150, 50);
    tool->on_mouse_move(b.container(), 0, 0, 50, 0, 0);
    // 150 pixels left at 4 a pixel take 600 off 400. The width is not clamped and ends at -200.
    EXPECT_DOUBLE_EQ(width_of(b.image()), 400 - 4 * 150);
    tool->end_drag(b.container(), 0, 0);
}

TEST(window_level_tool, a_click_without_movement_changes_nothing_but_still_announces_the_end)
{
    one_box b(200, 100);
    b.decode();
    const auto tool = start_window_level(b, 40, 400, 20, 20);
    // A right release with no move still ends the drag and sends both broadcasts.
    tool->on_right_button_up(b.container(), 0, 20, 20, 0, 0);
    EXPECT_EQ(tool->has_moved(), 0);
    EXPECT_DOUBLE_EQ(width_of(b.image()), 400);
    EXPECT_EQ(b.world.app->count(2822), 1);
    EXPECT_EQ(b.world.app->count(2764), 1);
}

TEST(window_level_tool, a_box_without_decoded_frame_is_left_alone)
{
    one_box b(200, 100);
    // Removes the frame data, so the drag has nothing to work on and changes no window.
    b.image()->set_frame_data(0, 0, nullptr);
    const auto tool = start_window_level(b, 40, 400, 20, 20);
    tool->on_mouse_move(b.container(), 0, 30, 20, 0, 0);
    EXPECT_DOUBLE_EQ(width_of(b.image()), 400);
    EXPECT_EQ(tool->has_moved(), 0);
    tool->end_drag(b.container(), 0, 0);
}

// ---- the filter during a drag ----

TEST(container_tools, the_filter_is_off_during_a_drag_and_back_with_one_redraw)
{
    one_box b(200, 100);
    // The filter starts on, and the broadcasts are cleared so the counts start at the drag.
    b.world.container->set_filter_enabled(1, 0, 0);
    b.world.app->broadcasts.clear();
    const auto tool = create_container_tool_pan(b.world.app, L"IMGTOOL_PAN", L"Pan");
    // The press alone turns the filter off and sends 2768 once.
    tool->press(b.container(), 0, 10, 10, 0, 0, 1);
    EXPECT_EQ(b.world.container->is_filter_enabled(), 0);
    EXPECT_EQ(b.world.app->count(2768), 1);
    const int paints = b.world.container->get_paint_count();
    tool->on_right_button_up(b.container(), 0, 10, 10, 0, 0);
    EXPECT_EQ(b.world.container->is_filter_enabled(), 1);
    EXPECT_EQ(b.world.app->count(2768), 2);
    // The release turns the filter back on and repaints the box.
    EXPECT_GT(b.world.container->get_paint_count(), paints);
    EXPECT_EQ(tool->is_active(), 0);

    // Off before the drag: it stays off, nothing is announced.
    b.world.container->set_filter_enabled(0, 0, 0);
    b.world.app->broadcasts.clear();
    // The filter was off before this press, so the drag neither turns it on nor sends 2768.
    tool->press(b.container(), 0, 10, 10, 0, 0, 1);
    tool->on_left_button_up(b.container(), 0, 10, 10, 0, 0);
    EXPECT_EQ(b.world.container->is_filter_enabled(), 0);
    EXPECT_EQ(b.world.app->count(2768), 0);
}

TEST(container_tools, the_end_of_a_drag_ends_the_capture_and_reports_the_box)
{
    one_box b(200, 100);
    const auto tool = create_container_tool_zoom(b.world.app, L"IMGTOOL_ZOOM", L"Zoom");
    b.world.container->set_active_tool(tool);
    // The press captures: the tool stays the container's active tool until the drag ends.
    tool->press(b.container(), 0, 10, 10, 0, 0, 2);
    EXPECT_EQ(b.world.container->get_active_tool(), tool);
    // Ending with cancel 1 still releases the capture and sends 2764 once.
    tool->end_drag(b.container(), 0, 1);
    EXPECT_FALSE(b.world.container->get_active_tool());
    EXPECT_EQ(b.world.app->count(2764), 1);
}

// ---- pan, rotate, zoom ----

void unrotated(const std::shared_ptr<graphics::camera>& c, double extent)
{
    // Puts the camera at z 100 without rotation, with the given orthographic extent, and rebuilds
    // its matrix.
    c->translation = {0, 0, 100};
    c->rotation = {0, 0, 0};
    c->ortho_width = extent;
    c->update_matrix();
}

TEST(pan_tool, the_camera_moves_by_extent_over_width_a_pixel)
{
    one_box b(400, 300);
    const auto cam = b.camera();
    unrotated(cam, 100);
    const auto tool = create_container_tool_pan(b.world.app, L"IMGTOOL_PAN", L"Pan");
    tool->press(b.container(), 0, 100, 100, 0, 0, 1);
    // 100 units over 400 pixels is 0.25 a pixel. 40 pixels right move the camera 10 the other way,
    // to -10.
    tool->on_mouse_move(b.container(), 0, 140, 100, 0, 0);
    EXPECT_DOUBLE_EQ(cam->translation.x, -10);
    EXPECT_DOUBLE_EQ(cam->translation.y, 0);
    // 40 rows down raise the camera's y by 10.
    tool->on_mouse_move(b.container(), 0, 140, 140, 0, 0);
    EXPECT_DOUBLE_EQ(cam->translation.x, -10);
    EXPECT_DOUBLE_EQ(cam->translation.y, 10);
    // Element 12 of the local matrix carries the same -10, so the matrix is rebuilt after each
    // move.
    EXPECT_DOUBLE_EQ(cam->get_local_matrix()[12], -10);
    EXPECT_EQ(tool->has_moved(), 1);
    tool->on_right_button_up(b.container(), 0, 140, 140, 0, 0);
    EXPECT_EQ(tool->is_active(), 0);
}

TEST(pan_tool, a_box_without_width_does_nothing)
{
    // With zero width the step would divide by zero, and the test shows the move is skipped with
    // no movement counted.
    one_box b(0, 0);
    const auto cam = b.camera();
    unrotated(cam, 100);
    const auto tool = create_container_tool_pan(b.world.app, L"IMGTOOL_PAN", L"Pan");
    tool->press(b.container(), 0, 0, 0, 0, 0, 1);
    tool->on_mouse_move(b.container(), 0, 40, 40, 0, 0);
    EXPECT_DOUBLE_EQ(cam->translation.x, 0);
    EXPECT_EQ(tool->has_moved(), 0);
    tool->end_drag(b.container(), 0, 0);
}

TEST(rotate_tool, the_angle_turns_a_degree_a_pixel_and_wraps)
{
    struct rotation_case
    {
        double start;
        double dx;
        double expected;
    };
    // One degree a pixel, kept within 0 to 360 with both ends allowed: 350 + 30 wraps to 20 and 10
    // - 15 to 355, while 360 stays 360 and 90 - 90 gives 0.
    for (const rotation_case c : {rotation_case{350, 30, 20}, rotation_case{10, -15, 355}, rotation_case{0, 360, 360},
                                  rotation_case{90, -90, 0}}) {
        one_box b(200, 100);
        const auto cam = b.camera();
        unrotated(cam, 100);
        cam->rotation.z = c.start;
        cam->update_matrix();
        const auto tool = create_container_tool_rotate(b.world.app, L"IMGTOOL_ROTATE", L"Rotate");
        tool->press(b.container(), 0, 100, 50, 0, 0, 0);
        // The 30 rows of vertical movement in every case leave the angle alone.
        tool->on_mouse_move(b.container(), 0, 100 + c.dx, 80, 0, 0);
        EXPECT_DOUBLE_EQ(cam->rotation.z, c.expected) << c.start << " + " << c.dx;
        tool->end_drag(b.container(), 0, 0);
    }
}

TEST(zoom_tool, the_extent_scales_from_the_press_row)
{
    one_box b(300, 200);
    const auto cam = b.camera();
    unrotated(cam, 120);
    const auto tool = create_container_tool_zoom(b.world.app, L"IMGTOOL_ZOOM", L"Zoom");
    tool->press(b.container(), 0, 100, 100, 0, 0, 2);
    // Each 50 rows halve or double the extent, measured from the press row. 50 rows up give 120 /
    // 2 = 60.
    tool->on_mouse_move(b.container(), 0, 30, 50, 0, 0);
    EXPECT_DOUBLE_EQ(cam->ortho_width, 60);
    tool->on_mouse_move(b.container(), 0, 100, 150, 0, 0);
    // 50 rows below the press row give 120 x 2 = 240.
    EXPECT_DOUBLE_EQ(cam->ortho_width, 240);
    tool->on_mouse_move(b.container(), 0, 100, 100, 0, 0);
    EXPECT_DOUBLE_EQ(cam->ortho_width, 120);
    // The horizontal moves leave the camera in place.
    EXPECT_DOUBLE_EQ(cam->translation.x, 0);
    tool->end_drag(b.container(), 0, 0);

    // A tenth of a pixel: nothing visible, but the drag changed something.
    tool->press(b.container(), 0, 100, 100, 0, 0, 2);
    // The tenth of a pixel leaves the extent at 120 but still counts as movement.
    tool->on_mouse_move(b.container(), 0, 100, 99.9, 0, 0);
    EXPECT_DOUBLE_EQ(cam->ortho_width, 120);
    EXPECT_EQ(tool->has_moved(), 1);
    tool->end_drag(b.container(), 0, 0);
}

// ---- scope ----

TEST(scope_tool, the_factor_steps_and_stays_for_the_next_drag)
{
    one_box b(200, 100);
    const auto r = b.world.items[0];
    const auto tool = create_container_tool_scope(b.world.app, L"IMGTOOL_SCOPE", L"Scope");
    // A press shows the scope at factor 2.
    tool->press(b.container(), 0, 30, 40, 0, 0, 1);
    EXPECT_EQ(r->is_scope_hidden(), 0);
    EXPECT_DOUBLE_EQ(r->get_scope_zoom(), 2.0);
    const std::vector<double> up = {3.0, 4.0, 8.0, 8.0};
    for (const double expected : up) {
        // Key 38 steps the factor up the ladder, 3, 4, 8, and then stays at 8.
        tool->on_key_down(b.container(), 0, 38, 0, 0);
        EXPECT_DOUBLE_EQ(r->get_scope_zoom(), expected);
    }
    // A right release hides the scope. The key steps do not count as movement.
    tool->on_right_button_up(b.container(), 0, 30, 40, 0, 0);
    EXPECT_EQ(r->is_scope_hidden(), 1);
    EXPECT_EQ(tool->has_moved(), 0);

    tool->press(b.container(), 0, 30, 40, 0, 0, 1);
    // The factor is kept between drags, so the next press shows 8.
    EXPECT_DOUBLE_EQ(r->get_scope_zoom(), 8.0);
    const std::vector<double> down = {4.0, 3.0, 2.0, 1.5, 1.5};
    for (const double expected : down) {
        // Key 40 steps down the ladder, 4, 3, 2, 1.5, and then stays at 1.5.
        tool->on_key_down(b.container(), 0, 40, 0, 0);
        EXPECT_DOUBLE_EQ(r->get_scope_zoom(), expected);
    }
    // Key 37 leaves the factor alone.
    tool->on_key_down(b.container(), 0, 37, 0, 0);
    EXPECT_DOUBLE_EQ(r->get_scope_zoom(), 1.5);
    tool->on_left_button_up(b.container(), 0, 30, 40, 0, 0);
}

TEST(scope_tool, the_ladder_from_every_value)
{
    struct step
    {
        double from;
        double up;
        double down;
    };
    // The ladder 1.5, 2, 3, 4, 8 is clamped at both ends. 1.0 rises to 1.5 but stays 1.0 on a step
    // down, and 5.0, off the ladder, stays put in both directions.
    for (const step s : {step{1.0, 1.5, 1.0}, step{1.5, 2.0, 1.5}, step{2.0, 3.0, 1.5}, step{3.0, 4.0, 2.0},
                         step{4.0, 8.0, 3.0}, step{8.0, 8.0, 4.0}, step{5.0, 5.0, 5.0}}) {
        EXPECT_EQ(ocontainer_tool_scope::step_up(s.from), s.up) << s.from;
        EXPECT_EQ(ocontainer_tool_scope::step_down(s.from), s.down) << s.from;
    }
}

// ---- frames ----

struct frame_box
{
    std::shared_ptr<recording_render_application> app = std::make_shared<recording_render_application>();
    std::shared_ptr<sequence_renderer> sequence = std::make_shared<sequence_renderer>();
    // A 500 x 300 box around the sequence renderer, which records seeks, pauses and plays.
    small_container box{app, 500, 300, {sequence}};
    std::shared_ptr<test_container> container = box.container;
    std::shared_ptr<fixed_window> window = box.window;
};

TEST(frame_tool, sixty_percent_of_the_width_spans_the_sequence)
{
    frame_box f;
    f.sequence->duration = 8;
    f.sequence->position = 2;
    const auto tool = create_container_tool_frame(f.app, L"IMGTOOL_FRAME", L"Multi-frames");
    ASSERT_EQ(tool->accepts_press(f.container, 0, 0, 100, 100, 0), 1);
    tool->press(f.container, 0, 100, 100, 0, 0, 0);
    // Seeks are fractions of the duration, and position 2 of 8 is 0.25. 60% of 500 is a 300-pixel
    // span, so 150 pixels right are half of it, giving 0.75. 300 more pixels clamp to 1, a move
    // far left clamps to 0, and 0.9 pixels stays on 0.25.
    for (const double x : {250.0, 400.0, -100.0, 100.9})
        tool->on_mouse_move(f.container, 0, x, 100, 0, 0);
    EXPECT_EQ(f.sequence->seeks, (std::vector<double>{0.75, 1.0, 0.0, 0.25}));
    // Seeking does not count as movement.
    EXPECT_EQ(tool->has_moved(), 0);
    tool->on_left_button_up(f.container, 0, 100, 100, 0, 0);
    EXPECT_TRUE(f.sequence->plays.empty()) << "it was not playing";
}

TEST(frame_tool, a_playing_box_pauses_and_resumes_only_at_a_left_release)
{
    frame_box f;
    f.sequence->duration = 8;
    f.sequence->playing = 1;
    const auto tool = create_container_tool_frame(f.app, L"IMGTOOL_FRAME", L"Multi-frames");
    tool->press(f.container, 0, 10, 10, 0, 0, 0);
    // The press pauses a playing sequence once.
    EXPECT_EQ(f.sequence->pauses, std::vector<int>{1});
    tool->on_left_button_up(f.container, 0, 10, 10, 0, 0);
    EXPECT_EQ(f.sequence->plays, std::vector<int>{1});

    f.sequence->playing = 1;
    tool->press(f.container, 0, 10, 10, 0, 0, 0);
    // A right release leaves it paused: playing is 0 and no second play is recorded.
    tool->on_right_button_up(f.container, 0, 10, 10, 0, 0);
    EXPECT_EQ(f.sequence->playing, 0);
    EXPECT_EQ(f.sequence->plays.size(), 1u);
}

TEST(frame_tool, it_takes_only_loaded_sequences)
{
    frame_box f;
    const auto tool = create_container_tool_frame(f.app, L"IMGTOOL_FRAME", L"Multi-frames");
    // frames 0 is refused as a single frame, and a sequence still loading is refused too.
    f.sequence->frames = 0;
    EXPECT_EQ(tool->accepts_press(f.container, 0, 0, 1, 1, 0), 0) << "a single frame";
    f.sequence->frames = 1;
    f.sequence->loading = 1;
    EXPECT_EQ(tool->accepts_press(f.container, 0, 0, 1, 1, 0), 0) << "still loading";
    f.sequence->loading = 0;
    EXPECT_EQ(tool->accepts_press(f.container, 0, 0, 1, 1, 3), 0) << "a double click";
    EXPECT_EQ(tool->accepts_press(f.container, 1, 0, 1, 1, 0), 0) << "no renderer";
}

TEST(frame_tool, a_box_too_narrow_for_a_span_ignores_the_move)
{
    frame_box f;
    // 60% of 3 pixels is 1.8, too narrow for a span, so the move seeks nothing.
    f.window->width = 3;
    f.container->update_layout();
    f.sequence->duration = 8;
    const auto tool = create_container_tool_frame(f.app, L"IMGTOOL_FRAME", L"Multi-frames");
    tool->press(f.container, 0, 0, 0, 0, 0, 0);
    tool->on_mouse_move(f.container, 0, 1, 0, 0, 0);
    EXPECT_TRUE(f.sequence->seeks.empty());
    tool->end_drag(f.container, 0, 0);
}

// ---- page slider ----

// Ten renderers in a 1 x 1 grid: pages 0 to 9; the box is 200 x 400, so the
// slider is 200 long with a thumb of 20 (slider value 9 - page).
struct slider_box
{
    static std::vector<std::shared_ptr<graphics::renderer>> ten()
    {
        std::vector<std::shared_ptr<graphics::renderer>> out;
        // Each renderer is built with its index, one per page.
        for (int i = 0; i < 10; ++i)
            out.push_back(std::make_shared<recording_renderer>(i));
        return out;
    }
    std::shared_ptr<recording_render_application> app = std::make_shared<recording_render_application>();
    small_container box{app, 200, 400, ten()};
    std::shared_ptr<test_container> container = box.container;
};

TEST(slider_tool, a_press_on_the_track_moves_the_thumb_under_the_pointer)
{
    slider_box s;
    const auto tool = std::make_shared<ocontainer_tool_slider>(s.app, L"IMGTOOL_SLIDER", L"Slider");
    // The slider's centre is at x 187.5 and 200 rows up; 45 above it.
    const double y = 400 - (200 + 45) - 1;
    double value = 0;
    const auto slider = s.container->get_page_slider();
    ASSERT_TRUE(slider);
    s.container->place_page_slider(0);
    // Asked without a thumb grab, value_at maps 45 above the centre to 6.75. The thumb of 20
    // leaves 180 of the 200 to travel, and (45 + 90) / 180 x 9 = 6.75.
    ASSERT_TRUE(ocontainer_tool_slider::value_at(*slider, 20, 45, value));
    EXPECT_DOUBLE_EQ(value, 6.75);
    s.container->show_page(9, 0); // the thumb at the bottom, away from the press
    ASSERT_EQ(tool->press(s.container, 0, 187.5, y, 0, 0, 0), 1);
    // 6.75 is the value of page 9 - 6.75 = 2.25, shown as page 2.
    EXPECT_EQ(s.container->get_current_page(), 2);
    // A press on the track beside the thumb jumps the thumb under the pointer with no grab offset.
    EXPECT_EQ(tool->grab_offset, 0);
    // Dragged to the top end: the maximum, page 0.
    tool->on_mouse_move(s.container, 0, 187.5, 0, 0, 0);
    EXPECT_EQ(s.container->get_current_page(), 0);
    EXPECT_EQ(tool->has_moved(), 0);
    tool->on_left_button_up(s.container, 0, 187.5, 0, 0, 0);
    EXPECT_EQ(tool->is_active(), 0);
}

TEST(slider_tool, a_press_on_the_thumb_keeps_its_grab_offset)
{
    slider_box s;
    const auto tool = std::make_shared<ocontainer_tool_slider>(s.app, L"IMGTOOL_SLIDER", L"Slider");
    // Page 0: value 9, the thumb centre 90 above the slider centre.
    const double y = 400 - (200 + 95) - 1;
    ASSERT_EQ(tool->press(s.container, 0, 190, y, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(tool->grab_offset, 5);
    EXPECT_EQ(s.container->get_current_page(), 0) << "a press on the thumb does not move it";
    // The pointer 100 rows lower puts the thumb centre at -10: value 4.
    tool->on_mouse_move(s.container, 0, 190, y + 100, 0, 0);
    EXPECT_EQ(s.container->get_current_page(), 5);
    tool->end_drag(s.container, 0, 0);
}

TEST(slider_tool, a_slider_no_longer_than_its_thumb_gives_no_value)
{
    graphics::slider s(L"slider");
    s.set_range(0, 9);
    double value = -1;
    // Lengths of 20 and 12 leave nothing for the thumb to travel, so value_at returns false and
    // leaves value untouched at -1.
    for (const double length : {20.0, 12.0}) {
        s.length = length;
        EXPECT_FALSE(ocontainer_tool_slider::value_at(s, 20, 0, value)) << length;
        EXPECT_EQ(value, -1);
    }
    s.length = 21;
    // One pixel of travel is enough for a finite value.
    EXPECT_TRUE(ocontainer_tool_slider::value_at(s, 20, 0, value));
    EXPECT_TRUE(std::isfinite(value));
}

TEST(slider_tool, a_press_off_the_slider_does_not_start)
{
    slider_box s;
    const auto tool = std::make_shared<ocontainer_tool_slider>(s.app, L"IMGTOOL_SLIDER", L"Slider");
    // x 20 is far left of the slider at 187.5.
    EXPECT_EQ(tool->press(s.container, 0, 20, 200, 0, 0, 0), 0);
    EXPECT_EQ(tool->is_active(), 0);
    // Row 10 is 389 above the bottom, past the track that ends 100 above the centre.
    EXPECT_EQ(tool->press(s.container, 0, 187.5, 10, 0, 0, 0), 0) << "above the track";
}

TEST(slider_tool, a_horizontal_slider_is_neither_pressed_nor_dragged)
{
    slider_box s;
    const auto tool = std::make_shared<ocontainer_tool_slider>(s.app, L"IMGTOOL_SLIDER", L"Slider");
    const auto slider = s.container->get_page_slider();
    ASSERT_TRUE(slider);
    // Where the vertical thumb (page 0) and the track's middle are.
    const double on_thumb = 400 - (200 + 90) - 1;
    const double on_track = 400 - 200 - 1;
    // With orientation 0 the slider is horizontal, and neither the thumb nor the track takes the
    // press.
    slider->orientation = 0;
    for (const double y : {on_thumb, on_track}) {
        EXPECT_EQ(tool->press(s.container, 0, 187.5, y, 0, 0, 0), 0) << y;
        EXPECT_EQ(tool->is_active(), 0) << y;
        EXPECT_EQ(s.container->get_current_page(), 0) << y;
    }

    // A drag that began on a vertical slider stops following the pointer
    // once the slider lies horizontal.
    slider->orientation = 1;
    ASSERT_EQ(tool->press(s.container, 0, 187.5, on_thumb, 0, 0, 0), 1);
    // Turned horizontal mid-drag, so the move 100 rows lower leaves page 0 in place.
    slider->orientation = 0;
    tool->on_mouse_move(s.container, 0, 187.5, on_thumb + 100, 0, 0);
    EXPECT_EQ(s.container->get_current_page(), 0);
    tool->end_drag(s.container, 0, 0);
}

// ---- icons ----

TEST(container_tools, icons_come_by_exact_scale_else_the_largest_step_below)
{
    const auto app = std::make_shared<recording_render_application>();
    const auto pan = create_container_tool_pan(app, L"IMGTOOL_PAN", L"Pan");
    // Before any icon is loaded, 1.6 finds nothing.
    EXPECT_FALSE(pan->get_icon(0, 1.6)) << "nothing loaded yet";
    // An exact 1.5 loads a 36-pixel icon. 1.6 then falls back to it as the largest step below,
    // while 0.9 has no step below it.
    const auto at_1_5 = pan->get_icon(0, 1.5);
    ASSERT_TRUE(at_1_5);
    EXPECT_EQ(at_1_5->width(), 36);
    EXPECT_EQ(pan->get_icon(0, 1.6), at_1_5);
    EXPECT_FALSE(pan->get_icon(0, 0.9));
    EXPECT_FALSE(pan->get_icon(1, 1.5)) << "kind 1 is never filled";
    EXPECT_FALSE(pan->get_icon(2, 1.5));

    // Scope and frames hold their 1.0 icon from the start.
    const auto scope = create_container_tool_scope(app, L"IMGTOOL_SCOPE", L"Scope");
    ASSERT_TRUE(scope->get_icon(0, 1.1));
    // Asked for 1.1, the scope falls back to its 1.0 icon, 24 pixels wide.
    EXPECT_EQ(scope->get_icon(0, 1.1)->width(), 24);
    EXPECT_TRUE(create_container_tool_frame(app, L"IMGTOOL_FRAME", L"F")->get_icon(0, 2.9));
    for (const auto& tool : {create_container_tool_window_level(app, L"W", L"W"), create_container_tool_rotate(app, L"R", L"R"),
                             create_container_tool_zoom(app, L"Z", L"Z")}) {
        ASSERT_TRUE(tool->get_icon(0, 3.0));
        // An exact 3.0 gives 72 pixels for these three tools.
        EXPECT_EQ(tool->get_icon(0, 3.0)->width(), 72);
    }
    EXPECT_FALSE(create_container_tool_slider(app, L"S", L"S")->get_icon(0, 1.0));
    EXPECT_FALSE(create_container_tool_create_annotation(app, L"A", L"A")->get_icon(0, 1.0));
}

TEST(container_tools, default_shortcuts)
{
    const auto app = std::make_shared<recording_render_application>();
    struct expected_default
    {
        tool_ptr tool;
        int modifiers;
        int buttons;
    };
    // Expected default modifiers and mouse buttons for each tool. No tool has a default key.
    const std::vector<expected_default> all = {
        {create_container_tool_create_annotation(app, L"A", L"A"), 0, 0},
        {create_container_tool_window_level(app, L"W", L"W"), 4, 1},
        {create_container_tool_pan(app, L"P", L"P"), 0, 2},
        {create_container_tool_rotate(app, L"R", L"R"), 0, 0},
        {create_container_tool_zoom(app, L"Z", L"Z"), 4, 2},
        {create_container_tool_scope(app, L"S", L"S"), 0, 2},
        {create_container_tool_frame(app, L"F", L"F"), 0, 0},
        {create_container_tool_slider(app, L"L", L"L"), 0, 0},
    };
    for (const auto& e : all) {
        EXPECT_EQ(e.tool->get_default_modifiers(), e.modifiers) << e.tool->get_id();
        EXPECT_EQ(e.tool->get_default_mouse_buttons(), e.buttons) << e.tool->get_id();
        EXPECT_EQ(e.tool->get_default_key(), -1) << e.tool->get_id();
        // Every view tool refuses double clicks.
        if (e.tool->get_id() != L"A" && e.tool->get_id() != L"F") {
            EXPECT_EQ(e.tool->accepts_press(nullptr, 0, 0, 0, 0, 3), 0) << e.tool->get_id();
        }
    }
}

} // namespace
} // namespace vemi::viewer::testing

namespace vemi::viewer::testing {
namespace {

// What reaches the screen: the window a drag leaves is the one the box is
// painted with.  The picture (48 x 64, fitted to the 200 x 100 box) has a
// block of 250 at its top left, a bar of 128 along its top and 10 elsewhere.
TEST(window_level_tool, the_painted_box_shows_the_window_the_drag_left)
{
    one_box b(200, 100);
    b.decode();
    const int width = 202;
    auto before = b.world.picture();
    ASSERT_FALSE(before.empty());
    const auto tool = window_level(b.world.app);
    // Starts at (150, 50) from the decoded window, centre 128 and width 256.
    tool->press(b.container(), 0, 150, 50, 0, 0, 0);
    // From 128 / 256: 90 pixels left narrow the width by 2.56 a pixel.
    tool->on_mouse_move(b.container(), 0, 60, 50, 0, 0);
    tool->end_drag(b.container(), 0, 0);
    // 90 pixels left at 2 x 256 / 200 = 2.56 a pixel leave 256 - 230.4 = 25.6.
    EXPECT_NEAR(width_of(b.image()), 256 - 2.56 * 90, 1e-9);
    EXPECT_NEAR(centre_of(b.image()), 128, 1e-9);
    EXPECT_TRUE(b.world.save("window_level_tool_narrow.png"));
    const auto after = b.world.picture();
    // The renderer's linear window, centre 128 and width 25.6: the bar's 128
    // is the middle grey, 250 is white and 10 is black.
    const double w = 256 - 2.56 * 90;
    // The bar value sits at the centre, giving (0 / 25.6 + 0.5) x 255, rounded to 128.
    const int bar = int(std::lround(((128 - 128) / w + 0.5) * 255));
    EXPECT_NEAR(real_container::grey(after, width, 116, 3), bar, 2);
    // 250 lies above 128 + 12.8, so the block turns white. 10 lies below 128 - 12.8, so the rest
    // turns black.
    EXPECT_EQ(real_container::grey(after, width, 76, 13), 255);
    EXPECT_EQ(real_container::grey(after, width, 101, 70), 0);
    // The block pixel differs from its grey before the drag, which shows the new window reached
    // the paint.
    EXPECT_NE(real_container::grey(after, width, 76, 13), real_container::grey(before, width, 76, 13));
}


// A PET slice of 48 x 64: 16-bit unsigned stored values through its own
// Rescale Slope, 6000 over the picture and 14000 in its top-left block
// (16 x 16) in modality units, window 10000 / 20000 in the file.
void write_pet_slice(const std::string& path, double slope)
{
    test::write_dicom_file(path, {{DCM_Columns, "48"}, {DCM_Rows, "64"}, {DCM_Modality, "PT"}}, {}, true,
                           [slope](DcmDataset& d) {
                               char text[16];
                               // Written with two decimals, as compared with the values the stored
                               // pixels are divided by.
                               std::snprintf(text, sizeof text, "%.2f", slope);
                               d.putAndInsertString(DCM_RescaleSlope, text);
                               d.putAndInsertString(DCM_RescaleIntercept, "0");
                               d.putAndInsertString(DCM_WindowCenter, "10000");
                               d.putAndInsertString(DCM_WindowWidth, "20000");
                               d.putAndInsertUint16(DCM_BitsAllocated, 16);
                               d.putAndInsertUint16(DCM_BitsStored, 16);
                               d.putAndInsertUint16(DCM_HighBit, 15);
                               // Stored value = modality value / slope, rounded. At slope 0.47,
                               // 6000 stores 12766 and 14000 stores 29787, both within 16 bits.
                               std::vector<Uint16> pixels(48 * 64, Uint16(std::lround(6000 / slope)));
                               for (int y = 0; y < 16; ++y)
                                   for (int x = 0; x < 16; ++x)
                                       pixels[std::size_t(y * 48 + x)] = Uint16(std::lround(14000 / slope));
                               d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), 48 * 64);
                           });
}

// What reaches the screen for a PET series in 2 x 2 boxes, each slice with
// its own Rescale Slope: a window-level drag on the first box paints every
// box with the new window (the window is in modality units, the same for
// every slice).
TEST(window_level_tool, a_drag_on_one_pet_slice_paints_every_slice_with_the_new_window)
{
    const double slopes[] = {0.47, 0.86, 1.25, 1.66};
    // Four slices on a 400 x 300 container, each written with its own slope.
    real_container w(4, 400, 300, [&](const std::string& path, int i) { write_pet_slice(path, slopes[i]); });
    auto item = graphics::container_propagate_item::create(w.app, L"VIEWTYPE_2D");
    // Flags 1 on the WL property, named Current View in the property table, so the window set on
    // one box reaches the others.
    item->find_property(L"WL")->flags = 1; // Current View
    w.container->set_propagate_item(item);
    for (int i = 0; i < 4; ++i)
        w.items[std::size_t(i)]->get_current_image()->set_frame_data(
            0, 0, w.sources[std::size_t(i)]->create_image(0, nullptr, nullptr));
    // The middle of each box (6000) and a point in its picture's block
    // (14000): the file's window puts them at greys 76 and 178.
    struct sample
    {
        int x, y;
    };
    std::vector<sample> middles, blocks;
    for (int box = 0; box < 4; ++box) {
        double x = 0, y = 0, bw = 0, bh = 0;
        w.container->get_box_rect(box, x, y, bw, bh);
        // Sampled at the centre of each box, on the 6000 background.
        middles.push_back({int(x + bw / 2), int(y + bh / 2)});
        // The picture (48 x 64) fitted to the box's height; its block is
        // the top-left quarter of its width and a quarter of its height.
        const double side = bh / 64;
        // Fitted to the box height and centred, the picture's left edge is 24 x side left of
        // centre. The block middle, 8 pixels in and 8 down, is then 16 x side left of centre and 8
        // x side below the top.
        blocks.push_back({int(x + bw / 2 - 16 * side), int(y + 8 * side)});
    }
    const auto before = w.picture();
    ASSERT_FALSE(before.empty());
    for (int box = 0; box < 4; ++box) {
        // The file's window spans 0 to 20000. 6000 gives 0.3 x 255 = 76.5, sampled as 76, and
        // 14000 gives 0.7 x 255 = 178.5, sampled as 178.
        EXPECT_NEAR(real_container::grey(before, 400, middles[std::size_t(box)].x, middles[std::size_t(box)].y), 76, 2)
            << "box " << box;
        EXPECT_NEAR(real_container::grey(before, 400, blocks[std::size_t(box)].x, blocks[std::size_t(box)].y), 178, 2)
            << "box " << box;
    }

    const auto tool = window_level(w.app);
    ASSERT_EQ(tool->press(w.container, 0, 150, 50, 0, 0, 0), 1);
    // Moves 50 pixels left and 30 rows down in the first box only.
    tool->on_mouse_move(w.container, 0, 100, 80, 0, 0);
    tool->end_drag(w.container, 0, 0);
    EXPECT_TRUE(w.save("window_level_tool_pet_series.png"));
    const auto after = w.picture();
    const int middle = real_container::grey(after, 400, middles[0].x, middles[0].y);
    const int block = real_container::grey(after, 400, blocks[0].x, blocks[0].y);
    // Moving more than 8 greys away from 76 shows the first box took the new window.
    EXPECT_GT(std::abs(middle - 76), 8) << "the drag left the first box at its file's window";
    // Every other box, despite its different slope, matches the first box's greys within 1, since
    // the window is in modality units.
    for (int box = 1; box < 4; ++box) {
        EXPECT_NEAR(real_container::grey(after, 400, middles[std::size_t(box)].x, middles[std::size_t(box)].y),
                    middle, 1)
            << "box " << box;
        EXPECT_NEAR(real_container::grey(after, 400, blocks[std::size_t(box)].x, blocks[std::size_t(box)].y), block,
                    1)
            << "box " << box;
    }
}

} // namespace
} // namespace vemi::viewer::testing
