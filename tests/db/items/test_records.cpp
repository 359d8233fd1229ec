/*
 * Checks the patient, study, series and image records. Each freshly created record must write the
 * hand-built golden form in both byte orders and read back to equal content. The new_* builders
 * lay out each form group by group in write order, which is not always ascending bit order. The
 * remaining tests cover filled round trips, masks, copy modes, content comparison, kind filtering
 * in read_entity_record, the import and online-state groups, and cloning across every grouped
 * record class, including reports, report templates and printers.
 */
#include "byte_builder.h"
#include "db/items/dicom_printer_base.h"
#include "db/items/records.h"
#include "db/items/report_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;

// memcpy copies the float's four bytes into an integer without breaking aliasing rules.
std::uint32_t float_bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The forms of new records, worked out from the group tables in writing
// order (mask -1: every group).
std::vector<std::uint8_t> new_patient(bool swapped)
{
    byte_builder b(swapped);
    b.header(0, "", "", "", -1);
    b.text("");                          // 0x01 charset
    b.text("").text("").text("");        // 0x02 names
    b.unset_date();                      // 0x04 birth date
    b.text("");                          // 0x08 sex
    // Four int32 counts under group 0x10.
    b.i32(0).i32(0).i32(0).i32(0);       // 0x10 counts
    b.unset_date();                      // 0x40 import
    // The three import texts follow the import date under the same bit 0x40.
    b.text("").text("").text("");
    b.i64(0);                            // 0x20 online state
    return b.bytes;
}

std::vector<std::uint8_t> new_study(bool swapped)
{
    byte_builder b(swapped);
    b.header(1, "", "", "", -1);
    // Seven empty texts, one for each group from 0x02 to 0x80.
    for (int i = 0; i < 7; ++i)          // 0x02 ... 0x80
        b.text("");
    b.unset_date();                      // 0x100 study date
    b.i32(-1).text("");                  // 0x200
    b.i32(-1);                           // 0x2000 report status
    b.text("").text("").text("");        // 0x4000, 0x8000, 0x10000
    b.i32(0).i32(0).i32(0);              // 0x400 counts
    b.unset_date();                      // 0x800 import
    b.text("").text("").text("");
    // Online state, then spare state, which starts at -1.
    b.i64(0).i64(-1);                    // 0x1000
    return b.bytes;
}

std::vector<std::uint8_t> new_series(bool swapped)
{
    byte_builder b(swapped);
    b.header(2, "", "", "", -1);
    for (int i = 0; i < 6; ++i)          // 0x02, 0x4000, 0x04, 0x08, 0x10, 0x8000
        b.text("");
    b.unset_date();                      // 0x20
    b.i32(0);                            // 0x40
    b.i32(-1).text("");                  // 0x80
    b.i32(0);                            // 0x100
    b.i32(-1).text("");                  // 0x200
    b.text("");                          // 0x400
    b.i32(0).i32(0);                     // 0x800
    b.unset_date();                      // 0x1000
    b.text("").text("").text("");
    b.i64(0);                            // 0x2000
    return b.bytes;
}

std::vector<std::uint8_t> new_image(bool swapped)
{
    byte_builder b(swapped);
    b.header(3, "", "", "", -1);
    b.text("");                          // 0x01
    b.i32(-1).i32(-1);                   // 0x02, 0x04
    b.text("");                          // 0x08
    b.i32(0).i32(0);                     // 0x10
    b.i32(static_cast<std::int32_t>(0x7F7FFFFF)); // 0x20 no slice location
    b.i32(0);                            // 0x40
    b.i32(-1).text("");                  // 0x80
    b.i32(-1).text("");                  // 0x100
    b.i32(0);                            // 0x2000
    b.i32(0).text("");                   // 0x4000
    b.i32(-1);                           // 0x200
    b.text("");                          // 0x400
    b.unset_date();                      // 0x800
    b.text("").text("").text("");
    b.i64(0);                            // 0x1000
    return b.bytes;
}

// Ties each kind's factory to its golden-byte builder so one loop covers all four records.
struct record_case
{
    const char* name;
    std::function<std::shared_ptr<item_base<wchar_t>>()> create;
    std::function<std::vector<std::uint8_t>(bool)> golden;
};

const record_case record_cases[] = {
    {"patient", [] { return patient_base::create(); }, new_patient},
    {"study", [] { return study_base::create(); }, new_study},
    {"series", [] { return series_base::create(); }, new_series},
    {"image", [] { return image_base::create(); }, new_image},
};

TEST(records, new_records_golden_bytes_and_round_trip)
{
    for (const record_case& c : record_cases) {
        for (bool swapped : {false, true}) {
            auto record = c.create();
            EXPECT_EQ(written(*record, swapped), c.golden(swapped)) << c.name << " " << swapped;
            // Reading the golden bytes must give the same kind and content as the new record.
            auto back = read_entity_record(*blob_of(c.golden(swapped), swapped));
            ASSERT_NE(back, nullptr) << c.name;
            EXPECT_EQ(back->kind(), record->kind());
            EXPECT_TRUE(back->same_content(*record)) << c.name;
        }
    }
    // Ties the constant to the four bytes new_image writes for group 0x20.
    EXPECT_EQ(float_bits(image_base::no_slice_location), 0x7F7FFFFFu);
}

// A record with every field changed from its initial value.
std::shared_ptr<patient_base> filled_patient()
{
    auto p = patient_base::create();
    p->header().id = L"PID";
    p->header().pair1_text = L"source";
    p->charset = L"ISO_IR 100";
    p->name_alphabetic = L"Doe^John";
    // Non-ASCII characters make the UTF-8 text encoding use multi-byte sequences.
    p->name_ideographic = L"\u5c71\u7530";
    p->birth_date.set_date_and_time(1970, 1, 2, 3, 4, 5);
    p->sex = L"M";
    p->study_count = 1;
    p->image_count = 9;
    p->import_date.set_date(2020, 5, 6);
    p->import_text_2 = L"x";
    p->online_state = 7;
    return p;
}

TEST(records, patient_writes_group_0x40_before_0x20)
{
    auto p = patient_base::create();
    // 0x60 selects groups 0x40 and 0x20: the import date and texts come out first, then the 64-bit
    // online state.
    p->set_field_mask(0x60);
    p->online_state = 0x1122334455667788;
    p->import_text_1 = L"t";
    byte_builder expected;
    expected.header(0, "", "", "", 0x60);
    expected.unset_date();
    expected.text("t").text("").text("").i64(0x1122334455667788);
    EXPECT_EQ(written(*p), expected.bytes);
}

TEST(records, filled_records_round_trip_in_both_orders)
{
    auto study = study_base::create();
    // Setters sort the values, drop duplicates and join with ", ": {MR, CT, MR} becomes "CT, MR",
    // and an empty list gives "".
    study->set_modalities({L"MR", L"CT", L"MR"});
    study->set_body_parts({});
    study->set_station_names({L"b", L"a"});
    study->study_date.set_date_and_time(2001, 2, 3, 4, 5, 6);
    study->report_status = 2;
    study->spare_state = 5;
    auto series = series_base::create();
    series->modality = L"CT";
    series->station_name = L"S1";
    series->series_number = L"12";
    series->reference_file = L"/a/b";
    auto image = image_base::create();
    image->slice_location = -12.5f;
    image->spare_number_3_text = L"z";
    image->file_path = L"/x.dcm";
    std::shared_ptr<item_base<wchar_t>> records[] = {filled_patient(), study, series, image};
    EXPECT_EQ(study->modalities, L"CT, MR");
    EXPECT_EQ(study->body_parts, L"");
    EXPECT_EQ(study->station_names, L"a, b");
    for (const auto& record : records) {
        for (bool swapped : {false, true}) {
            const auto bytes = written(*record, swapped);
            auto back = read_entity_record(*blob_of(bytes, swapped));
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(back->same_content(*record)) << record->kind();
            EXPECT_TRUE(back->same_header(*record)) << record->kind();
            // Writing the reread record must reproduce the bytes exactly.
            EXPECT_EQ(written(*back, swapped), bytes);
        }
    }
}

TEST(records, reading_an_unset_date_clears_the_field)
{
    auto filled = filled_patient();
    auto fresh = patient_base::create();
    // Reading a new record's form over a filled one resets every field, including both dates,
    // whose unset form clears them.
    ASSERT_TRUE(filled->read(*blob_of(written(*fresh)), -1));
    EXPECT_TRUE(filled->same_content(*fresh));
}

TEST(records, mask_zero_and_missing_group_one)
{
    auto study = study_base::create();
    study->set_field_mask(0);
    study->comment = L"not written";
    const auto bytes = written(*study);
    // With mask 0 only the header is written, and reading it back leaves report_status at its
    // initial -1.
    EXPECT_EQ(bytes, byte_builder().header(1, "", "", "", 0).bytes);
    auto back = study_base::create();
    ASSERT_TRUE(back->read(*blob_of(bytes), -1));
    EXPECT_EQ(back->field_mask(), 0);
    EXPECT_EQ(back->report_status, -1);

    // Bit 0x01 means nothing to a study or series.
    auto without = series_base::create();
    auto with = series_base::create();
    without->set_field_mask(0x02);
    with->set_field_mask(0x03);
    EXPECT_EQ(written(*with).size(), written(*without).size());
}

TEST(records, copy_by_group)
{
    auto image = image_base::create();
    auto series = series_base::create();
    series->modality = L"CT";
    // Copying across kinds returns false and leaves the target's fields untouched.
    EXPECT_FALSE(image->copy_to(series, copy_replace_mask));
    EXPECT_EQ(series->modality, L"CT");

    auto source = filled_patient();
    // The source holds only the charset (0x01) and sex (0x08) groups.
    source->set_field_mask(0x01 | 0x08);
    struct case_t
    {
        std::int32_t mode;
        std::int32_t target_mask;
        bool charset_copied;
        bool sex_copied;
        std::int32_t mask_after;
    };
    // replace sets the target mask to the source's 0x09; merge ORs it with 0x04 into 0x0D;
    // present_only copies only groups in both masks and keeps the target's mask; the unknown mode
    // 5 returns true but copies nothing.
    const case_t cases[] = {
        {copy_replace_mask, 0x04, true, true, 0x09},
        {copy_merge_mask, 0x04, true, true, 0x0D},
        {copy_present_only, 0x08, false, true, 0x08},
        {copy_present_only, 0, false, false, 0},
        {5, -1, false, false, -1},
    };
    for (const case_t& c : cases) {
        auto target = patient_base::create();
        target->set_field_mask(c.target_mask);
        EXPECT_TRUE(source->copy_to(target, c.mode));
        EXPECT_EQ(target->charset, c.charset_copied ? L"ISO_IR 100" : L"") << c.mode;
        EXPECT_EQ(target->sex, c.sex_copied ? L"M" : L"") << c.mode;
        EXPECT_EQ(target->field_mask(), c.mask_after) << c.mode;
        // The header id is never copied.
        EXPECT_EQ(target->header().id, L"");
    }
}

TEST(records, same_content_ignores_identity)
{
    auto a = filled_patient();
    auto b = filled_patient();
    b->header().id = L"other";
    b->header().value = 42;
    EXPECT_TRUE(a->same_content(*b));
    // One day's difference in the birth date is enough to make the content differ.
    b->birth_date.set_date(1970, 1, 3);
    EXPECT_FALSE(a->same_content(*b));
    // Once both masks exclude 0x04, the birth date group no longer takes part in the comparison.
    b->set_field_mask(~0x04);
    a->set_field_mask(~0x04);
    EXPECT_TRUE(a->same_content(*b));
}

TEST(records, read_entity_record_refuses_other_kinds)
{
    // A kind 5 header is not an entity record, and an empty blob yields null too.
    auto set_bytes = byte_builder().header(5, "", "", "", 0).bytes;
    EXPECT_EQ(read_entity_record(*blob_of(set_bytes)), nullptr);
    EXPECT_EQ(read_entity_record(*blob_of({})), nullptr);
    auto bytes = written(*image_base::create());
    auto blob = blob_of(bytes);
    EXPECT_NE(read_entity_record(*blob), nullptr);
    // Reading an image consumes its whole form, leaving no bytes behind.
    EXPECT_EQ(blob->remaining(), 0u);
}

// Each entity record writes the import date and texts in that order under
// its own bit, and the online state (a study's followed by its spare state)
// under its own.
TEST(records, import_group_and_online_state_by_kind)
{
    struct import_case
    {
        std::shared_ptr<item_base<wchar_t>> record;
        entity_import_fields* fields;
        std::int32_t import_bit;
        std::int32_t online_bit;
        bool spare_state;
    };
    auto patient = patient_base::create();
    auto study = study_base::create();
    auto series = series_base::create();
    auto image = image_base::create();
    const import_case cases[] = {
        {patient, patient.get(), 0x40, 0x20, false},
        {study, study.get(), 0x800, 0x1000, true},
        {series, series.get(), 0x1000, 0x2000, false},
        {image, image.get(), 0x800, 0x1000, false},
    };
    for (const import_case& c : cases) {
        // The import and online bits together: unset date, three texts, then the online state.
        c.record->set_field_mask(c.import_bit | c.online_bit);
        c.fields->import_text_1 = L"a";
        c.fields->import_text_2 = L"b";
        c.fields->import_text_3 = L"c";
        c.fields->online_state = 0x0102030405060708;
        byte_builder expected;
        expected.header(c.record->kind(), "", "", "", c.import_bit | c.online_bit);
        expected.unset_date().text("a").text("b").text("c").i64(0x0102030405060708);
        if (c.spare_state)
            expected.i64(-1);
        EXPECT_EQ(written(*c.record), expected.bytes) << c.record->kind();
        // With only the online bit set, the import date and texts disappear but the online state,
        // plus a study's spare state, remains.
        c.record->set_field_mask(c.online_bit);
        expected = byte_builder();
        expected.header(c.record->kind(), "", "", "", c.online_bit).i64(0x0102030405060708);
        if (c.spare_state)
            expected.i64(-1);
        EXPECT_EQ(written(*c.record), expected.bytes) << c.record->kind();
    }
}

// Every record with grouped fields comes from create() linked to an empty
// parent and clones into its own class with its mask, fields and bytes.
TEST(records, every_grouped_record_clones_into_its_own_class)
{
    auto study = study_base::create();
    study->set_modalities({L"CT"});
    study->spare_state = 3;
    auto series = series_base::create();
    series->properties_file = L"/p";
    auto image = image_base::create();
    image->slice_location = 1.5f;
    image->import_text_3 = L"i";
    auto report = report_base::create();
    report->creator_name() = L"creator";
    report->revision() = 4;
    report->set_field_mask(~0x100);
    auto report_template = report_template_base::create();
    report_template->selectable() = 0;
    report_template->rule() = L"rule";
    auto printer = dicom_printer_base::create();
    printer->port = 11112;
    printer->use_min_density = 0;
    const std::shared_ptr<item_base<wchar_t>> records[] = {filled_patient(), study, series, image,
                                                           report_template, report, printer};
    for (const auto& record : records) {
        // A new record holds one parent slot, and it is empty.
        EXPECT_EQ(record->parent_count(), 1u) << record->kind();
        EXPECT_EQ(record->get_parent(), nullptr) << record->kind();
        // clone returns a base pointer, so the cast checks it is still an item_base.
        auto copy = std::dynamic_pointer_cast<item_base<wchar_t>>(record->clone());
        ASSERT_NE(copy, nullptr) << record->kind();
        const item_base<wchar_t>& original = *record;
        const item_base<wchar_t>& cloned = *copy;
        // typeid through references compares dynamic types, proving the clone's class matches the
        // original's.
        EXPECT_EQ(typeid(cloned), typeid(original)) << record->kind();
        EXPECT_EQ(copy->field_mask(), record->field_mask()) << record->kind();
        EXPECT_TRUE(copy->same_content(*record)) << record->kind();
        EXPECT_EQ(written(*copy), written(*record)) << record->kind();
    }
}

} // namespace
