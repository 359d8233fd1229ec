/*
 * Exercises the element interface of data sets and their sequence items. It covers raw string
 * reads keyed by value representation, date and time parsing and formatting, binary stores by
 * value representation, the create flag, item handles and their lifetime, character sets in items,
 * deletion, and the wide-string front ends. Each case takes fresh data sets from new_dataset, so
 * no state carries from one row to the next. Table rows pair an input with its expected outcome
 * and stream the input into failure messages. Items from get_sequence_item act as handles: once
 * their sequence or data set is gone, every operation on them fails.
 */
#include "dicom_test_support.h"

#include "core/values/date_time.h"
#include "core/runtime/status_codes.h"

#include <cstring>

namespace vemi::test {
namespace {

using dataset_test = dicom_test;

// Tags used below. The trailing notes give the value representation each has in the dictionary,
// which matters wherever a test stores or reads with a different one.
constexpr std::uint32_t tag_study_date = 0x00080020;  // DA
constexpr std::uint32_t tag_study_time = 0x00080030;  // TM
constexpr std::uint32_t tag_acquisition_matrix = 0x00181310; // US, 4 values
constexpr std::uint32_t tag_pixel_spacing = 0x00280030;      // DS
constexpr std::uint32_t tag_referenced_image_sequence = 0x00081140;
constexpr std::uint32_t tag_referenced_sop_instance = 0x00081155; // UI
constexpr std::uint32_t tag_icon_sequence = 0x00880200;
constexpr std::uint32_t tag_pixel_data = 0x7FE00010;
constexpr std::uint32_t tag_frame_time = 0x00181063;    // DS
constexpr std::uint32_t tag_simple_frame_list = 0x00081161; // UL

// Copies the object bytes of each value in order, so {512, 256} as uint16 gives four bytes in host
// byte order. set_value takes a byte count, which is why callers pass 4 for two US values.
template <typename T>
std::vector<std::uint8_t> machine_bytes(std::initializer_list<T> values)
{
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

TEST_F(dataset_test, raw_strings_by_value_representation)
{
    auto dataset = new_dataset();
    std::string out = "unchanged";
    // Reading an element that does not exist returns false and leaves the output string as it was.
    EXPECT_FALSE(dataset->get_raw_string(out, tag_acquisition_matrix, "US"));
    EXPECT_EQ(out, "unchanged");

    const auto values = machine_bytes<std::uint16_t>({512, 256});
    ASSERT_TRUE(dataset->set_value(tag_acquisition_matrix, "US", 4, values.data(), "", 1));
    struct row { const char* vr; const char* expected; };
    // Only the element's own VR gives every value joined by backslashes. Any other VR string,
    // including lower-case "us", "UN" or an unknown "XX", gives just the first value, 512.
    const row rows[] = {{"US", "512\\256"}, {"UN", "512"}, {"us", "512"}, {"XX", "512"}};
    for (const row& r : rows) {
        ASSERT_TRUE(dataset->get_raw_string(out, tag_acquisition_matrix, r.vr)) << r.vr;
        EXPECT_EQ(out, r.expected) << r.vr;
    }
}

TEST_F(dataset_test, dates_and_times_read_from_elements)
{
    struct date_row { const char* text; bool ok; int y, m, d; };
    // Dots and spaces around or inside the digits are accepted, while seven digits or an empty
    // text fail. "20201331" reports success but leaves the date fields at 0. Each row uses a new
    // date_time, so unset fields read 0.
    const date_row date_rows[] = {
        {"2020.01.31", true, 2020, 1, 31}, {" 20200131", true, 2020, 1, 31}, {"2020 0131 ", true, 2020, 1, 31},
        {"2020013", false, 0, 0, 0},       {"20201331", true, 0, 0, 0},       {"", false, 0, 0, 0},
    };
    for (const date_row& r : date_rows) {
        auto dataset = new_dataset();
        // The text goes in under "UN", and get_date is expected to parse it all the same.
        ASSERT_TRUE(dataset->set_raw_string(tag_study_date, "UN", r.text, 1));
        core::date_time value;
        EXPECT_EQ(dataset->get_date(tag_study_date, value), r.ok) << r.text;
        EXPECT_EQ(value.year(), r.y) << r.text;
        EXPECT_EQ(value.month(), r.m) << r.text;
        EXPECT_EQ(value.day(), r.d) << r.text;
    }

    struct time_row { const char* text; bool ok; int h, m, s, us; };
    // "1230" leaves seconds and fraction at 0, and colons are accepted. ".5" is half a second, so
    // 500000 µs, and seven fraction digits are cut to six (1234567 gives 123456). Hour 24 and a
    // letter fail.
    const time_row time_rows[] = {
        {"1230", true, 12, 30, 0, 0}, {"12:30:15.5", true, 12, 30, 15, 500000},
        {"123015.1234567", true, 12, 30, 15, 123456}, {"24", false, -1, -1, -1, -1},
        {"12A0", false, -1, -1, -1, -1},
    };
    for (const time_row& r : time_rows) {
        auto dataset = new_dataset();
        ASSERT_TRUE(dataset->set_raw_string(tag_study_time, "UN", r.text, 1));
        // The outputs start at -1 so the failing rows can check that get_time wrote none of them.
        std::int32_t h = -1, m = -1, s = -1, us = -1;
        EXPECT_EQ(dataset->get_time(tag_study_time, &h, &m, &s, &us), r.ok) << r.text;
        EXPECT_EQ(h, r.h) << r.text;
        EXPECT_EQ(m, r.m) << r.text;
        EXPECT_EQ(s, r.s) << r.text;
        EXPECT_EQ(us, r.us) << r.text;
    }

    // A hyphen splits a range and each end parses on its own: "20200110-20200120" gives days 10
    // and 20, and "0800-1700" gives hours 8 and 17.
    auto dataset = new_dataset();
    ASSERT_TRUE(dataset->set_raw_string(tag_study_date, "UN", "20200110-20200120", 1));
    ASSERT_TRUE(dataset->set_raw_string(tag_study_time, "UN", "0800-1700", 1));
    core::date_time from, to;
    EXPECT_TRUE(dataset->get_date_range(tag_study_date, from, to));
    EXPECT_EQ(from.day(), 10);
    EXPECT_EQ(to.day(), 20);
    dicom_time_value time_from, time_to;
    EXPECT_TRUE(dataset->get_time_range(tag_study_time, time_from, time_to));
    EXPECT_EQ(time_from.hours, 8);
    EXPECT_EQ(time_to.hours, 17);
    // A range read of a tag that was never set fails.
    EXPECT_FALSE(dataset->get_date_range(0x00080021, from, to));
}

TEST_F(dataset_test, date_and_time_setters_refuse_what_is_no_value)
{
    auto dataset = new_dataset();
    core::date_time unset;
    // A default date_time counts as no value: set_date returns false and stores nothing, not even
    // an empty element.
    EXPECT_FALSE(dataset->set_date(tag_study_date, unset, 1));
    std::string out;
    EXPECT_FALSE(dataset->get_raw_string(out, tag_study_date, "DA"));

    core::date_time date;
    date.set_date(2020, 1, 31);
    EXPECT_TRUE(dataset->set_date(tag_study_date, date, 1));
    ASSERT_TRUE(dataset->get_raw_string(out, tag_study_date, "DA"));
    // Dates are written as eight digits with no separators.
    EXPECT_EQ(out, "20200131");

    struct row { int h, m, s, us; bool ok; const char* expected; };
    // set_time always writes six fraction digits, so 25 µs becomes ".000025". Hour 24, minute or
    // second 60, 1000000 µs and a negative hour are refused and leave no element behind, which the
    // get_raw_string check against r.ok confirms.
    const row rows[] = {
        {12, 5, 7, 25, true, "120507.000025"}, {0, 0, 0, 0, true, "000000.000000"},
        {23, 59, 59, 999999, true, "235959.999999"}, {24, 0, 0, 0, false, nullptr},
        {12, 60, 0, 0, false, nullptr}, {12, 0, 60, 0, false, nullptr}, {12, 0, 0, 1000000, false, nullptr},
        {-1, 0, 0, 0, false, nullptr},
    };
    for (const row& r : rows) {
        auto times = new_dataset();
        EXPECT_EQ(times->set_time(tag_study_time, r.h, r.m, r.s, r.us, 1), r.ok) << r.h << ":" << r.m;
        std::string text;
        EXPECT_EQ(times->get_raw_string(text, tag_study_time, "TM"), r.ok);
        if (r.ok) {
            EXPECT_EQ(text, r.expected);
        }
    }
}

TEST_F(dataset_test, set_value_by_value_representation)
{
    // Six bytes holding three US values; each row passes its own byte count.
    const auto six = machine_bytes<std::uint16_t>({1, 2, 3});
    struct row
    {
        std::uint32_t tag;
        const char* vr;
        std::int32_t count;
        bool ok;
        const char* read_vr;
        const char* expected;
    };
    // With 6 bytes the row gets three values; with 5 the incomplete last value is dropped, giving
    // "1\\2". DS over binary bytes is accepted, but its text is not checked. OB over a US tag and
    // US over a UL tag are refused.
    const row rows[] = {
        {tag_acquisition_matrix, "US", 6, true, "US", "1\\2\\3"},
        {tag_acquisition_matrix, "US", 5, true, "US", "1\\2"},
        {tag_frame_time, "DS", 6, true, "DS", nullptr},
        {tag_acquisition_matrix, "OB", 6, false, "US", nullptr},
        {tag_simple_frame_list, "US", 6, false, "UL", nullptr}, // dictionary VR is UL
    };
    for (const row& r : rows) {
        auto dataset = new_dataset();
        EXPECT_EQ(dataset->set_value(r.tag, r.vr, r.count, six.data(), "", 1), r.ok) << r.vr << " " << r.count;
        std::string out;
        // Rows that succeed without an expected text are not read back, and rows that fail must
        // leave no element.
        if (r.expected) {
            ASSERT_TRUE(dataset->get_raw_string(out, r.tag, r.read_vr));
            EXPECT_EQ(out, r.expected);
        } else if (!r.ok) {
            EXPECT_FALSE(dataset->get_raw_string(out, r.tag, r.read_vr));
        }
    }

    // FL with 6 bytes: one value, the remainder dropped.
    auto dataset = new_dataset();
    const auto floats = machine_bytes<float>({2.5f, 9.0f});
    ASSERT_TRUE(dataset->set_value(0x00089459 /* FL */, "FL", 6, floats.data(), "", 1));
    std::string fl;
    ASSERT_TRUE(dataset->get_raw_string(fl, 0x00089459, "FL"));
    EXPECT_EQ(std::stod(fl), 2.5);
    EXPECT_EQ(fl.find('\\'), std::string::npos);
    // DS is text, so the bytes are the characters themselves and the count is the text length.
    ASSERT_TRUE(dataset->set_value(0x00180088 /* DS, text */, "DS", 3, reinterpret_cast<const std::uint8_t*>("1.5"),
                                   "", 1));
    std::string out;
    ASSERT_TRUE(dataset->get_raw_string(out, 0x00180088, "DS"));
    EXPECT_EQ(out, "1.5");
    ASSERT_TRUE(dataset->set_value(0x00460044 /* Pupil Size, FD */, "FD", 8,
                                   machine_bytes<double>({4.25}).data(), "", 1));
    ASSERT_TRUE(dataset->get_raw_string(out, 0x00460044, "FD"));
    EXPECT_EQ(std::stod(out), 4.25);
    ASSERT_TRUE(dataset->set_value(0x00289099 /* Largest Monochrome Pixel Value, US */, "US", 2,
                                   machine_bytes<std::uint16_t>({7}).data(), "", 1));
    std::uint16_t value = 0;
    EXPECT_TRUE(dataset->get_uint16(0x00289099, value));
    EXPECT_EQ(value, 7);
    // tag_rows comes from the support header; this checks the typed setter and getter as a pair.
    EXPECT_TRUE(dataset->set_uint16(tag_rows, 512, 1));
    EXPECT_TRUE(dataset->get_uint16(tag_rows, value));
    EXPECT_EQ(value, 512);
}

TEST_F(dataset_test, create_flag_zero_tests_the_level_it_stores_into)
{
    auto dataset = new_dataset();
    // With flag 0 nothing is created, so on an empty data set the store fails.
    EXPECT_FALSE(dataset->set_raw_string(tag_institution, "LO", "X", 0));
    auto item = dataset->get_sequence_item(tag_referenced_image_sequence, 1);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->set_raw_string(tag_referenced_sop_instance, "UI", "1.2.3", 1));
    // The tag exists only inside the item: nothing is created at the top level.
    EXPECT_FALSE(dataset->set_raw_string(tag_referenced_sop_instance, "UI", "9.9", 0));
    // set_value follows the same flag rule as set_raw_string.
    EXPECT_FALSE(dataset->set_value(tag_referenced_sop_instance, "UI", 3, reinterpret_cast<const std::uint8_t*>("9.9"),
                                    "", 0));
    std::string out;
    EXPECT_FALSE(dataset->get_raw_string(out, tag_referenced_sop_instance, "UI"));
    // Over an existing element of the same level it stores.
    EXPECT_TRUE(item->set_raw_string(tag_referenced_sop_instance, "UI", "1.2.4", 0));
    ASSERT_TRUE(item->get_raw_string(out, tag_referenced_sop_instance, "UI"));
    EXPECT_EQ(out, "1.2.4");
    // Once the top-level element exists, a store with flag 0 replaces it.
    EXPECT_TRUE(dataset->set_uint16(tag_rows, 1, 1));
    EXPECT_TRUE(dataset->set_uint16(tag_rows, 2, 0));
}

TEST_F(dataset_test, sequence_items)
{
    auto dataset = new_dataset();
    // While the sequence does not exist, neither index 0 nor index 2 yields an item, and index 1
    // then creates one.
    EXPECT_FALSE(dataset->get_sequence_item(tag_referenced_image_sequence, 0));
    EXPECT_FALSE(dataset->get_sequence_item(tag_referenced_image_sequence, 2));
    auto first = dataset->get_sequence_item(tag_referenced_image_sequence, 1);
    ASSERT_TRUE(first);
    auto again = dataset->get_sequence_item(tag_referenced_image_sequence, 2);
    ASSERT_TRUE(again);
    // Each call returns a new wrapper object, yet both wrappers here sit on one toolkit item, so a
    // store through one is read through the other.
    EXPECT_NE(first, again);
    EXPECT_EQ(first->get_toolkit_item(), again->get_toolkit_item());
    ASSERT_TRUE(first->set_raw_string(tag_referenced_sop_instance, "UI", "1.2.3", 1));
    std::string out;
    ASSERT_TRUE(again->get_raw_string(out, tag_referenced_sop_instance, "UI"));
    EXPECT_EQ(out, "1.2.3");

    // An item reports its owning data set. A data set from new_dataset has no file, and a
    // first-level item has no parent item.
    EXPECT_EQ(first->get_dataset(), dataset);
    EXPECT_FALSE(first->get_file());
    EXPECT_FALSE(first->get_parent());
    // A nested item's parent is the outer item, and it still reports the top-level data set.
    auto nested = first->get_sequence_item(tag_icon_sequence, 1);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->get_parent(), first);
    EXPECT_EQ(nested->get_dataset(), dataset);
    EXPECT_TRUE(nested->set_uint16(tag_rows, 64, 1));
    std::uint16_t rows = 0;
    EXPECT_TRUE(nested->get_uint16(tag_rows, rows));
    EXPECT_EQ(rows, 64);
}

TEST_F(dataset_test, items_of_a_removed_sequence_fail_instead_of_touching_freed_memory)
{
    auto dataset = new_dataset();
    auto item = dataset->get_sequence_item(tag_referenced_image_sequence, 1);
    ASSERT_TRUE(item);
    auto nested = item->get_sequence_item(tag_icon_sequence, 1);
    ASSERT_TRUE(nested);
    ASSERT_TRUE(item->set_raw_string(tag_referenced_sop_instance, "UI", "1.2.3", 1));

    // Removing the nested sequence invalidates only the nested item.
    EXPECT_TRUE(item->delete_element(tag_icon_sequence));
    std::uint16_t rows = 0;
    // The nested handle now fails both reads and writes instead of reaching the removed item.
    EXPECT_FALSE(nested->get_uint16(tag_rows, rows));
    EXPECT_FALSE(nested->set_uint16(tag_rows, 1, 1));
    std::string out;
    EXPECT_TRUE(item->get_raw_string(out, tag_referenced_sop_instance, "UI"));

    // Deleting the outer sequence leaves its item in the same state: every call fails, and
    // set_string returns GEN_ERR_TAG_INSERT.
    EXPECT_TRUE(dataset->delete_element(tag_referenced_image_sequence));
    EXPECT_FALSE(item->get_raw_string(out, tag_referenced_sop_instance, "UI"));
    EXPECT_FALSE(item->set_raw_string(tag_referenced_sop_instance, "UI", "1", 1));
    EXPECT_EQ(item->set_string(tag_institution, "LO", "x", L"DEFAULT"), GEN_ERR_TAG_INSERT);
    EXPECT_FALSE(item->get_sequence_item(tag_icon_sequence, 1));
    EXPECT_FALSE(item->delete_element(tag_referenced_sop_instance));
    EXPECT_FALSE(nested->remove_pixel_data());
}

TEST_F(dataset_test, items_outlived_by_nothing_fail_when_their_data_set_is_gone)
{
    auto dataset = new_dataset();
    auto item = dataset->get_sequence_item(tag_referenced_image_sequence, 1);
    ASSERT_TRUE(item);
    // After the reset the item no longer reaches its data set: get_dataset returns null and each
    // operation fails as for a removed sequence.
    dataset.reset();
    EXPECT_FALSE(item->get_dataset());
    EXPECT_FALSE(item->get_file());
    std::string out;
    EXPECT_FALSE(item->get_raw_string(out, tag_referenced_sop_instance, "UI"));
    EXPECT_EQ(item->set_string(tag_institution, "LO", "x", L"DEFAULT"), GEN_ERR_TAG_INSERT);
    EXPECT_FALSE(item->delete_element(tag_referenced_sop_instance));
    EXPECT_FALSE(item->remove_pixel_data());
    EXPECT_FALSE(item->get_sequence_item(tag_icon_sequence, 1));
}

TEST_F(dataset_test, text_stores_in_an_item_use_the_owner_character_set)
{
    auto dataset = new_dataset();
    auto item = dataset->get_sequence_item(tag_referenced_image_sequence, 1);
    ASSERT_TRUE(item);
    // set_string converts the UTF-8 input into the named character set and returns 0 on success.
    EXPECT_EQ(item->set_string(tag_institution, "LO", "\xc3\xa9", L"LATIN1"), 0);
    std::string out;
    ASSERT_TRUE(item->get_raw_string(out, tag_institution, "LO"));
    EXPECT_EQ(hex(out), hex("\x1b-A\xe9\x1b(B"));
    // The Specific Character Set is written on the owning data set, never on the item. Its first
    // value is empty and its second is the extended term of LATIN1.
    ASSERT_TRUE(dataset->get_raw_string(out, tag_charset, "CS"));
    EXPECT_EQ(out, "\\ISO 2022 IR 100");
    EXPECT_FALSE(item->get_raw_string(out, tag_charset, "CS"));
    std::wstring wide;
    // Given that character set string, the wide read decodes the stored bytes back to the original
    // character.
    ASSERT_TRUE(item->get_string_w(wide, tag_institution, L"LO", L"\\ISO 2022 IR 100"));
    EXPECT_EQ(wide, L"\u00e9");
}

TEST_F(dataset_test, deleting_elements_and_pixel_data)
{
    auto dataset = new_dataset();
    // Deleting an element that is absent still returns true.
    EXPECT_TRUE(dataset->delete_element(tag_institution));
    ASSERT_TRUE(dataset->set_raw_string(tag_institution, "LO", "X", 1));
    EXPECT_TRUE(dataset->delete_element(tag_institution));
    std::string out;
    EXPECT_FALSE(dataset->get_raw_string(out, tag_institution, "LO"));

    // Pixel data inside a sequence item is left alone.
    auto icon = dataset->get_sequence_item(tag_icon_sequence, 1);
    const auto pixels = machine_bytes<std::uint16_t>({1, 2});
    ASSERT_TRUE(icon->set_value(tag_pixel_data, "OW", 4, pixels.data(), "", 1));
    // remove_pixel_data works on its own level only: the icon item's pixel data survives the data
    // set's call and needs its own call.
    EXPECT_TRUE(dataset->remove_pixel_data());
    EXPECT_TRUE(icon->get_raw_string(out, tag_pixel_data, "OW"));
    ASSERT_TRUE(dataset->set_value(tag_pixel_data, "OW", 4, pixels.data(), "", 1));
    EXPECT_TRUE(dataset->remove_pixel_data());
    EXPECT_FALSE(dataset->get_raw_string(out, tag_pixel_data, "OW"));
    EXPECT_TRUE(icon->remove_pixel_data());
    EXPECT_FALSE(icon->get_raw_string(out, tag_pixel_data, "OW"));
}

TEST_F(dataset_test, wide_front_ends)
{
    auto dataset = new_dataset();
    EXPECT_EQ(dataset->set_string_w(tag_patient_name, L"PN", L"Smith^John", L"DEFAULT"), 0);
    std::wstring out;
    // An empty character set argument still reads plain ASCII text back unchanged.
    ASSERT_TRUE(dataset->get_string_w(out, tag_patient_name, L"PN", L""));
    EXPECT_EQ(out, L"Smith^John");
    const std::string ds = "0.5\\0.25";
    // The wide variant takes the VR and character set as wide strings; the count is the byte
    // length of the text.
    EXPECT_TRUE(dataset->set_value_w(tag_pixel_spacing, L"DS", static_cast<std::int32_t>(ds.size()),
                                     reinterpret_cast<const std::uint8_t*>(ds.data()), L"", 1));
    std::string raw;
    ASSERT_TRUE(dataset->get_raw_string(raw, tag_pixel_spacing, "DS"));
    EXPECT_EQ(raw, ds);
}

} // namespace
} // namespace vemi::test
