// The tag picker's model: its group list, the tags of a group, the choice.

#include "dicom/tags/dicom_tag_picker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vemi::test {
namespace {

TEST(tag_picker, opening_state)
{
    dicom_tag_picker picker;
    // Before open there is no group, shown as -1. Open selects the first group row, 0002.
    EXPECT_EQ(picker.current_group(), -1);
    picker.open();
    EXPECT_EQ(picker.get_group_number_text(0), L"[0002]");
    EXPECT_EQ(picker.get_group_title_text(0), L"File Meta Elements");
    EXPECT_EQ(picker.current_group(), 0x0002);
    ASSERT_EQ(picker.get_tag_row_count(), 10);
    EXPECT_EQ(picker.get_tag_text(0), L"[0002:0000]");
    EXPECT_EQ(picker.get_name_text(0), L"Group Length");
    EXPECT_EQ(picker.get_tag_text(9), L"[0002:0102]");
    EXPECT_EQ(picker.get_name_text(9), L"Private Information");
    for (int row = 1; row < picker.get_tag_row_count(); ++row)
        EXPECT_LT(picker.elements()[row - 1], picker.elements()[row]);
    // Rows outside 0 to count-1 answer an empty text instead of failing.
    EXPECT_EQ(picker.get_tag_text(10), L"");
    EXPECT_EQ(picker.get_name_text(-1), L"");

    // OK without a selected row does nothing.
    EXPECT_FALSE(picker.choose_tag(-1));
    EXPECT_FALSE(picker.choose_tag(10));
    EXPECT_EQ(picker.has_choice(), 0);
    EXPECT_EQ(picker.chosen_name(), L"");
}

TEST(tag_picker, group_table)
{
    // 37 groups. The dictionary's 43 less 5000, 5200, 6000, 7FE0, FFFC and FFFE give 37.
    constexpr std::int32_t groups[] = {0x0002, 0x0004, 0x0008, 0x0010, 0x0018, 0x0020, 0x0028, 0x0032,
                                       0x0038, 0x003A, 0x0040, 0x0050, 0x0054, 0x0060, 0x0070, 0x0088,
                                       0x0100, 0x2000, 0x2010, 0x2020, 0x2030, 0x2040, 0x2050, 0x2100,
                                       0x2110, 0x2120, 0x2130, 0x3002, 0x3004, 0x3006, 0x3008, 0x300A,
                                       0x300C, 0x300E, 0x4000, 0x4008, 0x5400};
    // Ties the expected table to the picker's row count at compile time.
    static_assert(std::size(groups) == dicom_tag_picker::group_row_count);
    dicom_tag_picker picker;
    picker.open();
    int titled = 0;
    for (int row = 0; row < dicom_tag_picker::group_row_count; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(tag_group_of_picker_row(row), groups[row]);
        titled += picker.get_group_title_text(row).empty() ? 0 : 1;
        picker.select_group(row);
        EXPECT_EQ(picker.current_group(), groups[row]);
        EXPECT_GE(picker.get_tag_row_count(), 2); // 2030 and 4000 list exactly two
    }
    EXPECT_EQ(titled, dicom_tag_picker::group_row_count) << "every group of the picker has its name";
    EXPECT_EQ(picker.get_group_number_text(36), L"[5400]");
    // Rows before the start, just past the end and far past it all map to no group.
    for (int row : {-1, 37, 1000}) {
        EXPECT_EQ(tag_group_of_picker_row(row), -1);
        EXPECT_EQ(picker.get_group_number_text(row), L"");
        EXPECT_EQ(picker.get_group_title_text(row), L"");
    }
    // A row outside the list leaves no group and no tags.
    picker.select_group(37);
    EXPECT_EQ(picker.current_group(), -1);
    EXPECT_EQ(picker.get_tag_row_count(), 0);
}

TEST(tag_picker, group_0020_and_a_choice)
{
    dicom_tag_picker picker;
    picker.open();
    picker.select_group(5);
    ASSERT_EQ(picker.current_group(), 0x0020);
    // 53 single entries plus the 256 rows of the 3100-31FF range.
    ASSERT_EQ(picker.get_tag_row_count(), 309);
    int source_image_ids = 0;
    for (int row = 0; row < picker.get_tag_row_count(); ++row) {
        const std::int32_t element = picker.elements()[row];
        if (element >= 0x3100 && element <= 0x31FF) {
            EXPECT_EQ(picker.get_name_text(row), L"Source Image IDs");
            ++source_image_ids;
        }
    }
    EXPECT_EQ(source_image_ids, 256);

    picker.select_group(3);
    ASSERT_EQ(picker.get_tag_text(0), L"[0010:0010]");
    EXPECT_TRUE(picker.choose_tag(0));
    EXPECT_EQ(picker.has_choice(), 1);
    // Group and element packed as group << 16 | element: (0010,0010) gives 0x00100010.
    EXPECT_EQ(picker.chosen_tag(), 0x00100010u);
    EXPECT_EQ(picker.chosen_name(), L"Patient's Name");
}

struct hex_case
{
    const wchar_t* text;
    std::int32_t value;
};

// Upper and lower case hex digits both parse. Texts of the wrong length, here 5, 0 and 9
// characters, give -1.
constexpr hex_case hex_cases[] = {
    {L"00000028", 40},
    {L"0000300a", 0x300A},
    {L"0000300A", 0x300A},
    {L"0000G0X8", 8},
    {L"12345", -1},
    {L"", -1},
    {L"000000280", -1},
    {L"FFFFFFFF", -1},
    {L"00100010", 0x00100010},
    {L"7fe00010", 0x7FE00010},
};

TEST(tag_picker, parse_hex_tag)
{
    for (const auto& c : hex_cases)
        EXPECT_EQ(parse_hex_tag(c.text), c.value) << std::wstring(c.text).size();
}

} // namespace
} // namespace vemi::test
