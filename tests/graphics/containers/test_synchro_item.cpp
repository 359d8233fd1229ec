// The synchronization item on real geometry: series written by pydicom with
// known Image Position / Orientation, opened as images and shown by test
// containers; the expected images are computed here from the values
// written.

#include "container_fakes.h"

#include "graphics/ographic_manager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace vemi::graphics {
namespace {

using testing::container_test_app;
using testing::dot;
using testing::image_spec;
using testing::item_container;
using testing::series_maker;

// Ten significant digits. Every number is written and expected through this function, so the
// expectations use exactly the values stored in the file.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// A plane through the origin: row and column directions (unit vectors).
struct plane
{
    std::array<double, 3> row;
    std::array<double, 3> column;
};

plane axial() { return {{1, 0, 0}, {0, 1, 0}}; }
// Axial tilted by `degrees` about x.
plane tilted(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    // A rotation of the axial column about x: (0, cos a, sin a), rounded like the written values.
    return {{1, 0, 0}, {0, std::stod(number(std::cos(a))), std::stod(number(std::sin(a)))}};
}

// Unit normal row × column; axial gives (0, 0, 1).
std::array<double, 3> normal_of(const plane& p)
{
    const auto& r = p.row;
    const auto& c = p.column;
    std::array<double, 3> n{r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {n[0] / l, n[1] / l, n[2] / l};
}

// Slices of plane `p` at the given distances along `along` (each position
// is distance x along, written with ten digits).
std::vector<image_spec> slices(const plane& p, const std::array<double, 3>& along,
                               const std::vector<double>& distances, std::vector<std::array<double, 3>>* written)
{
    std::vector<image_spec> out;
    for (double d : distances) {
        // Each position is d times along, rounded to ten digits. When written is given, the
        // rounded positions are kept for computing expectations.
        std::array<double, 3> pos{std::stod(number(d * along[0])), std::stod(number(d * along[1])),
                                  std::stod(number(d * along[2]))};
        if (written)
            written->push_back(pos);
        image_spec s;
        s.position = "[" + number(pos[0]) + ", " + number(pos[1]) + ", " + number(pos[2]) + "]";
        s.orientation = "[" + number(p.row[0]) + ", " + number(p.row[1]) + ", " + number(p.row[2]) + ", " +
                        number(p.column[0]) + ", " + number(p.column[1]) + ", " + number(p.column[2]) + "]";
        out.push_back(s);
    }
    return out;
}

// For example, steps(20, 1, 5) gives 1, 6, …, 96, and steps(20, 96, −5) gives the same values in
// reverse order.
std::vector<double> steps(int count, double first, double step)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + step * i);
    return out;
}

// The image a follower should show, and whether its marker should be on.
struct expected_follow
{
    int index;
    int outside;
};

// The image of `b` nearest (along n) to the point `p`, ties to the earlier;
// outside when every image of b lies on one side.
expected_follow nearest(const std::vector<std::array<double, 3>>& b, const std::array<double, 3>& p,
                        const std::array<double, 3>& n)
{
    int best = -1;
    double best_abs = 0, lo = 0, hi = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Signed distance from p to image i along n.
        const double t = dot({b[i][0] - p[0], b[i][1] - p[1], b[i][2] - p[2]}, n);
        // A strict comparison keeps the earlier image when distances are equal.
        if (best < 0 || std::fabs(t) < best_abs) {
            best_abs = std::fabs(t);
            best = int(i);
        }
        // lo and hi track the smallest and largest signed distance, starting from the first image.
        lo = i ? std::min(lo, t) : t;
        hi = i ? std::max(hi, t) : t;
    }
    // A product above zero means every image lies strictly on one side. For example, B at z 1..96
    // seen from z 0 is outside, while an image exactly on the plane (t = 0) is not.
    return {best, lo * hi > 0 ? 1 : 0};
}

struct synchro_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<container_test_app>();
        maker = std::make_unique<series_maker>(app);
        item = create_container_synchro_item(app, L"VIEWTYPE_2D");
        study = maker->study();
    }
    std::shared_ptr<item_container> show(const std::shared_ptr<opened_series>& s)
    {
        // The container knows the synchronization item but is not a member until join adds it.
        auto c = maker->container({s});
        c->synchro = item;
        return c;
    }
    void join(const std::shared_ptr<item_container>& c, double offset = DBL_MAX)
    {
        // DBL_MAX as offset means the offset is still to be measured, so the default joins with
        // the distance measured at that moment.
        item->add_container(c, 1, 0, 0, nullptr, offset);
    }
    void move(const std::shared_ptr<item_container>& c, int position)
    {
        c->position = position;
        item->update(c, nullptr);
    }

    std::shared_ptr<container_test_app> app;
    std::unique_ptr<series_maker> maker;
    std::shared_ptr<container_synchro_item> item;
    std::shared_ptr<opened_study> study;
};

TEST_F(synchro_fixture, a_new_item_is_in_mode_4_with_the_study_limit)
{
    EXPECT_EQ(item->get_mode(), 4);
    EXPECT_EQ(item->get_option(), 1);
    EXPECT_EQ(item->get_name(), L"VIEWTYPE_2D");
    // The marker colour is checked component by component.
    EXPECT_EQ(container_synchro_item::marker_colour[0], 240);
    EXPECT_EQ(container_synchro_item::marker_colour[1], 190);
    EXPECT_EQ(container_synchro_item::marker_colour[2], 0);
    EXPECT_EQ(container_synchro_item::marker_colour[3], 50);
}

TEST_F(synchro_fixture, mode_1_follows_the_nearest_slice_on_axial_and_oblique_series)
{
    item->set_mode(1);
    for (const double degrees : {0.0, 30.0}) {
        const plane p = degrees == 0.0 ? axial() : tilted(degrees);
        const auto n = normal_of(p);
        std::vector<std::array<double, 3>> pa, pb, pr;
        auto a = show(maker->series(study, slices(p, n, steps(40, 0, 2.5), &pa)));
        auto b = show(maker->series(study, slices(p, n, steps(20, 1, 5), &pb)));
        // R holds B's positions in reverse order, so index following cannot rely on increasing
        // positions.
        auto r = show(maker->series(study, slices(p, n, steps(20, 96, -5), &pr)));
        join(a);
        join(b);
        join(r);
        for (int i = 0; i < 40; ++i) {
            move(a, i);
            // B and R must show the image nearest A's plane along the shared normal, with the
            // marker on when A's plane lies outside their span.
            for (const auto& [c, written] : {std::pair{b, pb}, std::pair{r, pr}}) {
                const auto want = nearest(written, pa[std::size_t(i)], n);
                EXPECT_EQ(c->position, want.index) << degrees << " degrees, A at " << i;
                EXPECT_EQ(c->marker, want.outside) << degrees << " degrees, A at " << i;
            }
        }
        // Images of A between the first and last of B never show the marker.
        move(a, 4); // z = 10
        // z 10 lies between B's first and last image at 1 and 96.
        EXPECT_EQ(b->marker, 0);
        move(a, 0); // z = 0, below every image of B
        EXPECT_EQ(b->marker, 1);
        EXPECT_EQ(std::vector<unsigned char>(b->marker_colour.begin(), b->marker_colour.end()),
                  (std::vector<unsigned char>{240, 190, 0, 50}));
        // Every container is removed so the next angle starts with an empty group.
        for (const auto& c : {a, b, r})
            item->add_container(c, 0, 0, 0, nullptr, 0);
    }
}

TEST_F(synchro_fixture, equal_distances_go_to_the_earlier_image)
{
    item->set_mode(1);
    const auto n = normal_of(axial());
    auto a = show(maker->series(study, slices(axial(), n, {5}, nullptr)));
    // A at z 5 is 5 from both z 0 and z 10, so up goes to index 0. down is equally near its index
    // 1 (z 10) and 2 (z 0), and goes to index 1.
    auto up = show(maker->series(study, slices(axial(), n, {0, 10, 20}, nullptr)));
    auto down = show(maker->series(study, slices(axial(), n, {20, 10, 0}, nullptr)));
    join(a);
    join(up);
    join(down);
    // Starting away from the expected index makes the follow visible.
    up->position = 2;
    move(a, 0);
    EXPECT_EQ(up->position, 0);
    EXPECT_EQ(down->position, 1);
    EXPECT_EQ(up->marker, 0);
}

TEST_F(synchro_fixture, a_series_tilted_1_degree_follows_only_below_tolerance_1)
{
    // A graphic manager is installed so that the orientation tolerance can be read and changed.
    app->manager = create_graphic_manager(app);
    item->set_mode(1);
    const auto n = normal_of(axial());
    std::vector<std::array<double, 3>> pa, pb;
    auto a = show(maker->series(study, slices(axial(), n, steps(10, 0, 2.5), &pa)));
    auto b = show(maker->series(study, slices(tilted(1), n, steps(10, 1, 5), &pb)));
    join(a);
    join(b);
    b->position = 7;
    EXPECT_EQ(app->manager->get_sync_orientation_tolerance(), 1.0);
    // At tolerance 1.0 the series tilted by 1 degree does not follow and keeps image 7.
    move(a, 4);
    EXPECT_EQ(b->position, 7);
    EXPECT_EQ(b->marker, 0);

    // At 0.99 it follows.
    app->manager->set_sync_orientation_tolerance(0.99);
    move(a, 4);
    const auto want = nearest(pb, pa[4], n);
    EXPECT_EQ(b->position, want.index);
    // B's positions lie along the axial normal, so its z values are 1, 6, 11, …. A's image 4 at z
    // 10 is 1 from z 11, index 2.
    EXPECT_EQ(b->position, 2); // z = 10 is nearest to 11
}

TEST_F(synchro_fixture, mode_2_keeps_the_distance_measured_when_joining)
{
    item->set_mode(2);
    const auto n = normal_of(axial());
    std::vector<std::array<double, 3>> pa, pb;
    auto a = show(maker->series(study, slices(axial(), n, steps(40, 0, 2.5), &pa)));
    auto b = show(maker->series(study, slices(axial(), n, steps(20, 1, 5), &pb)));
    a->position = 10; // z = 25
    b->position = 3;  // z = 16
    join(a);
    join(b);
    EXPECT_EQ(item->is_reference_entry(a), 1);
    // The mode 2 offset is the signed distance along n from A's shown image to B's: 16 − 25 = −9.
    EXPECT_NEAR(item->get_offset(b), dot({pb[3][0] - pa[10][0], pb[3][1] - pa[10][1], pb[3][2] - pa[10][2]}, n),
                1e-9);
    const double offset = item->get_offset(b);
    for (int i = 0; i < 40; ++i) {
        move(a, i);
        // B follows A's plane shifted by the offset. For example, A at z 25 moves to z 16, which
        // is B's index 3.
        const std::array<double, 3> shifted{pa[std::size_t(i)][0] + offset * n[0],
                                            pa[std::size_t(i)][1] + offset * n[1],
                                            pa[std::size_t(i)][2] + offset * n[2]};
        const auto want = nearest(pb, shifted, n);
        EXPECT_EQ(b->position, want.index) << i;
        EXPECT_EQ(b->marker, want.outside) << i;
    }

    // Switching to mode 4 zeroes every offset: B shows A's image number.
    item->set_mode(4);
    EXPECT_EQ(item->get_offset(b), 0.0);
    move(a, 5);
    // With offset 0, B takes A's image number: 5.
    EXPECT_EQ(b->position, 5);
    EXPECT_EQ(b->marker, 0);
}

TEST_F(synchro_fixture, mode_4_with_an_offset_of_3_and_the_marker_at_the_end)
{
    const auto n = normal_of(axial());
    auto a = show(maker->series(study, slices(axial(), n, steps(40, 0, 2.5), nullptr)));
    auto b = show(maker->series(study, slices(axial(), n, steps(20, 1, 5), nullptr)));
    item->add_container(a, 1, 1, 0, nullptr, 0);
    // The offset 3 is given, so it is used as is instead of measured.
    join(b, 3.0);
    EXPECT_EQ(item->get_offset(b), 3.0);
    move(a, 10);
    EXPECT_EQ(b->position, 13);
    EXPECT_EQ(b->marker, 0);
    move(a, 39);
    // 39 + 3 = 42 is past B's last index, so B stops at 19 with the marker on.
    EXPECT_EQ(b->position, 19);
    EXPECT_EQ(b->marker, 1);
    // B moved with a redraw when its marker changed.
    ASSERT_FALSE(b->moves.empty());
    // The last move carries B's position 19 and a second value of 1.
    EXPECT_EQ(b->moves.back(), (std::array<int, 2>{19, 1}));
    move(a, 0);
    EXPECT_EQ(b->position, 3);
    EXPECT_EQ(b->marker, 0);
}

TEST_F(synchro_fixture, joining_with_the_measuring_offset_in_mode_4_keeps_the_image_distance)
{
    const auto n = normal_of(axial());
    auto a = show(maker->series(study, slices(axial(), n, steps(40, 0, 2.5), nullptr)));
    auto b = show(maker->series(study, slices(axial(), n, steps(20, 1, 5), nullptr)));
    a->position = 4;
    b->position = 9;
    join(a);
    join(b);
    // In mode 4 the measured offset is the difference of image numbers, 9 − 4 = 5, so A at 10 puts
    // B at 15.
    EXPECT_EQ(item->get_offset(b), 5.0);
    move(a, 10);
    EXPECT_EQ(b->position, 15);
}

TEST_F(synchro_fixture, unmeasured_and_huge_offsets_neither_overflow_nor_move_to_infinity)
{
    const auto n = normal_of(axial());
    auto a = show(maker->series(study, slices(axial(), n, steps(40, 0, 2.5), nullptr)));
    auto b = show(maker->series(study, slices(axial(), n, steps(20, 1, 5), nullptr)));
    item->add_container(a, 1, 1, 0, nullptr, 0);
    join(b, 0);
    // The entry's offset is set to DBL_MAX by hand; it counts as 0, so B takes A's number 7.
    item->find_entry(b)->offset = DBL_MAX; // still to be measured: counts as 0
    move(a, 7);
    EXPECT_EQ(b->position, 7);
    EXPECT_EQ(b->marker, 0);
    item->find_entry(b)->offset = 1e300;
    // A huge positive offset stops B at its last image and a huge negative one at its first, both
    // with the marker on.
    move(a, 8);
    EXPECT_EQ(b->position, 19);
    EXPECT_EQ(b->marker, 1);
    item->find_entry(b)->offset = -1e300;
    move(a, 9);
    EXPECT_EQ(b->position, 0);
    EXPECT_EQ(b->marker, 1);

    item->set_mode(2);
    // Joined again in mode 2; the only claim is that a huge offset there still leaves B's position
    // within 0..19.
    join(a);
    join(b);
    item->find_entry(b)->offset = 1e300;
    move(a, 9);
    EXPECT_GE(b->position, 0);
    EXPECT_LT(b->position, 20);
}

TEST_F(synchro_fixture, another_study_stays_put_in_modes_1_and_3_and_groups_alone_in_2_and_4)
{
    const auto n = normal_of(axial());
    auto other_study = maker->study();
    auto a = show(maker->series(study, slices(axial(), n, steps(40, 0, 2.5), nullptr)));
    auto b = show(maker->series(study, slices(axial(), n, steps(20, 1, 5), nullptr)));
    // C has B's geometry but lies in another study, so the study limit keeps it from following A.
    auto c = show(maker->series(other_study, slices(axial(), n, steps(20, 1, 5), nullptr)));
    join(a);
    join(b);
    join(c);
    for (const int mode : {1, 3, 2, 4}) {
        item->set_mode(mode);
        c->position = 6;
        // B starts at 0 in every mode, so it must have moved to follow A.
        b->position = 0;
        move(a, 12); // z = 30
        EXPECT_NE(b->position, 0) << mode;
        EXPECT_EQ(c->position, 6) << mode;
        if (mode == 2 || mode == 4) {
            // In modes 2 and 4, A and C each lead their own group, and B's reference is A.
            EXPECT_EQ(item->is_reference_entry(a), 1) << mode;
            EXPECT_EQ(item->is_reference_entry(c), 1) << mode;
            std::shared_ptr<container_wnd> reference;
            item->get_entry_reference(b, reference);
            EXPECT_EQ(reference, a) << mode;
        }
    }
    // Without the limit every container follows.
    item->set_mode(3);
    // Option 0 lifts the study limit, so C follows A to 12.
    item->set_option(0);
    move(a, 12);
    EXPECT_EQ(c->position, 12);
}

TEST_F(synchro_fixture, images_without_usable_geometry_move_nothing)
{
    item->set_mode(1);
    const auto n = normal_of(axial());
    auto b = show(maker->series(study, slices(axial(), n, steps(20, 1, 5), nullptr)));
    join(b);
    struct row
    {
        const char* name;
        const char* position;
        const char* orientation;
    };
    // Each case gives A geometry that cannot define a plane: parallel or zero direction cosines, a
    // missing value, text instead of numbers, or a two-valued position.
    const row rows[] = {
        {"row equal to column", "[0, 0, 30]", "[1, 0, 0, 1, 0, 0]"},
        {"zero orientation", "[0, 0, 30]", "[0, 0, 0, 0, 0, 0]"},
        {"no orientation", "[0, 0, 30]", "null"},
        {"no position", "null", "[1, 0, 0, 0, 1, 0]"},
        {"text orientation", "[0, 0, 30]", "\"a\\\\b\\\\c\\\\d\\\\e\\\\f\""},
        {"two positions", "\"0\\\\0\"", "[1, 0, 0, 0, 1, 0]"},
    };
    for (const row& r : rows) {
        image_spec s;
        s.position = r.position;
        s.orientation = r.orientation;
        auto a = show(maker->series(study, {s}));
        join(a);
        // B is put at 11 with no marker, so any follow or marker change would show.
        b->position = 11;
        b->marker = 0;
        move(a, 0);
        EXPECT_EQ(b->position, 11) << r.name;
        EXPECT_EQ(b->marker, 0) << r.name;
        double m[16];
        // 0 means the series has no usable orientation.
        EXPECT_EQ(item->get_series_orientation(a, m), 0) << r.name;
        // A is removed before the next case adds a fresh one.
        item->add_container(a, 0, 0, 0, nullptr, 0);
    }
}

TEST_F(synchro_fixture, series_orientation_and_mode_2_membership)
{
    const auto n = normal_of(axial());
    auto a = show(maker->series(study, slices(axial(), n, steps(3, 0, 2.5), nullptr)));
    double m[16];
    // 1 means every image shares one orientation. Entries 10 and 14 match an axial series whose
    // first slice lies at z 0.
    EXPECT_EQ(item->get_series_orientation(a, m), 1);
    EXPECT_EQ(m[10], 1.0);
    EXPECT_EQ(m[14], 0.0);
    // A series mixing two orientations disagrees.
    auto mixed_specs = slices(axial(), n, {0}, nullptr);
    const auto tilted_specs = slices(tilted(30), n, {5}, nullptr);
    mixed_specs.push_back(tilted_specs[0]);
    auto mixed = show(maker->series(study, mixed_specs));
    // 2 means the images disagree on orientation.
    EXPECT_EQ(item->get_series_orientation(mixed, m), 2);
    // No renderers or no controller.
    auto empty = std::make_shared<item_container>(app);
    EXPECT_EQ(item->get_series_orientation(empty, m), 0);

    item->set_mode(2);
    join(a);
    join(mixed);
    // In mode 2 only the series with a single orientation is joined.
    EXPECT_FALSE(item->find_entry(mixed));
    EXPECT_TRUE(item->find_entry(a));
}

TEST_F(synchro_fixture, adding_and_removing_announce_the_affected_containers)
{
    const auto n = normal_of(axial());
    auto a = show(maker->series(study, slices(axial(), n, steps(3, 0, 2.5), nullptr)));
    auto b = show(maker->series(study, slices(axial(), n, steps(3, 0, 2.5), nullptr)));
    // With the fourth argument 1, the container records one sync change and the application
    // receives one message of id 2822 whose second value is the container's pointer.
    item->add_container(a, 1, 0, 1, nullptr, DBL_MAX);
    EXPECT_EQ(a->sync_changes, (std::vector<int>{1}));
    ASSERT_EQ(app->of(2822).size(), 1u);
    EXPECT_EQ(std::get<1>(app->of(2822)[0]), reinterpret_cast<std::intptr_t>(static_cast<container_wnd*>(a.get())));
    container_synchro_item::container_list affected;
    // When a list is given, the joined container goes into it.
    item->add_container(b, 1, 0, 0, &affected, DBL_MAX);
    EXPECT_EQ(affected, (container_synchro_item::container_list{b}));
    container_synchro_item::container_list members;
    item->get_containers(members);
    EXPECT_EQ(members.size(), 2u);
    item->add_container(b, 0, 0, 0, nullptr, 0);
    EXPECT_FALSE(item->find_entry(b));
    // A destroyed container's entry goes on the next lookup.
    auto gone = show(maker->series(study, slices(axial(), n, steps(3, 0, 2.5), nullptr)));
    join(gone);
    // The item holds no owner of the destroyed container; its entry goes on the next lookup,
    // leaving only A.
    gone.reset();
    EXPECT_FALSE(item->find_entry(b));
    members.clear();
    item->get_containers(members);
    EXPECT_EQ(members.size(), 1u);
}

TEST_F(synchro_fixture, a_calibration_of_a_shown_series_resynchronizes)
{
    item->set_mode(2);
    const auto n = normal_of(axial());
    auto calibrated = maker->series(study, slices(axial(), n, steps(40, 0, 2.5), nullptr));
    auto a = show(calibrated);
    auto b = show(maker->series(study, slices(axial(), n, steps(20, 1, 5), nullptr)));
    a->position = 12; // z = 30
    join(a);
    join(b, 0);
    const auto before = app->of(2822).size();
    // B does not show the calibrated series, so nothing is resynchronized and no message is sent.
    EXPECT_EQ(item->resynchronize_after_calibration(b, {calibrated}), 0);
    EXPECT_EQ(app->of(2822).size(), before);
    EXPECT_EQ(item->resynchronize_after_calibration(a, {calibrated}), 1);
    // A shows the calibrated series, so B is placed again: A's z 30 is nearest B's z 31, index 6.
    EXPECT_EQ(b->position, 6); // z = 31, nearest to 30
}

TEST(controller_base, the_synchronization_state_of_the_base)
{
    testing::fake_controller controller;
    // Both start at 7 so the test proves the call writes both outputs: not a reference, mode 4.
    int is_reference = 7;
    int mode = 7;
    EXPECT_EQ(controller.get_synchronization_state(is_reference, mode), 0);
    EXPECT_EQ(is_reference, 0);
    EXPECT_EQ(mode, 4);
}

} // namespace
} // namespace vemi::graphics
