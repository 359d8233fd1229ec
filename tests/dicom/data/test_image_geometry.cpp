/*
 * Tests how a plain data set turns its calibration elements into image_region records. Each case
 * builds a data set with toolkit calls and passes a list that already holds one record. The new
 * records must come after it with the expected deltas, unit codes and bounds. The cases cover
 * Pixel Spacing, ultrasound regions, Imager Pixel Spacing, Pixel Aspect Ratio and no calibration
 * at all. Each record checked starts at 0 on both axes, copies its deltas and units into the
 * current fields and has spatial format 1.
 */
#include "dicom_test_support.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <cmath>

namespace vemi::test {
namespace {

using geometry_test = dicom_test;

// Expected values of one appended record; min_x and min_y are checked against 0 for every record.
struct region_values
{
    double delta_x, delta_y;
    int units_x, units_y;
    int max_x, max_y;
};

// One ultrasound region item; its unit codes and deltas are written as given.
struct us_region
{
    Uint16 units_x, units_y;
    Float64 delta_x, delta_y;
    bool complete; // false: Region Location Max Y1 missing
};

struct geometry_case
{
    const char* name;
    // Each text field is written only when not null, so a null leaves that element out of the data
    // set.
    const char* rows;      // null: absent
    const char* columns;
    const char* pixel_spacing;
    std::vector<us_region> regions;
    const char* imager_spacing;
    const char* aspect_ratio;
    std::vector<region_values> expected;
};

// The fixture data set, made with the toolkit directly.
void fill(DcmDataset& dataset, const geometry_case& c)
{
    if (c.rows)
        dataset.putAndInsertString(DCM_Rows, c.rows);
    if (c.columns)
        dataset.putAndInsertString(DCM_Columns, c.columns);
    if (c.pixel_spacing)
        dataset.putAndInsertString(DCM_PixelSpacing, c.pixel_spacing);
    if (c.imager_spacing)
        dataset.putAndInsertString(DCM_ImagerPixelSpacing, c.imager_spacing);
    if (c.aspect_ratio)
        dataset.putAndInsertString(DCM_PixelAspectRatio, c.aspect_ratio);
    for (std::size_t i = 0; i < c.regions.size(); ++i) {
        DcmItem* item = nullptr;
        // Item number -2 appends a new item to the sequence for each region.
        ASSERT_TRUE(dataset.findOrCreateSequenceItem(DCM_SequenceOfUltrasoundRegions, item, -2).good());
        const us_region& r = c.regions[i];
        item->putAndInsertUint16(DCM_PhysicalUnitsXDirection, r.units_x);
        item->putAndInsertUint16(DCM_PhysicalUnitsYDirection, r.units_y);
        item->putAndInsertFloat64(DCM_PhysicalDeltaX, r.delta_x);
        item->putAndInsertFloat64(DCM_PhysicalDeltaY, r.delta_y);
        // Every item's box is 0..100 on both axes, yet the expected bounds follow the image size:
        // 20 columns and 10 rows give max_x 19 and max_y 9.
        item->putAndInsertUint32(DCM_RegionLocationMinX0, 0);
        item->putAndInsertUint32(DCM_RegionLocationMinY0, 0);
        item->putAndInsertUint32(DCM_RegionLocationMaxX1, 100);
        if (r.complete)
            item->putAndInsertUint32(DCM_RegionLocationMaxY1, 100);
    }
}

TEST_F(geometry_test, calibration_records_by_precedence)
{
    // 0.5, 0.25 and 0.3 are rounded through float so the expected values have the precision the
    // records come back with; for 0.3 the float error divided by 10 is about 1.2e-9, more than the
    // 1e-9 tolerance.
    const double f05 = static_cast<float>(0.5), f025 = static_cast<float>(0.25), f03 = static_cast<float>(0.3);
    // Pixel Spacing is row then column in millimetres: "0.5\0.25" gives delta_x 0.025 from the
    // second value and delta_y 0.05 from the first, both divided by 10, with unit code 3; 256
    // columns and 512 rows give bounds 255 and 511. Aspect ratio "4\3" gives delta_y 4/3 against
    // delta_x 1, plus a second record of 1 and 1. With no Rows or Columns the bounds are 255 on
    // both axes.
    const geometry_case cases[] = {
        {"pixel spacing", "512", "256", "0.5\\0.25", {}, nullptr, nullptr, {{f025 / 10, f05 / 10, 3, 3, 255, 511}}},
        {"single-valued pixel spacing falls through", "10", "20", "0.5", {}, nullptr, nullptr,
         {{1.0, 1.0, 0, 0, 19, 9}}},
        {"zero spacing: uncalibrated, no fall-through", "10", "20", "0\\0.3", {}, "0.2\\0.2", nullptr,
         {{1.0, 1.0, 0, 0, 19, 9}}},
        {"two ultrasound regions", "10", "20", nullptr, {{3, 3, 0.01, 0.02, true}, {3, 3, 0.03, 0.04, true}},
         nullptr, nullptr, {{0.01, 0.02, 3, 3, 19, 9}, {0.03, 0.04, 3, 3, 19, 9}}},
        {"incomplete region skipped, imager spacing used", "10", "20", nullptr, {{3, 3, 0.01, 0.02, false}},
         "0.3\\0.5", nullptr, {{f05 / 10, f03 / 10, 3, 3, 19, 9}}},
        {"unit code 13 gives 0", "10", "20", nullptr, {{13, 3, 0.01, 0.02, true}}, nullptr, nullptr,
         {{0.01, 0.02, 0, 3, 19, 9}}},
        {"aspect ratio and the fresh record", "10", "20", nullptr, {}, nullptr, "4\\3",
         {{1.0, 4.0 / 3.0, 0, 0, 19, 9}, {1.0, 1.0, 0, 0, 19, 9}}},
        {"aspect ratio with a zero", "10", "20", nullptr, {}, nullptr, "0\\3", {{1.0, 1.0, 0, 0, 19, 9}}},
        {"nothing at all", nullptr, nullptr, nullptr, {}, nullptr, nullptr, {{1.0, 1.0, 0, 0, 255, 255}}},
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dataset = new_dataset();
        fill(*static_cast<DcmDataset*>(dataset->get_toolkit_dataset()), c);
        std::list<std::shared_ptr<image_region>> regions;
        // A record already in the list shows that the call appends rather than clearing the list.
        auto earlier = std::make_shared<image_region>();
        regions.push_back(earlier);
        dataset->get_image_geometry(regions);
        ASSERT_EQ(regions.size(), c.expected.size() + 1);
        EXPECT_EQ(regions.front(), earlier); // the caller's records stay first
        auto it = std::next(regions.begin());
        for (const region_values& want : c.expected) {
            const image_region& got = **it++;
            EXPECT_NEAR(got.delta_x, want.delta_x, 1e-9);
            EXPECT_NEAR(got.delta_y, want.delta_y, 1e-9);
            EXPECT_EQ(got.units_x, want.units_x);
            EXPECT_EQ(got.units_y, want.units_y);
            // The current_ fields start equal to the base deltas and units.
            EXPECT_EQ(got.current_delta_x, got.delta_x);
            EXPECT_EQ(got.current_delta_y, got.delta_y);
            EXPECT_EQ(got.current_units_x, got.units_x);
            EXPECT_EQ(got.current_units_y, got.units_y);
            EXPECT_EQ(got.min_x, 0);
            EXPECT_EQ(got.min_y, 0);
            EXPECT_EQ(got.max_x, want.max_x);
            EXPECT_EQ(got.max_y, want.max_y);
            EXPECT_EQ(got.spatial_format, 1);
        }
    }
}

} // namespace
} // namespace vemi::test
