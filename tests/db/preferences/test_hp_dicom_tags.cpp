/*
 * Checks hanging-protocol DICOM tag records and the criteria-list reader. Tags are created and
 * cloned in wide and narrow text, with the clone independent of its source; the reader is fed
 * lists whose counts are negative, zero, matching or larger than the data, and each case records
 * whether an error is reported, how many entries remain and whether the int32 after the list can
 * still be read.
 */
#include "byte_builder.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_dicom_tag_base.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;

TEST(hp_dicom_tags, create_and_clone)
{
    const auto tag = create_hp_dicom_tag<wchar_t>(0x00200013, L"[0020:0013] ", L"InstanceNumber", L"3");
    EXPECT_EQ(tag->tag, 0x00200013);
    EXPECT_EQ(tag->label, L"[0020:0013] ");
    EXPECT_EQ(tag->dictionary_name, L"InstanceNumber");
    EXPECT_EQ(tag->value, L"3");
    // The reserved field starts at 0 and is carried over by clone.
    EXPECT_EQ(tag->reserved, 0);

    tag->reserved = 5;
    const auto copy = tag->clone();
    ASSERT_NE(copy, tag);
    EXPECT_EQ(copy->tag, tag->tag);
    EXPECT_EQ(copy->label, tag->label);
    EXPECT_EQ(copy->dictionary_name, tag->dictionary_name);
    EXPECT_EQ(copy->value, tag->value);
    EXPECT_EQ(copy->reserved, 5);
    copy->value = L"4";
    EXPECT_EQ(tag->value, L"3");

    const auto narrow = create_hp_dicom_tag<char>(0x00080060, "l", "Modality", "CT");
    EXPECT_EQ(narrow->clone()->value, "CT");
}

struct list_case
{
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool error;
    std::size_t count;
    bool next_read; // the int32 7 after the list is still read
};

TEST(hp_dicom_tags, criteria_list_counts)
{
    const list_case cases[] = {
        {"negative count: an empty list", byte_builder().i32(-1).i32(7).bytes, false, 0, true},
        {"lowest count", byte_builder().i32(INT32_MIN).i32(7).bytes, false, 0, true},
        {"zero", byte_builder().i32(0).i32(7).bytes, false, 0, true},
        {"one", byte_builder().i32(1).text("MODALITY").text("CT").i32(0).i32(7).bytes, false, 1, true},
        {"count beyond the data", byte_builder().i32(2).text("MODALITY").text("CT").i32(0).bytes, true, 1, false},
        {"no count", byte_builder().bytes, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with an OLD entry and no expected count includes it, so the reader
        // empties the list before reading, even when no count is present.
        hp_criteria_list<wchar_t> list{hp_criteria_base<wchar_t>::create(L"OLD", L"")};
        auto blob = blob_of(c.bytes);
        int error = 0;
        read_hp_criteria_list<wchar_t>(*blob, list, -1, error);
        EXPECT_EQ(error != 0, c.error);
        EXPECT_EQ(list.size(), c.count);
        const std::int32_t next = blob->read_int32(error);
        EXPECT_EQ(c.next_read, !error && next == 7);
    }
}

} // namespace
