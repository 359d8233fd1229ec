// Secondary Capture and Hardcopy Grayscale files built by the manager,
// saved and read back with dcmdump.

#include "command_output.h"
#include "support/date_values.h"
#include "folder_test_support.h"
#include "dicom/data/dicom_file.h"
#include "dicom/media/hard_copy.h"
#include "dicom/media/secondary_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// dcmdump's view of a file: tag text "(gggg,eeee)" to the value part of its
// line ("[text]", "(no value available)", ...), top level only.
using dump_map = std::map<std::string, std::string>;

// Runs dcmdump on the saved file with stderr folded into stdout, so a dump that fails still
// reaches `whole` for failure messages. It then keeps one entry for each line that starts with a
// tag in column zero. Nested items are indented and never match, which limits the map to top-level
// elements; a tag seen twice keeps its last value.
dump_map dump_file(const fs::path& path, std::string* whole = nullptr)
{
    const std::string output = run("dcmdump -q -M +L " + path.string() + " 2>&1");
    if (whole)
        *whole = output;
    dump_map map;
    // Group 1 is the tag in lowercase as dcmdump prints it, hence keys such as "(0020,000d)".
    // Group 2 is the value up to the spaces before the '#' comment column. Example: "(0028,0010)
    // US 2    #   2, 1 Rows" gives key "(0028,0010)" and value "2". A UID that dcmdump shows by
    // name gives "=SecondaryCaptureImageStorage".
    static const std::regex line(R"(^(\([0-9a-f]{4},[0-9a-f]{4}\)) [A-Z]{2} (\[[^\]]*\]|\(no value available\)|=\S+|[^#]*?)\s+#)");
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // A last line without a newline still ends at the end of the output.
        if (end == std::string::npos)
            end = output.size();
        const std::string text = output.substr(start, end - start);
        std::smatch match;
        if (std::regex_search(text, match, line))
            map[match[1]] = match[2];
        // Steps over the newline; after the last line, start passes the size and the loop stops.
        start = end + 1;
    }
    return map;
}

// The text dcmdump prints for a zero-length element, so a match means the element is present but
// empty rather than absent.
constexpr const char* empty = "(no value available)";

class secondary_capture_test : public dicom_folder_test
{
protected:
    // Saves into the fixture's folder and dumps the result. The save is only EXPECTed, so after a
    // failed save the dump still runs and its output shows in the messages.
    dump_map save_and_dump(dicom_file& file, const char* name, std::string* whole = nullptr)
    {
        const fs::path path = m_folder / name;
        EXPECT_TRUE(file.save(path.wstring(), L"1.2.840.10008.1.2.1", 90, 0));
        return dump_file(path, whole);
    }
};

// A 4 x 2 8-bit MONOCHROME2 picture of `length` bytes (8 for a whole one),
// pixel n being n * 30.
dicom_pixel_data_info grey_picture(std::uint32_t length)
{
    dicom_pixel_data_info pixels;
    // The flags mark which groups of the fields below are filled in.
    pixels.flags = dicom_pixel_data_info::flag_bit_depths | dicom_pixel_data_info::flag_dimensions |
                   dicom_pixel_data_info::flag_photometric;
    pixels.columns = 4;
    pixels.rows = 2;
    pixels.photometric_interpretation = L"MONOCHROME2";
    pixels.bits_allocated = 8;
    pixels.bits_stored = 8;
    pixels.high_bit = 7;
    pixels.samples_per_pixel = 1;
    // One 8-bit sample per pixel makes a whole 4 x 2 picture 8 bytes; a smaller `length` leaves
    // the buffer short of that, which the refusal test relies on.
    pixels.pixel_data_length = length;
    pixels.pixel_data = std::make_unique<std::uint8_t[]>(length);
    // For eight bytes the values run 0, 30, ... 210, so each fits in a byte and no two are equal.
    for (std::uint32_t i = 0; i < length; ++i)
        pixels.pixel_data[i] = static_cast<std::uint8_t>(i * 30);
    return pixels;
}

bool is_uid(const std::string& value)
{
    // Accepts a dump value in brackets made of at least two dot-separated digit groups, e.g.
    // "[1.2.3]" but not "[1]". The 66 allows the 64-character UID limit plus the two brackets.
    return std::regex_match(value, std::regex(R"(\[[0-9]+(\.[0-9]+)+\])")) && value.size() <= 66;
}

TEST_F(secondary_capture_test, empty_record_gives_type2_elements_and_new_uids)
{
    dicom_secondary_capture_info info;
    // An all-default record with no source dataset and no pixels must still produce a file.
    auto file = manager().create_secondary_capture(info, nullptr, nullptr);
    ASSERT_TRUE(file);
    std::string whole;
    const dump_map dump = save_and_dump(*file, "empty.dcm", &whole);
    EXPECT_EQ(dump.at("(0008,0016)"), "=SecondaryCaptureImageStorage") << whole;
    // Type 2 attributes of every VR are present and empty, PN, LO and SH
    // included.
    for (const char* tag : {"(0010,0010)", "(0010,0020)", "(0010,0030)", "(0010,0032)", "(0010,0040)",
                            "(0008,0020)", "(0008,0030)", "(0008,0090)", "(0020,0010)", "(0008,0050)",
                            "(0020,0011)", "(0008,0021)", "(0008,0031)", "(0018,5100)", "(0020,0013)",
                            "(0020,0020)"}) {
        // ASSERT so that at() below cannot throw on a missing tag.
        ASSERT_TRUE(dump.count(tag)) << tag << "\n" << whole;
        EXPECT_EQ(dump.at(tag), empty) << tag;
    }
    // UIDs nobody gave are made, one per level.
    const std::string study = dump.at("(0020,000d)"), series = dump.at("(0020,000e)"),
                      instance = dump.at("(0008,0018)");
    for (const std::string& uid : {study, series, instance})
        EXPECT_TRUE(is_uid(uid)) << uid;
    EXPECT_NE(study, series);
    EXPECT_NE(series, instance);
    // The meta header's (0002,0003) must repeat the instance UID that was made for (0008,0018).
    EXPECT_EQ(dump.at("(0002,0003)"), instance);
    // Values given by nobody stay out.
    for (const char* tag : {"(0008,0060)", "(0008,1030)", "(0008,0064)", "(0008,0023)", "(0018,1012)"})
        EXPECT_FALSE(dump.count(tag)) << tag;
}

TEST_F(secondary_capture_test, record_values_and_source_copies)
{
    // The source holds three elements, and all three are named in tags_to_copy below.
    auto source = new_dataset();
    source->set_string_w(0x00100010, L"PN", L"Muller^Hans", L"", 1);
    source->set_string_w(0x00200037, L"DS", L"1\\0\\0\\0\\1\\0", L"", 1);
    source->set_string_w(0x00280030, L"DS", L"0.5\\0.5", L"", 1);

    dicom_secondary_capture_info info;
    info.charset_id = L"DEFAULT";
    info.patient_id = L"ID-7";
    info.patient_birth = make_date(1970, 5, 17);
    info.patient_sex = L"F";
    info.study_instance_uid = L"1.2.3.4";
    info.study_date_time = make_date(2024, 2, 29); // date only
    info.accession_number = L"ACC-1";
    info.modality = L"OT";
    info.series_number = L"12";
    // 13:45:07 appears as "134507.000000" in the series time checked below.
    info.series_date_time = make_date_time(2024, 2, 29, 13, 45, 7);
    info.conversion_type = L"WSD";
    info.patient_position = L"HFS";
    info.device_manufacturer = L"VEMI";
    info.instance_number = L"3";
    info.patient_orientation = L"L\\P";
    info.image_type = L"DERIVED\\SECONDARY";
    info.capture_date_time = make_date_time(2024, 3, 1, 8, 0, 1);
    // Each entry pairs a tag with its VR. The copied Image Orientation later keeps Patient
    // Orientation out of the file, although the record sets one, and the copied Pixel Spacing
    // appears as (0028,0030).
    info.tags_to_copy = {{0x00100010, L"PN"}, {0x00200037, L"DS"}, {0x00280030, L"DS"}};

    // A whole picture of 8 bytes, whose size the dump must show as 2 rows and 4 columns.
    dicom_pixel_data_info pixels = grey_picture(8);

    auto file = manager().create_secondary_capture(info, source, &pixels);
    ASSERT_TRUE(file);
    std::string whole;
    const dump_map dump = save_and_dump(*file, "full.dcm", &whole);
    struct expected_value
    {
        const char* tag;
        const char* value;
    };
    // Values as dcmdump shows them: bracketed strings, the empty marker, or bare numbers for the
    // binary Rows and Columns.
    constexpr expected_value expected[] = {
        {"(0010,0010)", "[Muller^Hans]"}, // copied, kept although the record has no name
        {"(0010,0020)", "[ID-7]"},
        {"(0010,0030)", "[19700517]"},
        {"(0010,0032)", "(no value available)"},
        {"(0010,0040)", "[F]"},
        {"(0020,000d)", "[1.2.3.4]"},
        {"(0008,0020)", "[20240229]"},
        {"(0008,0030)", "(no value available)"}, // a date without time
        {"(0008,0050)", "[ACC-1]"},
        {"(0008,0060)", "[OT]"},
        {"(0020,0011)", "[12]"},
        {"(0008,0021)", "[20240229]"},
        {"(0008,0031)", "[134507.000000]"},
        {"(0008,0064)", "[WSD]"},
        {"(0018,5100)", "[HFS]"},
        {"(0018,1016)", "[VEMI]"},
        {"(0020,0013)", "[3]"},
        {"(0008,0008)", "[DERIVED\\SECONDARY]"},
        {"(0018,1012)", "[20240301]"},
        {"(0018,1014)", "[080001.000000]"},
        {"(0028,0030)", "[0.5\\0.5]"},
        {"(0028,0010)", "2"},
        {"(0028,0011)", "4"},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(dump.count(e.tag)) << e.tag << "\n" << whole;
        EXPECT_EQ(dump.at(e.tag), e.value) << e.tag;
    }
    // Image Orientation (Patient) copied: Patient Orientation is not written.
    EXPECT_FALSE(dump.count("(0020,0020)")) << whole;
    // Pixel data must be present; its dump text is not compared.
    EXPECT_TRUE(dump.count("(7fe0,0010)"));
}

// A picture the file refuses fails the build: no capture without pixels is
// reported as made.  A sound picture of the same kind is taken.
TEST_F(secondary_capture_test, refused_pixels_fail_the_build)
{
    struct pixel_case
    {
        const char* name;
        std::uint32_t length; // bytes given for a 4 x 2 8-bit picture
        const wchar_t* syntax;
        bool made;
    };
    // Only the first case may build. The 5-byte buffer is 3 bytes short of 4 x 2 x 1, and the
    // third case's transfer syntax UID is one the file does not accept.
    constexpr pixel_case cases[] = {
        {"sound picture", 8, L"", true},
        {"bytes short of the picture", 5, L"", false},
        {"unknown transfer syntax", 8, L"1.2.3.4.5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dicom_secondary_capture_info info;
        info.modality = L"OT";
        dicom_pixel_data_info pixels = grey_picture(c.length);
        pixels.transfer_syntax = c.syntax;
        auto file = manager().create_secondary_capture(info, nullptr, &pixels);
        // A refused picture must make the whole build return null, not a file without pixels.
        EXPECT_EQ(file != nullptr, c.made);
        if (file) {
            // A file that was built must carry the pixel element that the picture supplied.
            EXPECT_TRUE(file->has_pixel_element());
        }
    }
}

TEST_F(secondary_capture_test, hard_copy_image)
{
    auto source = new_dataset();
    source->set_string_w(0x00100010, L"PN", L"Doe^Jane", L"", 1);
    source->set_string_w(0x00100020, L"LO", L"P-1", L"", 1);
    struct hc_case
    {
        const char* name;
        bool with_record;
        bool with_source;
    };
    // The empty case checks what the builder makes by itself; the second case passes all three
    // UIDs and copies the patient name and ID from the source.
    constexpr hc_case cases[] = {{"empty", false, false}, {"record and source", true, true}};
    for (const hc_case& c : cases) {
        SCOPED_TRACE(c.name);
        dicom_hard_copy_info info;
        if (c.with_record) {
            info.study_instance_uid = L"1.2.3";
            info.series_instance_uid = L"1.2.3.4";
            info.sop_instance_uid = L"1.2.3.4.5";
            info.series_number = L"7";
            info.content_date_time = make_date_time(2023, 12, 31, 23, 59, 58);
            info.device_manufacturer = L"Film Co";
            info.image_type = L"ORIGINAL\\PRIMARY";
            info.tags_to_copy = {{0x00100010, L"PN"}, {0x00100020, L"LO"}};
        }
        // Neither case passes pixels. The source is passed only together with the record, so
        // copied values can appear only in that case.
        auto file = manager().create_hard_copy_image(info, c.with_source ? source : nullptr, nullptr);
        ASSERT_TRUE(file);
        std::string whole;
        const dump_map dump = save_and_dump(*file, c.with_record ? "hc_full.dcm" : "hc_empty.dcm", &whole);
        // 1.2.840.10008.5.1.1.4, the class the printing side gives its film images.
        EXPECT_EQ(dump.at("(0008,0016)"), "=BasicGrayscaleImageBoxSOPClass") << whole;
        EXPECT_EQ(dump.at("(0008,0060)"), "[HC]");
        std::string version;
        // Read both from the object and from the saved meta header, so the object in memory and
        // the written file must carry the same implementation version name.
        EXPECT_TRUE(file->get_raw_string(version, 0x00020013, "SH"));
        EXPECT_EQ(version, "VEMI30");
        EXPECT_EQ(dump.at("(0002,0013)"), "[VEMI30]") << whole;
        // Valid UIDs are required in both cases: made when the record is empty, taken from it
        // otherwise.
        for (const char* tag : {"(0020,000d)", "(0020,000e)", "(0008,0018)"})
            EXPECT_TRUE(is_uid(dump.at(tag))) << tag;
        if (c.with_record) {
            EXPECT_EQ(dump.at("(0020,000d)"), "[1.2.3]");
            EXPECT_EQ(dump.at("(0020,000e)"), "[1.2.3.4]");
            EXPECT_EQ(dump.at("(0008,0018)"), "[1.2.3.4.5]");
            EXPECT_EQ(dump.at("(0020,0011)"), "[7]");
            EXPECT_EQ(dump.at("(0008,0023)"), "[20231231]");
            EXPECT_EQ(dump.at("(0008,0033)"), "[235958.000000]");
            EXPECT_EQ(dump.at("(0018,1017)"), "[Film Co]");
            EXPECT_EQ(dump.at("(0010,0010)"), "[Doe^Jane]");
            EXPECT_EQ(dump.at("(0010,0020)"), "[P-1]");
        } else {
            // With nothing given, these Type 2 elements must still be written, empty.
            for (const char* tag : {"(0010,0010)", "(0010,0020)", "(0010,0030)", "(0010,0040)", "(0008,0020)",
                                    "(0008,0030)", "(0008,0090)", "(0020,0010)", "(0008,0050)", "(0020,0011)",
                                    "(0020,0013)"}) {
                ASSERT_TRUE(dump.count(tag)) << tag << "\n" << whole;
                EXPECT_EQ(dump.at(tag), empty) << tag;
            }
        }
    }
}

} // namespace
} // namespace vemi::test
