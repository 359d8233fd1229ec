/*
 * Tests of session_info_base serialisation into a blob and back, its refusal of bad input, and
 * clone and equals. write and read both take version -1. A round trip keeps the id, the texts and
 * the properties. Read replaces both preference sets with what the blob carries, so a set that was
 * not written comes back null. Hand-built and truncated blobs check that read reports failure,
 * while fields it read before the failure stay.
 */
#include "core/values/blob.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "sources/folder/folder_session_info.h"
#include "sources/session_info_base.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

TEST(session_info, round_trip)
{
    session_info_base s;
    s.session_id = L"F123";
    // Every text slot is filled with a distinct value, so a swapped or dropped slot shows up in
    // the comparison.
    for (std::size_t i = 0; i < s.session_texts.size(); ++i)
        s.session_texts[i] = L"text " + std::to_wstring(i);
    s.properties.set_string(L"user", L"ünïcode");
    s.properties.set_int(L"limit", 7);
    s.second_preference_set = db::preference_set_base<wchar_t>::create();
    auto blob_ptr = core::blob::create();
    core::blob& blob = *blob_ptr;
    s.write(blob, -1);
    session_info_base back;
    back.first_preference_set = db::preference_set_base<wchar_t>::create(); // dropped by the read
    // ASSERT stops the test here, because the field checks below mean nothing after a failed read.
    ASSERT_TRUE(back.read(blob, -1));
    EXPECT_EQ(back.session_id, s.session_id);
    EXPECT_EQ(back.session_texts, s.session_texts);
    EXPECT_FALSE(back.properties.is_different(s.properties));
    // The written info had no first set, so the one placed here before the read is cleared.
    EXPECT_EQ(back.first_preference_set, nullptr);
    EXPECT_NE(back.second_preference_set, nullptr);
}

TEST(session_info, refuses_too_many_properties_and_short_buffers)
{
    auto blob_ptr = core::blob::create();
    core::blob& blob = *blob_ptr;
    // A hand-built form: the id, seven empty texts, then a property count of 1000001, which the
    // reader refuses.
    blob.write_wstring(L"id");
    for (int i = 0; i < 7; ++i)
        blob.write_wstring(L"");
    blob.write_int32(1000001);
    session_info_base back;
    EXPECT_FALSE(back.read(blob, -1));
    EXPECT_EQ(back.session_id, L"id"); // fields read before the failure stay

    auto negative_ptr = core::blob::create();
    core::blob& negative = *negative_ptr;
    negative.write_wstring(L"id");
    for (int i = 0; i < 7; ++i)
        negative.write_wstring(L"");
    // A negative count is refused as well.
    negative.write_int32(-1);
    EXPECT_FALSE(session_info_base().read(negative, -1));

    session_info_base full;
    full.properties.set_int(L"a", 1);
    auto whole_ptr = core::blob::create();
    core::blob& whole = *whole_ptr;
    full.write(whole, -1);
    // Every truncation of a valid form fails.
    for (std::uint32_t cut = 0; cut < whole.size(); ++cut) {
        auto part_ptr = core::blob::create();
    core::blob& part = *part_ptr;
        std::vector<std::uint8_t> bytes(whole.size());
        // The read position is rewound on each pass, because read_bytes advances it.
        whole.seek_read(0);
        int error = 0;
        whole.read_bytes(bytes.data(), whole.size(), error);
        part.write_bytes(bytes.data(), cut);
        EXPECT_FALSE(session_info_base().read(part, -1)) << cut;
    }
}

TEST(session_info, clone_and_equality)
{
    auto patient = db::patient_base::create();
    // A folder session info built from an id and a list holding one patient.
    folder_session_info folder(L"F1", {patient});
    auto copy = folder.clone();
    // The clone is a plain session_info_base, yet it still compares equal to the folder info,
    // because equals does not look at the patient list.
    EXPECT_EQ(dynamic_cast<folder_session_info*>(copy.get()), nullptr) << "the patient list is never cloned";
    EXPECT_TRUE(folder.equals(*copy));
    auto blob_ptr = core::blob::create();
    core::blob& blob = *blob_ptr;
    folder.write(blob, -1);
    session_info_base back;
    ASSERT_TRUE(back.read(blob, -1));
    // The blob form also loses the patient list, so the plain info read back equals the folder
    // info.
    EXPECT_TRUE(back.equals(folder));

    session_info_base a, b;
    a.first_preference_set = db::preference_set_base<wchar_t>::create();
    b.first_preference_set = db::preference_set_base<wchar_t>::create();
    // Two distinct sets make the infos unequal even though both sets are freshly created.
    EXPECT_FALSE(a.equals(b)) << "sets compare as references";
    // The clone does not hold the same set pointer as a, so a differs from its own clone but
    // equals itself.
    EXPECT_FALSE(a.equals(*a.clone()));
    EXPECT_TRUE(a.equals(a));
}

} // namespace
} // namespace vemi::test
