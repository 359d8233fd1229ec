/*
 * Tests the manager's character set table, its lookups by id, escape sequence and defined term,
 * the decoding lookups that go beyond the table, and the data dictionary for tag names and VRs.
 * Each charset in the table holds one or more info entries, and the lookups return the charset
 * while passing the matching info out through a pointer. The rows restate the table entry by
 * entry, so any change to its order or contents shows as a failure here. The last case checks that
 * create_dataset gives distinct, empty data sets bound to the fixture's application.
 */
#include "dicom_test_support.h"

#include "core/text/text_utils.h"

namespace vemi::test {
namespace {

using manager_test = dicom_test;

TEST_F(manager_test, table_rows_in_order_with_names_from_the_localisation_table)
{
    // The table order is fixed, and JAPANESE alone has four info entries.
    const std::vector<std::wstring> ids = {L"DEFAULT", L"LATIN1", L"LATIN2",  L"LATIN3", L"LATIN4",
                                           L"LATIN5",  L"CYRILLIC", L"ARABIC", L"GREEK",  L"HEBREW",
                                           L"THAI",    L"JAPANESE", L"UNICODE"};
    const auto& charsets = manager().get_charsets();
    ASSERT_EQ(charsets.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(charsets[i]->id, ids[i]) << i;
        EXPECT_EQ(charsets[i]->infos.size(), ids[i] == L"JAPANESE" ? 4u : 1u) << i;
    }
    EXPECT_EQ(charsets[0]->name, L"Default");
    EXPECT_EQ(charsets[1]->name, L"Latin Alphabet No. 1");
    EXPECT_EQ(charsets[2]->name, L""); // key missing from the table
    // The default charset is the first row of the table.
    EXPECT_EQ(manager().get_default_charset(), charsets[0].get());
}

TEST_F(manager_test, every_component_of_the_table)
{
    struct row
    {
        const wchar_t* id;
        std::size_t index;
        int code_page;
        const char* plain;
        const char* extended;
        int single_byte;
        const char* g0;
        const char* g1;
        const char* designation;
        const char* final_escape;
    };
    // Index selects the info within a charset. Entries with single_byte 0 have an empty final
    // escape, and UNICODE has no escapes at all.
    const row rows[] = {
        {L"DEFAULT", 0, 0, "", "ISO 2022 IR 6", 1, "\x1b(B", "\x1b(B", "\x1b(B", "\x1b(B"},
        {L"LATIN1", 0, 28591, "ISO_IR 100", "ISO 2022 IR 100", 1, "\x1b(B", "\x1b-A", "\x1b-A", "\x1b-A"},
        {L"LATIN2", 0, 28592, "ISO_IR 101", "ISO 2022 IR 101", 1, "\x1b(B", "\x1b-B", "\x1b-B", "\x1b-B"},
        {L"LATIN3", 0, 28593, "ISO_IR 109", "ISO 2022 IR 109", 1, "\x1b(B", "\x1b-C", "\x1b-C", "\x1b-C"},
        {L"LATIN4", 0, 28594, "ISO_IR 110", "ISO 2022 IR 110", 1, "\x1b(B", "\x1b-D", "\x1b-D", "\x1b-D"},
        {L"LATIN5", 0, 28599, "ISO_IR 148", "ISO 2022 IR 148", 1, "\x1b(B", "\x1b-M", "\x1b-M", "\x1b-M"},
        {L"CYRILLIC", 0, 28595, "ISO_IR 144", "ISO 2022 IR 144", 1, "\x1b(B", "\x1b-L", "\x1b-L", "\x1b-L"},
        {L"ARABIC", 0, 28596, "ISO_IR 127", "ISO 2022 IR 127", 1, "\x1b(B", "\x1b-G", "\x1b-G", "\x1b-G"},
        {L"GREEK", 0, 28597, "ISO_IR 126", "ISO 2022 IR 126", 1, "\x1b(B", "\x1b-F", "\x1b-F", "\x1b-F"},
        {L"HEBREW", 0, 28598, "ISO_IR 138", "ISO 2022 IR 138", 1, "\x1b(B", "\x1b-H", "\x1b-H", "\x1b-H"},
        {L"THAI", 0, 874, "ISO_IR 166", "ISO 2022 IR 166", 1, "\x1b(B", "\x1b-T", "\x1b-T", "\x1b-T"},
        {L"JAPANESE", 0, 50221, "ISO_IR 13", "ISO 2022 IR 13", 1, "\x1b(I", "\x1b)I", "\x1b)I", "\x1b(J"},
        {L"JAPANESE", 1, 50221, "ISO_IR 14", "ISO 2022 IR 14", 1, "\x1b(J", "\x1b)J", "\x1b(J", "\x1b(J"},
        {L"JAPANESE", 2, 50222, "ISO_IR 87", "ISO 2022 IR 87", 0, "\x1b$B", "\x1b$)B", "\x1b$B", ""},
        {L"JAPANESE", 3, 50222, "ISO_IR 159", "ISO 2022 IR 159", 0, "\x1b$(D", "\x1b$)D", "\x1b$(D", ""},
        {L"UNICODE", 0, 65001, "ISO_IR 192", "ISO 2022 IR 192", 0, "", "", "", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(to_utf8(r.id) + " " + std::to_string(r.index));
        // find_charset must succeed for every row, and at() throws if the index is out of range.
        const dicom_charset_info& info = *manager().find_charset(r.id)->infos.at(r.index);
        EXPECT_EQ(info.code_page, r.code_page);
        EXPECT_EQ(info.plain_term, r.plain);
        EXPECT_EQ(info.extended_term, r.extended);
        EXPECT_EQ(info.single_byte, r.single_byte);
        EXPECT_EQ(hex(info.g0_escape), hex(r.g0));
        EXPECT_EQ(hex(info.g1_escape), hex(r.g1));
        EXPECT_EQ(hex(info.designation_escape), hex(r.designation));
        EXPECT_EQ(hex(info.final_escape), hex(r.final_escape));
    }
}

TEST_F(manager_test, find_charset_compares_ids_exactly)
{
    struct row { const wchar_t* id; const wchar_t* expected; };
    // Matching is exact: lower case, a prefix and the empty id all give null.
    const row rows[] = {{L"LATIN1", L"LATIN1"}, {L"latin1", nullptr}, {L"JAPANESE", L"JAPANESE"},
                        {L"LATIN", nullptr},    {L"", nullptr}};
    for (const row& r : rows) {
        const dicom_charset* charset = manager().find_charset(r.id);
        if (!r.expected) {
            EXPECT_EQ(charset, nullptr) << to_utf8(r.id);
            continue;
        }
        ASSERT_NE(charset, nullptr) << to_utf8(r.id);
        EXPECT_EQ(charset->id, r.expected);
    }
}

TEST_F(manager_test, find_charset_info_by_escape)
{
    struct row { const char* escape; const wchar_t* charset; int info_index; int first; };
    // The first table entry with a matching escape wins, so "\x1b(B" gives DEFAULT and "\x1b(J"
    // gives JAPANESE info 1 rather than info 0. Going by the rows, `first` is 1 where the escape
    // equals the info's g0 escape and 0 where it equals its g1 escape. Unknown escapes give null.
    const row rows[] = {
        {"\x1b(B", L"DEFAULT", 0, 1},   {"\x1b-A", L"LATIN1", 0, 0},  {"\x1b$(D", L"JAPANESE", 3, 1},
        {"\x1b)I", L"JAPANESE", 0, 0},  {"\x1b(J", L"JAPANESE", 1, 1}, {"\x1b$)B", L"JAPANESE", 2, 0},
        {"\x1b-T", L"THAI", 0, 0},      {"\x1b-Z", nullptr, 0, 0},     {"\x1b$)C", nullptr, 0, 0},
    };
    for (const row& r : rows) {
        dicom_charset_info* info = nullptr;
        int first = -1;
        const dicom_charset* charset = manager().find_charset_info(r.escape, &info, &first);
        if (!r.charset) {
            EXPECT_EQ(charset, nullptr) << hex(r.escape);
            continue;
        }
        ASSERT_NE(charset, nullptr) << hex(r.escape);
        EXPECT_EQ(charset->id, r.charset) << hex(r.escape);
        EXPECT_EQ(info, charset->infos[r.info_index].get()) << hex(r.escape);
        EXPECT_EQ(first, r.first) << hex(r.escape);
        // find_charset_of_info maps an info back to the charset that holds it.
        EXPECT_EQ(manager().find_charset_of_info(info), charset);
    }
    // Either out pointer may be null.
    EXPECT_NE(manager().find_charset_info("\x1b-A", nullptr, nullptr), nullptr);
}

TEST_F(manager_test, find_charset_info_by_defined_term)
{
    struct row { const char* term; const wchar_t* charset; };
    // Either the plain or the extended term matches, and "" matches DEFAULT's empty plain term.
    // "ISO_IR 6", lower-case terms and GB18030 are not in the table and give null.
    const row rows[] = {{"ISO_IR 100", L"LATIN1"},      {"ISO 2022 IR 100", L"LATIN1"}, {"", L"DEFAULT"},
                        {"ISO 2022 IR 6", L"DEFAULT"},  {"ISO_IR 6", nullptr},          {"ISO_IR 192", L"UNICODE"},
                        {"ISO 2022 IR 87", L"JAPANESE"}, {"iso_ir 100", nullptr},       {"GB18030", nullptr}};
    for (const row& r : rows) {
        dicom_charset_info* info = nullptr;
        const dicom_charset* charset = manager().find_charset_info_by_defined_term(r.term, &info);
        if (!r.charset) {
            EXPECT_EQ(charset, nullptr) << r.term;
            continue;
        }
        ASSERT_NE(charset, nullptr) << r.term;
        EXPECT_EQ(charset->id, r.charset) << r.term;
        EXPECT_TRUE(info->extended_term == r.term || info->plain_term == r.term) << r.term;
    }
}

TEST_F(manager_test, decoding_lookups_add_the_sets_the_table_does_not_offer)
{
    dicom_charset_info* info = nullptr;
    // The decoding lookups also know sets outside the table, found here by escape and by defined
    // term.
    ASSERT_NE(manager().find_decoding_charset_info("\x1b$)C", &info), nullptr);
    EXPECT_EQ(info->extended_term, "ISO 2022 IR 149");
    ASSERT_NE(manager().find_decoding_charset_info_by_defined_term("GB18030", &info), nullptr);
    EXPECT_EQ(info->code_page, 54936);
    // The table comes first.
    EXPECT_EQ(manager().find_decoding_charset_info_by_defined_term("", &info), manager().get_default_charset());
    EXPECT_EQ(manager().find_charset_of_info(info), manager().get_default_charset());
}

TEST_F(manager_test, tag_names_come_from_the_data_dictionary)
{
    // Names come from the DCMTK dictionary, and a tag it has no entry for gives an empty name.
    EXPECT_EQ(manager().get_tag_name(0x00100010), L"PatientName");
    EXPECT_EQ(manager().get_tag_name(0x00280030), L"PixelSpacing");
    EXPECT_EQ(manager().get_tag_name(0x00091001), L"");
}

TEST_F(manager_test, tag_vrs_come_from_the_data_dictionary)
{
    struct vr_case
    {
        std::uint32_t tag;
        const wchar_t* vr;
    };
    // Tags with no dictionary entry give an empty VR.
    constexpr vr_case cases[] = {
        {0x00100010, L"PN"}, {0x00080020, L"DA"}, {0x00080030, L"TM"}, {0x00280010, L"US"},
        {0x00281050, L"DS"}, {0x00020010, L"UI"}, {0x00091001, L""},   {0xFFFF0001, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager().get_tag_vr(c.tag), c.vr) << std::hex << c.tag;
}

TEST_F(manager_test, create_dataset_gives_new_empty_data_sets)
{
    // Each call makes a distinct data set with no elements, bound to the fixture's application.
    auto a = manager().create_dataset();
    auto b = manager().create_dataset();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    std::string value = "unchanged";
    EXPECT_FALSE(a->get_raw_string(value, 0x00100010, "PN"));
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(a->get_application(), m_app);
}

} // namespace
} // namespace vemi::test
