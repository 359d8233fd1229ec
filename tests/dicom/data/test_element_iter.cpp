/*
 * Checks the element walk and text accessors of a loaded DICOM file against dcmdump's output for
 * the same files. dcmdump_elements parses dcmdump's listing into tag, VR and VM for either the
 * meta header or the data set. The walk test then steps next_element over each container while the
 * file is locked. Other cases check the limit of get_short_element_text, decoding under a chosen
 * character set, and dictionary tag names.
 */
#include "test_file_support.h"

#include "core/text/text_utils.h"

#include <sstream>
#include <vector>

namespace vemi::test {
namespace {

using element_iter_test = file_test;

// Tag, VR and VM of the top-level elements dcmdump lists in one part of a
// file ("meta" or "data").
struct dumped_element
{
    std::uint32_t tag;
    std::string vr;
    std::uint32_t vm;
};

// The -q option keeps dcmdump quiet. Section headers switch in_meta, so only lines between the
// matching header and the next are kept.
std::vector<dumped_element> dcmdump_elements(const std::string& path, bool meta)
{
    std::istringstream in(run("dcmdump -q -M '" + path + "'"));
    std::vector<dumped_element> out;
    std::string line;
    bool in_meta = false;
    while (std::getline(in, line)) {
        // An rfind at position 0 is a prefix test.
        if (line.rfind("# Dicom-Meta-Information-Header", 0) == 0)
            in_meta = true;
        else if (line.rfind("# Dicom-Data-Set", 0) == 0)
            in_meta = false;
        // Nested lines are indented; delimiters close a sequence.
        if (in_meta != meta || line.empty() || line[0] != '(' || line.rfind("(fffe,", 0) == 0)
            continue;
        dumped_element element{};
        // Fixed columns of a top-level line such as "(0010,0010) PN ..." give group 0x0010,
        // element 0x0010, hence tag 0x00100010, and VR "PN".
        element.tag = static_cast<std::uint32_t>(std::stoul(line.substr(1, 4), nullptr, 16) << 16 |
                                                 std::stoul(line.substr(6, 4), nullptr, 16));
        element.vr = line.substr(12, 2);
        // The VM is the number right after the comma that follows the line's last '#'. stoul stops
        // at the first non-digit, so the trailing name is ignored.
        const std::size_t hash = line.rfind('#');
        const std::size_t comma = line.find(',', hash);
        element.vm = static_cast<std::uint32_t>(std::stoul(line.substr(comma + 1)));
        out.push_back(element);
    }
    return out;
}

TEST_F(element_iter_test, walks_the_top_level_of_meta_header_and_data_set)
{
    for (const char* name : {"CT_small.dcm", "rtplan.dcm", "MR_small_bigendian.dcm"}) {
        const std::string path = pydicom_file(name);
        auto file = load(path);
        file->lock();
        // Container 0 walks the meta header and 1 the data set. Starting from nullptr gives the
        // first element, and a null handle ends the walk.
        for (int container : {0, 1}) {
            SCOPED_TRACE(std::string(name) + (container == 0 ? " meta" : " data"));
            const auto expected = dcmdump_elements(path, container == 0);
            ASSERT_FALSE(expected.empty());
            std::size_t n = 0;
            std::uint32_t tag = 0, vm = 0;
            std::wstring vr;
            for (dicom_element_handle element = file->next_element(container, nullptr, &tag, &vr, &vm); element;
                 element = file->next_element(container, element, &tag, &vr, &vm), ++n) {
                // Guards the index before expected[n] is read, so extra elements fail cleanly.
                ASSERT_LT(n, expected.size());
                EXPECT_EQ(tag, expected[n].tag) << n;
                EXPECT_EQ(to_utf8(vr), expected[n].vr) << std::hex << tag;
                EXPECT_EQ(vm, expected[n].vm) << std::hex << tag;
            }
            EXPECT_EQ(n, expected.size());
        }
        file->unlock();
    }
}

TEST_F(element_iter_test, short_texts_and_their_limit)
{
    auto file = new_file();
    ASSERT_TRUE(file->set_raw_string(0x00080008, "CS", "ORIGINAL\\PRIMARY\\AXIAL", 1));
    // 500 characters is the longest text the short accessor accepts. long_file holds 501, which it
    // must refuse.
    ASSERT_TRUE(file->set_raw_string(0x00204000, "LT", std::string(500, 'a'), 1));
    ASSERT_TRUE(file->set_raw_string(0x00081030, "LO", "x", 1));
    auto long_file = new_file();
    ASSERT_TRUE(long_file->set_raw_string(0x00204000, "LT", std::string(501, 'a'), 1));

    struct row
    {
        std::uint32_t tag;
        bool ok;
        std::string text;
    };
    const row rows[] = {
        {0x00080008, true, "ORIGINAL\\PRIMARY\\AXIAL"},
        {0x00081030, true, "x"},
        {0x00204000, true, std::string(500, 'a')},
    };
    std::string text = "untouched";
    // A null handle is refused, and the text is expected to stay "untouched".
    EXPECT_FALSE(file->get_short_element_text(text, nullptr));
    for (const row& r : rows) {
        dicom_element_handle element = nullptr;
        std::uint32_t tag = 0;
        // Scans the data set for the row's tag. Null VR and VM pointers are passed, so those
        // outputs are optional.
        do
            element = file->next_element(1, element, &tag, nullptr, nullptr);
        while (element && tag != r.tag);
        ASSERT_TRUE(element) << std::hex << r.tag;
        EXPECT_EQ(file->get_short_element_text(text, element), r.ok) << std::hex << r.tag;
        EXPECT_EQ(text, r.text);
    }
    // long_file's data set holds one element, so the first handle is the 501-character text.
    dicom_element_handle element = long_file->next_element(1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(element);
    EXPECT_FALSE(long_file->get_short_element_text(text, element));
}

TEST_F(element_iter_test, decoded_texts_with_a_chosen_character_set)
{
    auto file = new_file();
    // One Latin-1 byte for u-umlaut against its two-byte UTF-8 form in the other file. Each file's
    // charset names its own encoding, and both must decode to the same text.
    ASSERT_TRUE(file->set_raw_string(0x00100010, "PN", "M\xFCller^Hans", 1));
    auto utf8_file = new_file();
    ASSERT_TRUE(utf8_file->set_raw_string(0x00100010, "PN", "M\xC3\xBCller^Hans", 1));
    struct row
    {
        dicom_file* file;
        const char* charset;
    };
    const row rows[] = {{file.get(), "ISO_IR 100"}, {utf8_file.get(), "ISO_IR 192"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.charset);
        dicom_element_handle element = r.file->next_element(1, nullptr, nullptr, nullptr, nullptr);
        std::wstring wide_text;
        ASSERT_TRUE(r.file->get_element_text_w(wide_text, element, from_utf8(r.charset)));
        EXPECT_EQ(wide_text, L"M\u00FCller^Hans");
        std::string utf8_text;
        ASSERT_TRUE(r.file->get_element_text_utf8(utf8_text, element, r.charset));
        EXPECT_EQ(utf8_text, "M\xC3\xBCller^Hans");
    }
}

TEST_F(element_iter_test, tag_names_from_the_dictionary)
{
    auto file = new_file();
    std::string name = "untouched";
    std::wstring wide_name = L"untouched";
    // A private tag with no creator has no dictionary name, and both overloads leave their output
    // unchanged.
    EXPECT_FALSE(file->get_tag_name(0x00091001, name)); // private, no creator
    EXPECT_FALSE(file->get_tag_name_w(0x00091001, wide_name));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(wide_name, L"untouched");
    // dcmdump prints the dictionary's names of the same tags.
    const std::string dump = run("dcmdump -q '" + pydicom_file("CT_small.dcm") + "' | grep -E '^\\((0010,0010|0028,0030)\\)'");
    for (std::uint32_t tag : {0x00100010u, 0x00280030u}) {
        ASSERT_TRUE(file->get_tag_name(tag, name));
        ASSERT_TRUE(file->get_tag_name_w(tag, wide_name));
        EXPECT_EQ(from_utf8(name), wide_name);
        // The name followed by a newline must close one of dcmdump's lines for these tags.
        EXPECT_NE(dump.find(" " + name + "\n"), std::string::npos) << name;
    }
}

} // namespace
} // namespace vemi::test
