// The view geometry actions on real 2D renderers and cameras in a 2 x 2
// container: flips, quarter turns, the two zooms, the reset, and the
// redisplay of the containers a propagation changed.
#include "real_container_fixture.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/container_action.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/image.h"
#include "viewer/container/actions/container_geometry_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vemi::viewer::testing {
namespace {

using action_factory = std::shared_ptr<graphics::container_action> (*)(std::shared_ptr<application>, std::wstring,
                                                                      std::wstring);

// Builds an action from the given factory with the fixture's application, passing the same id as
// both string arguments.
std::shared_ptr<graphics::container_action> make(action_factory factory, const real_container& world,
                                                 const wchar_t* id)
{
    return factory(world.app, id, id);
}

// Runs the action as the keyboard dispatch does: execute only when enabled.
int run(const std::shared_ptr<graphics::container_action>& action, const std::shared_ptr<test_container>& c)
{
    // Answers -1 for a disabled action, a value execute itself is not expected to give. The tests
    // assert 1, so a disabled action fails the assertion instead of passing unnoticed.
    if (!action->is_enabled(c))
        return -1;
    return action->execute(c, 0);
}

// The table fixes the edges of wrap_angle_360. 0 stays 0, and exactly 360 stays 360 rather than
// folding to 0. 450 - 360 gives 90, -90 + 360 gives 270, -450 + 720 gives 270, and 720 and -360
// both give 0.
TEST(ContainerGeometryActions, WrapAngleKeepsZeroAndFullTurn)
{
    struct row
    {
        double in, out;
    };
    for (const row& r : {row{0, 0}, row{360, 360}, row{90, 90}, row{-90, 270}, row{450, 90}, row{720, 0},
                         row{-360, 0}, row{-450, 270}, row{359.5, 359.5}}) {
        EXPECT_DOUBLE_EQ(wrap_angle_360(r.in), r.out) << r.in;
    }
}

TEST(ContainerGeometryActions, FlipTwiceRestoresTheMirrorState)
{
    // The fixture starts with unmirrored cameras, so one flip of box 0 must give scale.x -1 and
    // leave scale.y at 1. Box 1 is not selected, so its camera must stay at 1.
    real_container w;
    w.select({0});
    const auto flip = make(create_container_action_flip_u, w, L"FLIP_U");
    ASSERT_EQ(run(flip, w.container), 1);
    EXPECT_DOUBLE_EQ(w.camera(0)->scale.x, -1.0);
    EXPECT_DOUBLE_EQ(w.camera(0)->scale.y, 1.0);
    // Any flip of a target is expected to set camera_int_3 to 1.
    EXPECT_EQ(w.camera(0)->camera_int_3, 1) << "changed flag";
    EXPECT_DOUBLE_EQ(w.camera(1)->scale.x, 1.0) << "not selected";
    // A second flip negates scale.x again, so -1 returns to 1.
    ASSERT_EQ(run(flip, w.container), 1);
    EXPECT_DOUBLE_EQ(w.camera(0)->scale.x, 1.0);

    // FLIP_V touches only scale.y; scale.x is still 1 after the double FLIP_U above.
    const auto flip_v = make(create_container_action_flip_v, w, L"FLIP_V");
    ASSERT_EQ(run(flip_v, w.container), 1);
    EXPECT_DOUBLE_EQ(w.camera(0)->scale.y, -1.0);
    EXPECT_DOUBLE_EQ(w.camera(0)->scale.x, 1.0);
}

TEST(ContainerGeometryActions, FlipMovesTheBlockToTheOtherSideOfTheBox)
{
    real_container w;
    w.select({0});
    double x = 0, y = 0, bw = 0, bh = 0;
    w.container->get_box_rect(0, x, y, bw, bh);
    // Pixel row stride for indexing the rendered picture.
    const int width = w.target->width();
    // The block fills the image's left third: the brighter half of box 0
    // swaps sides.
    auto halves = [&](const std::vector<std::uint8_t>& p) {
        // Sums the grey value of every second pixel, two pixels inside the box edges, into the
        // left or right total by the box's horizontal middle.
        long left = 0, right = 0;
        for (int yy = int(y) + 2; yy < int(y + bh) - 2; yy += 2)
            for (int xx = int(x) + 2; xx < int(x + bw) - 2; xx += 2)
                (xx < x + bw / 2 ? left : right) += real_container::grey(p, width, xx, yy);
        return std::pair{left, right};
    };
    const auto before = halves(w.picture());
    // Precondition: box 0 is brighter on its left before the flip, so a brighter right afterwards
    // shows the mirror reached the pixels.
    ASSERT_GT(before.first, before.second);
    ASSERT_EQ(run(make(create_container_action_flip_u, w, L"FLIP_U"), w.container), 1);
    const auto after = halves(w.picture());
    EXPECT_LT(after.first, after.second);
}

TEST(ContainerGeometryActions, LaterTargetsTakeTheFirstTargetsNewValue)
{
    real_container w;
    // The matrix is rebuilt by hand so the rendered state agrees with the edited scale before the
    // action runs.
    w.camera(0)->scale.x = -1.0; // box 0 mirrored, box 1 not
    w.camera(0)->update_matrix();
    w.select({0, 1});
    // With two targets the first one is flipped (-1 to 1) and its new value is copied to the rest.
    // Box 1 therefore ends at 1, where flipping it on its own would have given -1.
    ASSERT_EQ(run(make(create_container_action_flip_u, w, L"FLIP_U"), w.container), 1);
    EXPECT_DOUBLE_EQ(w.camera(0)->scale.x, 1.0);
    EXPECT_DOUBLE_EQ(w.camera(1)->scale.x, 1.0) << "copied, not mirrored itself";

    // Box 1 already at 90 makes a copy distinguishable from its own quarter turn, which would give
    // 180. Box 0 turns 0 to 90 and box 1 takes that 90, yet its camera_int_3 is still set.
    w.camera(1)->rotation.z = 90;
    ASSERT_EQ(run(make(create_container_action_rotate, w, L"ROTATE"), w.container), 1);
    EXPECT_DOUBLE_EQ(w.camera(0)->rotation.z, 90.0);
    EXPECT_DOUBLE_EQ(w.camera(1)->rotation.z, 90.0);
    EXPECT_EQ(w.camera(1)->camera_int_3, 1);
}

TEST(ContainerGeometryActions, QuarterTurnsWrap)
{
    struct row
    {
        double from;
        action_factory factory;
        const wchar_t* id;
        double to;
    };
    // Traced rows: 0 + 90 = 90; 0 - 90 wraps to 270; 270 + 90 = 360, which is kept as a full turn;
    // 360 + 90 = 450 wraps to 90.
    for (const row& r : {row{0, create_container_action_rotate, L"ROTATE", 90},
                         row{0, create_container_action_rotate_inv, L"ROTATE_INV", 270},
                         row{270, create_container_action_rotate, L"ROTATE", 360},
                         row{360, create_container_action_rotate, L"ROTATE", 90}}) {
        // A fresh fixture per row, so no row starts from the angle left by the previous one.
        real_container w(1);
        w.select({0});
        w.camera(0)->rotation.z = r.from;
        ASSERT_EQ(run(make(r.factory, w, r.id), w.container), 1);
        EXPECT_DOUBLE_EQ(w.camera(0)->rotation.z, r.to) << r.from;
        EXPECT_EQ(w.camera(0)->camera_int_3, 1);
    }
}

TEST(ContainerGeometryActions, ScaleFitUsesBoxZerosSizeForEveryTarget)
{
    real_container w(4, 400, 300);
    w.select({1, 2, 3});
    double x = 0, y = 0, bw = 0, bh = 0;
    w.container->get_box_rect(0, x, y, bw, bh);
    // Precondition: box 0 is wider than tall, so the expected value below is driven by the image
    // height.
    ASSERT_GT(bw, bh);
    for (int i = 1; i < 4; ++i)
        w.camera(i)->ortho_width = 500; // zoomed out
    ASSERT_EQ(run(make(create_container_action_scale_fit, w, L"SCALE_FIT"), w.container), 1);
    // The image is 48 x 64 world units: the height decides in a wide box.
    const double expected = std::max(48.0, 64.0 * bw / bh);
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(w.camera(i)->ortho_width, expected, 1e-9) << i;
        // Fitting also recentres each target horizontally.
        EXPECT_DOUBLE_EQ(w.camera(i)->translation.x, 0.0);
    }
    // Box 0 is not selected; its width still differs from 500 because the container fitted it on
    // display and the action left it alone.
    EXPECT_NE(w.camera(0)->ortho_width, 500) << "box 0 was fitted by the container, untouched here";
}

TEST(ContainerGeometryActions, ScaleOriginalShowsOnePixelPerPixel)
{
    real_container w(4, 400, 300);
    w.select({2});
    double x = 0, y = 0, bw = 0, bh = 0;
    w.container->get_box_rect(0, x, y, bw, bh);
    ASSERT_EQ(run(make(create_container_action_scale_original, w, L"SCALE_ORIGINAL"), w.container), 1);
    // Box 2 is selected but compared with box 0's pixel width: one world unit per pixel makes
    // ortho_width equal the box width in pixels.
    EXPECT_NEAR(w.camera(2)->ortho_width, bw, 1e-9) << "no pixel spacing: one world unit a pixel";
}

TEST(ContainerGeometryActions, ResetClearsGeometryAndTheFourPresetsWithOneEvent)
{
    real_container w;
    w.select({0});
    const auto picture = w.items[0]->get_current_image();
    // The image keeps its presets weakly: the test holds them.
    const auto wl = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"w", L"Brain");
    const auto cl = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"c", L"Hot");
    const auto ot = db::oopacity_table_base_1_0_0_0<wchar_t>::create(L"OT", L"1.0.0.0", L"o", L"Ramp");
    const auto cf = db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(L"CF", L"1.0.0.0", L"f", L"Sharp");
    // Each of the four presets is attached to the current image, so the reset has something to
    // clear in every slot.
    picture->set_window_level(wl, 1);
    picture->set_color_lut(cl);
    picture->set_opacity_table(ot);
    picture->set_convolution_filter(cf);
    const auto cam = w.camera(0);
    // Every geometry field is moved off its default, including rotation x and y, which no action
    // here sets, so each check below proves a reset.
    cam->rotation = {10, 20, 90};
    cam->scale = {-1, -1, 2};
    cam->ortho_width = 7;
    cam->camera_int_3 = 1;
    cam->update_matrix();
    // Preconditions that the presets took, so the later false checks show the reset cleared them
    // rather than that they never stuck.
    ASSERT_TRUE(picture->get_window_level());
    ASSERT_TRUE(picture->get_convolution_filter());

    ASSERT_EQ(run(make(create_container_action_reset, w, L"RESET"), w.container), 1);
    EXPECT_FALSE(picture->get_window_level());
    EXPECT_FALSE(picture->get_color_lut());
    EXPECT_FALSE(picture->get_opacity_table());
    EXPECT_FALSE(picture->get_convolution_filter());
    double centre = 0, width = 0;
    ASSERT_TRUE(picture->get_window(centre, width));
    // With the window-level preset gone, the image's window is expected back at the file's own
    // centre 128 and width 256.
    EXPECT_DOUBLE_EQ(centre, 128) << "the file's own window again";
    EXPECT_DOUBLE_EQ(width, 256);
    EXPECT_DOUBLE_EQ(cam->rotation.x, 0);
    EXPECT_DOUBLE_EQ(cam->rotation.y, 0);
    EXPECT_DOUBLE_EQ(cam->rotation.z, 0);
    EXPECT_DOUBLE_EQ(cam->scale.x, 1);
    EXPECT_DOUBLE_EQ(cam->scale.y, 1);
    EXPECT_DOUBLE_EQ(cam->scale.z, 1);
    EXPECT_EQ(cam->camera_int_3, 0);
    EXPECT_NE(cam->ortho_width, 7) << "fitted again";
    // Exactly one broadcast of 2822 is expected for the whole reset, not one per cleared item.
    EXPECT_EQ(w.app->count(2822), 1);
    ASSERT_FALSE(w.app->broadcasts.empty());
    EXPECT_EQ(w.app->broadcasts.back().second,
              std::intptr_t(static_cast<graphics::container_wnd*>(w.container.get())));
}

TEST(ContainerGeometryActions, ResetGivesBackTheFirstPicture)
{
    real_container w;
    w.select({0, 3});
    // Snapshot before any change, compared byte for byte after the reset.
    const auto first = w.picture();
    ASSERT_EQ(run(make(create_container_action_flip_u, w, L"FLIP_U"), w.container), 1);
    ASSERT_EQ(run(make(create_container_action_rotate, w, L"ROTATE"), w.container), 1);
    const auto turned = w.picture();
    // Ensures flip and rotate really changed the picture, so equality after the reset is not
    // trivial.
    EXPECT_NE(turned, first);
    ASSERT_EQ(run(make(create_container_action_reset, w, L"RESET"), w.container), 1);
    const auto again = w.picture();
    ASSERT_EQ(again.size(), first.size());
    int differing = 0, first_x = -1, first_y = -1;
    for (std::size_t i = 0; i < again.size(); ++i)
        if (again[i] != first[i]) {
            if (!differing++) {
                // The picture has four bytes a pixel, so the byte index over 4 gives the pixel
                // number. Modulo and division by the target width turn it into x and y for the
                // failure message.
                first_x = int(i / 4) % w.target->width();
                first_y = int(i / 4) / w.target->width();
            }
        }
    EXPECT_EQ(differing, 0) << "first at " << first_x << ", " << first_y;
}

TEST(ContainerGeometryActions, SavesTheContainerAfterFlipRotationAndReset)
{
    real_container w;
    w.select({0, 1, 2, 3});
    // Each step writes a picture whose file name names the boxes that step is meant to have
    // changed, for inspection by eye.
    ASSERT_TRUE(w.save("container_actions_0_start.png"));
    w.container->set_renderers_selected({w.items[1]}, 0, 0, 0, nullptr);
    w.container->set_renderers_selected({w.items[2]}, 0, 0, 0, nullptr);
    w.container->set_renderers_selected({w.items[3]}, 0, 0, 0, nullptr);
    ASSERT_EQ(run(make(create_container_action_flip_u, w, L"FLIP_U"), w.container), 1);
    ASSERT_TRUE(w.save("container_actions_1_flip_box0.png"));
    w.container->set_renderers_selected({w.items[0]}, 0, 0, 0, nullptr);
    w.select({1});
    ASSERT_EQ(run(make(create_container_action_rotate, w, L"ROTATE"), w.container), 1);
    ASSERT_TRUE(w.save("container_actions_2_rotate_box1.png"));
    w.select({0, 1, 2, 3});
    ASSERT_EQ(run(make(create_container_action_reset, w, L"RESET"), w.container), 1);
    ASSERT_TRUE(w.save("container_actions_3_reset_all.png"));
    // After a reset of all four boxes every camera must be unmirrored and unturned, whatever
    // earlier step touched it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(w.camera(i)->scale.x, 1.0) << i;
        EXPECT_DOUBLE_EQ(w.camera(i)->rotation.z, 0.0) << i;
    }
}

TEST(ContainerGeometryActions, WithoutTargetsExecuteAnswersZero)
{
    real_container w;
    // Nothing selected, no propagation item: disabled, and nothing to do.
    for (const auto& [factory, id] : std::vector<std::pair<action_factory, const wchar_t*>>{
             {create_container_action_flip_u, L"FLIP_U"},
             {create_container_action_flip_v, L"FLIP_V"},
             {create_container_action_rotate, L"ROTATE"},
             {create_container_action_rotate_inv, L"ROTATE_INV"},
             {create_container_action_reset, L"RESET"},
             {create_container_action_scale_fit, L"SCALE_FIT"},
             {create_container_action_scale_original, L"SCALE_ORIGINAL"}}) {
        const auto action = make(factory, w, id);
        EXPECT_EQ(action->is_enabled(w.container), 0) << id;
        EXPECT_EQ(action->execute(w.container, 0), 0) << id;
        EXPECT_EQ(action->is_enabled(nullptr), 0) << id;
        EXPECT_EQ(action->execute(nullptr, 0), 0) << id;
    }
    // No broadcast of 2822 may come from a call that did nothing.
    EXPECT_EQ(w.app->count(2822), 0);
}

TEST(ContainerGeometryActions, APropagationListingTwoContainersRedrawsBoth)
{
    real_container w(4);
    // Renderers 2 and 3 go to a second container.
    auto other_controller = std::make_shared<fake_controller>();
    other_controller->renderers.push_back(w.items[2]);
    other_controller->renderers.push_back(w.items[3]);
    // Removes items 3 and 2 from the first controller so each renderer belongs to one container
    // only. The page is shown again to pick up the shorter list.
    w.controller->renderers.pop_back();
    w.controller->renderers.pop_back();
    w.container->show_page(0, 1);
    auto other_window = std::make_shared<fixed_window>(200, 200);
    auto other = w.make_container(other_controller, other_window);
    other->set_driver(w.driver, w.context);
    other->set_grid(1, 2, 0);
    other->show_page(0, 0);

    auto item = graphics::container_propagate_item::create(w.app, L"view");
    // The ROT property of the shared item is set to 2 so a rotation reaches every view, including
    // those of the other container.
    item->find_property(L"ROT")->flags = 2; // all views
    w.container->set_propagate_item(item);
    other->set_propagate_item(item);
    w.select({0});
    // Paint counts are taken before the action, so a rise afterwards shows each container listed
    // by the propagation was redisplayed.
    const int paints_here = w.container->get_paint_count();
    const int paints_there = other->get_paint_count();
    ASSERT_EQ(run(make(create_container_action_rotate, w, L"ROTATE"), w.container), 1);
    // Renderer 2 lives in the other container, yet it must take box 0's 90 degrees.
    EXPECT_DOUBLE_EQ(w.camera(2)->rotation.z, 90.0) << "carried over";
    EXPECT_GT(w.container->get_paint_count(), paints_here);
    EXPECT_GT(other->get_paint_count(), paints_there);
    // Both containers hold the same propagation item; it is detached from each before the test
    // ends.
    other->set_propagate_item(nullptr);
    w.container->set_propagate_item(nullptr);
}

} // namespace
} // namespace vemi::viewer::testing
