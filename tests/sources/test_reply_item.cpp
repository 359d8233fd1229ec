// The records of a data reply: absent names, records of the asked kind and
// records of another kind.

#include "sources/reply_item.h"

#include "db/items/records.h"
#include "db/items/report_base.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vemi {
namespace {

TEST(reply_item, absent_names_are_no_fault_and_other_kinds_are)
{
    // The reply's parameter map is the only part the decoder reads here; the six entries hold five
    // records of different kinds and one plain string.
    connection_response_base reply(-1);
    auto& values = reply.parameters();
    values.set_custom_value(L"patient", db::patient_base::create());
    values.set_custom_value(L"study", db::study_base::create());
    // A string under "text" is not a record, so asking for it as any kind raises the fault flag.
    values.set_string(L"text", L"not a record");
    values.set_custom_value(L"series 1", db::series_base::create());
    values.set_custom_value(L"image 1", db::image_base::create());
    values.set_custom_value(L"report 1", db::report_base::create());
    // Each row gives a key, the kind asked for, whether a record should come back and whether the
    // fault flag should end up raised.
    struct row
    {
        const wchar_t* name;
        int kind;
        bool found, bad;
    };
    // Row results: a missing key ("series") gives null with no fault, while a present key holding
    // another kind or a non-record gives null and a fault. For example, "study" asked as kind 2
    // gives null and bad becomes true. The found rows show that patient, study, series, image and
    // report records report kinds 0, 1, 2, 3 and 9.
    const row rows[] = {
        {L"patient", 0, true, false}, {L"study", 1, true, false}, {L"series", 2, false, false},
        {L"study", 2, false, true},   {L"patient", 9, false, true}, {L"text", 0, false, true},
        {L"series 1", 2, true, false}, {L"image 1", 3, true, false}, {L"report 1", 9, true, false},
        {L"image 1", 2, false, true},  {L"series 1", 3, false, true}, {L"report 1", 0, false, true},
    };
    for (const row& r : rows) {
        // The flag is reset for each row, so a fault from one row never shows up in the next.
        bool bad = false;
        const auto item = decode_reply_item(values, r.name, r.kind, bad);
        EXPECT_EQ(item != nullptr, r.found) << r.kind;
        EXPECT_EQ(bad, r.bad) << r.kind;
        if (item) {
            EXPECT_EQ(item->kind(), r.kind);
        }
    }
    // A fault already gathered stays set.
    bool bad = true;
    // The flag only gathers faults: a decode that succeeds does not clear a true flag.
    EXPECT_TRUE(decode_reply_item(values, L"patient", 0, bad));
    EXPECT_TRUE(bad);
}

// Fetching a run of replies' values ahead reads maps of every shape (records,
// other values, none, a missing map) and leaves each reply decoding to the
// very records it holds.
TEST(reply_item, fetching_ahead_leaves_the_records_as_they_are)
{
    std::vector<std::unique_ptr<connection_response_base>> replies;
    std::vector<std::shared_ptr<db::item_base<wchar_t>>> patients, studies;
    std::vector<const property_map_base<wchar_t>*> values;
    // Forty replies of mixed shape. The eight with i % 5 == 4 hold no records, every third also
    // holds a "source" string, and reply 17 is passed as a null map.
    for (int i = 0; i < 40; ++i) {
        auto reply = std::make_unique<connection_response_base>(-1);
        auto& v = reply->parameters();
        std::shared_ptr<db::item_base<wchar_t>> patient, study;
        if (i % 5 != 4) {
            patient = db::patient_base::create();
            study = db::study_base::create();
            v.set_custom_value(L"patient", patient);
            v.set_custom_value(L"study", study);
        }
        if (i % 3 == 0)
            v.set_string(L"source", L"S" + std::to_wstring(i));
        patients.push_back(patient);
        studies.push_back(study);
        // Reply 17 keeps its records (17 % 5 is 2), but its map pointer is null, so the checks
        // below skip it.
        values.push_back(i == 17 ? nullptr : &v);
        replies.push_back(std::move(reply));
    }
    // The start index runs up to values.size() inclusive, so a call with an index one past the
    // last entry is made too.
    for (std::size_t i = 0; i <= values.size(); ++i)
        fetch_reply_values_ahead(values, i);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i])
            continue;
        bool bad = false;
        // For the replies without records, patients[i] is null, so the decoder must return null
        // without a fault, as it does for an absent name.
        EXPECT_EQ(decode_reply_item(*values[i], L"patient", 0, bad), patients[i]) << i;
        EXPECT_EQ(decode_reply_item(*values[i], L"study", 1, bad), studies[i]) << i;
        // The same flag is shared by both decodes, so it stays false only if neither call reports
        // a fault.
        EXPECT_FALSE(bad) << i;
    }
}

} // namespace
} // namespace vemi
