/*
 * Tests element access and picture replacement on a DICOM file object, checked against the toolkit
 * and against dcmdump. Reads and stores of group 0002 reach the file's meta header, while a data
 * set made by the manager has none. A store whose last argument is 0 only replaces an element that
 * already exists, even one inside a sequence item. set_pixel_data is checked for the attributes it
 * rewrites, for leaving the file as loaded when it fails, and for changing the transfer syntax.
 * The helpers turn saved files into comparable dcmdump text and read Pixel Data bytes straight
 * from the toolkit.
 */
#include "test_file_support.h"

#include "core/text/text_utils.h"
#include "dicom/data/dicom_element_ops.h"

#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <cstring>
#include <sstream>

namespace vemi::test {
namespace {

using file_elements_test = file_test;


// dcmdump's text of a file's data set without the meta header, the comment
// lines and the elements named in `skip`.
std::string dataset_dump(const std::string& path, std::initializer_list<const char*> skip)
{
    // The whole dump is read back line by line; only lines that pass the filters below reach the
    // result, each with its newline restored.
    std::istringstream in(run("dcmdump -q -Un +L '" + path + "'"));
    std::string out, line;
    while (std::getline(in, line)) {
        // Sequence and item lines tell the length encoding, which a save
        // chooses anew.
        if (line.empty() || line[0] == '#' || line.rfind("(0002,", 0) == 0 ||
            line.find("(Sequence with") != std::string::npos || line.find("(fffe,") != std::string::npos)
            continue;
        // A line is dropped when it begins with one of the tags in skip; rfind(tag, 0) == 0 tests
        // only the start of the line, so the same text found later in the line does not count.
        // With skip {"(0028,0008)"}, only lines starting with "(0028,0008)" go.
        bool skipped = false;
        for (const char* tag : skip)
            skipped = skipped || line.rfind(tag, 0) == 0;
        if (!skipped)
            out += line + "\n";
    }
    return out;
}

// The first line in which two dumps differ, empty when they are equal.
std::string first_difference(const std::string& a, const std::string& b)
{
    std::istringstream left(a), right(b);
    std::string l, r;
    // Both streams advance together, so the first mismatching pair of lines, or one dump ending
    // before the other, stops the loop; each side is cut to 120 characters to keep the failure
    // message short.
    while (true) {
        const bool more_left = static_cast<bool>(std::getline(left, l));
        const bool more_right = static_cast<bool>(std::getline(right, r));
        // Both dumps ended at the same time with no mismatch; the tests compare the result against
        // the empty string.
        if (!more_left && !more_right)
            return {};
        if (!more_left || !more_right || l != r)
            return "got: " + l.substr(0, 120) + "\nexpected: " + r.substr(0, 120);
    }
}

std::string pixel_bytes(dicom_file& file)
{
    // Only a file's toolkit object is a DcmFileFormat; for anything else, or when Pixel Data is
    // absent or cannot be read as bytes, the result is empty, so a comparison with real picture
    // bytes fails.
    auto* file_format = dynamic_cast<DcmFileFormat*>(file.get_toolkit_dataset());
    const Uint8* bytes = nullptr;
    unsigned long count = 0;
    if (!file_format || file_format->getDataset()->findAndGetUint8Array(DCM_PixelData, bytes, &count).bad())
        return {};
    // count is the byte length the toolkit reports, so zero bytes inside the pixels stay in the
    // string.
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

void fill(dicom_pixel_data_info& info, const std::string& bytes)
{
    // The info owns a fresh copy of the bytes, and pixel_data_length holds their count, e.g. 24
    // for a 4 × 2 picture with three samples.
    info.pixel_data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(info.pixel_data.get(), bytes.data(), bytes.size());
    info.pixel_data_length = static_cast<std::uint32_t>(bytes.size());
}

TEST_F(file_elements_test, group_two_reads_and_writes_the_meta_header)
{
    const std::string path = pydicom_file("CT_small.dcm");
    auto file = load(path);
    std::string value;
    // The Transfer Syntax UID comes from the file's meta header and must match what dcmdump prints
    // for it.
    ASSERT_TRUE(file->get_raw_string(value, 0x00020010, "UI"));
    EXPECT_EQ(value, dcmdump_value(path, "0002,0010"));
    ASSERT_TRUE(file->get_raw_string(value, 0x00080016, "UI")); // data set, not (0002,0002)
    EXPECT_EQ(value, dcmdump_value(path, "0008,0016"));

    // A plain data set from the manager has no meta header, so (0002,0010) is not found there even
    // after a SOP Class UID has been stored in it.
    auto dataset = m_app->m_manager->create_dataset();
    ASSERT_TRUE(dataset->set_raw_string(0x00080016, "UI", value, 1));
    EXPECT_FALSE(dataset->get_raw_string(value, 0x00020010, "UI"));

    // Replace-only stores look where the store goes.
    EXPECT_TRUE(file->set_raw_string(0x00020013, "SH", "VEMI_TEST", 0));
    ASSERT_TRUE(file->get_raw_string(value, 0x00020013, "SH"));
    EXPECT_EQ(value, "VEMI_TEST");
    // Once (0002,0013) is deleted, the same replace-only store fails because there is nothing left
    // to replace.
    EXPECT_TRUE(file->delete_element(0x00020013));
    EXPECT_FALSE(file->get_raw_string(value, 0x00020013, "SH"));
    EXPECT_FALSE(file->set_raw_string(0x00020013, "SH", "VEMI_TEST", 0));
    // Rows (0028,0010) exists in the loaded CT picture, so a replace-only store of 64 succeeds.
    EXPECT_TRUE(file->set_uint16(0x00280010, 64, 0));

    // The toolkit object of a file is its file format.
    EXPECT_NE(dynamic_cast<DcmFileFormat*>(file->get_toolkit_dataset()), nullptr);
}

TEST_F(file_elements_test, replace_only_store_finds_the_element_at_any_depth)
{
    // The item returned for (0008,1115) points back to the new file but has no data set object of
    // its own.
    auto file = new_file();
    auto item = file->get_sequence_item(0x00081115, 1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->get_file(), file);
    EXPECT_FALSE(item->get_dataset());
    ASSERT_TRUE(item->set_raw_string(0x0020000E, "UI", "1.2.3", 1));
    // The replace-only store on the file finds the element down in the sequence item and
    // overwrites it; the read below finds "1.2.4" the same way.
    EXPECT_TRUE(file->set_raw_string(0x0020000E, "UI", "1.2.4", 0));
    std::string value;
    ASSERT_TRUE(file->get_raw_string(value, 0x0020000E, "UI"));
    EXPECT_EQ(value, "1.2.4");
    // (0020,000D) was never stored anywhere in this new file, so a replace-only store of it is
    // refused.
    EXPECT_FALSE(file->set_raw_string(0x0020000D, "UI", "1.2.5", 0));
}

TEST_F(file_elements_test, colour_pictures_become_rgb_without_grey_attributes)
{
    auto file = load(pydicom_file("MR_small.dcm"));
    dicom_pixel_data_info info;
    info.flags = dicom_pixel_data_info::flag_photometric | dicom_pixel_data_info::flag_dimensions |
                 dicom_pixel_data_info::flag_rescale | dicom_pixel_data_info::flag_bit_depths;
    // A YBR_FULL picture is stored as RGB with 8 bits allocated and stored, high bit 7, three
    // samples and planar configuration 0, although bits_allocated says 16.
    info.photometric_interpretation = L"YBR_FULL";
    info.columns = 4;
    info.rows = 2;
    info.bits_allocated = 16;
    info.rescale_intercept = L"-1024";
    info.number_of_frames = 1;
    // 4 columns × 2 rows × 3 samples × 1 byte = 24 bytes, which must come back untouched.
    fill(info, std::string(4 * 2 * 3, '\x7f'));
    ASSERT_TRUE(file->set_pixel_data(info));

    const struct
    {
        std::uint32_t tag;
        std::uint16_t value;
    } numbers[] = {{0x00280100, 8}, {0x00280101, 8}, {0x00280102, 7}, {0x00280103, 0},
                   {0x00280002, 3}, {0x00280006, 0}, {0x00280011, 4}, {0x00280010, 2}, {0x00286010, 1}};
    for (const auto& n : numbers) {
        // Each read starts from 0xFFFF, which no expected value equals, so a read that writes
        // nothing cannot pass.
        std::uint16_t value = 0xFFFF;
        EXPECT_TRUE(file->get_uint16(n.tag, value)) << std::hex << n.tag;
        EXPECT_EQ(value, n.value) << std::hex << n.tag;
    }
    std::string text;
    ASSERT_TRUE(file->get_raw_string(text, 0x00280004, "CS"));
    EXPECT_EQ(text, "RGB");
    // Number of Frames is IS text, so it is read as a string.
    ASSERT_TRUE(file->get_raw_string(text, 0x00280008, "IS"));
    EXPECT_EQ(text, "1");
    // Window Center, Window Width, Rescale Intercept and Smallest/Largest Image Pixel Value must
    // all be absent from the colour picture, even though a rescale intercept was passed in.
    for (std::uint32_t removed : {0x00281050u, 0x00281051u, 0x00281052u, 0x00280106u, 0x00280107u})
        EXPECT_FALSE(file->get_raw_string(text, removed, "DS")) << std::hex << removed;
    EXPECT_EQ(pixel_bytes(*file), std::string(24, '\x7f'));
}

TEST_F(file_elements_test, grey_pictures_with_rescale_padding_and_palettes)
{
    auto file = load(pydicom_file("MR_small.dcm"));
    dicom_pixel_data_info info;
    info.flags = dicom_pixel_data_info::flag_photometric | dicom_pixel_data_info::flag_dimensions |
                 dicom_pixel_data_info::flag_rescale | dicom_pixel_data_info::flag_bit_depths |
                 dicom_pixel_data_info::flag_pixel_padding;
    // A one-sample palette picture keeps its grey attributes; the rescale strings are left empty
    // although flag_rescale is set.
    info.photometric_interpretation = L"PALETTE COLOR";
    info.columns = 2;
    info.rows = 2;
    info.bits_allocated = 8;
    info.bits_stored = 8;
    info.high_bit = 7;
    info.samples_per_pixel = 1;
    info.pixel_padding_value = L"65537"; // cut to 16 bits: 1
    info.number_of_frames = 1;
    // Three values separated by two backslashes make a full descriptor, found below as 256, 0 and
    // 16.
    info.red_palette_descriptor = L"256\\0\\16";
    info.green_palette_descriptor = L"256\\0"; // one separator: no green palette
    info.blue_palette_descriptor = L"256\\0\\16";
    // Green has data but only a two-value descriptor, and blue has a full descriptor but no data,
    // so red is the only palette written.
    info.red_palette_length = info.green_palette_length = 512;
    info.red_palette_data = std::make_unique<std::uint8_t[]>(512);
    info.green_palette_data = std::make_unique<std::uint8_t[]>(512);
    // No blue data: no blue palette either.
    fill(info, "\x01\x02\x03\x04");
    ASSERT_TRUE(file->set_pixel_data(info));

    // The first test shows a file's toolkit object is a DcmFileFormat, so it is cast directly to
    // reach the data set.
    auto* dataset = static_cast<DcmFileFormat*>(file->get_toolkit_dataset())->getDataset();
    const std::uint16_t red_descriptor[] = {256, 0, 16};
    for (unsigned n = 0; n < 3; ++n) {
        Uint16 value = 0;
        ASSERT_TRUE(dataset->findAndGetUint16(DCM_RedPaletteColorLookupTableDescriptor, value, n).good());
        EXPECT_EQ(value, red_descriptor[n]);
    }
    EXPECT_TRUE(dataset->tagExists(DCM_RedPaletteColorLookupTableData));
    EXPECT_FALSE(dataset->tagExists(DCM_GreenPaletteColorLookupTableDescriptor));
    EXPECT_FALSE(dataset->tagExists(DCM_BluePaletteColorLookupTableDescriptor));
    std::string text;
    ASSERT_TRUE(file->get_raw_string(text, 0x00281052, "DS"));
    EXPECT_EQ(text, "0"); // empty intercept
    ASSERT_TRUE(file->get_raw_string(text, 0x00281053, "DS"));
    EXPECT_EQ(text, "1"); // empty slope
    std::uint16_t padding = 0;
    ASSERT_TRUE(file->get_uint16(0x00280120, padding));
    EXPECT_EQ(padding, 1);
    EXPECT_TRUE(file->get_raw_string(text, 0x00281050, "DS")); // window kept for grey pictures
}

TEST_F(file_elements_test, a_failed_replacement_keeps_the_old_picture)
{
    struct row
    {
        const char* what;
        const wchar_t* syntax;
        std::uint16_t rows;
        std::size_t bytes;
    };
    // Each row is one way to make set_pixel_data fail on the 64 × 64 MR picture: a syntax UID with
    // no row in the syntax table, 100 bytes against 64 × 64 = 4096 pixels, and 8191 bytes in
    // explicit big endian, one fewer than the 8192 loaded.
    const row rows[] = {
        {"unknown syntax", L"1.2.840.10008.1.2.4.101", 2, 4},
        {"bytes short of rows x columns", L"", 64, 100},
        {"short in the new syntax", L"1.2.840.10008.1.2.2", 64, 8191},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = pydicom_file("MR_small.dcm");
        auto file = load(path);
        const std::string before = pixel_bytes(*file);
        // 64 rows × 64 columns × 2 bytes = 8192, the size the rows above are measured against.
        ASSERT_EQ(before.size(), 8192u);
        dicom_pixel_data_info info;
        info.transfer_syntax = r.syntax;
        info.flags = dicom_pixel_data_info::flag_dimensions | dicom_pixel_data_info::flag_photometric;
        // MONOCHROME1 differs from the loaded MONOCHROME2, so any change that stuck would show in
        // the check below.
        info.photometric_interpretation = L"MONOCHROME1";
        info.rows = r.rows;
        info.columns = 64;
        fill(info, std::string(r.bytes, '\x55'));
        EXPECT_FALSE(file->set_pixel_data(info));
        EXPECT_EQ(pixel_bytes(*file), before);
        std::uint16_t rows_now = 0;
        ASSERT_TRUE(file->get_uint16(tag_rows, rows_now));
        EXPECT_EQ(rows_now, 64);
        std::string text;
        ASSERT_TRUE(file->get_raw_string(text, 0x00280004, "CS"));
        EXPECT_EQ(text, "MONOCHROME2");
        ASSERT_TRUE(file->get_raw_string(text, 0x00020010, "UI"));
        EXPECT_EQ(text, dcmdump_value(path, "0002,0010"));
        // Saved as it stands, the file is the original one.
        const std::string saved = m_scratch.narrow("kept.dcm");
        ASSERT_TRUE(file->save(wide(saved), L"", 90, 0));
        // The saved file keeps the source's syntax, and with an empty skip list every data set
        // line must match.
        EXPECT_EQ(dcmdump_syntax(saved), dcmdump_syntax(path));
        EXPECT_EQ(first_difference(dataset_dump(saved, {}), dataset_dump(path, {})), "");
    }
}

TEST_F(file_elements_test, reread_in_another_syntax_keeps_every_value)
{
    const struct
    {
        const char* source;
        const wchar_t* syntax;
        const char* dcmdump_name;
    } rows[] = {
        {"MR_small.dcm", L"1.2.840.10008.1.2.2", "Big Endian Explicit"},
        {"MR_small.dcm", L"1.2.840.10008.1.2", "Little Endian Implicit"},
        {"MR_small_bigendian.dcm", L"1.2.840.10008.1.2.1", "Little Endian Explicit"},
        {"CT_small.dcm", L"1.2.840.10008.1.2.1.99", "Deflated Explicit VR Little Endian"},
    };
    // Each source gets its own Pixel Data back unchanged with only a new transfer syntax; the meta
    // header must name that syntax and a save must be written in it.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.dcmdump_name);
        const std::string path = pydicom_file(r.source);
        auto file = load(path);
        dicom_pixel_data_info info;
        info.transfer_syntax = r.syntax;
        info.number_of_frames = 1;
        // The bytes read from the file go back as they are, as one frame.
        fill(info, pixel_bytes(*file));
        ASSERT_TRUE(file->set_pixel_data(info));
        std::string uid;
        ASSERT_TRUE(file->get_raw_string(uid, 0x00020010, "UI"));
        EXPECT_EQ(from_utf8(uid), r.syntax);

        const std::string saved = m_scratch.narrow("reread.dcm");
        ASSERT_TRUE(file->save(wide(saved), L"", 90, 0));
        EXPECT_EQ(dcmdump_syntax(saved), r.dcmdump_name);
        // Number of Frames is left out of both dumps, and (0028,6010) out of the saved one, since
        // set_pixel_data writes both; every other line must agree.
        EXPECT_EQ(first_difference(dataset_dump(saved, {"(0028,0008)", "(0028,6010)"}),
                                   dataset_dump(path, {"(0028,0008)"})),
                  "");
    }
}

TEST_F(file_elements_test, ultrasound_regions_of_a_file_carry_their_own_bounds)
{
    auto file = new_file();
    ASSERT_TRUE(file->set_uint16(0x00280010, 480, 1));
    ASSERT_TRUE(file->set_uint16(0x00280011, 640, 1));
    // The regions are written with toolkit calls straight into the file's data set.
    auto* dataset = static_cast<DcmFileFormat*>(file->get_toolkit_dataset())->getDataset();
    auto add_region = [&](bool with_format, Uint32 min_x, Uint32 max_x) {
        DcmItem* item = nullptr;
        // Item number -2 makes the toolkit append a new item, so each call adds one region.
        ASSERT_TRUE(dataset->findOrCreateSequenceItem(DCM_SequenceOfUltrasoundRegions, item, -2).good());
        if (with_format)
            item->putAndInsertUint16(DCM_RegionSpatialFormat, 1);
        item->putAndInsertUint16(DCM_RegionDataType, 2);
        item->putAndInsertUint16(DCM_PhysicalUnitsXDirection, 3);
        item->putAndInsertUint16(DCM_PhysicalUnitsYDirection, 3);
        item->putAndInsertFloat64(DCM_PhysicalDeltaX, 0.01);
        item->putAndInsertFloat64(DCM_PhysicalDeltaY, 0.02);
        item->putAndInsertUint32(DCM_RegionLocationMinX0, min_x);
        item->putAndInsertUint32(DCM_RegionLocationMinY0, 10);
        item->putAndInsertUint32(DCM_RegionLocationMaxX1, max_x);
        item->putAndInsertUint32(DCM_RegionLocationMaxY1, 400);
    };
    add_region(true, 20, 300);
    add_region(false, 320, 600); // no spatial format: not a region of a file
    add_region(true, 320, 600);

    std::list<std::shared_ptr<image_region>> regions;
    // Only items with a Region Spatial Format become regions of a file, each with its own X bounds
    // and in sequence order, so 320..600 comes from the third item.
    file->get_image_geometry(regions);
    ASSERT_EQ(regions.size(), 2u);
    const std::int32_t expected_x[][2] = {{20, 300}, {320, 600}};
    int n = 0;
    for (const auto& region : regions) {
        EXPECT_EQ(region->spatial_format, 1);
        EXPECT_EQ(region->data_type, 2);
        EXPECT_EQ(region->units_x, 3);
        EXPECT_DOUBLE_EQ(region->delta_y, 0.02);
        EXPECT_EQ(region->min_x, expected_x[n][0]);
        EXPECT_EQ(region->max_x, expected_x[n][1]);
        EXPECT_EQ(region->min_y, 10);
        EXPECT_EQ(region->max_y, 400);
        ++n;
    }

    // The same data in a plain data set: three regions over the whole image.
    std::list<std::shared_ptr<image_region>> plain;
    // The same data set read through dicom_element_ops gives one record per item, including the
    // item without a format; the first spans the image, so max_x is 640 columns − 1 = 639.
    dicom_element_ops::get_image_geometry(*dataset, plain);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain.front()->max_x, 639);
}

} // namespace
} // namespace vemi::test
