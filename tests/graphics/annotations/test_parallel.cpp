// The parallel line: its line and connector at a scene distance under an
// image matrix that scales x and y differently, following a moved and
// turned base, the drags of its ends and of the connector, the move
// through the pointer, which hits select it, and the record.
#include "derived_line_fixture.h"

#include "core/values/blob.h"
#include "graphics/indexed_item_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace vemi::graphics::testing {
namespace {

using parallel_scene = derived_line_scene;

// Checks `p` against the base segment: the line from start_position to
// end_position parallel in the scene at |distance|, the connector from
// its foot perpendicular in the scene, on the side the sign picks.
void expect_parallel_on_base(derived_line_scene& s, oannotation_2d_parallel& p)
{
    const annotation_line_element& line = *p.get_line_element(0);
    const annotation_line_element& connector = *p.get_line_element(1);
    expect_same_point(connector.start, s.on_base(p.connector_position));
    EXPECT_LT(s.scene_cosine_to_base(connector), 1e-12);
    const point2 offset = s.scene_vector(connector);
    EXPECT_NEAR(std::hypot(offset.x, offset.y), std::fabs(p.distance), 1e-9);
    const point2 along = s.scene_vector(s.base_line());
    EXPECT_EQ(derived_line_scene::cross_of(along, offset) < 0, p.distance > 0);
    // The line's ends are the base's points at their parameters, moved by
    // the connector's offset.
    const double ts[2] = {p.start_position, p.end_position};
    const point3* ends[2] = {&line.start, &line.end};
    for (int i = 0; i < 2; ++i) {
        const point2 moved = s.scene_vector(s.on_base(ts[i]), *ends[i]);
        EXPECT_NEAR(moved.x, offset.x, 1e-9);
        EXPECT_NEAR(moved.y, offset.y, 1e-9);
    }
}

TEST_F(parallel_scene, defaults_span_the_base_on_the_negative_side)
{
    auto p = hang_parallel(-0.2);
    ASSERT_EQ(p->get_line_element_count(), 2);
    EXPECT_EQ(p->start_position, 0);
    EXPECT_EQ(p->end_position, 1.0);
    EXPECT_EQ(p->connector_position, 0.5);
    expect_parallel_on_base(*this, *p);
    // The connector ends on the line.
    const annotation_line_element& line = *p->get_line_element(0);
    const point2 to_end = scene_vector(line.start, p->get_line_element(1)->end);
    EXPECT_NEAR(derived_line_scene::cross_of(unit_of(scene_vector(line)), to_end), 0, 1e-9);
}

TEST_F(parallel_scene, follows_a_moved_and_turned_base)
{
    auto p = hang_parallel(-30);
    p->start_position = 0.2;
    p->end_position = 0.9;
    p->connector_position = 0.4;
    p->update_geometry(r);
    expect_parallel_on_base(*this, *p);
    move_base({-0.2, -0.3, 0}, {0.3, 0.2, 0});
    expect_parallel_on_base(*this, *p);
    move_base({0.35, -0.3, 0}, {-0.1, 0.25, 0});
    expect_parallel_on_base(*this, *p);
    move_base({-0.4, 0.1, 0}, {0.3, 0.1, 0});
    expect_parallel_on_base(*this, *p);
    EXPECT_EQ(p->distance, -30);
}

TEST_F(parallel_scene, end_and_connector_drags_keep_the_distance_unclamped)
{
    const struct
    {
        int hit_code;
        double t;
        double oannotation_2d_parallel::*field;
    } drags[] = {
        {1, 0.25, &oannotation_2d_parallel::start_position},
        {2, 1.5, &oannotation_2d_parallel::end_position},
        {1, 1.75, &oannotation_2d_parallel::start_position}, // past the end: not reordered
        {11, 0.8, &oannotation_2d_parallel::connector_position},
        {12, -0.4, &oannotation_2d_parallel::connector_position},
    };
    auto p = hang_parallel(-30);
    for (const auto& row : drags) {
        SCOPED_TRACE(row.hit_code);
        const point3 foot = on_base(row.t);
        const annotation_line_element& connector = *p->get_line_element(1);
        drag_to(p, row.hit_code, 2,
                {foot.x + 2 * (connector.end.x - connector.start.x),
                 foot.y + 2 * (connector.end.y - connector.start.y), 0});
        EXPECT_NEAR((*p).*row.field, row.t, 1e-9);
        EXPECT_EQ(p->distance, -30);
        expect_parallel_on_base(*this, *p);
        p->on_left_button_up(c, 0, 0, 0, 0, 0);
        EXPECT_EQ(p->get_edit_mode(), 0);
    }
    EXPECT_EQ(p->start_position, 1.75);
    EXPECT_EQ(p->end_position, 1.5);
    EXPECT_EQ(c->redraws.size(), 5u);
}

TEST_F(parallel_scene, a_multi_selection_move_puts_the_line_through_the_pointer)
{
    auto p = hang_parallel(-30);
    const annotation_line_element& connector = *p->get_line_element(1);
    const point3 foot = on_base(0.35);
    // Across the base, half as far as before.
    const point3 target{foot.x - 0.5 * (connector.end.x - connector.start.x),
                        foot.y - 0.5 * (connector.end.y - connector.start.y), 0};
    drag_to(p, 0, 3, target);
    EXPECT_NEAR(p->distance, 15, 1e-9);
    EXPECT_EQ(p->start_position, 0);
    EXPECT_EQ(p->end_position, 1.0);
    EXPECT_EQ(p->connector_position, 0.5);
    expect_parallel_on_base(*this, *p);
    const annotation_line_element& line = *p->get_line_element(0);
    EXPECT_NEAR(derived_line_scene::cross_of(unit_of(scene_vector(line)), scene_vector(line.start, target)), 0,
                1e-9);
    // Cancelled: the distance returns.
    p->end_edit(c, 0, 1);
    EXPECT_EQ(p->distance, -30);
    expect_parallel_on_base(*this, *p);
}

TEST_F(parallel_scene, hits_on_the_connector_do_not_select)
{
    auto p = hang_parallel(-30);
    p->update_segments(r, {});
    ASSERT_EQ(p->get_segments(r).size(), 2u);
    const struct
    {
        int selected;
        std::vector<int> hits;
        int answer;
    } rows[] = {
        {0, {0}, 0},      // not selected
        {1, {0}, 1},      // the line's body
        {1, {1, 2}, 1},   // the line's ends
        {1, {10}, 0},     // the connector
        {1, {0, 12}, 0},  // the line and the connector
        {1, {}, 0},       // nothing named
        {1, {50}, 0},     // no such segment
    };
    for (const auto& row : rows) {
        p->select(row.selected, r);
        EXPECT_EQ(p->accepts_renderer(r, &row.hits), row.answer) << row.selected << " " << row.hits.size();
    }
    // Selected for another renderer: the flag alone counts.
    auto other = std::make_shared<cell_renderer>(app);
    p->select(0, r);
    p->select(1, other);
    ASSERT_EQ(p->is_selected(), 1);
    const std::vector<int> line_hit{0};
    EXPECT_EQ(p->accepts_renderer(r, &line_hit), 1);
    EXPECT_EQ(p->accepts_renderer(r, nullptr), 0);
}

TEST_F(parallel_scene, records_round_trip_and_refuse_a_short_one)
{
    for (int swap : {0, 1}) {
        SCOPED_TRACE(swap);
        auto p = hang_parallel(17.5);
        p->start_position = -0.25;
        p->end_position = 1.125;
        p->connector_position = 0.375;
        p->update_geometry(r);
        indexed_item_list items;
        auto record = core::blob::create(swap);
        ASSERT_EQ(p->write(*record, 0, &items), 1);
        auto back = std::dynamic_pointer_cast<oannotation_2d_parallel>(
            parallel_type->create_annotation(L"2D", L"parallel", nullptr));
        ASSERT_EQ(back->read(*record, 0, &items), 1);
        EXPECT_EQ(back->segment_index, 0);
        EXPECT_EQ(back->distance, 17.5);
        EXPECT_EQ(back->start_position, -0.25);
        EXPECT_EQ(back->end_position, 1.125);
        EXPECT_EQ(back->connector_position, 0.375);
        EXPECT_EQ(back->equals(p), 1);
        EXPECT_EQ(p->equals(p->clone()), 1);
        back->connector_position = 0.5;
        EXPECT_EQ(back->equals(p), 0);

        auto cut = core::blob::create(swap);
        ASSERT_TRUE(record->seek_read(0));
        int error = 0;
        record->read_blob(*cut, record->size() - 1, error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(back->read(*cut, 0, &items), 0);
        r->picture->remove_annotation(p);
    }
}

} // namespace
} // namespace vemi::graphics::testing
