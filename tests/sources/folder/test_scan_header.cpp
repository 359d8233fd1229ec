// The scan's quick reader against the DICOM reader: for every file it
// answers for, the same top-level values; the files it must leave to the
// reader, left.

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "sources/folder/scan_header.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi::test {
namespace scan_header_cases {

using folder_scan_parts::read_scan_header;
using folder_scan_parts::scan_element_of;
using folder_scan_parts::scan_header;
using folder_scan_parts::scan_tag;

// Supplies only what the reference reader needs: a DICOM manager, made in SetUp from this
// application, and an empty localisation table.
class header_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    localisation_table table;
    std::shared_ptr<dicom_manager> manager;
};

// ---- explicit VR little endian, by hand ----

void put16(std::string& out, std::uint32_t v)
{
    // Low byte first: put16(out, 0x1234) appends 0x34 then 0x12; bits above 16 are dropped.
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v)
{
    // Low half first, so put32(out, 0x00010002) appends 02 00 01 00.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool long_vr(const std::string& vr)
{
    // These VRs take two zero bytes and a 32-bit length after the VR; every other VR takes a
    // 16-bit length.
    return vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN" || vr == "UT";
}

// An element whose value is written as given (no padding added).
std::string element(std::uint16_t group, std::uint16_t elem, const std::string& vr, const std::string& value)
{
    std::string out;
    put16(out, group);
    put16(out, elem);
    out += vr;
    // Long form makes a 12-byte header (tag 4, VR 2, zeros 2, length 4), and short form makes an
    // 8-byte one (tag 4, VR 2, length 2). The length is the value's size as given, so an odd value
    // gives an odd length.
    if (long_vr(vr)) {
        put16(out, 0);
        put32(out, std::uint32_t(value.size()));
    } else {
        put16(out, std::uint32_t(value.size()));
    }
    return out + value;
}

// The header alone of an element of a long-form VR declaring `length` bytes.
std::string long_header(std::uint16_t group, std::uint16_t elem, const std::string& vr, std::uint32_t length)
{
    std::string out;
    put16(out, group);
    put16(out, elem);
    out += vr;
    put16(out, 0);
    // No value follows; the caller decides how many bytes, if any, come after this header.
    put32(out, length);
    return out;
}

std::string item_tag(std::uint16_t elem, std::uint32_t length)
{
    std::string out;
    // Item and delimiter tags are group 0xFFFE with a 32-bit length and no VR, 8 bytes in all.
    put16(out, 0xFFFE);
    put16(out, elem);
    put32(out, length);
    return out;
}

// A sequence of one item holding `content`: undefined lengths, or defined ones.
std::string sequence(std::uint16_t group, std::uint16_t elem, const std::string& content, bool defined)
{
    std::string out;
    put16(out, group);
    put16(out, elem);
    out += "SQ";
    put16(out, 0);
    if (defined) {
        // The sequence's length counts the 8-byte item tag plus the content: 20 bytes of content
        // give an item length of 20 and a sequence length of 28.
        put32(out, std::uint32_t(content.size() + 8));
        return out + item_tag(0xE000, std::uint32_t(content.size())) + content;
    }
    // With undefined lengths, the item is closed by an item delimiter and the sequence by a
    // sequence delimiter, each of length 0.
    put32(out, 0xFFFFFFFFu);
    return out + item_tag(0xE000, 0xFFFFFFFFu) + content + item_tag(0xE00D, 0) + item_tag(0xE0DD, 0);
}

std::string us(std::uint16_t group, std::uint16_t elem, std::uint16_t v)
{
    std::string value;
    put16(value, v);
    return element(group, elem, "US", value);
}

std::string pixel_data(std::uint32_t bytes)
{
    // An OW element holding `bytes` filler bytes under a defined length.
    return element(0x7FE0, 0x0010, "OW", std::string(bytes, '\x07'));
}

// A whole file: preamble, meta header (its group length as given, or the
// true one), then `dataset`.
std::string part10(const std::string& dataset, const std::string& syntax = "1.2.840.10008.1.2.1",
                   int group_length_change = 0)
{
    // UI values are padded with a zero byte to even length where needed; the syntax UID is padded
    // the same way when its length is odd.
    std::string meta = element(0x0002, 0x0001, "OB", std::string("\0\1", 2));
    meta += element(0x0002, 0x0002, "UI", std::string("1.2.840.10008.5.1.4.1.1.2", 25) + '\0');
    meta += element(0x0002, 0x0003, "UI", "1.2.3.44");
    meta += element(0x0002, 0x0010, "UI", syntax.size() % 2 ? syntax + '\0' : syntax);
    // 128 zero bytes of preamble, then the "DICM" marker.
    std::string out(128, '\0');
    out += "DICM";
    std::string length;
    // The group length is the byte size of the meta elements after it, shifted by
    // group_length_change; -2 or 8 makes it disagree with them.
    put32(length, std::uint32_t(int(meta.size()) + group_length_change));
    return out + element(0x0002, 0x0000, "UL", length) + meta + dataset;
}

// The usual top: the UIDs and a few keys in the given character set.
std::string plain_top(const std::string& charset = "ISO_IR 100")
{
    std::string out;
    // An empty charset omits the element; an odd-length one is padded with a space.
    if (!charset.empty())
        out += element(0x0008, 0x0005, "CS", charset.size() % 2 ? charset + " " : charset);
    out += element(0x0008, 0x0016, "UI", std::string("1.2.840.10008.5.1.4.1.1.2", 25) + '\0');
    out += element(0x0008, 0x0018, "UI", "1.2.3.4.5.6.7.8.10");
    return out;
}

std::string plain_middle()
{
    // Study and series UIDs, instance number "12", and two US elements holding 4 and 3. All are of
    // groups 0020 and 0028, after plain_top's group 0008 tags.
    return element(0x0020, 0x000D, "UI", "1.2.3.4.5.6.7.8.20") + element(0x0020, 0x000E, "UI", "1.2.3.4.5.6.7.8.30") +
           element(0x0020, 0x0013, "IS", "12") + us(0x0028, 0x0010, 4) + us(0x0028, 0x0011, 3);
}

class scan_header_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_shared<header_application>();
        app->manager = create_dicom_manager(app);
        // A folder per process id under the temporary directory, removed whole in TearDown.
        folder = std::filesystem::temp_directory_path() / ("vemi_scan_header_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        app->manager.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path write(const std::string& bytes)
    {
        // Each call writes a new file, f1.dcm, f2.dcm and so on, so cases never overwrite one
        // another.
        const auto path = folder / ("f" + std::to_string(++written) + ".dcm");
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Whether the quick reader answers for the file; when it does, every
    // value it took must be the DICOM reader's.
    bool quick_agrees(const std::string& bytes, const std::string& label)
    {
        const auto path = write(bytes);
        // Both readers are given this same descriptor, the quick one with the size taken from
        // fstat.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        struct stat st{};
        ::fstat(fd, &st);
        std::atomic<bool> abandon{false};
        scan_header header;
        // buffer is a member, so each quick read reuses the buffer left by the previous case.
        const bool quick = read_scan_header(fd, std::uint64_t(st.st_size), buffer, abandon, header);
        auto file = app->manager->create_file();
        // The reference reader is run on every file, even ones the quick reader declines, and
        // shares the abandon flag.
        const bool loaded = file->load_header_from(fd, path.wstring(), &abandon);
        ::close(fd);
        // A declined file is not compared; the caller then only checks the false.
        if (!quick)
            return false;
        EXPECT_TRUE(loaded) << label;
        // Any file the quick reader answers for must be one the reference reader loads and finds
        // pixel data in.
        EXPECT_TRUE(loaded && file->has_pixel_data()) << label;
        // Walks every scan_tag below count. Presence must match as well as value, so taking an
        // element the reader lacks, or missing one it has, fails.
        for (int i = 0; i < int(scan_tag::count); ++i) {
            const auto which = scan_tag(i);
            const auto& e = scan_element_of(which);
            // US elements are compared as numbers; every other VR as the raw string the reader
            // returns for the element's tag and VR.
            if (e.vr[0] == 'U' && e.vr[1] == 'S') {
                std::uint16_t number = 0;
                const bool present = file->get_uint16(e.tag, number);
                EXPECT_EQ(present, header.has(which)) << label << " element " << std::hex << e.tag;
                if (present && header.has(which)) {
                    EXPECT_EQ(number, header.number[i]) << label << " element " << std::hex << e.tag;
                }
                continue;
            }
            std::string text;
            const bool present = file->get_raw_string(text, e.tag, e.vr);
            EXPECT_EQ(present, header.has(which)) << label << " element " << std::hex << e.tag;
            if (present && header.has(which)) {
                EXPECT_EQ(text, header.text_of(which)) << label << " element " << std::hex << e.tag;
            }
        }
        return true;
    }

    std::shared_ptr<header_application> app;
    std::filesystem::path folder;
    std::vector<char> buffer;
    int written = 0;
};

// Each wanted VR with values padded, spaced and split as files hold them:
// the values the quick reader takes are the reader's, and the usual ones it
// takes itself.
TEST_F(scan_header_test, values_are_the_readers_for_every_vr_and_padding)
{
    struct value_case
    {
        std::uint16_t group, elem;
        const char* vr;
        std::string value;
        bool quick; // the quick reader must answer for it
    };
    using namespace std::string_literals;
    const value_case cases[] = {
        {0x0008, 0x0020, "DA", "20240305", true},
        {0x0008, 0x0020, "DA", "2024030 ", true},
        {0x0008, 0x0020, "DA", " 2024.03.05 ", true},
        {0x0008, 0x0030, "TM", "090702.123  ", true},
        {0x0008, 0x0030, "TM", " 0907 ", true},
        {0x0008, 0x0030, "TM", "09:07 \\1200 ", true},
        {0x0008, 0x0050, "SH", " ACC 1  ", true},
        {0x0008, 0x0060, "CS", "CT", true},
        {0x0008, 0x0060, "CS", " CT \\ MR  ", true},
        {0x0008, 0x0060, "CS", "    ", true},
        {0x0008, 0x0060, "CS", "", true},
        {0x0008, 0x0060, "CS", "MR\\CT\\", true},
        {0x0008, 0x0060, "CS", "\\CT ", true},
        {0x0008, 0x0060, "CS", "CT\\   ", false},
        {0x0008, 0x0080, "LO", "Bench Hospital", true},
        {0x0008, 0x0080, "LO", "  a  b  ", true},
        {0x0008, 0x0080, "LO", "A\tB ", false},
        {0x0008, 0x0080, "LO", "AB\0\0"s, false},
        {0x0008, 0x1030, "LO", "Thorax s\xe9rie f\xe9m\xf4rale ", true},
        {0x0010, 0x0010, "PN", "M\xfcller^Zo\xeb  ", true},
        {0x0010, 0x0010, "PN", " Doe^John \\ Roe ", true},
        {0x0010, 0x0010, "PN", "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B", true},
        {0x0010, 0x0010, "PN", "  ", true},
        {0x0010, 0x0010, "PN", " \\  ", false},
        {0x0010, 0x1010, "AS", "054Y", true},
        {0x0010, 0x1010, "AS", " 54Y \\ 3M ", true},
        {0x0020, 0x000D, "UI", "1.2.3.4\0"s, true},
        {0x0020, 0x000D, "UI", "1.2.3.4 ", true},
        {0x0020, 0x000D, "UI", "1.2.3.4\0\0\0"s, true},
        {0x0020, 0x000D, "UI", " 1.2.3.4", false},
        {0x0020, 0x000D, "UI", "1.2 .34 ", false},
        {0x0020, 0x0013, "IS", " 12 ", true},
        {0x0020, 0x0013, "IS", "1\\2 ", true},
        {0x0020, 0x1041, "DS", "-12.5 ", true},
        {0x0020, 0x1041, "DS", " 1.5\\ 2 ", true},
    };
    for (const value_case& c : cases) {
        // element adds no padding, so every value must already be of even length; an odd length is
        // a case of the declining test.
        ASSERT_EQ(c.value.size() % 2, 0u) << c.value;
        // The element in its place among the usual ones.
        std::string elements = plain_top() + plain_middle();
        std::string dataset;
        const std::uint32_t tag = (std::uint32_t(c.group) << 16) | c.elem;
        bool placed = false;
        // Walks the usual elements, all short-form, to put the case's element in tag order and
        // drop a usual one with the same tag.
        for (std::size_t at = 0; at < elements.size();) {
            // The tag is rebuilt from the little-endian group and element: bytes 08 00 18 00 give
            // 0x00080018.
            const std::uint32_t here = (std::uint32_t(std::uint8_t(elements[at + 1])) << 24) |
                                       (std::uint32_t(std::uint8_t(elements[at])) << 16) |
                                       (std::uint32_t(std::uint8_t(elements[at + 3])) << 8) |
                                       std::uint8_t(elements[at + 2]);
            // Bytes 6 and 7 hold the short-form length; the header is 8 bytes, so the next element
            // starts 8 plus this further on.
            const std::uint32_t length =
                std::uint8_t(elements[at + 6]) | (std::uint32_t(std::uint8_t(elements[at + 7])) << 8);
            // Inserted before the first usual element whose tag is not lower, keeping the data set
            // ascending.
            if (!placed && here >= tag) {
                dataset += element(c.group, c.elem, c.vr, c.value);
                placed = true;
            }
            // A usual element with the same tag is dropped, so " 12 " for (0020,0013) replaces
            // plain_middle's "12".
            if (here != tag)
                dataset += elements.substr(at, 8 + length);
            at += 8 + length;
        }
        // Tags beyond all the usual ones, such as (0020,1041), go at the end, just before the
        // pixels.
        if (!placed)
            dataset += element(c.group, c.elem, c.vr, c.value);
        const std::string label = std::string(c.vr) + " [" + c.value + "]";
        const bool quick = quick_agrees(part10(dataset + pixel_data(24)), label);
        // Cases marked quick must be answered for; the others must be declined, and no value is
        // compared for them.
        if (c.quick)
            EXPECT_TRUE(quick) << label;
        else
            EXPECT_FALSE(quick) << label;
    }
}

// Sequences nested and of both length forms, private values long and short,
// padding after the pixels: read quickly, with the reader's values.
TEST_F(scan_header_test, sequences_private_blocks_and_padding_are_passed_over)
{
    // inner holds a patient name and a study UID that differ from the top-level ones, so a reader
    // taking values from inside a sequence would disagree with the reference.
    const std::string inner = element(0x0008, 0x1150, "UI", std::string("1.2.840.10008.5.1.4.1.1.2\0", 26)) +
                              element(0x0010, 0x0010, "PN", "Not^Me") + element(0x0020, 0x000D, "UI", "9.9.9.99");
    // An undefined-length sequence whose item holds inner and then a defined-length sequence of
    // inner, two levels deep.
    const std::string nested = sequence(0x0040, 0x0275, inner + sequence(0x0008, 0x1140, inner, true), false);
    // A private creator and two private OB values, 6000 and 100 bytes long.
    const std::string privates = element(0x0009, 0x0010, "LO", "BENCH CT HEADER ") +
                                 element(0x0009, 0x1010, "OB", std::string(6000, '\x5c')) +
                                 element(0x0009, 0x1011, "OB", std::string(100, '\x1b'));
    // Tags ascend from group 0008 to (0040,0275), with the character set ISO_IR 192 and a name
    // holding non-ASCII bytes.
    std::string dataset = plain_top("ISO_IR 192") + element(0x0008, 0x0060, "CS", "MR") +
                          sequence(0x0008, 0x1140, inner, true) + privates +
                          element(0x0010, 0x0010, "PN", "Zo\xc3\xab^\xc3\x85sa ") + plain_middle() + nested;
    EXPECT_TRUE(quick_agrees(part10(dataset + pixel_data(5000)), "nested"));
    // An (FFFC,FFFC) element of 8 zero bytes after the pixels must not stop the quick read.
    EXPECT_TRUE(quick_agrees(part10(dataset + pixel_data(5000) + element(0xFFFC, 0xFFFC, "OB", std::string(8, '\0'))),
                             "trailing padding"));
    // plain_top("") omits the character set element; two bytes of pixels are enough.
    EXPECT_TRUE(quick_agrees(part10(plain_top("") + plain_middle() + pixel_data(2)), "no character set"));
    // Compressed: the fragments are passed over, short ones read.
    std::string encapsulated;
    // Encapsulated pixel data: an OB element of undefined length whose fragments of 4, 6000 and 10
    // bytes end in a sequence delimiter.
    put16(encapsulated, 0x7FE0);
    put16(encapsulated, 0x0010);
    encapsulated += "OB";
    put16(encapsulated, 0);
    put32(encapsulated, 0xFFFFFFFFu);
    encapsulated += item_tag(0xE000, 4) + std::string(4, '\0') + item_tag(0xE000, 6000) + std::string(6000, '\xff') +
                    item_tag(0xE000, 10) + std::string(10, '\xd9') + item_tag(0xE0DD, 0);
    // The same data set must be answered for under each of these syntaxes.
    for (const char* syntax : {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.80",
                               "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.5"})
        EXPECT_TRUE(quick_agrees(part10(dataset + encapsulated, syntax), syntax));
}

// What the quick reader must leave to the DICOM reader, whatever the latter
// makes of it.
TEST_F(scan_header_test, files_it_is_not_sure_of_are_left_to_the_reader)
{
    const std::string top = plain_top(), middle = plain_middle(), pixels = pixel_data(24);
    std::string encapsulated;
    put16(encapsulated, 0x7FE0);
    put16(encapsulated, 0x0010);
    encapsulated += "OB";
    put16(encapsulated, 0);
    put32(encapsulated, 0xFFFFFFFFu);
    // An empty first fragment, then one of 4 bytes, then the sequence delimiter; the first 12
    // bytes are the element header alone.
    encapsulated += item_tag(0xE000, 0) + item_tag(0xE000, 4) + "abcd" + item_tag(0xE0DD, 0);
    // Each case changes one thing in an otherwise readable file. substr(132) drops the preamble
    // and the DICM marker, and -2 and 8 make the meta group length wrong. "odd" is 3 bytes, and
    // the long header declares 1000 bytes with only 10 following. substr(0, 20) of the sequence
    // keeps its 12-byte header and the item's 8-byte tag, with no delimiter. The unclosed
    // fragments lose the final 8-byte delimiter, and "out of order" puts group 0020 before group
    // 0008.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"implicit VR", part10(top + middle + pixels, "1.2.840.10008.1.2")},
        {"big endian", part10(top + middle + pixels, "1.2.840.10008.1.2.2")},
        {"fragments in explicit VR", part10(top + middle + encapsulated)},
        {"pixels whole in JPEG lossless", part10(top + middle + pixels, "1.2.840.10008.1.2.4.70")},
        {"fragment of undefined length", part10(top + middle + encapsulated.substr(0, 12) + item_tag(0xE000, 0xFFFFFFFFu) +
                                                    "abcd" + item_tag(0xE0DD, 0),
                                                "1.2.840.10008.1.2.4.70")},
        {"fragments not closed", part10(top + middle + encapsulated.substr(0, encapsulated.size() - 8),
                                        "1.2.840.10008.1.2.4.70")},
        {"deflated", part10(top + middle + pixels, "1.2.840.10008.1.2.1.99")},
        {"meta group length short", part10(top + middle + pixels, "1.2.840.10008.1.2.1", -2)},
        {"meta group length long", part10(top + middle + pixels, "1.2.840.10008.1.2.1", 8)},
        {"no preamble", part10(top + middle + pixels).substr(132)},
        {"odd length", part10(top + element(0x0008, 0x0070, "LO", "odd") + middle + pixels)},
        {"unknown VR", part10(top + element(0x0009, 0x1001, "UN", "abcd") + middle + pixels)},
        {"wrong VR of a wanted element", part10(top + element(0x0010, 0x0010, "LO", "Doe^John") + middle + pixels)},
        {"out of order", part10(middle + top + pixels)},
        {"no pixel data", part10(top + middle)},
        {"pixel data cut short", part10(top + middle + pixels).substr(0, part10(top + middle + pixels).size() - 4)},
        {"element past the end", part10(top + middle + long_header(0x0029, 0x1010, "OB", 1000)) + std::string(10, '\0')},
        {"sequence item not closed", part10(top + sequence(0x0008, 0x1140, "", false).substr(0, 20) + middle + pixels)},
        {"stray bytes after the pixels", part10(top + middle + pixels) + "abc"},
    };
    // Only declining is checked; the reference reader's result on these files is not.
    for (const auto& c : cases)
        EXPECT_FALSE(quick_agrees(c.bytes, c.what)) << c.what;
}

// A read no longer wanted ends without an answer.
TEST_F(scan_header_test, an_abandoned_read_gives_no_answer)
{
    // One usual file, read twice through the same descriptor.
    const auto path = write(part10(plain_top() + plain_middle() + pixel_data(24)));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st{};
    ::fstat(fd, &st);
    scan_header header;
    std::atomic<bool> abandon{false};
    // With the flag clear the read answers, giving the values plain_middle wrote.
    EXPECT_TRUE(read_scan_header(fd, std::uint64_t(st.st_size), buffer, abandon, header));
    EXPECT_EQ(header.text_of(scan_tag::instance_number), "12");
    EXPECT_EQ(header.number[int(scan_tag::rows)], 4);
    abandon = true;
    std::vector<char> fresh;
    // Once the flag is set the read gives no answer, here with a new, empty buffer.
    EXPECT_FALSE(read_scan_header(fd, std::uint64_t(st.st_size), fresh, abandon, header));
    ::close(fd);
}

} // namespace scan_header_cases
} // namespace vemi::test
