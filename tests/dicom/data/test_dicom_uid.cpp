/*
 * Checks UID generation. format_dicom_uid lays out given parts after dicom_uid_root within the
 * 64-character limit, and the manager's create_uid gives distinct valid UIDs even in a tight loop.
 * is_valid_uid enforces the UID syntax and names the offending component when it fails. The
 * manager tests also check that the kind argument and the node id appear in the expected
 * positions.
 */
#include "dicom_test_support.h"

#include "dicom/data/dicom_uid.h"

#include <unordered_set>

namespace vemi::test {
namespace {

// The layout rules of a UID: digits and dots only, at most 64 characters,
// no empty component, no component with a leading zero (a lone 0 is one).
::testing::AssertionResult is_valid_uid(const std::string& uid)
{
    if (uid.empty() || uid.size() > 64)
        return ::testing::AssertionFailure() << "length " << uid.size() << ": " << uid;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = uid.find('.', start);
        // For the last component, dot is npos, so substr runs to the end of the string.
        const std::string component = uid.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // A lone 0 passes, because the leading-zero check applies only to components longer than
        // one digit.
        if (component.empty() || component.find_first_not_of("0123456789") != std::string::npos ||
            (component.size() > 1 && component[0] == '0'))
            return ::testing::AssertionFailure() << "component '" << component << "' of " << uid;
        if (dot == std::string::npos)
            return ::testing::AssertionSuccess();
        start = dot + 1;
    }
}

TEST(dicom_uid, layout_of_formatted_parts)
{
    struct row { dicom_uid_parts parts; const char* expected; };
    const std::string root(dicom_uid_root);
    // Going by the rows, kind 0 becomes 1 and 3 becomes 4, but 7 becomes 5. The date 2001-01-05
    // becomes "10105" with its leading zero dropped, and the time 0:0:0 becomes "0". 12345678
    // keeps its last seven digits, "2345678".
    const row rows[] = {
        {{0, 123, 2031, 12, 31, 9, 5, 7, 42, 1000, 5}, ".1.123.311231.90507.42.1000.5"},
        {{7, 123, 2001, 1, 5, 0, 0, 0, 0, 1, 0}, ".5.123.10105.0.0.1.0"},
        {{3, 0, 2026, 1, 1, 23, 59, 59, 999999, 4194304, 12345678}, ".4.0.260101.235959.999999.4194304.2345678"},
    };
    for (const row& r : rows) {
        const std::string uid = format_dicom_uid(r.parts);
        EXPECT_EQ(uid, root + r.expected);
        EXPECT_TRUE(is_valid_uid(uid));
    }
    // The longest parts still fit 64 characters.
    const dicom_uid_parts longest{4, 4294967295u, 2099, 12, 31, 23, 59, 59, 999999, 9999999, 9999999};
    const std::string uid = format_dicom_uid(longest);
    EXPECT_EQ(uid.size(), 64u);
    EXPECT_TRUE(is_valid_uid(uid));
}

TEST(dicom_uid, root_is_fourteen_digits_and_dots)
{
    EXPECT_EQ(dicom_uid_root.size(), 14u);
    EXPECT_TRUE(is_valid_uid(std::string(dicom_uid_root)));
}

using dicom_uid_manager_test = dicom_test;

TEST_F(dicom_uid_manager_test, a_tight_loop_gives_unique_valid_uids)
{
    // Cycles kinds 0 to 5 over 100000 UIDs, so any repeat within this run fails the test.
    constexpr int count = 100000;
    std::unordered_set<std::string> seen;
    seen.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::string uid;
        manager().create_uid(static_cast<std::uint32_t>(i % 6), uid);
        ASSERT_TRUE(is_valid_uid(uid));
        ASSERT_TRUE(seen.insert(uid).second) << "repeated: " << uid;
    }
    std::string uid;
    manager().create_uid(7, uid);
    EXPECT_EQ(uid.substr(0, dicom_uid_root.size() + 3), std::string(dicom_uid_root) + ".5.");
    // The node id is the component right after the kind component.
    const std::string node = ".5." + std::to_string(dicom_uid_node_id()) + ".";
    EXPECT_EQ(uid.compare(dicom_uid_root.size(), node.size(), node), 0) << uid;

    std::wstring wide;
    manager().create_uid_w(1, wide);
    EXPECT_TRUE(is_valid_uid(std::string(wide.begin(), wide.end())));
    // With kind 1, ".2." starts right after the root.
    EXPECT_EQ(wide.find(L".2."), dicom_uid_root.size());
}

} // namespace
} // namespace vemi::test
