/*
 * Checks the DICOM printer item's binary form in both byte orders against bytes built by hand with
 * byte_builder. Around that it covers reading, a truncated input, field masks, content comparison
 * and copying into another printer or another kind of item.
 */
#include "byte_builder.h"
#include "db/items/dicom_printer_base.h"
#include "db/items/records.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;

// The seven film texts in write order, shared by the golden test in the byte order under test.
byte_builder film_strings(bool swapped)
{
    byte_builder b(swapped);
    b.text("14INX17IN").text("MAGAZINE").text("BLUE FILM").text("PORTRAIT").text("BILINEAR").text("MED").text("NO");
    return b;
}

TEST(dicom_printer, new_item_golden_bytes_in_both_orders)
{
    for (bool swapped : {false, true}) {
        byte_builder expected(swapped);
        // Kind 7 header with mask -1, then three empty texts and the address text.
        expected.header(7, "", "", "", -1).text("").text("").text("").text("127.0.0.1");
        // These two bytes read back as port 104 (0x0068): the low byte comes first in the default
        // order, the high byte first when swapped.
        if (swapped)
            expected.u8(0x00).u8(0x68);
        else
            expected.u8(0x68).u8(0x00);
        expected.append(film_strings(swapped).bytes);
        expected.text("BLACK").text("BLACK").text("0").text("400").u8(1).u8(1).u8(1).u8(1);
        auto printer = dicom_printer_base::create();
        EXPECT_EQ(written(*printer, swapped), expected.bytes);
        auto back = dicom_printer_base::create();
        ASSERT_TRUE(back->read(*blob_of(expected.bytes, swapped), -1));
        EXPECT_TRUE(back->same_content(*printer));
        EXPECT_EQ(back->port, 104);

        // A blob that ends inside group 0x08.
        auto cut = expected.bytes;
        // Dropping the last two bytes leaves the final flags incomplete, so read must return
        // false.
        cut.resize(cut.size() - 2);
        EXPECT_FALSE(dicom_printer_base::create()->read(*blob_of(cut, swapped), -1));
    }
}

TEST(dicom_printer, mask_groups_and_copies)
{
    auto printer = dicom_printer_base::create();
    // With mask 0x04 only the film texts are written, so port 11112 never reaches the bytes and
    // the reread printer keeps 104.
    printer->set_field_mask(0x04);
    printer->medium_type = L"CLEAR FILM";
    printer->port = 11112;
    auto expected = byte_builder().header(7, "", "", "", 0x04);
    expected.text("14INX17IN").text("MAGAZINE").text("CLEAR FILM").text("PORTRAIT").text("BILINEAR").text("MED").text(
        "NO");
    EXPECT_EQ(written(*printer), expected.bytes);
    auto back = dicom_printer_base::create();
    ASSERT_TRUE(back->read(*blob_of(expected.bytes), -1));
    EXPECT_EQ(back->field_mask(), 0x04);
    EXPECT_EQ(back->port, 104);
    EXPECT_EQ(back->medium_type, L"CLEAR FILM");

    auto other = dicom_printer_base::create();
    other->header().id = L"other";
    other->header().value = 9;
    // Header id and value differ, yet the content compares equal.
    EXPECT_TRUE(other->same_content(*dicom_printer_base::create()));
    EXPECT_FALSE(printer->same_content(*dicom_printer_base::create()));

    auto empty = dicom_printer_base::create();
    empty->set_field_mask(0);
    // A target with mask 0 holds no groups, so a present-only copy leaves its default medium type
    // "BLUE FILM".
    EXPECT_TRUE(printer->copy_to(empty, copy_present_only));
    EXPECT_EQ(empty->medium_type, L"BLUE FILM");
    // A replace copy takes the 0x04 group and the mask, but not the port, which lies outside the
    // mask.
    EXPECT_TRUE(printer->copy_to(empty, copy_replace_mask));
    EXPECT_EQ(empty->field_mask(), 0x04);
    EXPECT_EQ(empty->medium_type, L"CLEAR FILM");
    EXPECT_EQ(empty->port, 104);
    // Copying into a study is refused.
    EXPECT_FALSE(printer->copy_to(study_base::create(), copy_replace_mask));
}

} // namespace
