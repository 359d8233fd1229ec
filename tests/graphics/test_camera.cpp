/*
 * Tests for the camera's projection and picking maths, the matrix stack in render_info, how
 * text_block sizes and places its lines, and the initial state of a core event. The text_block
 * test measures and draws through a recording driver, so it checks the fills and text positions
 * the block asks for, not pixels.
 */
#include "recording_driver.h"

#include "core/runtime/event.h"
#include "graphics/camera.h"
#include "graphics/core_event.h"
#include "graphics/render_info.h"
#include "graphics/text_block.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vemi::graphics {
namespace {

using testing::fixed_text;
using testing::recording_driver;

TEST(camera, defaults_and_projections)
{
    auto cam = camera::create(L"Camera");
    EXPECT_EQ(cam->get_type_id(), item_type_camera);
    // The default field of view is a fixed angle in degrees; the perspective test below reuses the
    // same number to predict frustum[5].
    EXPECT_NEAR(cam->field_of_view, 54.431472237763, 1e-9);

    cam->orthographic = 1;
    cam->ortho_width = 400;
    // The argument is the height-to-width ratio: 400 units wide at 0.5 gives 200 units high, so
    // the scale terms are 2/400 = 1/200 and 2/200 = 1/100.
    const matrix4& ortho = cam->get_projection_matrix(0.5);
    EXPECT_DOUBLE_EQ(ortho[0], 1.0 / 200);
    EXPECT_DOUBLE_EQ(ortho[5], 1.0 / 100);
    // Only the sign of the x translation term is checked here, not its value.
    EXPECT_TRUE(std::signbit(ortho[12]));

    auto perspective = camera::create(L"p");
    point3 unused;
    // A fresh perspective camera answers 0 to unproject_point, so only orthographic views are
    // round-tripped below.
    EXPECT_EQ(perspective->unproject_point(10, 10, 100, 100, unused), 0);
    const matrix4& frustum = perspective->get_projection_matrix(1.0);
    // Column-major layout: w takes -z (index 11 is -1, index 15 is 0), and index 5 is the
    // cotangent of half the field of view in radians.
    EXPECT_EQ(frustum[11], -1.0);
    EXPECT_EQ(frustum[15], 0.0);
    EXPECT_NEAR(frustum[5], 1.0 / std::tan(54.431472237763 / 2 * 3.141592653589793 / 180), 1e-9);
}

TEST(camera, project_and_unproject_an_orthographic_view)
{
    auto cam = camera::create(L"Camera");
    cam->orthographic = 1;
    cam->ortho_width = 200;
    cam->translation = {0, 0, 100};
    cam->near_distance = 0.01;
    cam->update_matrix();
    double x = 0, y = 0;
    // 200 units over 200 pixels is one unit per pixel; the ratio 100/200 makes the view 100 units
    // high. Point (50, 25) lands at x 100 + 50 = 150 and 50 + 25 = 75 from the bottom, which is
    // row 100 - 75 - 1 = 24 counted from the top.
    ASSERT_EQ(cam->project_point(200, 100, {50, 25, 0}, x, y), 1);
    EXPECT_DOUBLE_EQ(x, 150);
    EXPECT_DOUBLE_EQ(y, 100 - 75 - 1);
    point3 back;
    ASSERT_EQ(cam->unproject_point(x, y, 200, 100, back), 1);
    EXPECT_NEAR(back.x, 50, 1e-9);
    EXPECT_NEAR(back.y, 25, 1e-9);
    // A zero viewport width makes both projecting and unprojecting answer 0.
    EXPECT_EQ(cam->project_point(0, 100, {0, 0, 0}, x, y), 0);
    EXPECT_EQ(cam->unproject_point(1, 1, 0, 100, back), 0);

    auto copy = std::dynamic_pointer_cast<camera>(cam->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->equals(cam), 1);
    // Changing this field alone makes equals answer 0, so it takes part in the comparison.
    copy->camera_int_2 = 4;
    EXPECT_EQ(copy->equals(cam), 0);
}

TEST(render_info, push_pop_and_multiply)
{
    render_info info(nullptr);
    matrix4 scale = identity_matrix4();
    scale[0] = 2;
    info.push_matrices();
    // Multiplying updates the model matrix and its inverse together: a scale of 2 gives 0.5 in
    // both the inverse and the normal matrix.
    info.multiply_model_matrix(scale);
    EXPECT_EQ(info.model[0], 2);
    EXPECT_EQ(info.inverse_model[0], 0.5);
    EXPECT_EQ(info.normal_matrix[0], 0.5);
    matrix4 singular = identity_matrix4();
    singular[5] = 0;
    // A singular matrix cannot be inverted, and the inverse from the previous step is kept.
    info.multiply_model_matrix(singular);
    EXPECT_EQ(info.inverse_model[0], 0.5); // the previous inverse stays
    info.reset();
    EXPECT_EQ(info.model[0], 1);
    EXPECT_EQ(info.saved_count(), 1u); // reset keeps saved blocks
    info.pop_matrices();
    EXPECT_EQ(info.saved_count(), 0u);
    info.model[12] = 5;
    info.pop_matrices(); // nothing saved: nothing happens
    EXPECT_EQ(info.model[12], 5);
}

TEST(text_block, measures_and_stacks_lines_from_the_bottom)
{
    auto driver = std::make_shared<recording_driver>();
    auto low = std::make_shared<fixed_text>(50, 10);
    auto high = std::make_shared<fixed_text>(80, 12);
    text_block block;
    block.margin = 4;
    block.lines = {low, high};
    // Width is the widest line plus both margins, 80 + 2 * 4 = 88; height is the sum of the line
    // heights plus both margins, 10 + 12 + 8 = 30.
    block.measure(driver);
    EXPECT_EQ(block.width, 88);
    EXPECT_EQ(block.height, 30);

    render_info info(nullptr);
    // The model translation is the block's centre, so its left edge is 100 - 88 / 2 = 56 and its
    // bottom edge 200 - 30 / 2 = 185.
    info.model[12] = 100;
    info.model[13] = 200;
    block.draw(driver, info);
    ASSERT_EQ(driver->fills.size(), 1u);
    EXPECT_EQ(driver->fills[0].x, 100);
    EXPECT_EQ(driver->fills[0].width, 88);
    EXPECT_EQ(driver->fills[0].color, (std::array<unsigned char, 4>{0, 0, 0, 128}));
    // Left aligned: x = 100 - 44 + 4 + w / 2; y from the bottom edge 185 + 4.
    ASSERT_EQ(low->drawn_at.size(), 1u);
    // Lines are placed by their centres: low is 50 wide and 10 high, so it sits at 56 + 4 + 25 =
    // 85 and 185 + 4 + 5; high goes above it, at 4 + 10 + 12 / 2 from the bottom edge.
    EXPECT_EQ(low->drawn_at[0][0], 100 - 44 + 4 + 25);
    EXPECT_EQ(low->drawn_at[0][1], 185 + 4 + 5);
    EXPECT_EQ(high->drawn_at[0][0], 100 - 44 + 4 + 40);
    EXPECT_EQ(high->drawn_at[0][1], 185 + 4 + 10 + 6);
    EXPECT_EQ(low->color, (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(info.model[13], 200); // restored
    // Blending is switched on once for the half-transparent background and switched off once
    // afterwards.
    EXPECT_EQ(driver->blending_enabled, 1);
    EXPECT_EQ(driver->blending_disabled, 1);

    // Lines that are gone are skipped; the background keeps its last size.
    low.reset();
    high.reset();
    driver->fills.clear();
    block.draw(driver, info);
    ASSERT_EQ(driver->fills.size(), 1u);
    // The background is filled even with no live lines, at the height measured before they were
    // released.
    EXPECT_EQ(driver->fills[0].height, 30);
}

TEST(core_event, initial_state)
{
    // An event created with 1 starts signalled, so the short wait succeeds; one created with 0
    // times out.
    EXPECT_TRUE(create_core_event(nullptr, 1)->wait(1));
    EXPECT_FALSE(create_core_event(nullptr, 0)->wait(1));
}

} // namespace
} // namespace vemi::graphics
