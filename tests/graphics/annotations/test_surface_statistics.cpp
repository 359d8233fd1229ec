/*
 * Checks the statistics of polygon and ellipse regions against a table of expected figures and
 * against cases traced by hand on the fixture's images. Each test makes a cell_renderer, shows a
 * named image in it, adds a region and reads the record that compute_statistics returns. The
 * region keeps one cache entry per renderer, each holding one record per frame. The same record
 * pointer comes back until invalidate_statistics or the picture's invalidate_surface_statistics
 * marks it invalid. A null result means nothing could be measured; a record with valid 0 means the
 * frame was reached but not measured.
 */
#include "surface_fixture.h"

#include "entities/entities_test_support.h"
#include "support/modality_lut_item.h"

#include <cfloat>
#include <cmath>

namespace vemi::graphics::testing {
namespace {

using surface_statistics = surface_images;

TEST_F(surface_statistics, match_the_script_for_every_region_and_image)
{
    const auto table = cases();
    // A floor on the table size, so that a table that reads short or empty fails here instead of
    // passing with no checks run.
    ASSERT_GE(table.size(), 20u);
    for (const surface_case& c : table) {
        SCOPED_TRACE(c.name);
        auto r = std::make_shared<cell_renderer>(app);
        show_in(r, c.file, c.frame);
        // Confirms that show_in reached the requested frame, so the record compared below belongs
        // to that frame.
        ASSERT_EQ(r->picture->get_current_frame(), c.frame);
        // Any kind other than "polygon" is built as an ellipse, with the same params vector.
        auto s = c.kind == "polygon" ? polygon(r, c.params) : ellipse(r, c.params);
        s->min_threshold_enabled = c.min_on;
        s->min_threshold = c.min;
        s->max_threshold_enabled = c.max_on;
        s->max_threshold = c.max;
        const auto stats = s->compute_statistics(r);
        // Three outcomes come from c.valid: a negative value expects no record at all, 0 expects a
        // record marked invalid with a count of 0, and 1 expects full figures.
        if (c.valid < 0) {
            EXPECT_EQ(stats, nullptr);
            continue;
        }
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->valid, c.valid);
        if (!c.valid) {
            EXPECT_EQ(stats->count, 0u);
            continue;
        }
        EXPECT_EQ(stats->count, c.count);
        const double got[7] = {stats->min,   stats->max,           stats->mean, stats->standard_deviation,
                               stats->total, stats->sum_of_squares, stats->area};
        const char* names[7] = {"min", "max", "mean", "sd", "total", "sum of squares", "area"};
        // The seven figures are compared by relative error, so large totals and sums of squares
        // get the same 1e-12 tolerance as small means.
        for (int i = 0; i < 7; ++i)
            EXPECT_LE(relative_error(got[i], c.values[i]), 1e-12) << names[i] << " " << got[i] << " " << c.values[i];
        EXPECT_EQ(stats->unit, c.unit);
    }
}

TEST_F(surface_statistics, edge_cases_of_the_part_table)
{
    struct case_t
    {
        const char* name;
        std::uint32_t count;
        double min, max, mean, total, sum_of_squares, area;
        int unit;
    };
    // For the first two rows total equals count times mean: 100 × 195 = 19500 and 400 × 59 =
    // 23600. The last row shows that a region right of the image still gives a valid record with a
    // count of 0.
    const case_t expected[] = {
        {"hundred", 100, 195, 195, 195, 19500, 1000000, 100, 0},
        {"quarter 400", 400, 40, 78, 59, 23600, 1419000, 1.0, 8},
        {"right of the image", 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF},
    };
    const auto table = cases();
    for (const case_t& e : expected) {
        SCOPED_TRACE(e.name);
        // The cases are looked up by name in the shared table, so renaming a table row breaks this
        // test at the ASSERT below.
        const auto c = std::find_if(table.begin(), table.end(), [&](const surface_case& x) { return x.name == e.name; });
        ASSERT_NE(c, table.end());
        auto r = std::make_shared<cell_renderer>(app);
        show_in(r, c->file);
        const auto stats = polygon(r, c->params)->compute_statistics(r);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->valid, 1);
        EXPECT_EQ(stats->count, e.count);
        EXPECT_DOUBLE_EQ(stats->min, e.min);
        EXPECT_DOUBLE_EQ(stats->max, e.max);
        EXPECT_DOUBLE_EQ(stats->mean, e.mean);
        EXPECT_DOUBLE_EQ(stats->total, e.total);
        EXPECT_DOUBLE_EQ(stats->sum_of_squares, e.sum_of_squares);
        EXPECT_NEAR(stats->area, e.area, 1e-12);
        EXPECT_EQ(stats->unit, e.unit);
    }
}

TEST_F(surface_statistics, a_bound_of_one_half_is_the_last_column_and_row)
{
    auto r = std::make_shared<cell_renderer>(app);
    show_in(r, "u8");
    // From the middle to the far corner: x max and y max are exactly 0.5.
    auto s = make_region();
    // The four edges close the square clockwise, with the last element ending where the first
    // began.
    s->add_line_element({0.25, 0.25, 0}, {0.5, 0.25, 0});
    s->add_line_element({0.5, 0.25, 0}, {0.5, 0.5, 0});
    s->add_line_element({0.5, 0.5, 0}, {0.25, 0.5, 0});
    s->add_line_element({0.25, 0.5, 0}, {0.25, 0.25, 0});
    ASSERT_TRUE(r->picture->add_annotation(s, nullptr));
    const auto stats = s->compute_statistics(r);
    ASSERT_NE(stats, nullptr);
    // Columns 48 .. 63 and rows 0 .. 15 of the 64 x 64 image: the box does
    // not reach past the image, and the last column and top row count.
    EXPECT_EQ(stats->count, 16u * 16u);
    // Rebuilds the expected total from the pixel formula this test assumes for the "u8" image. For
    // example, column 48 of row 0 gives 3 × 48 = 144.
    double sum = 0;
    for (int row = 0; row < 16; ++row)
        for (int column = 48; column < 64; ++column)
            sum += (3 * column + 7 * row) % 256;
    EXPECT_DOUBLE_EQ(stats->total, sum);
}

// A file without rescale whose Modality LUT Sequence gives its values: the
// statistics and the thresholds read the table's outputs, as the frame is
// drawn.  8 x 8, stored value = column, table 1000 + 10 v^2.
TEST_F(surface_statistics, a_modality_lut_sequence_gives_the_measured_values)
{
    // The pixels are written row by row, so i % 8 is the column and every row holds the stored
    // values 0 to 7.
    test::write_dicom_file(folder.narrow("lut.dcm"), {{DCM_Columns, "8"}, {DCM_Rows, "8"}, {DCM_Modality, "CT"}},
                           {}, true, [](DcmDataset& d) {
                               std::vector<Uint8> pixels(64);
                               for (std::size_t i = 0; i < pixels.size(); ++i)
                                   pixels[i] = Uint8(i % 8);
                               d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), 64);
                               std::vector<Uint16> entries(8);
                               for (int v = 0; v < 8; ++v)
                                   entries[std::size_t(v)] = Uint16(1000 + 10 * v * v);
                               test::add_modality_lut(d, 0, entries);
                           });
    struct case_t
    {
        const char* name;
        int min_on;
        double min;
        std::uint32_t count;
        // The second case shows the threshold reads table outputs: no stored value 0 to 7 reaches
        // 1100, yet the outputs of columns 4 to 7 (1160 to 1490) do. That gives 4 columns × 8 rows
        // = 32 pixels, with a mean of 5260 / 4.
        double low, high, mean;
    };
    // Per row: 1000, 1010, 1040, 1090, 1160, 1250, 1360, 1490.
    const case_t cases[] = {
        {"whole image", 0, 0, 64, 1000, 1490, 9400.0 / 8},
        {"at least 1100", 1, 1100, 32, 1160, 1490, 5260.0 / 4},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = std::make_shared<cell_renderer>(app);
        show_in(r, "lut");
        // The polygon reaches two units past every edge, so the whole 8 x 8 image is inside it and
        // its count is 64.
        auto s = polygon(r, {-2, -2, 10, -2, 10, 10, -2, 10});
        s->min_threshold_enabled = c.min_on;
        s->min_threshold = c.min;
        const auto stats = s->compute_statistics(r);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->valid, 1);
        EXPECT_EQ(stats->count, c.count);
        EXPECT_DOUBLE_EQ(stats->min, c.low);
        EXPECT_DOUBLE_EQ(stats->max, c.high);
        EXPECT_DOUBLE_EQ(stats->mean, c.mean);
        EXPECT_DOUBLE_EQ(stats->total, c.mean * c.count);
    }
}

TEST_F(surface_statistics, the_cache_serves_until_invalidated_per_renderer)
{
    auto first = std::make_shared<cell_renderer>(app);
    show_in(first, "u8");
    auto s = polygon(first, {10, 12, 30, 12, 30, 25, 10, 25});
    auto second = std::make_shared<cell_renderer>(app);
    // Both renderers show one picture, so any difference in their records comes from the
    // per-renderer cache alone.
    second->picture = first->picture;
    const auto a = s->compute_statistics(first);
    const auto b = s->compute_statistics(second);
    ASSERT_TRUE(a && b);
    // Different pointers for the same picture show that each renderer gets its own cache entry and
    // its own mask.
    EXPECT_NE(a, b);
    EXPECT_EQ(s->statistics_cache.size(), 2u);
    EXPECT_EQ(s->masks_drawn, 2);
    // Served again, no new mask; the fill is no reason to measure again.
    s->fill = 1;
    EXPECT_EQ(s->compute_statistics(first), a);
    EXPECT_EQ(s->masks_drawn, 2);
    // A threshold counts only after invalidation.
    s->min_threshold_enabled = 1;
    s->min_threshold = 200;
    // 273 equals 21 × 13, the columns 10 to 30 and rows 12 to 25 of the polygon. The threshold set
    // just above is not applied yet, because the cached record is returned.
    EXPECT_EQ(s->compute_statistics(first)->count, 273u);
    s->invalidate_statistics(first);
    // Invalidation marks only first's record; b, held through second, stays valid.
    EXPECT_EQ(a->valid, 0);
    EXPECT_EQ(b->valid, 1);
    EXPECT_LT(s->compute_statistics(first)->count, 273u);
    // Only the recompute after invalidation draws a mask, which brings the count to 3.
    EXPECT_EQ(s->masks_drawn, 3);
    // None given: every renderer's records; the image item asks for that.
    s->compute_statistics(first);
    s->compute_statistics(second);
    first->picture->invalidate_surface_statistics();
    // The picture-wide call invalidates every renderer's records, including the record held in b.
    EXPECT_EQ(s->statistics_cache.front().records[0]->valid, 0);
    EXPECT_EQ(b->valid, 0);
    // A renderer that is gone loses its entry on the next walk past it.
    second.reset();
    s->invalidate_statistics();
    // Calling it with no renderer walks every entry, and the entry of the destroyed second
    // renderer is dropped.
    EXPECT_EQ(s->statistics_cache.size(), 1u);
}

TEST_F(surface_statistics, each_frame_has_its_record)
{
    auto r = std::make_shared<cell_renderer>(app);
    show_in(r, "frames");
    ASSERT_EQ(r->picture->get_frame_count(), 3);
    auto s = polygon(r, {4, 4, 20, 4, 20, 20});
    const auto zero = s->compute_statistics(r);
    r->picture->set_current_frame(2);
    const auto two = s->compute_statistics(r);
    ASSERT_TRUE(zero && two);
    EXPECT_NE(zero, two);
    EXPECT_DOUBLE_EQ(two->mean - zero->mean, 100.0);
    ASSERT_EQ(s->statistics_cache.size(), 1u);
    // A single renderer gives a single entry, and its records vector has 3 slots, one per frame,
    // though only frames 0 and 2 were measured.
    EXPECT_EQ(s->statistics_cache.front().records.size(), 3u);
}

TEST_F(surface_statistics, frames_that_cannot_be_measured_give_none)
{
    // Too many frames.
    auto many = std::make_shared<cell_renderer>(app);
    // The frame count is set before the image is shown and survives show_in, as the ASSERT below
    // checks.
    many->picture->set_frame_count(surface_max_frames + 1);
    show_in(many, "u8");
    ASSERT_EQ(many->picture->get_frame_count(), surface_max_frames + 1);
    EXPECT_EQ(polygon(many, {4, 4, 20, 4, 20, 20})->compute_statistics(many), nullptr);
    // No image, no renderer.
    auto empty = std::make_shared<cell_renderer>(app);
    auto lone = make_region();
    EXPECT_EQ(lone->compute_statistics(empty), nullptr);
    EXPECT_EQ(lone->compute_statistics(nullptr), nullptr);
    // RGB and palette frames: the record stays invalid.
    for (const char* name : {"rgb", "palette"}) {
        auto r = std::make_shared<cell_renderer>(app);
        show_in(r, name);
        const auto stats = polygon(r, {4, 4, 20, 4, 20, 20})->compute_statistics(r);
        ASSERT_NE(stats, nullptr) << name;
        // RGB and palette frames still get a cached record, but it is marked invalid.
        EXPECT_EQ(stats->valid, 0) << name;
    }
    // A region without bounds.
    auto r = std::make_shared<cell_renderer>(app);
    show_in(r, "u8");
    auto none = make_region();
    ASSERT_TRUE(r->picture->add_annotation(none, nullptr));
    // Adding the region to a picture is not enough: with no line elements it has no bounds, and no
    // record is made.
    EXPECT_EQ(none->compute_statistics(r), nullptr);
}

TEST_F(surface_statistics, a_mask_that_cannot_be_drawn_is_tried_again)
{
    auto r = std::make_shared<cell_renderer>(app);
    show_in(r, "u8");
    auto s = polygon(r, {10, 12, 30, 12, 30, 25, 10, 25});
    s->fail_mask = 1;
    EXPECT_EQ(s->compute_statistics(r), nullptr);
    // The failed attempt still leaves a cache entry whose record is invalid, so the next call
    // draws the mask again instead of serving the failure.
    ASSERT_EQ(s->statistics_cache.size(), 1u);
    EXPECT_EQ(s->statistics_cache.front().records[0]->valid, 0);
    s->fail_mask = 0;
    const auto stats = s->compute_statistics(r);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->count, 273u);
}

} // namespace
} // namespace vemi::graphics::testing
