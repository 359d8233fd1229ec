/*
 * Tests for the binary form of report records and report template records. A freshly created
 * record must write exactly the bytes that a byte_builder lays out by hand, in native and in
 * swapped byte order. Those bytes must also read back through read_entity_record as the right
 * record type. Further cases round-trip set values, show how a field mask limits which groups are
 * written and copied, and read named fields out of groups that a header's mask selects.
 */
#include "byte_builder.h"
#include "db/items/records.h"
#include "db/items/report_base.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;

TEST(reports, new_items_golden_bytes)
{
    // Each check runs once per byte order; written and blob_of take the same flag, so the
    // builder's bytes and the record's bytes are compared in the same order.
    for (bool swapped : {false, true}) {
        byte_builder report(swapped);
        // Type 9 header with mask -1, so every group is written; each unset integer of a new
        // report is -1 and each text is empty.
        report.header(9, "", "", "", -1).u8(0xFF).text("").text("").text("").text("").text("").i64(-1);
        report.i32(-1).text("").text("").i64(-1);
        // A new report holds four unset dates in a row between the integer fields and the last
        // texts.
        report.unset_date();
        report.unset_date();
        report.unset_date();
        report.unset_date();
        report.text("").text("").text("").i32(-1);
        // An untouched report must equal this hand-built layout byte for byte.
        EXPECT_EQ(written(*report_base::create(), swapped), report.bytes);

        byte_builder templ(swapped);
        // Type 8 template: a new template's two single-byte flags are 1 and its trailing 32-bit
        // value is 1.
        templ.header(8, "", "", "", -1).text("").text("").u8(1).text("").u8(1).i32(1);
        EXPECT_EQ(written(*report_template_base::create(), swapped), templ.bytes);

        // The generic reader picks the record type from the header's type number, which is what
        // makes the static_pointer_cast below hold.
        auto back = read_entity_record(*blob_of(report.bytes, swapped));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::static_pointer_cast<report_base>(back)->status, -1);
        auto back_template = std::static_pointer_cast<report_template_base>(
            read_entity_record(*blob_of(templ.bytes, swapped)));
        ASSERT_NE(back_template, nullptr);
        EXPECT_EQ(back_template->flag_3, 1); // -1 is stored as 1
    }
}

TEST(reports, values_round_trip)
{
    auto report = report_base::create();
    report->status = 2;
    report->study_uid = L"1.2";
    report->study_sequence = 77;
    // A leap-day date near midnight, so the round trip keeps every date and time part.
    report->time_stamp_2.set_date_and_time(2024, 2, 29, 23, 59, 58);
    // A non-ASCII character checks that wide text survives writing and reading.
    report->text_8 = L"\u00fc";
    auto back = report_base::create();
    ASSERT_TRUE(back->read(*blob_of(written(*report)), -1));
    EXPECT_TRUE(back->same_content(*report));
    EXPECT_EQ(back->status, 2);

    auto templ = report_template_base::create();
    // As with the -1 in the golden test, 5 comes back as 1, while the 0 in flag_1 stays 0.
    templ->flag_3 = 5;
    templ->flag_1 = 0;
    auto back_template = report_template_base::create();
    ASSERT_TRUE(back_template->read(*blob_of(written(*templ)), -1));
    EXPECT_EQ(back_template->flag_3, 1);
    EXPECT_EQ(back_template->flag_1, 0);
}

TEST(reports, mask_selects_groups)
{
    auto report = report_base::create();
    // With mask 0x40 only the study group is written after the header: the uid as text, then the
    // sequence as a 64-bit value.
    report->set_field_mask(0x40);
    report->study_uid = L"9";
    report->study_sequence = 3;
    EXPECT_EQ(written(*report), byte_builder().header(9, "", "", "", 0x40).text("9").i64(3).bytes);

    auto source = report_base::create();
    source->text_1 = L"a";
    auto target = report_base::create();
    // Mask 0x02 leaves text_1 out of the target, so copy_present_only does not fill it.
    target->set_field_mask(0x02);
    ASSERT_TRUE(source->copy_to(target, copy_present_only));
    EXPECT_EQ(target->text_1, L"");
    // copy_replace_mask copies the field and gives the target the source's full mask of -1.
    ASSERT_TRUE(source->copy_to(target, copy_replace_mask));
    EXPECT_EQ(target->text_1, L"a");
    EXPECT_EQ(target->field_mask(), -1);
    // Copying into a record of another type fails.
    EXPECT_FALSE(source->copy_to(report_template_base::create(), copy_replace_mask));
}

TEST(reports, named_fields_read_from_their_groups)
{
    // Group 0x04 creator, 0x08 verifier, 0x10 the template id and its value,
    // 0x40 the study, 0x200 the revision.
    const auto bytes = byte_builder()
                           .header(9, "R1", "", "", 0x25C, 44)
                           .text("Dr A")
                           .text("Inst A")
                           .text("Dr V")
                           .text("Inst V")
                           .text("TPL-7")
                           .i64(12)
                           .text("1.2.3")
                           .i64(5)
                           .i32(3)
                           .bytes;
    // dynamic_pointer_cast yields null if the reader made another type, so the assertion catches a
    // wrong type number.
    auto report = std::dynamic_pointer_cast<report_base>(read_entity_record(*blob_of(bytes)));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->header().id, L"R1");
    EXPECT_EQ(report->header().value, 44);
    EXPECT_EQ(report->creator_name(), L"Dr A");
    EXPECT_EQ(report->creator_institution(), L"Inst A");
    EXPECT_EQ(report->verifier_name(), L"Dr V");
    EXPECT_EQ(report->verifier_institution(), L"Inst V");
    EXPECT_EQ(report->template_id(), L"TPL-7");
    EXPECT_EQ(report->template_sequence(), 12);
    EXPECT_EQ(report->study_uid, L"1.2.3");
    EXPECT_EQ(report->study_sequence, 5);
    EXPECT_EQ(report->revision(), 3);

    // Template: 0x02 version, 0x10 selectable, 0x20 rule.
    const auto template_bytes =
        byte_builder().header(8, "TPL-7", "", "", 0x32).text("10.0").u8(0).text("<rule/>").bytes;
    auto templ = std::dynamic_pointer_cast<report_template_base>(read_entity_record(*blob_of(template_bytes)));
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->version(), L"10.0");
    EXPECT_EQ(templ->selectable(), 0);
    EXPECT_EQ(templ->rule(), L"<rule/>");
}

} // namespace
