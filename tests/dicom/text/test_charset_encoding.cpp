#include "dicom_test_support.h"

#include "core/runtime/status_codes.h"
#include "core/text/text_utils.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/dicom_text_store.h"

namespace vemi::test {
namespace {

using encoding_test = dicom_test;

constexpr std::uint32_t tag_modality = 0x00080060; // CS

const dicom_charset_info& info_of(dicom_manager& manager, const wchar_t* id, std::size_t index = 0)
{
    return *manager.find_charset(id)->infos.at(index);
}

TEST_F(encoding_test, default_repertoire)
{
    struct row { const char* text; bool expected; };
    const row rows[] = {{"", true},       {"Smith^John", true}, {"a=b\\c\"d", true}, {"~", false},
                        {"{", false},     {"`", false},         {"|", false},        {"}", false},
                        {"a\tb", false},  {"\x1b", false},      {"\xc3\xa9", false}, {" !#$%&'()*+,-./:;<>?@[]_", true}};
    for (const row& r : rows)
        EXPECT_EQ(is_default_repertoire(r.text), r.expected) << hex(r.text);
}

TEST_F(encoding_test, encode_with_one_component)
{
    struct row
    {
        const wchar_t* charset;
        std::size_t info;
        const char* text;
        const char* active;
        const char* final_escape;
        const char* expected;
        std::vector<std::string> terms;
    };
    const row rows[] = {
        // The worked example: é in LATIN1 within a value of the default set.
        {L"LATIN1", 0, "\xc3\xa9", "\x1b(B", "\x1b(B", "\x1b-A\xe9\x1b(B", {"ISO 2022 IR 100", "ISO 2022 IR 6"}},
        // Within a value whose first term is LATIN1 itself: no escape at all.
        {L"LATIN1", 0, "abc", "\x1b-A", "\x1b-A", "abc", {"ISO 2022 IR 100"}},
        {L"LATIN1", 0, "\xc3\xa9", "\x1b-A", "\x1b-A", "\xe9", {"ISO 2022 IR 100"}},
        {L"GREEK", 0, "\xce\x94", "\x1b(B", "\x1b(B", "\x1b-F\xc4\x1b(B", {"ISO 2022 IR 126", "ISO 2022 IR 6"}},
        // Kanji: ESC $ B, then back to ASCII.
        {L"JAPANESE", 2, "\xe5\xb1\xb1\xe7\x94\xb0", "\x1b(B", "\x1b(B", "\x1b$B;3ED\x1b(B",
         {"ISO 2022 IR 87", "ISO 2022 IR 6"}},
        // Half-width katakana go to G1 as 8-bit bytes after ESC ) I.
        {L"JAPANESE", 0, "\xef\xbe\x94\xef\xbe\x8f", "\x1b(B", "\x1b(B", "\x1b)I\xd4\xcf\x1b(B",
         {"ISO 2022 IR 13", "ISO 2022 IR 6"}},
        // Katakana in a value whose first term is ISO 2022 IR 13: no
        // designation; the value ends in that component's final escape.
        {L"JAPANESE", 0, "\xef\xbe\x94\xef\xbe\x8f", "\x1b)I", "\x1b(J", "\xd4\xcf\x1b(J",
         {"ISO 2022 IR 13"}},
        {L"DEFAULT", 0, "", "\x1b(B", "\x1b(B", "", {}},
    };
    for (const row& r : rows) {
        dicom_term_list terms;
        const std::string bytes = encode_with_charset_info(app(), r.text, info_of(manager(), r.charset, r.info),
                                                           r.active, r.final_escape, &terms);
        EXPECT_EQ(hex(bytes), hex(r.expected)) << to_utf8(r.charset) << " " << hex(r.text);
        EXPECT_EQ(terms, r.terms) << to_utf8(r.charset) << " " << hex(r.text);
    }
}

TEST_F(encoding_test, escape_steps)
{
    std::string bytes = "\x1b(Ba\x1b(Bb\x1b(B";
    ascii_escape_to_roman(bytes);
    EXPECT_EQ(hex(bytes), hex("\x1b(Ja\x1b(Jb\x1b(B"));

    bytes = "\x1b(Ba\x1b(Bb\x1b-Ac\x1b-Ad";
    remove_redundant_escapes(manager(), bytes, "\x1b(B");
    EXPECT_EQ(hex(bytes), hex("ab\x1b-Acd"));

    // The ISO 2022 IR 14 component is recorded under the IR 13 term.
    dicom_term_list terms;
    collect_used_terms(manager(), "\x1b(Jab", "\x1b(B", terms);
    EXPECT_EQ(terms, (dicom_term_list{"ISO 2022 IR 13"}));
    terms.clear();
    collect_used_terms(manager(), "abc", "", terms);
    EXPECT_EQ(terms, dicom_term_list{});

    bytes = "\x1b(I\x54\x41\x20\x1b(B";
    katakana_g0_to_g1(bytes);
    EXPECT_EQ(hex(bytes), hex("\x1b)I\xd4\xc1"));

    bytes = "\x1b(Jabc";
    drop_leading_active_escape(bytes, "\x1b)I");
    EXPECT_EQ(bytes, "abc");
    bytes = "abc";
    prefix_designation_escape(bytes, "\x1b)I", "\x1b(B");
    EXPECT_EQ(bytes, "abc");
}

TEST_F(encoding_test, choice_of_a_set)
{
    struct row { const wchar_t* text; const wchar_t* ids; const wchar_t* expected; };
    const row rows[] = {
        {L"\u0394\u03b9\u03bf", L"LATIN1\\GREEK", L"GREEK"},
        {L"\u0394\u03b9\u03bf", L"LATIN1", nullptr},
        {L"abc", L"", L"DEFAULT"},
        {L"\u00e9", L"DEFAULT\\LATIN1", L"LATIN1"},
        {L"\u00e9", L"NOSUCH\\\\LATIN2", L"LATIN2"},
        {L"\u5c71\u7530", L"LATIN1\\JAPANESE\\UNICODE", L"JAPANESE"},
        {L"\u0e01", L"LATIN1\\THAI", L"THAI"},
    };
    for (const row& r : rows) {
        const dicom_charset* charset = find_charset_for_text(app(), r.text, r.ids);
        if (!r.expected) {
            EXPECT_EQ(charset, nullptr) << to_utf8(r.text);
            continue;
        }
        ASSERT_NE(charset, nullptr) << to_utf8(r.text);
        EXPECT_EQ(charset->id, r.expected) << to_utf8(r.text);
    }
    EXPECT_EQ(find_any_charset_for_text(app(), L"abc")->id, L"DEFAULT");
    EXPECT_EQ(find_any_charset_for_text(app(), L"\u0416")->id, L"CYRILLIC");
    EXPECT_TRUE(fits_code_page(L"\u00e9", 28591));
    EXPECT_FALSE(fits_code_page(L"\u0394", 28591));
    EXPECT_TRUE(uses_multibyte_set(app(), "\xe5\xb1\xb1x", 50222));
    EXPECT_FALSE(uses_multibyte_set(app(), "\xef\xbe\x94x", 50221));
    EXPECT_TRUE(can_encode_with_charset_info(app(), "\xef\xbe\x94", info_of(manager(), L"JAPANESE"), "\x1b(B"));
    EXPECT_FALSE(can_encode_with_charset_info(app(), "\xce\x94", info_of(manager(), L"LATIN1"), "\x1b(B"));
}

TEST_F(encoding_test, charset_value_normalisation_and_merging)
{
    struct normal_row { const char* value; const char* expected; bool rewritten; };
    const normal_row normal_rows[] = {
        {"ISO 2022 IR 87", "ISO 2022 IR 13\\ISO 2022 IR 87", true},
        {"ISO_IR 100", "ISO_IR 100", false},
        {"ISO_IR 192", "ISO_IR 192", false},
        {"", "", false},
        {"\\ISO 2022 IR 87", "\\ISO 2022 IR 87", false},
    };
    for (const normal_row& r : normal_rows) {
        std::string value = r.value;
        EXPECT_EQ(normalize_charset_value(app(), value), r.rewritten) << r.value;
        EXPECT_EQ(value, r.expected) << r.value;
    }

    struct merge_row { const char* base; dicom_term_list terms; const char* expected; };
    const merge_row merge_rows[] = {
        {"ISO 2022 IR 6", {"ISO 2022 IR 100"}, "\\ISO 2022 IR 100"},
        {"\\ISO 2022 IR 100", {"ISO_IR 100"}, "\\ISO 2022 IR 100"},
        {"", {"ISO 2022 IR 100", "ISO 2022 IR 6"}, "\\ISO 2022 IR 100"},
        {"ISO 2022 IR 13", {"ISO 2022 IR 87", "ISO 2022 IR 13"}, "ISO 2022 IR 13\\ISO 2022 IR 87"},
        {"ISO_IR 100", {"UNKNOWN"}, "ISO_IR 100\\UNKNOWN"},
    };
    for (const merge_row& r : merge_rows)
        EXPECT_EQ(merge_charset_terms(app(), r.base, r.terms), r.expected) << r.base;
}

TEST_F(encoding_test, text_for_a_charset_picks_the_component)
{
    const dicom_charset& japanese = *manager().find_charset(L"JAPANESE");
    // Half-width katakana only: the first component can encode them.
    dicom_term_list terms;
    EXPECT_EQ(hex(encode_text_for_charset(app(), "\x1b(B", "\x1b(B", "\xef\xbe\x94", japanese, &terms)),
              hex("\x1b)I\xd4\x1b(B"));
    const dicom_charset& latin1 = *manager().find_charset(L"LATIN1");
    EXPECT_EQ(hex(encode_text_for_charset(app(), "\x1b(B", "\x1b(B", "\xc3\xa9", latin1, nullptr)),
              hex("\x1b-A\xe9\x1b(B"));
}

TEST_F(encoding_test, assembling_encoded_person_names)
{
    struct row
    {
        encoded_person_name_group groups[3];
        const char* expected;
    };
    const row rows[] = {
        {{{"Yamada", "Tarou"}, {}, {}}, "Yamada^Tarou"},
        {{{"Yamada", "Tarou"}, {}, {"\x1b$B$d$^$@\x1b(B"}}, "Yamada^Tarou==\x1b$B$d$^$@\x1b(B"},
        // Two escapes in a row: the second stays.
        {{{"\x1b-A\x1b-F\xc4"}, {}, {}}, "\x1b-F\xc4"},
        // An unknown escape loses its ESC only.
        {{{"a\x1b-Zb"}, {}, {}}, "a-Zb"},
        // Closing escapes at the very end: kept when known and complete.
        {{{"\x1b-A\xe9\x1b(B"}, {}, {}}, "\x1b-A\xe9\x1b(B"},
        {{{"\x1b-A\xe9\x1b("}, {}, {}}, "\x1b-A\xe9"},
        {{{"\x1b-A\xe9\x1b-Z"}, {}, {}}, "\x1b-A\xe9"},
        // The same escape before two components is written once.
        {{{"\x1b-A\xe9", "\x1b-A\xe8"}, {}, {}}, "\x1b-A\xe9^\xe8"},
    };
    for (const row& r : rows)
        EXPECT_EQ(hex(assemble_encoded_person_name(app(), r.groups[0], r.groups[1], r.groups[2])), hex(r.expected));
}

TEST_F(encoding_test, storing_text_values)
{
    struct row
    {
        std::uint32_t tag;
        const char* vr;
        const char* initial_charset; // null: no (0008,0005)
        const char* text;
        const wchar_t* charset_id;
        int status;
        const char* stored;          // null: element absent
        const char* charset_after;   // null: no (0008,0005)
    };
    const row rows[] = {
        // The worked example.
        {tag_institution, "LO", nullptr, "\xc3\xa9", L"LATIN1", 0, "\x1b-A\xe9\x1b(B", "\\ISO 2022 IR 100"},
        {tag_institution, "LO", "ISO_IR 100", "\xc3\xa9", L"LATIN1", 0, "\xe9", "ISO_IR 100"},
        {tag_institution, "LO", nullptr, "Hospital", L"DEFAULT", 0, "Hospital", nullptr},
        {tag_institution, "LO", nullptr, "Hospital", L"NO SUCH SET", 0, "Hospital", nullptr},
        {tag_modality, "CS", nullptr, "\xc3\x84", L"LATIN1", 600, nullptr, nullptr},
        {tag_modality, "CS", nullptr, "MR", L"LATIN1", 0, "MR", nullptr},
        // A first term the table lacks: default repertoire only, stored as it stands.
        {tag_institution, "LO", "GB18030", "\xc3\xa9", L"LATIN1", 600, nullptr, "GB18030"},
        {tag_institution, "LO", "GB18030", "abc", L"LATIN1", 0, "abc", "GB18030"},
        {tag_patient_name, "PN", "GB18030", "Smith^John", L"LATIN1", 0, "Smith^John", "GB18030"},
        {tag_patient_name, "PN", "GB18030", "Sm\xc3\xa9th", L"LATIN1", 600, nullptr, "GB18030"},
        // A multi-byte first term is normalised before the store.
        {tag_institution, "LO", "ISO 2022 IR 87", "abc", L"DEFAULT", 0, "\x1b(Jabc", "ISO 2022 IR 13\\ISO 2022 IR 87"},
        // Japanese person name: components encoded one by one, then assembled.
        {tag_patient_name, "PN", nullptr,
         "Yamada^Tarou=\xe5\xb1\xb1\xe7\x94\xb0^\xe5\xa4\xaa\xe9\x83\x8e="
         "\xe3\x82\x84\xe3\x81\xbe\xe3\x81\xa0^\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x86",
         L"JAPANESE", 0,
         "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B", "\\ISO 2022 IR 87"},
        // The same name with half-width katakana under ISO 2022 IR 13: the
        // bytes of pydicom's chrH32.dcm, except that each component closes
        // with the first term's final escape, so the first one carries an
        // ESC ( J that the file leaves out (G0 is JIS X 0201 Roman there anyway).
        {tag_patient_name, "PN", "ISO 2022 IR 13\\ISO 2022 IR 87",
         "\xef\xbe\x94\xef\xbe\x8f\xef\xbe\x80\xef\xbe\x9e^\xef\xbe\x80\xef\xbe\x9b\xef\xbd\xb3="
         "\xe5\xb1\xb1\xe7\x94\xb0^\xe5\xa4\xaa\xe9\x83\x8e="
         "\xe3\x82\x84\xe3\x81\xbe\xe3\x81\xa0^\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x86",
         L"JAPANESE", 0,
         "\xd4\xcf\xc0\xde\x1b(J^\xc0\xdb\xb3=\x1b$B;3ED\x1b(J^\x1b$BB@O:\x1b(J=\x1b$B$d$^$@\x1b(J^\x1b$B$?$m$&\x1b(J",
         "ISO 2022 IR 13\\ISO 2022 IR 87"},
        // UTF-8 values: no code extensions join ISO_IR 192, and UTF-8 bytes
        // never go into a value of another set.
        {tag_institution, "LO", "ISO_IR 192", "\xc3\xa9", L"UNICODE", 0, "\xc3\xa9", "ISO_IR 192"},
        {tag_institution, "LO", "ISO_IR 192", "abc", L"UNICODE", 0, "abc", "ISO_IR 192"},
        {tag_institution, "LO", nullptr, "\xc3\xa9", L"UNICODE", 600, nullptr, nullptr},
        {tag_institution, "LO", "ISO_IR 100", "\xc3\xa9", L"UNICODE", 600, nullptr, "ISO_IR 100"},
        {tag_institution, "LO", nullptr, "abc", L"UNICODE", 0, "abc", nullptr},
        {tag_patient_name, "PN", "ISO_IR 192", "\xe7\x8e\x8b^\xe5\xb0\x8f", L"UNICODE", 0,
         "\xe7\x8e\x8b^\xe5\xb0\x8f", "ISO_IR 192"},
        // Other value representations are not stored by the text setter.
        {0x00280010, "US", nullptr, "12", L"DEFAULT", 0, nullptr, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.vr) + " " + hex(r.text));
        auto dataset = new_dataset();
        if (r.initial_charset) {
            ASSERT_TRUE(dataset->set_raw_string(tag_charset, "CS", r.initial_charset, 1));
        }
        EXPECT_EQ(dataset->set_string(r.tag, r.vr, r.text, r.charset_id), r.status);
        std::string stored;
        EXPECT_EQ(dataset->get_raw_string(stored, r.tag, "UN"), r.stored != nullptr);
        if (r.stored) {
            EXPECT_EQ(hex(stored), hex(r.stored));
        }
        std::string charset_value;
        EXPECT_EQ(dataset->get_raw_string(charset_value, tag_charset, "CS"), r.charset_after != nullptr);
        if (r.charset_after) {
            EXPECT_EQ(charset_value, r.charset_after);
        }
        // What was stored decodes back to the text.
        if (r.stored && r.status == 0 && std::string_view(r.vr) != "US") {
            std::string decoded;
            ASSERT_TRUE(dataset->get_string_utf8(decoded, r.tag, r.vr, charset_value));
            EXPECT_EQ(decoded, r.text);
        }
    }
}

TEST_F(encoding_test, storing_an_unchanged_value_stores_nothing)
{
    auto dataset = new_dataset();
    // Stored raw in a form that the setter would not write (no escapes).
    ASSERT_TRUE(dataset->set_raw_string(tag_charset, "CS", "ISO_IR 100", 1));
    ASSERT_TRUE(dataset->set_raw_string(tag_institution, "LO", "H\xf4pital  ", 1));
    EXPECT_EQ(dataset->set_string(tag_institution, "LO", "H\xc3\xb4pital", L"LATIN1"), 0);
    ASSERT_TRUE(dataset->set_raw_string(tag_patient_name, "PN", "Smith^John^^^", 1));
    EXPECT_EQ(dataset->set_string(tag_patient_name, "PN", "Smith^John", L"GREEK"), 0);
    std::string raw;
    ASSERT_TRUE(dataset->get_raw_string(raw, tag_patient_name, "PN"));
    EXPECT_EQ(raw, "Smith^John^^^");
    ASSERT_TRUE(dataset->get_raw_string(raw, tag_charset, "CS"));
    EXPECT_EQ(raw, "ISO_IR 100");
    EXPECT_EQ(dataset->set_string_w(tag_institution, L"LO", L"H\u00f4pital", L"LATIN1"), 0);
}

} // namespace
} // namespace vemi::test
