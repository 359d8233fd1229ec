// The records of a data reply: absent names, records of the asked kind and
// records of another kind.

#include "sources/reply_item.h"

#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

namespace vemi {
namespace {

TEST(reply_item, absent_names_are_no_fault_and_other_kinds_are)
{
    connection_response_base reply(-1);
    auto& values = reply.parameters();
    values.set_custom_value(L"patient", db::patient_base::create());
    values.set_custom_value(L"study", db::study_base::create());
    values.set_string(L"text", L"not a record");
    struct row
    {
        const wchar_t* name;
        int kind;
        bool found, bad;
    };
    const row rows[] = {
        {L"patient", 0, true, false}, {L"study", 1, true, false}, {L"series", 2, false, false},
        {L"study", 2, false, true},   {L"patient", 9, false, true}, {L"text", 0, false, true},
    };
    for (const row& r : rows) {
        bool bad = false;
        const auto item = decode_reply_item(values, r.name, r.kind, bad);
        EXPECT_EQ(item != nullptr, r.found) << r.kind;
        EXPECT_EQ(bad, r.bad) << r.kind;
        if (item)
            EXPECT_EQ(item->kind(), r.kind);
    }
    // A fault already gathered stays set.
    bool bad = true;
    EXPECT_TRUE(decode_reply_item(values, L"patient", 0, bad));
    EXPECT_TRUE(bad);
}

} // namespace
} // namespace vemi
