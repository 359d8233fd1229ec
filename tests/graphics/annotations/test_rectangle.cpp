/*
 * Tests the 2D rectangle annotation against the shared shape fixture. They draw it with one
 * press-drag-release and keep it upright on a rotated view. They drag its corners and body, with
 * and without cancel, and check that it refuses double clicks and keys while drawing. They
 * round-trip its local frame through records in both byte orders, and measure its area and centre
 * on a calibrated image. Most checks are in window pixels, so they read directly as screen
 * positions. Each loop case forgets its annotation before the next one starts.
 */
#include "shape_fixture.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/oannotation_2d_rectangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vemi::graphics::testing {
namespace {

using window_list = std::vector<std::array<double, 2>>;
using rectangle_ptr = std::shared_ptr<oannotation_2d_rectangle>;

struct rectangle_fixture : shape_fixture
{
    // One rectangle type per fixture, built from the fixture's app; every drag and every created
    // annotation in these tests goes through it.
    std::shared_ptr<annotation_type> type =
        create_annotation_2d_rectangle_type(app, L"2D_RECTANGLE", L"Rectangle", 1);

    // Simulates a whole mouse draw: press at the first point, a move through the midpoint, a move
    // to the end point and a release there. The cast gives null if start returned some other
    // annotation kind.
    rectangle_ptr drag(double x0, double y0, double x1, double y1)
    {
        auto a = std::dynamic_pointer_cast<oannotation_2d_rectangle>(drive.start(*type, x0, y0));
        drive.move(a, (x0 + x1) / 2, (y0 + y1) / 2);
        drive.move(a, x1, y1);
        drive.release(a, x1, y1);
        return a;
    }
    // Window coordinates of each line element's start point, in element order, so a kept rectangle
    // reads as its four corners going round.
    window_list corners(const std::shared_ptr<annotation>& a) { return windows(a, starts(a)); }
};

TEST_F(rectangle_fixture, one_drag_makes_it)
{
    struct case_t
    {
        double x1, y1;
        int kept;
    };
    // The press is always at (10, 10). A side of 2.9 pixels (12.9 - 10) or 2 pixels is dropped,
    // while 3.01 is kept, for width and height alike. A drag up and left past the press, to (-20,
    // -5), still makes a rectangle.
    const case_t cases[] = {{60, 40, 1}, {10, 10, 0}, {12.9, 40, 0}, {60, 12.9, 0}, {13.01, 40, 1}, {12, 12, 0},
                            {-20, -5, 1}};
    for (const case_t& k : cases) {
        auto a = drag(10, 10, k.x1, k.y1);
        EXPECT_EQ(drive.kept(a), k.kept) << k.x1 << " " << k.y1;
        // After every case, kept or dropped, the tool's cancel record reads exactly {0}, and the
        // release has returned the edit mode to 0.
        EXPECT_EQ(c->tool->cancels, std::vector<int>{0});
        EXPECT_EQ(a->get_edit_mode(), 0);
        if (k.kept) {
            // Corners run from the press corner along x, then to the release corner, then back
            // along y. For (60, 40) that is (10,10), (60,10), (60,40), (10,40), closed as a ring
            // of four elements.
            EXPECT_EQ(corners(a), (window_list{{10, 10}, {k.x1, 10}, {k.x1, k.y1}, {10, k.y1}})) << k.x1;
            EXPECT_EQ(is_ring(a), 1);
            EXPECT_EQ(a->get_line_element_count(), 4);
        }
        // Every case is forgotten, kept or not, so no case sees the annotation of the one before.
        forget(a);
    }
}

// Over a turned view the rectangle is upright on the screen of its press;
// its local x axis is the screen's x axis seen in the image.
TEST_F(rectangle_fixture, upright_on_a_turned_view)
{
    for (const double degrees : {90.0, 30.0, -45.0}) {
        // Only the turn about the third axis changes; update_matrix follows each change so the
        // picture's transform picks it up before the drag.
        r->picture->rotation = {0, 0, degrees};
        r->picture->update_matrix();
        auto a = drag(70, 20, 130, 80);
        ASSERT_EQ(drive.kept(a), 1) << degrees;
        const window_list got = corners(a);
        const window_list want{{70, 20}, {130, 20}, {130, 80}, {70, 80}};
        // The rotation brings floating error into the window round trip, hence a tolerance rather
        // than exact equality.
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i][0], want[i][0], 1e-6) << degrees << " corner " << i;
            EXPECT_NEAR(got[i][1], want[i][1], 1e-6) << degrees << " corner " << i;
        }
        // A tiny step along local x, taken to image and then to window. The same window y and a
        // larger window x mean local x points right on the screen.
        const auto axis = windows(a, {a->to_image({1e-3, 0}), a->to_image({0, 0})});
        EXPECT_NEAR(axis[0][1], axis[1][1], 1e-6) << degrees;
        EXPECT_GT(axis[0][0], axis[1][0]) << degrees;
        forget(a);
    }
    // Turned back, the rectangle keeps its frame: no longer upright.
    r->picture->rotation = {0, 0, 30};
    r->picture->update_matrix();
    auto a = drag(70, 20, 130, 80);
    // The view is set back to 0 after drawing at 30 degrees. Corners 0 and 1 now differ in window
    // y by more than a pixel, because the frame taken at press time did not follow the view.
    r->picture->rotation = {0, 0, 0};
    r->picture->update_matrix();
    const window_list turned = corners(a);
    EXPECT_GT(std::fabs(turned[0][1] - turned[1][1]), 1.0);
}

// Dragging a corner keeps the opposite corner; the neighbours slide along
// the local axes.  A side's body in mode 3 moves the whole rectangle.
TEST_F(rectangle_fixture, corner_drags_keep_the_opposite_corner)
{
    struct case_t
    {
        int hit_code;
        int mode;
        double press_x, press_y;
        window_list after;
    };
    // The rectangle is drawn from (10,10) to (60,40), and each edit presses at the given point and
    // moves by (+5, +5). Codes 1 and 32 grab (10,10), 2 and 11 grab (60,10), 21 grabs (60,40) and
    // 31 grabs (10,40). For code 2, (60,10) goes to (65,15), (10,40) stays, and the neighbours
    // take x = 65 or y = 15. Code -100000 changes nothing, and code 20 in mode 3 shifts all four
    // corners by (5, 5).
    const case_t cases[] = {
        {1, 2, 10, 10, {{15, 15}, {60, 15}, {60, 40}, {15, 40}}},
        {32, 2, 10, 10, {{15, 15}, {60, 15}, {60, 40}, {15, 40}}},
        {2, 2, 60, 10, {{10, 15}, {65, 15}, {65, 40}, {10, 40}}},
        {11, 2, 60, 10, {{10, 15}, {65, 15}, {65, 40}, {10, 40}}},
        {21, 2, 60, 40, {{10, 10}, {65, 10}, {65, 45}, {10, 45}}},
        {31, 2, 10, 40, {{15, 10}, {60, 10}, {60, 45}, {15, 45}}},
        {-100000, 2, 30, 60, {{10, 10}, {60, 10}, {60, 40}, {10, 40}}},
        {20, 3, 35, 40, {{15, 15}, {65, 15}, {65, 45}, {15, 45}}},
    };
    for (const case_t& k : cases) {
        // With cancel set, the edit ends cancelled and every corner must be back at its value from
        // before the press.
        for (const int cancel : {0, 1}) {
            auto a = drag(10, 10, 60, 40);
            ASSERT_EQ(drive.kept(a), 1);
            const window_list before = corners(a);
            edit_drag(a, k.hit_code, k.mode, {k.press_x, k.press_y}, {k.press_x + 5, k.press_y + 5}, cancel);
            EXPECT_EQ(corners(a), cancel ? before : k.after) << k.hit_code << " " << cancel;
            EXPECT_EQ(is_ring(a), 1) << k.hit_code;
            EXPECT_EQ(a->get_edit_mode(), 0);
            forget(a);
        }
    }
}

TEST_F(rectangle_fixture, no_double_click_or_keys)
{
    // No release here, so the annotation stays mid-draw in edit mode 1 throughout the test.
    auto a = drive.start(*type, 10, 10);
    drive.move(a, 50, 50);
    // While drawing, the double click and both key codes are each refused with 0. No cancel is
    // recorded and the four elements stay.
    EXPECT_EQ(a->on_left_double_click(c, 0, 50, 50, 0, 0), 0);
    EXPECT_EQ(a->on_key_down(c, 0, 13, 0, 0), 0);
    EXPECT_EQ(a->on_key_down(c, 0, 8, 0, 0), 0);
    EXPECT_TRUE(c->tool->cancels.empty());
    EXPECT_EQ(a->get_line_element_count(), 4);
    EXPECT_EQ(a->get_edit_mode(), 1);
}

TEST_F(rectangle_fixture, records_carry_the_local_frame_in_both_byte_orders)
{
    // A 30-degree view gives the rectangle a local frame that is not the identity; entry 1 being
    // nonzero confirms it.
    r->picture->rotation = {0, 0, 30};
    r->picture->update_matrix();
    auto a = drag(70, 20, 130, 80);
    ASSERT_EQ(drive.kept(a), 1);
    ASSERT_NE(a->local_frame[1], 0.0);
    for (const int swap : {0, 1}) {
        auto b = core::blob::create(swap);
        ASSERT_EQ(a->write(*b, -1, nullptr), 1);
        const auto bytes = bytes_of(*b);
        // The record ends in the 16 frame doubles: 16 × 8 = 128 bytes, read as little-endian
        // whatever the blob's swap flag.
        ASSERT_GE(bytes.size(), 128u);
        // The frame closes the record as raw little-endian doubles.
        const std::uint8_t* tail = bytes.data() + bytes.size() - 128;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(get_le_double(tail + 8 * i), a->local_frame[std::size_t(i)]) << swap << " " << i;
        auto back =
            std::dynamic_pointer_cast<oannotation_2d_rectangle>(type->create_annotation(L"2D", L"o", nullptr));
        // The blob is rewound before reading, since the write left its position at the end.
        b->seek_read(0);
        ASSERT_EQ(back->read(*b, -1, nullptr), 1) << swap;
        EXPECT_EQ(back->equals(a), 1) << swap;
        EXPECT_EQ(back->local_frame, a->local_frame);
        // Cut short, or a frame value that is not a number: the read fails
        // and the frame stays.
        auto shorter = core::blob::create(swap);
        // Dropping the last 8 bytes leaves the final frame double incomplete.
        shorter->write_bytes(bytes.data(), std::uint32_t(bytes.size() - 8));
        auto partial =
            std::dynamic_pointer_cast<oannotation_2d_rectangle>(type->create_annotation(L"2D", L"o", nullptr));
        EXPECT_EQ(partial->read(*shorter, -1, nullptr), 0);
        // A failed read leaves the fresh annotation's frame at the identity matrix.
        EXPECT_EQ(partial->local_frame, identity_matrix4());
        auto broken_bytes = bytes;
        // A NaN replaces the first frame double, at the start of the 128-byte tail.
        put_le_double(broken_bytes.data() + broken_bytes.size() - 128, std::nan(""));
        auto broken = core::blob::create(swap);
        broken->write_bytes(broken_bytes.data(), std::uint32_t(broken_bytes.size()));
        auto damaged =
            std::dynamic_pointer_cast<oannotation_2d_rectangle>(type->create_annotation(L"2D", L"o", nullptr));
        EXPECT_EQ(damaged->read(*broken, -1, nullptr), 0);
        EXPECT_EQ(damaged->local_frame, identity_matrix4());
    }
    auto copy = std::dynamic_pointer_cast<oannotation_2d_rectangle>(a->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->equals(a), 1);
    // equals notices a 1e-9 change in a single frame entry, so the clone's frame must match very
    // closely to compare equal.
    copy->local_frame[4] += 1e-9;
    EXPECT_EQ(copy->equals(a), 0);
}

using rectangle_images = shape_images;

TEST_F(rectangle_images, twenty_by_ten_pixels_at_half_a_millimetre)
{
    auto type = create_annotation_2d_rectangle_type(app, L"2D_RECTANGLE", L"Rectangle", 1);
    show("half.dcm");
    auto a = std::dynamic_pointer_cast<oannotation_2d_rectangle>(type->create_annotation(L"2D", L"r", nullptr));
    // A 20 by 10 pixel rectangle, built as four line elements, each from a corner to the next and
    // closing back at (10, 20).
    const point2 px[4] = {{10, 20}, {30, 20}, {30, 30}, {10, 30}};
    for (int i = 0; i < 4; ++i)
        a->add_line_element(to_image(px[i].x, px[i].y), to_image(px[(i + 1) % 4].x, px[(i + 1) % 4].y));
    r->picture->add_annotation(a, nullptr);
    double area = 0;
    int unit = 0;
    // At 0.05 per pixel each way, 20 × 10 pixels give 200 × 0.0025 = 0.5.
    ASSERT_EQ(a->get_area(r, area, unit), 1);
    EXPECT_NEAR(area, 0.5, 1e-12);
    EXPECT_EQ(unit, 8);
    // Corner 2 to pixel (40, 36): c0 stays, the others follow.
    a->set_corner(2, to_image(40, 36));
    ASSERT_EQ(a->get_area(r, area, unit), 1);
    // Corner 0 stays at (10,20) and corner 2 is at (40,36): 30 × 16 pixels at 0.0025 each.
    EXPECT_NEAR(area, 30 * 16 * 0.0025, 1e-12);
    point2 centre;
    // The centre is the midpoint of (10,20) and (40,36), which is pixel (25, 28), scaled by 0.05
    // per pixel.
    ASSERT_EQ(a->get_center(r, centre, unit), 1);
    EXPECT_EQ(unit, 3);
    EXPECT_NEAR(centre.x, 25 * 0.05, 1e-12);
    EXPECT_NEAR(centre.y, 28 * 0.05, 1e-12);
}

} // namespace
} // namespace vemi::graphics::testing
