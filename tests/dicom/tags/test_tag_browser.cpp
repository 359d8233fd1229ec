// The tag browser's model over real files: its rows are the top-level
// elements dcmdump lists, its values those pydicom decodes.

#include "test_file_support.h"

#include "core/text/builtin_localisation.h"
#include "core/text/text_utils.h"
#include "dicom/tags/dicom_tag_browser.h"

#include <dcmtk/dcmdata/dcvrlo.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace vemi::test {
namespace {

const std::string pydicom_data = "/usr/lib/python3/dist-packages/pydicom/data/";

class tag_browser_test : public file_test
{
protected:
    void SetUp() override
    {
        file_test::SetUp();
        // The English texts the browser asks the application for.
        m_app = std::make_shared<file_test_application>(core::load_builtin_localisation_table(L"EN"));
        m_app->m_manager = create_dicom_manager(m_app);
        m_app->m_temporary_folder = m_temporary.root().wstring();
    }
};

// Tag, VR and value length of every top-level element dcmdump lists, meta
// header first; -1 for an undefined length.  A file cut short lists what
// was read before its end (+E), as our layer loads such a file too.
struct dumped_element
{
    std::uint32_t tag;
    std::string vr;
    long length;
};

std::vector<dumped_element> dcmdump_top_level(const std::string& path)
{
    std::istringstream in(run("dcmdump -q -M +E '" + path + "' 2>/dev/null"));
    std::vector<dumped_element> out;
    for (std::string line; std::getline(in, line);) {
        // Nested lines are indented; delimiters end a sequence.
        if (line.size() < 14 || line[0] != '(' || line.rfind("(fffe,", 0) == 0)
            continue;
        // "... # 4, 1 Name": the length follows the last "#".
        const std::size_t hash = line.rfind('#');
        const std::string length = hash == std::string::npos ? "" : line.substr(hash + 1);
        const std::size_t digits = length.find_first_not_of(' ');
        const bool defined = digits != std::string::npos && std::isdigit(static_cast<unsigned char>(length[digits]));
        out.push_back({static_cast<std::uint32_t>(std::stoul(line.substr(1, 4), nullptr, 16) << 16 |
                                                  std::stoul(line.substr(6, 4), nullptr, 16)),
                       line.substr(12, 2), defined ? std::stol(length.substr(digits)) : -1});
    }
    return out;
}

std::string from_hex(const std::string& digits)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

struct pydicom_value
{
    std::string vr;
    long length = 0;
    std::string text; // UTF-8
};

// The values pydicom decodes, by file path and tag; `skipped` receives the
// files decoded only with a fallback.
std::map<std::string, std::map<std::uint32_t, pydicom_value>> pydicom_values(std::set<std::string>& skipped)
{
    const std::string command = "/usr/bin/python3 " + std::string(VEMI_SOURCE_DIR) +
                                "/tests/dicom/tags/pydicom_top_level_values.py " + pydicom_data + "test_files " +
                                pydicom_data + "charset_files 2>/dev/null";
    std::istringstream in(run(command));
    std::map<std::string, std::map<std::uint32_t, pydicom_value>> out;
    std::string current;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() >= 2 && fields[0] == "S")
            skipped.insert(fields[1]);
        else if (fields.size() == 2 && fields[0] == "F")
            out[current = fields[1]];
        else if (fields.size() >= 4 && fields[0] == "V")
            out[current][static_cast<std::uint32_t>(std::stoul(fields[1], nullptr, 16))] =
                pydicom_value{fields[2], std::stol(fields[3]), fields.size() > 4 ? from_hex(fields[4]) : ""};
    }
    return out;
}

// What the two readers render differently: pydicom keeps the padding spaces
// around the values of a multi-valued text, the toolkit drops them (leading
// ones too, except in the free texts LT, ST and UT); pydicom drops the empty
// component groups at the end of a person name, the toolkit keeps their "=".
std::string normalised(std::string text, const std::string& vr)
{
    if (vr == "PN")
        text.erase(text.find_last_not_of('=') + 1);
    const bool free_text = vr == "LT" || vr == "ST" || vr == "UT";
    if (free_text)
        return text.substr(0, text.find_last_not_of(' ') + 1);
    std::string out;
    std::stringstream values(text);
    bool first = true;
    for (std::string value; std::getline(values, value, '\\'); first = false) {
        const std::size_t begin = value.find_first_not_of(' ');
        value = begin == std::string::npos ? "" : value.substr(begin, value.find_last_not_of(' ') + 1 - begin);
        out += (first ? "" : "\\") + value;
    }
    return out;
}

std::vector<std::string> files_of(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(tag_browser_test, real_files_show_what_dcmdump_lists_and_pydicom_decodes)
{
    std::set<std::string> skipped;
    const auto decoded = pydicom_values(skipped);
    ASSERT_GE(decoded.size(), 60u) << "pydicom gave no values";

    std::vector<std::string> paths = files_of(pydicom_data + "test_files");
    const auto charset_paths = files_of(pydicom_data + "charset_files");
    paths.insert(paths.end(), charset_paths.begin(), charset_paths.end());
    int files_shown = 0, values_compared = 0, non_ascii_values = 0, pixel_data_rows = 0;
    for (const std::string& path : paths) {
        auto file = new_file();
        if (!file->load(wide(path), 0, 0))
            continue; // not a file DCMTK loads
        SCOPED_TRACE(path);
        ++files_shown;
        dicom_tag_browser browser(m_app, file);
        browser.open();

        // Rows in order: the top-level elements of dcmdump.
        const auto dumped = dcmdump_top_level(path);
        ASSERT_EQ(browser.get_tag_row_count(0), static_cast<int>(dumped.size()));
        std::vector<std::int32_t> first_seen;
        for (const auto& element : dumped)
            if (std::find(first_seen.begin(), first_seen.end(), element.tag >> 16) == first_seen.end())
                first_seen.push_back(static_cast<std::int32_t>(element.tag >> 16));
        ASSERT_EQ(browser.groups().size(), first_seen.size());
        for (std::size_t g = 0; g < first_seen.size(); ++g)
            EXPECT_EQ(browser.groups()[g].group, first_seen[g]) << g;
        EXPECT_EQ(browser.get_group_title_text(0), L"All existing tags");

        const auto values = decoded.find(path);
        const bool compare_values = values != decoded.end() && !skipped.count(path);
        for (int n = 0; n < static_cast<int>(dumped.size()); ++n) {
            const dicom_tag_row* row = browser.get_row(0, n);
            ASSERT_TRUE(row);
            ASSERT_EQ(row->tag, dumped[n].tag) << n;
            // Sequences and values above 500 bytes show no value.
            if (dumped[n].vr == "SQ" || dumped[n].length > 500 || dumped[n].length < 0) {
                EXPECT_EQ(row->value, L"") << std::hex << row->tag;
            }
            if (row->tag == 0x7FE00010) {
                EXPECT_EQ(row->name, L"Pixel Data");
                ++pixel_data_rows;
            }
            if (!compare_values)
                continue;
            const auto value = values->second.find(row->tag);
            if (value == values->second.end())
                continue;
            // The toolkit read the element as another VR (a private one as
            // UN): its text is that VR's rendering.
            if (value->second.vr != dumped[n].vr || value->second.length > 500)
                continue;
            SCOPED_TRACE(::testing::Message() << std::hex << row->tag << " " << value->second.vr);
            EXPECT_EQ(normalised(to_utf8(row->value), dumped[n].vr), normalised(value->second.text, dumped[n].vr));
            ++values_compared;
            non_ascii_values += std::any_of(row->value.begin(), row->value.end(), [](wchar_t c) { return c > 127; });
        }
    }
    EXPECT_GE(files_shown, 80);
    EXPECT_GE(pixel_data_rows, 50);
    EXPECT_GE(values_compared, 2500);
    EXPECT_GE(non_ascii_values, 20); // accented and Japanese texts among them
}

TEST_F(tag_browser_test, groups_and_rows_of_ct_small)
{
    auto file = load(pydicom_file("CT_small.dcm"));
    dicom_tag_browser browser(m_app, file);
    browser.open();
    ASSERT_GE(browser.get_group_row_count(), 3);
    EXPECT_EQ(browser.get_group_number_text(0), L"");
    EXPECT_EQ(browser.get_group_number_text(1), L"[0002]");
    EXPECT_EQ(browser.get_group_title_text(1), L"File Meta Elements");
    EXPECT_EQ(browser.get_group_number_text(browser.get_group_row_count()), L"");
    EXPECT_EQ(browser.get_group_title_text(browser.get_group_row_count()), L"");
    EXPECT_EQ(browser.get_group_title_text(-1), L"");

    // Row 0 shows every group's rows in group-list order; row r its group's.
    int all = 0;
    for (int r = 1; r < browser.get_group_row_count(); ++r) {
        const int count = browser.get_tag_row_count(r);
        ASSERT_GT(count, 0) << r;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(browser.get_row(r, i), browser.get_row(0, all + i)) << r << " " << i;
        EXPECT_EQ(browser.get_row(r, count), nullptr);
        all += count;
    }
    EXPECT_EQ(browser.get_tag_row_count(0), all);
    EXPECT_EQ(browser.get_row(0, all), nullptr);
    EXPECT_EQ(browser.get_row(0, -1), nullptr);
    EXPECT_EQ(browser.get_tag_row_count(-1), 0);
    EXPECT_EQ(browser.get_row(-1, 0), nullptr);
    EXPECT_EQ(browser.get_tag_text(-1, 0), L"");

    // The patient group: [0010:0010] Patient's Name with its value.
    int patient = -1;
    for (int r = 1; r < browser.get_group_row_count(); ++r)
        if (browser.get_group_number_text(r) == L"[0010]")
            patient = r;
    ASSERT_GT(patient, 0);
    EXPECT_EQ(browser.get_group_title_text(patient), L"Patient");
    EXPECT_EQ(browser.get_tag_text(patient, 0), L"[0010:0010]");
    EXPECT_EQ(browser.get_name_text(patient, 0), L"Patient's Name");
    EXPECT_EQ(browser.get_value_text(patient, 0), L"CompressedSamples^CT1");
}

// An enhanced multi-frame file: its shared and per-frame functional group
// sequences are named rows (by the built-in table; the toolkit's names
// serve the standard tags it still lacks) like the other sequences, and shown as those
// are: one row, no value, their items listed only once the row is opened.
TEST_F(tag_browser_test, functional_group_sequences_are_named)
{
    auto file = load(pydicom_file("liver_1frame.dcm"));
    dicom_tag_browser browser(m_app, file);
    browser.open();
    std::map<std::uint32_t, std::wstring> names;
    std::map<std::uint32_t, std::wstring> values;
    for (int i = 0; i < browser.get_tag_row_count(0); ++i) {
        names[browser.get_row(0, i)->tag] = browser.get_row(0, i)->name;
        values[browser.get_row(0, i)->tag] = browser.get_row(0, i)->value;
    }
    EXPECT_EQ(names[0x52009229], L"Shared Functional Groups Sequence");
    EXPECT_EQ(names[0x52009230], L"Per-frame Functional Groups Sequence");
    // The sequences of the file, those the built-in table knows first.
    const std::pair<std::uint32_t, const wchar_t*> sequences[] = {
        {0x00081115, L"Referenced Series Sequence"},
        {0x00209222, L"Dimension Index Sequence"},
        {0x52009229, L"Shared Functional Groups Sequence"},
        {0x52009230, L"Per-frame Functional Groups Sequence"},
    };
    for (const auto& [tag, name] : sequences) {
        SCOPED_TRACE(::testing::Message() << std::hex << tag);
        ASSERT_EQ(names.count(tag), 1u);
        EXPECT_EQ(names[tag], name);
        EXPECT_EQ(values[tag], L"");
    }
    // Elements that stand only inside the functional groups' items (Plane
    // Position, Pixel Measures and Frame Content Sequences) are no rows.
    for (const std::uint32_t nested : {0x00209113u, 0x00289110u, 0x00209111u})
        EXPECT_EQ(names.count(nested), 0u) << std::hex << nested;
    // The group of the functional groups has its own row in the group list.
    int functional_groups = -1;
    for (int r = 1; r < browser.get_group_row_count(); ++r)
        if (browser.get_group_number_text(r) == L"[5200]")
            functional_groups = r;
    ASSERT_GT(functional_groups, 0);
    EXPECT_EQ(browser.get_group_title_text(functional_groups), L"Functional Groups");
    ASSERT_EQ(browser.get_tag_row_count(functional_groups), 2);
    EXPECT_EQ(browser.get_name_text(functional_groups, 0), L"Shared Functional Groups Sequence");
    EXPECT_EQ(browser.get_name_text(functional_groups, 1), L"Per-frame Functional Groups Sequence");
    for (const auto& [tag, name] : names)
        if ((tag & 0xFFFF) != 0 && (tag >> 16) % 2 == 0) {
            EXPECT_FALSE(name.empty()) << std::hex << tag;
        }

    const std::pair<const wchar_t*, const wchar_t*> keywords[] = {
        {L"PerFrameFunctionalGroupsSequence", L"Per Frame Functional Groups Sequence"},
        {L"SOPInstanceUID", L"SOP Instance UID"},
        {L"PatientID", L"Patient ID"},
        {L"Rows", L"Rows"},
        {L"", L""},
    };
    for (const auto& [keyword, spaced] : keywords)
        EXPECT_EQ(spaced_tag_keyword(keyword), spaced);
}

// A sequence opens to its items and an item to its elements, one level
// deeper each, as dcmdump nests them: the shared functional groups of an
// enhanced MR hold one item with the plane orientation and pixel measures
// sequences, each of one item.
TEST_F(tag_browser_test, sequences_open_to_their_items_and_items_to_their_elements)
{
    auto file = load(pydicom_file("liver_1frame.dcm"));
    dicom_tag_browser browser(m_app, file);
    browser.open();
    int group = -1;
    for (int r = 1; r < browser.get_group_row_count(); ++r)
        if (browser.get_group_number_text(r) == L"[5200]")
            group = r;
    ASSERT_GT(group, 0);
    const int all_before = browser.get_tag_row_count(0);
    EXPECT_EQ(browser.get_tag_text(group, 0), L"+ [5200:9229]") << "a closed sequence that opens";

    // Plain rows and unknown rows open nothing.
    EXPECT_FALSE(browser.open_row(group, 5));
    EXPECT_FALSE(browser.open_row(-1, 0));
    EXPECT_FALSE(browser.close_row(group, 0)) << "closed already";

    ASSERT_TRUE(browser.open_row(group, 0));
    EXPECT_FALSE(browser.open_row(group, 0)) << "open already";
    ASSERT_EQ(browser.get_tag_row_count(group), 3);
    EXPECT_EQ(browser.get_tag_text(group, 0), L"- [5200:9229]");
    EXPECT_EQ(browser.get_tag_text(group, 1), L"   + [FFFE:E000]");
    EXPECT_EQ(browser.get_name_text(group, 1), L"Item 1");
    EXPECT_EQ(browser.get_row(group, 1)->depth, 1);
    EXPECT_EQ(browser.get_name_text(group, 2), L"Per-frame Functional Groups Sequence");
    EXPECT_EQ(browser.get_tag_row_count(0), all_before + 1) << "the first group row lists the opened rows too";

    // The item: its two sequences, each one level deeper.
    ASSERT_TRUE(browser.open_row(group, 1));
    ASSERT_EQ(browser.get_tag_row_count(group), 5);
    EXPECT_EQ(browser.get_tag_text(group, 2), L"      + [0020:9116]");
    EXPECT_EQ(browser.get_name_text(group, 2), L"Plane Orientation Sequence");
    EXPECT_EQ(browser.get_tag_text(group, 3), L"      + [0028:9110]");
    EXPECT_EQ(browser.get_name_text(group, 3), L"Pixel Measures Sequence");
    // Pixel measures: its item, then the item's three elements with values.
    ASSERT_TRUE(browser.toggle_row(group, 3));
    ASSERT_TRUE(browser.toggle_row(group, 4));
    ASSERT_EQ(browser.get_tag_row_count(group), 9);
    const std::pair<const wchar_t*, const wchar_t*> measures[] = {
        {L"            [0018:0050]", L"Slice Thickness"},
        {L"            [0018:0088]", L"Spacing Between Slices"},
        {L"            [0028:0030]", L"Pixel Spacing"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(browser.get_tag_text(group, 5 + i), measures[i].first) << i;
        EXPECT_EQ(browser.get_name_text(group, 5 + i), measures[i].second) << i;
        EXPECT_EQ(browser.get_row(group, 5 + i)->depth, 4) << i;
    }
    EXPECT_EQ(to_utf8(browser.get_value_text(group, 7)), "8.105470e-01\\8.105470e-01");
    // The per-frame sequence follows what the open rows show.
    EXPECT_EQ(browser.get_tag_text(group, 8), L"+ [5200:9230]");

    // Closing the sequence hides every row below it; opened rows below
    // keep their state for the next opening.
    ASSERT_TRUE(browser.toggle_row(group, 0));
    EXPECT_EQ(browser.get_tag_row_count(group), 2);
    EXPECT_EQ(browser.get_tag_row_count(0), all_before);
    ASSERT_TRUE(browser.open_row(group, 0));
    EXPECT_EQ(browser.get_tag_row_count(group), 9);

    // The per-frame sequence's three items.
    ASSERT_TRUE(browser.open_row(group, 8));
    EXPECT_EQ(browser.get_tag_row_count(group), 12);
    EXPECT_EQ(browser.get_name_text(group, 9), L"Item 1");
}

TEST_F(tag_browser_test, private_group_and_empty_file)
{
    DcmFileFormat format;
    DcmDataset* dataset = format.getDataset();
    dataset->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.7");
    dataset->putAndInsertString(DCM_PatientName, "Private^Group");
    auto* creator = new DcmLongString(DcmTag(0x0009, 0x0010, EVR_LO));
    creator->putString("ACME 1.0");
    dataset->insert(creator);
    const std::string path = m_scratch.narrow("private.dcm");
    ASSERT_TRUE(format.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());

    dicom_tag_browser browser(m_app, load(path));
    browser.open();
    int private_row = -1;
    for (int r = 1; r < browser.get_group_row_count(); ++r)
        if (browser.get_group_number_text(r) == L"[0009]")
            private_row = r;
    ASSERT_GT(private_row, 0);
    EXPECT_EQ(browser.get_group_title_text(private_row), L"Private");
    ASSERT_EQ(browser.get_tag_row_count(private_row), 1);
    EXPECT_EQ(browser.get_tag_text(private_row, 0), L"[0009:0010]");
    EXPECT_EQ(browser.get_name_text(private_row, 0), L"");
    EXPECT_EQ(browser.get_value_text(private_row, 0), L"ACME 1.0");

    // A file without data: the first group row only, no tag rows.
    dicom_tag_browser empty(m_app, new_file());
    empty.open();
    EXPECT_EQ(empty.get_group_row_count(), 1);
    EXPECT_EQ(empty.get_tag_row_count(0), 0);
    EXPECT_EQ(empty.get_group_title_text(0), L"All existing tags");

    // No file at all: nothing is read.
    dicom_tag_browser none(m_app, nullptr);
    none.open();
    EXPECT_EQ(none.get_group_row_count(), 1);
}

TEST_F(tag_browser_test, names_stay_english_under_french)
{
    auto french = std::make_shared<file_test_application>(core::load_builtin_localisation_table(L"FR"));
    dicom_tag_browser browser(french, load(pydicom_file("CT_small.dcm")));
    browser.open();
    EXPECT_EQ(browser.get_group_title_text(0), L"Toutes les balises existantes");
    EXPECT_EQ(browser.get_group_title_text(1), L"File Meta Elements");
    EXPECT_EQ(browser.get_name_text(1, 0), L"Group Length");
}

} // namespace
} // namespace vemi::test
