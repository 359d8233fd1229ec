/*
 * Checks how a data set hands out one element's value bytes, and how it streams itself out to
 * caller buffers and back in from them. get_element_bytes fills a count and an owned byte array,
 * and the test table pins down which outputs it leaves untouched on each outcome. write_to_buffer
 * and read_from_buffer must be bracketed by begin_transfer and end_transfer. Their status is 1
 * while more work remains, 0 when done and 2 on error. A chunked read reports how many offered
 * bytes it consumed, so the caller offers the rest again.
 */
#include "dicom_test_support.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <cstring>

namespace vemi::test {
namespace {

using element_bytes_test = dicom_test;

// Copies the value in the host's own byte order. On a little-endian machine 512 (0x0200) gives
// {0x00, 0x02}, on a big-endian one {0x02, 0x00}.
std::vector<std::uint8_t> bytes_of(std::uint16_t value)
{
    std::vector<std::uint8_t> out(2);
    std::memcpy(out.data(), &value, 2);
    return out;
}

// The requested syntax changes nothing here. Empty, implicit little, explicit little and explicit
// big endian all yield the host-order bytes of the stored value.
TEST_F(element_bytes_test, rows_in_machine_order_whatever_the_transfer_syntax)
{
    auto dataset = new_dataset();
    ASSERT_TRUE(dataset->set_uint16(tag_rows, 512, 1));
    const char* syntaxes[] = {"", "1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"};
    for (const char* syntax : syntaxes) {
        // Starts at -1 so that a call that never sets the count fails the check for 2.
        std::int32_t count = -1;
        std::unique_ptr<std::uint8_t[]> bytes;
        ASSERT_TRUE(dataset->get_element_bytes(tag_rows, "US", count, bytes, syntax)) << syntax;
        ASSERT_EQ(count, 2) << syntax;
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.get(), bytes.get() + 2), bytes_of(512)) << syntax;
    }
    std::int32_t count = -1;
    std::unique_ptr<std::uint8_t[]> bytes;
    // The wide-string overload accepts the same syntax and gives the same count.
    ASSERT_TRUE(dataset->get_element_bytes_w(tag_rows, L"US", count, bytes, L"1.2.840.10008.1.2.2"));
    EXPECT_EQ(count, 2);
}

TEST_F(element_bytes_test, texts_empty_values_and_other_representations)
{
    auto dataset = new_dataset();
    ASSERT_TRUE(dataset->set_raw_string(tag_patient_name, "PN", "Doe^Jo", 1));
    ASSERT_TRUE(dataset->set_raw_string(tag_institution, "LO", "", 1));
    // A US element with zero values, which the table expects get_element_bytes to refuse.
    ASSERT_TRUE(dataset->set_value(0x00280011, "US", 0, nullptr, "", 1));

    // ok is the expected return and count the expected count afterwards, where -7 means left as it
    // was. text is the expected bytes, or nullptr when no text is checked.
    struct row { std::uint32_t tag; const char* vr; bool ok; std::int32_t count; const char* text; };
    const row rows[] = {
        {tag_patient_name, "PN", true, 6, "Doe^Jo"},
        {tag_institution, "LO", true, 0, nullptr},
        {0x00280011, "US", false, -7, nullptr}, // empty numeric value
        {0x00100020, "LO", false, -7, nullptr}, // absent
        {tag_patient_name, "OB", true, -7, nullptr}, // outputs untouched
    };
    for (const row& r : rows) {
        std::int32_t count = -7;
        // Plants a known non-null array so the test can tell whether the call replaced or cleared
        // the output.
        auto marker = std::make_unique<std::uint8_t[]>(1);
        const std::uint8_t* before = marker.get();
        std::unique_ptr<std::uint8_t[]> bytes = std::move(marker);
        EXPECT_EQ(dataset->get_element_bytes(r.tag, r.vr, count, bytes, ""), r.ok) << r.vr;
        EXPECT_EQ(count, r.count) << r.vr;
        if (r.text) {
            ASSERT_TRUE(bytes);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), count), r.text);
        } else if (r.ok && r.count == 0) {
            EXPECT_FALSE(bytes);
        } else {
            // Refusals, and the PN element asked for as OB, keep the very array planted before the
            // call.
            EXPECT_EQ(bytes.get(), before) << r.vr;
        }
    }
}

TEST_F(element_bytes_test, write_in_chunks_and_read_back)
{
    auto source = new_dataset();
    ASSERT_TRUE(source->set_raw_string(tag_patient_name, "PN", "Doe^Jo", 1));
    ASSERT_TRUE(source->set_uint16(tag_rows, 300, 1));
    ASSERT_TRUE(source->set_raw_string(tag_institution, "LO", std::string(300, 'x'), 1));

    std::vector<std::uint8_t> encoded;
    source->begin_transfer();
    std::int32_t status = 1;
    int calls = 0;
    // Status 1 asks for another call. The 300-character value alone needs 5 chunks of 64 bytes, so
    // more than 5 calls proves the writer resumed across calls.
    while (status == 1) {
        std::uint8_t chunk[64];
        std::int32_t written = -1;
        status = source->write_to_buffer(chunk, sizeof chunk, "1.2.840.10008.1.2.1", written, EET_ExplicitLength,
                                         EGL_recalcGL, EPD_noChange);
        ASSERT_GE(written, 0);
        encoded.insert(encoded.end(), chunk, chunk + written);
        ++calls;
    }
    source->end_transfer();
    EXPECT_EQ(status, 0);
    EXPECT_GT(calls, 5);

    auto target = new_dataset();
    target->begin_transfer();
    std::int32_t consumed = -1;
    // The whole encoding is offered at once, and only the error status 2 is ruled out. The test
    // then requires every byte to have been consumed.
    EXPECT_NE(target->read_from_buffer(encoded.data(), static_cast<std::int32_t>(encoded.size()),
                                       "1.2.840.10008.1.2.1", consumed, EGL_noChange, 4096),
              2);
    target->end_transfer();
    EXPECT_EQ(consumed, static_cast<std::int32_t>(encoded.size()));
    std::string out;
    ASSERT_TRUE(target->get_raw_string(out, tag_patient_name, "PN"));
    EXPECT_EQ(out, "Doe^Jo");
    std::uint16_t rows = 0;
    ASSERT_TRUE(target->get_uint16(tag_rows, rows));
    EXPECT_EQ(rows, 300);
    ASSERT_TRUE(target->get_raw_string(out, tag_institution, "LO"));
    EXPECT_EQ(out.size(), 300u);

    // The data set was read in explicit little endian: that is the default.
    std::int32_t count = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    // An empty syntax reads the element in the data set's original transfer syntax.
    EXPECT_TRUE(target->get_element_bytes(tag_rows, "US", count, bytes, ""));
    EXPECT_EQ(static_cast<DcmDataset*>(target->get_toolkit_dataset())->getOriginalXfer(), EXS_LittleEndianExplicit);
}

TEST_F(element_bytes_test, read_in_chunks_offering_unconsumed_bytes_again)
{
    auto source = new_dataset();
    ASSERT_TRUE(source->set_raw_string(tag_patient_name, "PN", "Doe^Jo", 1));
    ASSERT_TRUE(source->set_raw_string(tag_institution, "LO", std::string(301, 'y'), 1));
    ASSERT_TRUE(source->set_uint16(tag_rows, 300, 1));
    std::vector<std::uint8_t> encoded(4096);
    std::int32_t written = 0;
    source->begin_transfer();
    // The 4096-byte buffer holds the whole encoding, so a single call must finish with status 0.
    ASSERT_EQ(source->write_to_buffer(encoded.data(), 4096, "1.2.840.10008.1.2", written, EET_ExplicitLength,
                                      EGL_recalcGL, EPD_noChange),
              0);
    source->end_transfer();
    encoded.resize(static_cast<std::size_t>(written));

    // A chunk of 7 bytes is smaller than most elements, which forces the reader to keep partial
    // state or decline. The larger chunks cut elements at other places.
    for (std::size_t chunk : {std::size_t{7}, std::size_t{50}, std::size_t{128}}) {
        SCOPED_TRACE(chunk);
        auto target = new_dataset();
        target->begin_transfer();
        std::size_t offset = 0;
        std::size_t offered = chunk;
        std::int32_t status = 1;
        // Stops on done or error, or once every byte has been consumed.
        while (status == 1 && offset < encoded.size()) {
            const std::size_t length = std::min(offered, encoded.size() - offset);
            std::int32_t consumed = -1;
            status = target->read_from_buffer(encoded.data() + offset, static_cast<std::int32_t>(length),
                                              "1.2.840.10008.1.2", consumed, EGL_noChange, 4096);
            ASSERT_GE(consumed, 0);
            // A reader may take less than offered. The bytes not taken are offered again from the
            // new offset.
            ASSERT_LE(static_cast<std::size_t>(consumed), length);
            offset += static_cast<std::size_t>(consumed);
            // Nothing taken: too little to go on; offer more next time.
            offered = consumed == 0 ? offered + chunk : chunk;
        }
        target->end_transfer();
        EXPECT_NE(status, 2);
        EXPECT_EQ(offset, encoded.size());
        std::string out;
        ASSERT_TRUE(target->get_raw_string(out, tag_patient_name, "PN"));
        EXPECT_EQ(out, "Doe^Jo");
        ASSERT_TRUE(target->get_raw_string(out, tag_institution, "LO"));
        EXPECT_EQ(out, std::string(301, 'y'));
        std::uint16_t rows = 0;
        ASSERT_TRUE(target->get_uint16(tag_rows, rows));
        EXPECT_EQ(rows, 300);
    }
}

TEST_F(element_bytes_test, malformed_input_reports_an_error)
{
    auto target = new_dataset();
    // A sequence delimitation item at the top level of a data set.
    const std::uint8_t garbage[] = {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0, 0x08, 0x00, 0x05, 0x00, 'C', 'S', 2, 0, 'A', 'B'};
    target->begin_transfer();
    std::int32_t consumed = -1;
    const std::int32_t status = target->read_from_buffer(garbage, sizeof garbage, "1.2.840.10008.1.2.1", consumed,
                                                         EGL_noChange, 4096);
    target->end_transfer();
    // Even on error the consumed count is set and not negative.
    EXPECT_EQ(status, 2);
    EXPECT_GE(consumed, 0);
}

} // namespace
} // namespace vemi::test
