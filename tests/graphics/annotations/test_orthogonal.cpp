// The orthogonal line: pieces perpendicular to the base segment in the
// scene under an image matrix that scales x and y differently, following a
// moved and turned base, the drags of feet and free ends, the cancelled
// edit, the element order and the record.
#include "derived_line_fixture.h"

#include "core/values/blob.h"
#include "graphics/indexed_item_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace vemi::graphics::testing {
namespace {

using orthogonal_scene = derived_line_scene;

// Checks both pieces of `o` against the base segment: on the foot at
// `position1`, perpendicular in the scene, of the scene lengths asked and on
// the sides their signs pick.
void expect_pieces_on_base(derived_line_scene& s, oannotation_2d_orthogonal& o)
{
    const point3 foot = s.on_base(o.position1);
    const double lengths[2] = {o.length1, o.length2};
    const point2 along = s.scene_vector(s.base_line());
    for (int i = 0; i < o.get_line_element_count(); ++i) {
        SCOPED_TRACE(i);
        const annotation_line_element& piece = *o.get_line_element(i);
        expect_same_point(piece.start, foot);
        EXPECT_LT(s.scene_cosine_to_base(piece), 1e-12);
        const point2 v = s.scene_vector(piece);
        EXPECT_NEAR(std::hypot(v.x, v.y), std::fabs(lengths[i]), 1e-9);
        // A positive length lies a quarter turn clockwise of the base.
        EXPECT_EQ(derived_line_scene::cross_of(along, v) < 0, lengths[i] > 0);
    }
}

TEST_F(orthogonal_scene, pieces_stand_perpendicular_in_the_scene)
{
    const struct
    {
        point3 a;
        point3 b;
    } bases[] = {
        {{-0.3, -0.2, 0}, {0.2, 0.3, 0}},  // 45 degrees in the image, not in the scene
        {{-0.4, 0.1, 0}, {0.3, 0.1, 0}},   // along x
        {{0.1, -0.4, 0}, {0.1, 0.35, 0}},  // along y
        {{0.2, 0.3, 0}, {-0.25, -0.05, 0}}, // backwards and steep
    };
    for (const auto& row : bases) {
        SCOPED_TRACE(row.a.x);
        move_base(row.a, row.b);
        auto o = hang_orthogonal(0, 25, -15);
        ASSERT_EQ(o->get_line_element_count(), 2);
        expect_pieces_on_base(*this, *o);
        r->picture->remove_annotation(o);
    }
    // The image-space perpendicular would be wrong on the oblique base.
    move_base(bases[0].a, bases[0].b);
    auto o = hang_orthogonal(1, 25, -15);
    const annotation_line_element& piece = *o->get_line_element(0);
    const point3 d{piece.end.x - piece.start.x, piece.end.y - piece.start.y, 0};
    const double image_cosine = std::fabs(d.x * base_line().direction.x + d.y * base_line().direction.y) /
                                std::hypot(d.x, d.y);
    EXPECT_GT(image_cosine, 0.1);
}

TEST_F(orthogonal_scene, pieces_follow_a_moved_and_turned_base)
{
    auto o = hang_orthogonal(0, 25, -15);
    o->position1 = o->position2 = 0.3;
    o->update_geometry(r);
    expect_pieces_on_base(*this, *o);
    // Moved.
    move_base({-0.2, -0.3, 0}, {0.3, 0.2, 0});
    expect_pieces_on_base(*this, *o);
    // Turned and stretched.
    move_base({0.35, -0.3, 0}, {-0.1, 0.25, 0});
    expect_pieces_on_base(*this, *o);
    EXPECT_EQ(o->length1, 25);
    EXPECT_EQ(o->length2, -15);
    EXPECT_EQ(o->position1, 0.3);
}

TEST_F(orthogonal_scene, single_and_double_and_their_default_sides)
{
    auto one = hang_orthogonal(1, 0.2, -0.2);
    EXPECT_EQ(one->get_single(), 1);
    EXPECT_EQ(one->get_line_element_count(), 1);
    auto two = hang_orthogonal(0, 0.2, -0.2);
    EXPECT_EQ(two->get_single(), 0);
    ASSERT_EQ(two->get_line_element_count(), 2);
    expect_pieces_on_base(*this, *two);
    // set_single replaces the pieces.
    two->set_single(1);
    EXPECT_EQ(two->get_line_element_count(), 1);
}

TEST_F(orthogonal_scene, a_free_end_follows_the_pointer_and_flips_across)
{
    auto o = hang_orthogonal(0, 25, -15);
    const annotation_line_element& first = *o->get_line_element(0);
    const point3 foot = first.start;
    const point3 end = first.end;
    // Across the base at parameter 0.3, half as far.
    const point3 p = on_base(0.3);
    const point3 target{p.x - 0.5 * (end.x - foot.x), p.y - 0.5 * (end.y - foot.y), 0};
    drag_to(o, 2, 2, target);
    EXPECT_NEAR(o->position1, 0.3, 1e-9);
    EXPECT_NEAR(o->position2, 0.3, 1e-9);
    EXPECT_NEAR(o->length1, -12.5, 1e-9);
    EXPECT_EQ(o->length2, -15);
    expect_same_point(o->get_line_element(0)->end, target);
    expect_pieces_on_base(*this, *o);
    EXPECT_EQ(c->redraws, std::vector<int>{0});
    // The second piece's end sets the second length.
    const point3 q = on_base(0.6);
    const point3 beyond{q.x + (end.x - foot.x), q.y + (end.y - foot.y), 0};
    drag_to(o, 12, 2, beyond);
    EXPECT_NEAR(o->length2, 25, 1e-9);
    EXPECT_NEAR(o->position1, 0.6, 1e-9);
    expect_same_point(o->get_line_element(1)->end, beyond);
    // The release hands the end of the edit to the tool.
    o->on_left_button_up(c, 0, 0, 0, 0, 0);
    EXPECT_EQ(c->tool->cancels, std::vector<int>{0});
    EXPECT_EQ(o->get_edit_mode(), 0);
}

TEST_F(orthogonal_scene, feet_slide_both_pieces_unclamped_and_keep_lengths)
{
    const struct
    {
        int hit_code;
        int mode;
        double t;
    } drags[] = {
        {1, 2, 1.4},   // beyond the end of the base segment
        {11, 2, -0.3}, // before its start
        {1, 2, 0.75},
    };
    auto o = hang_orthogonal(0, 25, -15);
    for (const auto& row : drags) {
        SCOPED_TRACE(row.hit_code);
        const annotation_line_element& first = *o->get_line_element(0);
        const point3 p = on_base(row.t);
        // Anywhere on the scene perpendicular through that point.
        drag_to(o, row.hit_code, row.mode,
                {p.x + 0.3 * (first.end.x - first.start.x), p.y + 0.3 * (first.end.y - first.start.y), 0});
        EXPECT_NEAR(o->position1, row.t, 1e-9);
        EXPECT_EQ(o->position2, o->position1);
        EXPECT_EQ(o->length1, 25);
        EXPECT_EQ(o->length2, -15);
        expect_pieces_on_base(*this, *o);
        o->end_edit(c, 0, 0);
    }
}

TEST_F(orthogonal_scene, a_multi_selection_move_projects_in_image_space)
{
    auto o = hang_orthogonal(1, 25, -15);
    const point3 p = on_base(0.7);
    const point3 u = base_line().direction;
    drag_to(o, 0, 3, {p.x + 0.1 * u.y, p.y - 0.1 * u.x, 0});
    EXPECT_NEAR(o->position1, 0.7, 1e-9);
    EXPECT_EQ(o->length1, 25);
    expect_pieces_on_base(*this, *o);
    EXPECT_TRUE(c->redraws.empty());
}

TEST_F(orthogonal_scene, a_cancelled_edit_puts_everything_back)
{
    auto o = hang_orthogonal(0, 25, -15);
    const point3 before = o->get_line_element(0)->end;
    drag_to(o, 2, 2, on_base(0.1));
    move_pointer_to(o, {0.4, -0.4, 0});
    EXPECT_NE(o->length1, 25);
    EXPECT_EQ(o->end_edit(c, 0, 1), 1);
    EXPECT_EQ(o->length1, 25);
    EXPECT_EQ(o->length2, -15);
    EXPECT_EQ(o->position1, 0.5);
    EXPECT_EQ(o->position2, 0.5);
    expect_same_point(o->get_line_element(0)->end, before);
    EXPECT_EQ(o->get_edit_mode(), 0);
}

TEST_F(orthogonal_scene, without_a_base_segment_the_geometry_stays)
{
    auto o = hang_orthogonal(1, 25, -15);
    const point3 end = o->get_line_element(0)->end;
    o->segment_index = 3;
    o->length1 = 40;
    o->update_geometry(r);
    drag_to(o, 2, 2, {0.1, 0.1, 0});
    expect_same_point(o->get_line_element(0)->end, end, 0);
    EXPECT_EQ(o->length1, 40);
    // A renderer showing no image cannot map the scene.
    o->segment_index = 0;
    auto blank = std::make_shared<cell_renderer>(app);
    o->update_geometry(blank);
    expect_same_point(o->get_line_element(0)->end, end, 0);
}

TEST_F(orthogonal_scene, element_order_is_never_zero_and_any_hit_counts)
{
    auto o = hang_orthogonal(0, 25, -15);
    const struct
    {
        int i;
        int j;
        int order;
    } rows[] = {{0, 1, 1}, {1, 0, -1}, {0, 0, -1}, {1, 1, -1}, {1, 2, 1}, {0, 5, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(o->element_order(row.i, row.j), row.order) << row.i << "," << row.j;
    EXPECT_EQ(o->is_selected(), 0);
    const std::vector<int> hits{0};
    EXPECT_EQ(o->accepts_renderer(r, &hits), 1);
}

TEST_F(orthogonal_scene, records_round_trip_and_refuse_a_bad_piece_flag)
{
    for (int single : {1, 0}) {
        for (int swap : {0, 1}) {
            SCOPED_TRACE(single * 10 + swap);
            auto o = hang_orthogonal(single, 12.5, -7.25);
            o->position1 = o->position2 = 0.625;
            o->segment_index = 0;
            o->update_geometry(r);
            indexed_item_list items;
            auto record = core::blob::create(swap);
            ASSERT_EQ(o->write(*record, 0, &items), 1);
            auto back = std::dynamic_pointer_cast<oannotation_2d_orthogonal>(
                orthogonal_type->create_annotation(L"2D", L"orthogonal", nullptr));
            ASSERT_EQ(back->read(*record, 0, &items), 1);
            EXPECT_EQ(back->get_single(), single);
            EXPECT_EQ(back->length1, 12.5);
            EXPECT_EQ(back->length2, -7.25);
            EXPECT_EQ(back->position1, 0.625);
            EXPECT_EQ(back->segment_index, 0);
            EXPECT_EQ(back->get_line_element_count(), single ? 1 : 2);
            EXPECT_EQ(back->equals(o), 1);
            auto copy = o->clone();
            EXPECT_EQ(o->equals(copy), 1);
            back->length2 = 1;
            EXPECT_EQ(back->equals(o), 0);

            // The piece flag sits before the four doubles.
            const std::uint32_t size = record->size();
            ASSERT_TRUE(record->seek_write(size - 33));
            const std::uint8_t two = 2;
            record->write_bytes(&two, 1);
            ASSERT_TRUE(record->seek_read(0));
            EXPECT_EQ(back->read(*record, 0, &items), 0);
            // A record that ends early.
            auto shorter = core::blob::create(swap);
            ASSERT_EQ(o->write(*shorter, 0, &items), 1);
            auto cut = core::blob::create(swap);
            ASSERT_TRUE(shorter->seek_read(0));
            int error = 0;
            shorter->read_blob(*cut, shorter->size() - 1, error);
            ASSERT_EQ(error, 0);
            EXPECT_EQ(back->read(*cut, 0, &items), 0);
            r->picture->remove_annotation(o);
        }
    }
}

} // namespace
} // namespace vemi::graphics::testing
