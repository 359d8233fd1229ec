/*
 * Tests how an opened_image reads the facts of a DICOM file given to set_file: identifiers,
 * instance number, slice position, size, frame count, dates, geometry matrix, the kind of modality
 * output, and calibration regions. Each file comes from the fixture's make_file, which builds it
 * from element strings, and image_of wraps it in a fresh image that reads its information. The
 * cases cover well-formed values and values that must read as absent, how set_file's arguments
 * decide whether stored information is kept, re-read or cleared, and how regions are rescaled to
 * another target size. They also cover how set_override takes part in slice position and geometry
 * queries, depending on the mode passed.
 */
#include "entities_test_support.h"

#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "entities/image_region_info.h"
#include "entities/image_state.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "entities/sized_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vemi::test {
namespace {

// The value the getters return for a slice position that is absent, malformed or not available in
// the requested mode.
constexpr double not_set = std::numeric_limits<double>::max();

// A sized_object whose size is fixed at construction; with known false, get_size fails and leaves
// both outputs untouched, so callers see a target with no size.
class fixed_size : public sized_object
{
public:
    fixed_size(int width, int height, bool known = true) : m_width(width), m_height(height), m_known(known) {}
    bool get_size(int& width, int& height) const override
    {
        if (!m_known)
            return false;
        width = m_width;
        height = m_height;
        return true;
    }

private:
    int m_width, m_height;
    bool m_known;
};

using info_test = entities_file_test;

// Gives the file to a fresh image with the complete flag 1 and the last argument 1, which makes
// the image read its information from the file; a width and height of -1 mean the file's own size
// is used.
std::shared_ptr<opened_image> image_of(const std::shared_ptr<dicom_file>& f, int width = -1, int height = -1)
{
    auto image = opened_image::create();
    image->set_file(f, 1, width, height, 1);
    return image;
}

TEST_F(info_test, reads_the_facts_of_a_complete_file)
{
    auto f = make_file("full.dcm", {{DCM_SOPInstanceUID, "1.2.3.4"},
                                    {DCM_Modality, "CT"},
                                    {DCM_InstanceNumber, "12"},
                                    {DCM_SliceLocation, "-3.5"},
                                    {DCM_ImagePositionPatient, "1\\2\\3"},
                                    {DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0"},
                                    {DCM_AcquisitionDate, "20200304"},
                                    {DCM_AcquisitionTime, "101112.5"},
                                    {DCM_ContentDate, "20191231"},
                                    {DCM_Columns, "5"},
                                    {DCM_Rows, "2"}});
    ASSERT_TRUE(f);
    auto image = image_of(f);
    EXPECT_EQ(image->get_sop_instance_uid(), L"1.2.3.4");
    EXPECT_EQ(image->get_modality(), L"CT");
    EXPECT_EQ(image->get_instance_number(), 12);
    // With no override, modes 0 and 1 both give the Slice Location. Mode 2, which only an override
    // fills, and the unknown mode 7 both give not_set.
    EXPECT_EQ(image->get_slice_position(1), -3.5);
    EXPECT_EQ(image->get_slice_position(0), -3.5);
    EXPECT_EQ(image->get_slice_position(2), not_set);
    EXPECT_EQ(image->get_slice_position(7), not_set);
    int columns = 0, rows = 0;
    ASSERT_TRUE(image->get_size(&columns, &rows));
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(image->get_frame_count(), 1);

    core::date_time when;
    ASSERT_TRUE(image->get_acquisition_date_time(when));
    EXPECT_EQ(when.year(), 2020);
    EXPECT_EQ(when.month(), 3);
    EXPECT_EQ(when.day(), 4);
    EXPECT_EQ(when.hour(), 10);
    EXPECT_EQ(when.minute(), 11);
    EXPECT_EQ(when.second(), 12);
    ASSERT_TRUE(image->get_content_date_time(when));
    EXPECT_EQ(when.year(), 2019);
    EXPECT_EQ(when.time_valid_flag(), 0); // no Content Time: the date alone

    double m[16];
    ASSERT_TRUE(image->get_geometry_matrix(m, 0));
    // The matrix is laid out with the row direction in elements 0 to 2, the column direction in 4
    // to 6, the normal in 8 to 10, the position 1, 2, 3 in 12 to 14, and 1 in element 15.
    const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(m[i], expected[i]) << "element " << i;
    // Mode 2 geometry is refused when no override is set.
    EXPECT_FALSE(image->get_geometry_matrix(m, 2));
}

TEST_F(info_test, missing_elements_read_as_absent)
{
    auto f = make_file("bare.dcm", {{DCM_SOPInstanceUID, "1.2.9"}}, {}, false);
    ASSERT_TRUE(f);
    auto image = image_of(f);
    // An absent Instance Number reads as the largest int, unlike the -1 of an image with no file
    // at all.
    EXPECT_EQ(image->get_instance_number(), 2147483647);
    EXPECT_EQ(image->get_slice_position(0), not_set);
    EXPECT_TRUE(image->get_modality().empty());
    core::date_time when;
    EXPECT_FALSE(image->get_acquisition_date_time(when));
    EXPECT_FALSE(image->get_content_date_time(when));
    double m[16];
    EXPECT_FALSE(image->get_geometry_matrix(m, 0));
    EXPECT_FALSE(image->get_geometry_matrix(m, 1));
    int columns = -1, rows = -1;
    // The size query still succeeds for this file and gives 0 by 0, and region info is still
    // built.
    ASSERT_TRUE(image->get_size(&columns, &rows));
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(image->get_frame_count(), 1);
    ASSERT_NE(image->get_region_info(), nullptr);
}

struct number_case
{
    const char* instance_number; // nullptr: absent
    const char* slice_location;
    int expected_instance;
    double expected_slice;
};

TEST_F(info_test, malformed_numbers_read_as_absent)
{
    // Leading and trailing blanks, a plus sign and exponents are accepted. Letters, trailing text,
    // a second value, an empty string, and values beyond the int or double range all read as
    // absent. INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // an int.
    const number_case cases[] = {
        {"42", "1.25", 42, 1.25},
        {" 42", " -0.5 ", 42, -0.5},
        {"+7", "+2e1", 7, 20.0},
        {"-2147483648", "1E-3", -2147483647 - 1, 0.001},
        {"abc", "abc", 2147483647, not_set},
        {"1\\2", "1\\2", 2147483647, not_set},
        {"12x", "1.5.2", 2147483647, not_set},
        {"99999999999", "1e999", 2147483647, not_set},
        {"", "", 2147483647, not_set},
    };
    int n = 0;
    for (const auto& c : cases) {
        element_values values;
        if (c.instance_number)
            values[DCM_InstanceNumber] = c.instance_number;
        if (c.slice_location)
            values[DCM_SliceLocation] = c.slice_location;
        auto f = make_file("numbers" + std::to_string(n++) + ".dcm", values);
        ASSERT_TRUE(f);
        auto image = image_of(f);
        EXPECT_EQ(image->get_instance_number(), c.expected_instance) << c.instance_number;
        EXPECT_EQ(image->get_slice_position(1), c.expected_slice) << c.slice_location;
    }
}

struct orientation_case
{
    const char* name;
    const char* position;
    const char* orientation;
    bool valid;
    double row[3];
    double column[3];
    double normal[3];
};

TEST_F(info_test, geometry_from_position_and_orientation)
{
    // Orientation holds the row direction and then the column direction, and the normal is their
    // cross product. For sagittal, (0,1,0) × (0,0,-1) = (-1,0,0); for coronal, (1,0,0) × (0,0,-1)
    // = (0,1,0). Fewer than three position values or six orientation values fail, extra values are
    // ignored, a zero row fails, and vectors of length 0.05 are refused while a row of length 2 is
    // normalised.
    const orientation_case cases[] = {
        {"axial", "1\\2\\3", "1\\0\\0\\0\\1\\0", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"sagittal", "0\\0\\0", "0\\1\\0\\0\\0\\-1", true, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
        {"coronal", "0\\0\\0", "1\\0\\0\\0\\0\\-1", true, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        // Not unit length and not orthogonal: normalised, the column rebuilt.
        {"skewed", "0\\0\\0", "2\\0\\0\\1\\1\\0", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"extra values are ignored", "5\\6\\7\\8", "1\\0\\0\\0\\1\\0\\9", true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"two position values", "1\\2", "1\\0\\0\\0\\1\\0", false, {}, {}, {}},
        {"five orientation values", "1\\2\\3", "1\\0\\0\\0\\1", false, {}, {}, {}},
        {"short vectors", "1\\2\\3", "0.05\\0\\0\\0\\0.05\\0", false, {}, {}, {}},
        {"zero row", "1\\2\\3", "0\\0\\0\\0\\1\\0", false, {}, {}, {}},
        {"malformed orientation", "1\\2\\3", "1\\0\\0\\0\\abc\\0", false, {}, {}, {}},
        {"malformed position", "1\\x\\3", "1\\0\\0\\0\\1\\0", false, {}, {}, {}},
        {"no position", nullptr, "1\\0\\0\\0\\1\\0", false, {}, {}, {}},
        {"no orientation", "1\\2\\3", nullptr, false, {}, {}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        element_values values;
        if (c.position)
            values[DCM_ImagePositionPatient] = c.position;
        if (c.orientation)
            values[DCM_ImageOrientationPatient] = c.orientation;
        auto f = make_file("orientation" + std::to_string(n++) + ".dcm", values);
        ASSERT_TRUE(f);
        auto image = image_of(f);
        double m[16];
        // Mode 1 reads the file's own geometry; the overrides test shows that it ignores any
        // override.
        ASSERT_EQ(image->get_geometry_matrix(m, 1), c.valid) << c.name;
        if (!c.valid)
            continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[i], c.row[i], 1e-12) << c.name;
            EXPECT_NEAR(m[4 + i], c.column[i], 1e-12) << c.name;
            EXPECT_NEAR(m[8 + i], c.normal[i], 1e-12) << c.name;
        }
        EXPECT_EQ(m[15], 1.0);
    }
}

TEST_F(info_test, position_goes_through_single_precision)
{
    auto f = make_file("float.dcm", {{DCM_ImagePositionPatient, "0.1\\-123.456\\1e-7"},
                                     {DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0"}});
    ASSERT_TRUE(f);
    auto image = image_of(f);
    double m[16];
    ASSERT_TRUE(image->get_geometry_matrix(m, 0));
    // Position values pass through float, so each element equals the float rounding of its text,
    // and 0.1 does not come back exactly.
    EXPECT_EQ(m[12], static_cast<double>(0.1f));
    EXPECT_EQ(m[13], static_cast<double>(-123.456f));
    EXPECT_EQ(m[14], static_cast<double>(1e-7f));
    EXPECT_NE(m[12], 0.1);
}

struct frame_case
{
    const char* syntax;         // empty: explicit little endian
    const char* frames;         // nullptr: absent
    int expected;
};

TEST_F(info_test, frame_counts)
{
    // Number of Frames is taken only from 1 to 49999; 50000, zero, negatives, letters and multiple
    // values fall back to 1. Each of the listed transfer syntaxes gives 1 whatever the element
    // says, including when it is absent.
    const frame_case cases[] = {
        {"", nullptr, 1},
        {"", "7", 7},
        {"", "49999", 49999},
        {"", "50000", 1},
        {"", "0", 1},
        {"", "-3", 1},
        {"", "abc", 1},
        {"", "1\\2", 1},
        {"1.2.840.10008.1.2.4.100", "20", 1},
        {"1.2.840.10008.1.2.4.101", "20", 1},
        {"1.2.840.10008.1.2.4.102", "20", 1},
        {"1.2.840.10008.1.2.4.103", "20", 1},
        {"1.2.840.10008.1.2.4.102", nullptr, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        element_values values;
        if (c.frames)
            values[DCM_NumberOfFrames] = c.frames;
        // A non-empty syntax marks the case as video, and make_file gets the negation as its
        // fourth argument.
        const bool video = c.syntax[0] != '\0';
        auto f = make_file("frames" + std::to_string(n++) + ".dcm", values, c.syntax, !video);
        ASSERT_TRUE(f);
        auto image = image_of(f);
        EXPECT_EQ(image->get_frame_count(), c.expected) << c.syntax << " " << (c.frames ? c.frames : "(none)");
    }
}

// The kind of modality values (which images share a window) is read with
// the information, once: later changes of the file's elements do not reach
// it until the information is read anew; without a file there is none.
TEST_F(info_test, the_kind_of_modality_values_is_read_once_with_the_information)
{
    auto f = make_file("pet.dcm", {{DCM_Modality, "PT"}, {DCM_RescaleSlope, "1.66"}, {DCM_RescaleIntercept, "0"}});
    ASSERT_TRUE(f);
    auto image = image_of(f);
    EXPECT_EQ(image->get_modality_output(), modality_output::non_negative);
    ASSERT_TRUE(f->set_raw_string(0x00281052, "DS", "-1024", 1)); // Rescale Intercept
    EXPECT_EQ(image->get_modality_output(), modality_output::non_negative);
    image->set_file(nullptr, 0, -1, -1, 0);
    EXPECT_EQ(image->get_modality_output(), modality_output::none);
    // Reading the information again with the last argument 1 picks up the new negative intercept,
    // so the kind becomes signed_values.
    image->set_file(f, 1, -1, -1, 1);
    EXPECT_EQ(image->get_modality_output(), modality_output::signed_values);
}

TEST_F(info_test, set_file_with_the_stored_file_changes_nothing)
{
    auto f = make_file("same.dcm", {{DCM_InstanceNumber, "3"}});
    ASSERT_TRUE(f);
    auto image = opened_image::create();
    image->set_file(f, 1, -1, -1, 1);
    // Passing the same file again changes nothing: the complete flag 0 and the size 10 by 10 are
    // ignored, so complete stays 1 and the columns stay at the file's 4.
    image->set_file(f, 0, 10, 10, 1);
    int complete = -1;
    EXPECT_EQ(image->get_file(&complete), f);
    EXPECT_EQ(complete, 1);
    int columns = 0;
    ASSERT_TRUE(image->get_size(&columns, nullptr));
    EXPECT_EQ(columns, 4);
}

TEST_F(info_test, an_empty_file_deletes_the_information)
{
    auto f = make_file("gone.dcm", {{DCM_InstanceNumber, "3"}, {DCM_Modality, "MR"}, {DCM_SliceLocation, "2"}});
    ASSERT_TRUE(f);
    auto image = image_of(f);
    ASSERT_EQ(image->get_instance_number(), 3);
    // A null file resets everything to the no-file defaults, including region info, and complete
    // takes the 0 that was passed.
    image->set_file(nullptr, 0, -1, -1, 0);
    int complete = -1;
    EXPECT_EQ(image->get_file(&complete), nullptr);
    EXPECT_EQ(complete, 0);
    EXPECT_EQ(image->get_instance_number(), -1);
    EXPECT_EQ(image->get_slice_position(0), not_set);
    EXPECT_TRUE(image->get_modality().empty());
    EXPECT_TRUE(image->get_sop_instance_uid().empty());
    EXPECT_FALSE(image->get_size(nullptr, nullptr));
    EXPECT_EQ(image->get_region_info(), nullptr);
}

TEST_F(info_test, a_new_file_without_force_keeps_the_information_and_resizes_the_regions)
{
    auto first = make_file("first.dcm", {{DCM_InstanceNumber, "1"}, {DCM_PixelSpacing, "0.5\\0.5"}});
    auto second = make_file("second.dcm", {{DCM_InstanceNumber, "2"}, {DCM_Columns, "8"}, {DCM_Rows, "6"}});
    ASSERT_TRUE(first && second);
    auto image = image_of(first);
    const auto regions = image->get_region_info();
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(regions->width, 4);
    EXPECT_EQ(regions->height, 3);

    // Last argument 0: the first file's information stays (instance number 1), but the given size
    // of 16 by 12 resizes the same region info object in place rather than replacing it.
    image->set_file(second, 0, 16, 12, 0);
    int complete = -1;
    EXPECT_EQ(image->get_file(&complete), second);
    EXPECT_EQ(complete, 0);
    EXPECT_EQ(image->get_instance_number(), 1);
    EXPECT_EQ(image->get_region_info(), regions);
    EXPECT_EQ(regions->width, 16);
    EXPECT_EQ(regions->height, 12);

    // Without a size, the information's own is taken again.
    image->set_file(first, 1, -1, -1, 0);
    EXPECT_EQ(regions->width, 4);
    EXPECT_EQ(regions->height, 3);

    // Last argument 1: the second file's information replaces the first, giving instance 2 and its
    // size of 8 by 6.
    image->set_file(second, 1, -1, -1, 1);
    EXPECT_EQ(image->get_instance_number(), 2);
    int columns = 0, rows = 0;
    ASSERT_TRUE(image->get_size(&columns, &rows));
    EXPECT_EQ(columns, 8);
    EXPECT_EQ(rows, 6);
}

// A decoded stream part gives the size to use; the shared file is only
// read, never written (other threads read it at the same time).
TEST_F(info_test, a_given_size_stands_for_columns_and_rows_without_writing_the_file)
{
    auto f = make_file("sized.dcm", {{DCM_PixelSpacing, "0.5\\0.25"}});
    ASSERT_TRUE(f);
    auto image = image_of(f, 40, 30);
    int columns = 0, rows = 0;
    ASSERT_TRUE(image->get_size(&columns, &rows));
    EXPECT_EQ(columns, 40);
    EXPECT_EQ(rows, 30);
    const auto info = image->get_region_info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 40);
    EXPECT_EQ(info->height, 30);
    ASSERT_EQ(info->regions.size(), 1u);
    // Region bounds run to size minus one, so 40 columns give max_x 39 and 30 rows give max_y 29.
    EXPECT_EQ(info->regions.front()->max_x, 39);
    EXPECT_EQ(info->regions.front()->max_y, 29);

    std::uint16_t value = 0;
    // The file's stored columns and rows still read 4 and 3.
    ASSERT_TRUE(f->get_uint16(0x00280011, value));
    EXPECT_EQ(value, 4);
    ASSERT_TRUE(f->get_uint16(0x00280010, value));
    EXPECT_EQ(value, 3);
}

TEST_F(info_test, scaled_regions)
{
    auto f = make_file("spacing.dcm", {{DCM_PixelSpacing, "0.5\\0.25"}});
    ASSERT_TRUE(f);
    auto image = image_of(f);
    const auto info = image->get_region_info();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->regions.size(), 1u);
    const auto own = info->regions.front();
    // The second spacing value gives delta_x (0.25 / 10 = 0.025) and the first gives delta_y (0.5
    // / 10 = 0.05).
    EXPECT_DOUBLE_EQ(own->delta_x, 0.025); // column spacing, centimetres
    EXPECT_DOUBLE_EQ(own->delta_y, 0.05);
    EXPECT_EQ(own->units_x, 3);

    opened_image::region_list out;
    // A target of the image's own size, 4 by 3, hands back the stored region object itself, not a
    // copy.
    image->get_scaled_regions(std::make_shared<fixed_size>(4, 3), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front(), own);

    out.clear();
    // Doubling the width to 8 halves delta_x to 0.0125 and scales max_x from 3 to 6. The height of
    // 3 is unchanged, so delta_y and max_y stay as they are.
    image->get_scaled_regions(std::make_shared<fixed_size>(8, 3), out);
    ASSERT_EQ(out.size(), 1u);
    const auto& wide = *out.front();
    EXPECT_NE(out.front(), own);
    EXPECT_DOUBLE_EQ(wide.delta_x, 0.0125);
    EXPECT_DOUBLE_EQ(wide.current_delta_x, 0.0125);
    EXPECT_DOUBLE_EQ(wide.delta_y, 0.05);
    EXPECT_EQ(wide.max_x, 2 * 4 - 2);
    EXPECT_EQ(wide.max_y, 2);
    EXPECT_EQ(wide.units_x, 3);
    EXPECT_EQ(wide.spatial_format, 1);
    EXPECT_EQ(wide.data_type, 0);

    out.clear();
    // Half the width and twice the height: delta_x goes from 0.025 to 0.05, delta_y from 0.05 to
    // 0.025, max_x from 3 to 1 (1.5 rounded down) and max_y from 2 to 4.
    image->get_scaled_regions(std::make_shared<fixed_size>(2, 6), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out.front()->delta_x, 0.05);
    EXPECT_DOUBLE_EQ(out.front()->delta_y, 0.025);
    EXPECT_EQ(out.front()->max_x, 1);
    EXPECT_EQ(out.front()->max_y, 4);

    out.clear();
    // A zero width, an unknown size, a null target and an image with no file each add nothing to
    // the list.
    image->get_scaled_regions(std::make_shared<fixed_size>(0, 3), out);
    image->get_scaled_regions(std::make_shared<fixed_size>(8, 6, false), out);
    image->get_scaled_regions(nullptr, out);
    EXPECT_TRUE(out.empty());
    opened_image::create()->get_scaled_regions(std::make_shared<fixed_size>(4, 3), out);
    EXPECT_TRUE(out.empty());
}

TEST_F(info_test, scaled_bounds_are_clamped_to_the_target)
{
    auto f = make_file("ultrasound.dcm", {}, {}, true, [](DcmDataset& data) {
        DcmItem* item = nullptr;
        ASSERT_TRUE(data.findOrCreateSequenceItem(DCM_SequenceOfUltrasoundRegions, item, -2).good());
        item->putAndInsertUint16(DCM_RegionSpatialFormat, 1);
        item->putAndInsertUint16(DCM_RegionDataType, 2);
        item->putAndInsertUint16(DCM_PhysicalUnitsXDirection, 3);
        item->putAndInsertUint16(DCM_PhysicalUnitsYDirection, 3);
        item->putAndInsertFloat64(DCM_PhysicalDeltaX, 0.01);
        item->putAndInsertFloat64(DCM_PhysicalDeltaY, 0.02);
        item->putAndInsertUint32(DCM_RegionLocationMinX0, 1);
        item->putAndInsertUint32(DCM_RegionLocationMinY0, 0);
        item->putAndInsertUint32(DCM_RegionLocationMaxX1, 10);
        item->putAndInsertUint32(DCM_RegionLocationMaxY1, 2);
    });
    ASSERT_TRUE(f);
    auto image = image_of(f);
    opened_image::region_list out;
    // The target of 8 by 6 against the 4 by 3 image scales both axes by 2, so min_x goes from 1 to
    // 2 and max_y from 2 to 4.
    image->get_scaled_regions(std::make_shared<fixed_size>(8, 6), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->min_x, 2);
    EXPECT_EQ(out.front()->max_x, 7); // floor(10 x 2) = 20, clamped to 8 - 1
    EXPECT_EQ(out.front()->max_y, 4);
    EXPECT_EQ(out.front()->spatial_format, 1);
    EXPECT_EQ(out.front()->data_type, 0); // copies take the creation values
}

TEST_F(info_test, calibration_replaces_a_region_under_the_lock)
{
    auto f = make_file("calibrate.dcm", {});
    ASSERT_TRUE(f);
    auto image = image_of(f);
    const auto info = image->get_region_info();
    ASSERT_EQ(info->regions.size(), 1u);
    const auto before = info->regions.front();
    const image_region copy_of_before = *before;

    // Calibration puts a new region object in place of the old one instead of editing it, so a
    // region pointer taken earlier keeps its old values while the bounds carry over.
    EXPECT_TRUE(image->set_region_calibration(0, 0.02, 0.03, 3, 3));
    const auto after = info->regions.front();
    EXPECT_NE(after, before);
    EXPECT_DOUBLE_EQ(after->delta_x, 0.02);
    EXPECT_DOUBLE_EQ(after->delta_y, 0.03);
    EXPECT_EQ(after->units_x, 3);
    EXPECT_EQ(after->units_y, 3);
    EXPECT_EQ(after->max_x, before->max_x);
    // The region handed out before is unchanged.
    EXPECT_TRUE(regions_equal(*before, copy_of_before));
    EXPECT_FALSE(regions_equal(*before, *after));
    EXPECT_TRUE(regions_equal(*after, *after));

    // With a single region, index 1 and index -1 are both out of range and fail.
    EXPECT_FALSE(image->set_region_calibration(1, 0.02, 0.03, 3, 3));
    EXPECT_FALSE(image->set_region_calibration(-1, 0.02, 0.03, 3, 3));
}

TEST_F(info_test, overrides)
{
    auto f = make_file("override.dcm", {{DCM_SliceLocation, "4"},
                                        {DCM_ImagePositionPatient, "0\\0\\0"},
                                        {DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0"}});
    ASSERT_TRUE(f);
    auto image = image_of(f);
    double m[16];
    const double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1};

    // Override on with slice 7.5 and no matrix: modes 0 and 2 give 7.5 while mode 1 keeps the
    // file's 4, and mode 2 geometry fails without an override matrix.
    image->set_override(1, 7.5, nullptr);
    EXPECT_EQ(image->get_slice_position(0), 7.5);
    EXPECT_EQ(image->get_slice_position(1), 4.0);
    EXPECT_EQ(image->get_slice_position(2), 7.5);
    EXPECT_FALSE(image->get_geometry_matrix(m, 2));

    // With a matrix, modes 0 and 2 give its position of 9 and mode 1 gives the file's 0.
    image->set_override(1, 7.5, shifted);
    ASSERT_TRUE(image->get_geometry_matrix(m, 0));
    EXPECT_EQ(m[12], 9.0);
    ASSERT_TRUE(image->get_geometry_matrix(m, 1));
    EXPECT_EQ(m[12], 0.0);
    ASSERT_TRUE(image->get_geometry_matrix(m, 2));
    EXPECT_EQ(m[12], 9.0);

    // A first argument of 0 turns the override off: mode 0 goes back to the file's values, and
    // mode 2 gives nothing even though a matrix is passed.
    image->set_override(0, 1.0, shifted);
    EXPECT_EQ(image->get_slice_position(0), 4.0);
    EXPECT_EQ(image->get_slice_position(2), not_set);
    EXPECT_FALSE(image->get_geometry_matrix(m, 2));
    ASSERT_TRUE(image->get_geometry_matrix(m, 0));
    EXPECT_EQ(m[12], 0.0);
}

TEST_F(info_test, create_image_decodes_a_frame_of_the_file)
{
    auto f = make_file("pixels.dcm", {});
    ASSERT_TRUE(f);
    auto image = opened_image::create();
    image->set_file(f, 0, -1, -1, 1);
    // Seeded with 9 so the check shows that a successful decode writes 0 into state; complete
    // comes back as the 0 given to set_file.
    operation_result result{9, 9, {}};
    int complete = -1;
    EXPECT_NE(image->create_image(0, &complete, &result), nullptr);
    EXPECT_EQ(result.state, 0);
    EXPECT_EQ(complete, 0);
}

TEST_F(info_test, pending_states_join_the_image_that_arrives_with_their_uid)
{
    auto series = opened_series::create();
    auto s1 = std::make_shared<image_state>(L"one", nullptr);
    auto s2 = std::make_shared<image_state>(L"two", nullptr);
    auto elsewhere = std::make_shared<image_state>(L"one", nullptr);
    // States wait under a SOP Instance UID until an image with that UID is given to the series.
    // Both of that image's lists then receive them in the order they were added, and their image
    // is set; states under another UID are left alone.
    series->add_pending_image_state(L"1.2.3", s1);
    series->add_pending_image_state(L"1.2.3", s2);
    series->add_pending_image_state(L"9.9", elsewhere);

    auto image = image_of(make_file("pending.dcm", {{DCM_SOPInstanceUID, "1.2.3"}}));
    series->set_image(image, 0, -1);
    for (int list : {0, 1})
        EXPECT_EQ(image->get_states(list), (std::list<std::shared_ptr<image_state>>{s1, s2})) << "list " << list;
    EXPECT_EQ(s1->get_image(), image);
    EXPECT_EQ(elsewhere->get_image(), nullptr);

    // The pending list stays until the download ends.
    auto again = image_of(make_file("pending2.dcm", {{DCM_SOPInstanceUID, "1.2.3"}}));
    // With the series status state at 8 the pending states remain, so a second image with the same
    // UID gets both of them again. After the state is set to 0, a third image gets none.
    series->set_status(operation_result{8, 0, {}});
    series->set_image(again, 1, -1);
    EXPECT_EQ(again->get_states(0).size(), 2u);

    series->set_status(operation_result{0, 0, {}});
    auto late = image_of(make_file("pending3.dcm", {{DCM_SOPInstanceUID, "1.2.3"}}));
    series->set_image(late, 2, -1);
    EXPECT_TRUE(late->get_states(0).empty());
    EXPECT_TRUE(late->get_states(1).empty());
}

} // namespace
} // namespace vemi::test
