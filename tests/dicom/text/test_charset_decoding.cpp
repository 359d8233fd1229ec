#include "dicom_test_support.h"

#include "core/text/text_utils.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/person_name.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>

#include <cstdio>
#include <sstream>

namespace vemi::test {
namespace {

using decoding_test = dicom_test;

TEST_F(decoding_test, decodes_values_by_escape_and_first_term)
{
    struct row { const char* raw; const char* charset_value; const wchar_t* expected; };
    const row rows[] = {
        {"ABC", "", L"ABC"},
        {"A\x1b-A\xe9", "\\ISO 2022 IR 100", L"A\u00e9"},
        {"\xe9", "ISO_IR 100", L"\u00e9"},
        {"\xc3\xa9", "ISO_IR 192", L"\u00e9"},
        {"\xc4\xe9\xef", "ISO_IR 126", L"\u0394\u03b9\u03bf"},
        {"\xbb\xee", "ISO_IR 144", L"\u041b\u044e"},
        // An escape the table lacks: only the ESC byte is dropped.
        {"\x1b-ZA", "", L"-ZA"},
        // A lone ESC, or one cut short, at the end: dropped, the rest is text.
        {"AB\x1b", "", L"AB"},
        {"AB\x1b(", "", L"AB("},
        // JIS X 0208 after ESC $ B, back to ASCII after ESC ( B, no empty tail.
        {"\x1b$B;3ED\x1b(B", "\\ISO 2022 IR 87", L"\u5c71\u7530"},
        // JIS X 0212 after ESC $ ( D (bytes as Python's iso2022_jp_2 writes U+4E02).
        {"\x1b$(D0!\x1b(B", "\\ISO 2022 IR 159", L"\u4e02"},
        // Katakana in G1 under a first term ISO 2022 IR 13.
        {"\xd4\xcf\xc0\xde", "ISO 2022 IR 13\\ISO 2022 IR 87", L"\uff94\uff8f\uff80\uff9e"},
        // Katakana designated into G1 by escape.
        {"\x1b)I\xd4\xcf", "\\ISO 2022 IR 13", L"\uff94\uff8f"},
        // GB 2312 designated into G1 (ISO 2022 IR 58): the escapes are not text.
        {"Zhang^XiaoDong=\x1b$)A\xd5\xc5^\x1b$)A\xd0\xa1\xb6\xab=", "\\ISO 2022 IR 58",
         L"Zhang^XiaoDong=\u5f20^\u5c0f\u4e1c="},
        // KS X 1001 designated into G1 (ISO 2022 IR 149).
        {"Hong^Gildong=\x1b$)C\xfb\xf3^\x1b$)C\xd1\xce\xd4\xd7=\x1b$)C\xc8\xab^\x1b$)C\xb1\xe6\xb5\xbf",
         "\\ISO 2022 IR 149", L"Hong^Gildong=\u6d2a^\u5409\u6d1e=\ud64d^\uae38\ub3d9"},
        // A first term the table lacks falls back to the default set.
        {"abc", "ISO_IR 999", L"abc"},
        // Windows-1252 for bytes above 127 without a character set.
        {"\xe9", "", L"\u00e9"},
        // A zero byte ends its piece.
        {std::string_view("A\0B", 3).data(), "", L"A"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(decode_dicom_string(app(), r.raw, r.charset_value), r.expected)
            << hex(r.raw) << " / " << r.charset_value;
    }
}

TEST_F(decoding_test, front_ends_and_used_components)
{
    EXPECT_EQ(decode_dicom_string_w(app(), "A\x1b-A\xe9", L"\\ISO 2022 IR 100"), L"A\u00e9");
    dicom_charset_info_list used;
    EXPECT_EQ(decode_dicom_string_utf8(app(), "A\x1b-A\xe9", "\\ISO 2022 IR 100", &used), "A\xc3\xa9");
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[0]->extended_term, "ISO 2022 IR 6");
    EXPECT_EQ(used[1]->extended_term, "ISO 2022 IR 100");
}

TEST_F(decoding_test, katakana_g1_to_g0_and_escape_reading)
{
    std::string piece = "\x1b)I\xd4\x41\xdf";
    katakana_g1_to_g0(piece);
    EXPECT_EQ(hex(piece), hex("\x1b(I\x54\x41\x5f"));
    std::string short_piece = "\x1b)";
    katakana_g1_to_g0(short_piece);
    EXPECT_EQ(short_piece, "\x1b)");

    dicom_charset_info* info = nullptr;
    std::string escape = "stale";
    EXPECT_NE(read_escape_sequence(manager(), "x\x1b$(Dy", 1, &info, escape), nullptr);
    EXPECT_EQ(escape, "\x1b$(D");
    EXPECT_EQ(read_escape_sequence(manager(), "x\x1b$", 1, &info, escape), nullptr);
    EXPECT_EQ(escape, "");
}

// ---- real files: pydicom is the oracle ---------------------------------------

constexpr const char* charset_files = "/usr/lib/python3/dist-packages/pydicom/data/charset_files";

std::vector<std::vector<std::string>> pydicom_names()
{
    const std::string command = std::string("/usr/bin/python3 ") + VEMI_SOURCE_DIR +
                                "/tests/dicom/text/pydicom_person_names.py " + charset_files;
    std::vector<std::vector<std::string>> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return rows;
    std::string output;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Loads a file's data set into `dataset` through the buffer reader.
bool load_dataset(const std::string& path, dicom_dataset& dataset)
{
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad())
        return false;
    DcmDataset* source = file.getDataset();
    const E_TransferSyntax syntax = source->getOriginalXfer();
    std::vector<std::uint8_t> encoded(1 << 20);
    DcmOutputBufferStream out(encoded.data(), static_cast<offile_off_t>(encoded.size()));
    source->transferInit();
    const OFCondition written = source->write(out, syntax, EET_ExplicitLength, nullptr);
    source->transferEnd();
    if (written.bad())
        return false;
    encoded.resize(static_cast<std::size_t>(out.tell()));

    dataset.begin_transfer();
    std::int32_t consumed = -1;
    const std::int32_t status = dataset.read_from_buffer(encoded.data(), static_cast<std::int32_t>(encoded.size()),
                                                         DcmXfer(syntax).getXferID(), consumed, EGL_noChange, 4096);
    dataset.end_transfer();
    // The stream is never marked as ended, so a complete data set reports
    // "more input" (1) with every byte consumed.
    EXPECT_EQ(status, 1);
    return status != 2 && consumed == static_cast<std::int32_t>(encoded.size());
}

TEST_F(decoding_test, real_files_decode_person_names_as_pydicom_does)
{
    const auto expected = pydicom_names();
    ASSERT_GE(expected.size(), 15u) << "pydicom gave no names";
    for (const auto& row : expected) {
        ASSERT_EQ(row.size(), 6u);
        SCOPED_TRACE(row[0]);
        auto dataset = new_dataset();
        ASSERT_TRUE(load_dataset(std::string(charset_files) + "/" + row[0], *dataset));

        // Walk to the item that holds the name; an item's own (0008,0005)
        // overrides its owner's.
        std::string charset_value;
        dataset->get_raw_string(charset_value, 0x00080005, "CS");
        std::shared_ptr<dicom_elements> holder = dataset;
        std::vector<std::shared_ptr<dicom_sequence_item>> items;
        std::stringstream path(row[1]);
        for (std::string tag; std::getline(path, tag, ',');) {
            auto item = holder->get_sequence_item(static_cast<std::uint32_t>(std::stoul(tag, nullptr, 16)), 0);
            ASSERT_TRUE(item);
            item->get_raw_string(charset_value, 0x00080005, "CS");
            items.push_back(item);
            holder = item;
        }
        std::wstring name;
        ASSERT_TRUE(holder->get_string_w(name, static_cast<std::uint32_t>(std::stoul(row[2], nullptr, 16)), L"PN",
                                         from_utf8(charset_value)));
        std::wstring groups[3];
        split_person_name_groups(name, groups[0], groups[1], groups[2]);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(to_utf8(groups[g]), row[3 + g]) << "group " << g << " of " << to_utf8(name);
    }
}

} // namespace
} // namespace vemi::test
