/*
 * Tests the DICOM tag dictionary. fill_default_tag_texts writes the English names and group titles
 * into a localisation map, get_tag_name_key and get_tag_group_title_key map a tag or a group to a
 * key, and get_tag_name_text and get_tag_group_title look that key up in a localisation_table.
 * Most tests build their table with default_table, so each lookup goes from tag to key to table
 * text. The tests check the counts of keys per group, that each key follows from its name through
 * keyword_of, the repeating and ranged groups, how fill treats existing keys, and that lookups of
 * unnamed tags allocate nothing.
 */
#include "allocation_counter.h"

#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "dicom/tags/default_tag_texts.h"
#include "dicom/tags/tag_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace vemi::test {
namespace {

// Builds a table that holds only the dictionary's defaults: they are filled into an empty map,
// which is then moved into the table.
localisation_table default_table()
{
    localisation_table::map_type texts;
    fill_default_tag_texts(texts);
    return localisation_table(std::move(texts));
}

std::string narrow(const std::wstring& text)
{
    // Converts each wchar_t to a char by value, so the result is only faithful for ASCII. The
    // first test checks that every text is printable ASCII, apart from one TAB.
    return std::string(text.begin(), text.end());
}

// The keyword rule: "'", "(" and ")" dropped, any other character that is no
// ASCII letter or digit one "_", letters upper case.
std::string keyword_of(const std::string& text)
{
    // Worked examples: "Patient's Name" drops the apostrophe and becomes "PATIENTS_NAME". "Window
    // Center & Width Explanation" turns " & " into three underscores, giving
    // "WINDOW_CENTER___WIDTH_EXPLANATION".
    std::string out;
    for (char c : text) {
        if (c == '\'' || c == '(' || c == ')')
            continue;
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Subtracting 32 turns an ASCII lower-case letter into upper case. Separators are never
        // merged, so the double space in "Name of  Physician(s)" gives "NAME_OF__PHYSICIANS".
        out.push_back(alnum ? static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c) : '_');
    }
    return out;
}

// Pairs a group number with the count of distinct keys that
// entries_per_group_and_keys_follow_the_text expects under it.
struct group_count
{
    std::uint16_t group;
    int entries;
};

// The entries listed under each group (5000 and 6000 for their ranges).
constexpr group_count group_counts[] = {
    {0x0002, 10},  {0x0004, 19}, {0x0008, 109}, {0x0010, 32}, {0x0018, 315}, {0x0020, 54},  {0x0028, 84},
    {0x0032, 25},  {0x0038, 21}, {0x003A, 25},  {0x0040, 135}, {0x0050, 8},  {0x0054, 77},  {0x0060, 7},
    {0x0070, 37},  {0x0088, 7},  {0x0100, 4},   {0x2000, 21}, {0x2010, 26},  {0x2020, 11},  {0x2030, 2},
    {0x2040, 12},  {0x2050, 3},  {0x2100, 10},  {0x2110, 4},  {0x2120, 3},   {0x2130, 9},   {0x3002, 18},
    {0x3004, 22},  {0x3006, 46}, {0x3008, 77},  {0x300A, 226}, {0x300C, 25}, {0x300E, 4},   {0x4000, 2},
    {0x4008, 27},  {0x5000, 26}, {0x5200, 2},   {0x5400, 7},  {0x6000, 30}, {0x7FE0, 1},   {0xFFFC, 1},
    {0xFFFE, 3},
};

struct title_case
{
    const char* key;
    const char* title;
};

// The expected title for a selection of group title keys. The 50XX and 60XX keys serve the
// repeating curve and overlay groups.
constexpr title_case titles[] = {
    {"STR_TAG_GROUP0002", "File Meta Elements"}, {"STR_TAG_GROUP0004", "Directory structuring elements"},
    {"STR_TAG_GROUP0008", "Study information"},  {"STR_TAG_GROUP0010", "Patient"},
    {"STR_TAG_GROUP0018", "Acquisition Group"},  {"STR_TAG_GROUP0020", "Relationship Group"},
    {"STR_TAG_GROUP0028", "Image presentation"}, {"STR_TAG_GROUP0032", "Study Schedule Group"},
    {"STR_TAG_GROUP0038", "Patient's Admission"}, {"STR_TAG_GROUP0088", "Storage"},
    {"STR_TAG_GROUP2020", "Filming Parameters"}, {"STR_TAG_GROUP7FE0", "Pixel Data"},
    {"STR_TAG_GROUPFFFC", "Data Set"},           {"STR_TAG_GROUPFFFE", "Item"},
    {"STR_TAG_GROUP0040", "Procedure Step"},     {"STR_TAG_GROUP2050", "Presentation LUT"},
    {"STR_TAG_GROUP5200", "Functional Groups"},  {"STR_TAG_GROUP50XX", "Curve"},
    {"STR_TAG_GROUP60XX", "Overlay"},
};

// Every group of the dictionary has a title (the enhanced multi-frame
// functional groups' 5200 among them), so that no group of the browser's or
// the picker's group list is unnamed.
TEST(tag_dictionary, fills_43_titles_and_1587_names)
{
    localisation_table::map_type texts;
    fill_default_tag_texts(texts);
    // 1630 is the 43 title keys plus the 1587 name keys counted below.
    EXPECT_EQ(texts.size(), 1630u);
    int title_keys = 0, empty_titles = 0, name_keys = 0;
    for (const auto& [key, text] : texts) {
        // rfind with position 0 only matches at the start, so a result of 0 means the key begins
        // with the prefix.
        ASSERT_EQ(key.rfind("STR_TAG_GROUP", 0), 0u) << key;
        // "STR_TAG_GROUP" is 13 characters and the group adds 4 hex digits, so a key of exactly 17
        // characters is a group title. Name keys go on with "_" and a keyword.
        if (key.size() == 17) {
            ++title_keys;
            empty_titles += text.empty() ? 1 : 0;
        } else {
            ++name_keys;
            EXPECT_FALSE(text.empty()) << key;
        }
        // Only printable ASCII from 0x20 to 0x7E is allowed. The single exception is the TAB in
        // the Comments text of (0018,4000).
        for (wchar_t c : text)
            EXPECT_TRUE((c >= 0x20 && c <= 0x7E) || (c == L'\t' && key == "STR_TAG_GROUP0018_COMMENTS\t"))
                << key << " holds character " << static_cast<int>(c);
    }
    EXPECT_EQ(title_keys, 43);
    EXPECT_EQ(empty_titles, 0);
    EXPECT_EQ(name_keys, 1587);
    for (const auto& [key, title] : titles)
        EXPECT_EQ(texts.at(key), std::wstring(title, title + std::char_traits<char>::length(title))) << key;
}

TEST(tag_dictionary, entries_per_group_and_keys_follow_the_text)
{
    const localisation_table table = default_table();
    int total = 0;
    for (const auto& [group, entries] : group_counts) {
        SCOPED_TRACE(::testing::Message() << std::hex << group);
        std::set<std::string_view> keys;
        std::set<std::wstring> names;
        // The counter is 32 bits wide so the loop can end. A uint16_t would wrap from 0xFFFF back
        // to 0 and never stop.
        for (std::uint32_t element = 0; element <= 0xFFFF; ++element) {
            const std::string_view key = get_tag_name_key(group, static_cast<std::uint16_t>(element));
            // An empty key means the element has no entry, so it is neither counted nor named.
            if (key.empty())
                continue;
            const std::wstring name = get_tag_name_text(group, static_cast<std::uint16_t>(element), table);
            ASSERT_FALSE(name.empty()) << key;
            // The 256 elements of (0020,3100-31FF) share one key. Only the first one is checked,
            // and the range counts as a single entry of group 0020.
            if (!keys.insert(key).second)
                continue; // the range (0020,3100-31FF)
            EXPECT_TRUE(names.insert(name).second) << "name repeated in the group: " << narrow(name);
            // Four hex digits plus the terminating null.
            char digits[5];
            std::snprintf(digits, sizeof digits, "%04X", group);
            const std::string prefix = std::string("STR_TAG_GROUP") + digits + "_";
            // These two keys do not follow the keyword rule: one ends in a TAB and the other has
            // "__" before PHOTOMETRIC. They are checked case by case in names_of_the_edge_cases.
            if (key == "STR_TAG_GROUP0018_COMMENTS\t" || key == "STR_TAG_GROUP0028___PHOTOMETRIC_INTERPRETATION")
                continue;
            EXPECT_EQ(key, prefix + keyword_of(narrow(name)));
        }
        // The count is of distinct keys, not of elements, so ranged elements do not inflate it.
        EXPECT_EQ(static_cast<int>(keys.size()), entries);
        total += static_cast<int>(keys.size());
    }
    // The per-group counts must add up to every name key the fill writes.
    EXPECT_EQ(total, 1587);
}

struct name_case
{
    std::uint16_t group;
    std::uint16_t element;
    const char* key; // "" when the tag has no name
    const char* name;
};

// The cases cover the keyword rule, the irregular keys, Group Length (named in 0002, 0004 and 0028
// but not in 0008), both ends of the 0020 range and the elements just outside it, and repeating
// groups. Even groups 5000 to 50FE and 6000 to 60FE map to the 5000 and 6000 keys, while 5001,
// 5100 and 6100 do not. Private and unknown groups have no name.
constexpr name_case name_cases[] = {
    {0x0002, 0x0010, "STR_TAG_GROUP0002_TRANSFER_SYNTAX_UID", "Transfer Syntax UID"},
    {0x0010, 0x0010, "STR_TAG_GROUP0010_PATIENTS_NAME", "Patient's Name"},
    {0x0008, 0x1048, "STR_TAG_GROUP0008_PHYSICIANS_OF_RECORD", "Physician(s) of Record"},
    {0x0040, 0x1006, "STR_TAG_GROUP0040_PLACER_ORDER_NUMBER___PROCEDURE", "Placer Order Number / Procedure"},
    {0x0040, 0x2016, "STR_TAG_GROUP0040_PLACER_ORDER_NUMBER___IMAGING_SERVICE_REQUEST2",
     "Placer Order Number / Imaging Service Request(2)"},
    {0x0028, 0x1055, "STR_TAG_GROUP0028_WINDOW_CENTER___WIDTH_EXPLANATION", "Window Center & Width Explanation"},
    {0x6000, 0x1200, "STR_TAG_GROUP6000_OVERLAYS__GRAY", "Overlays- Gray"},
    {0x6000, 0x1201, "STR_TAG_GROUP6000_OVERLAYS___RED", "Overlays - Red"},
    {0x0008, 0x1060, "STR_TAG_GROUP0008_NAME_OF__PHYSICIANS_READING_STUDY", "Name of  Physician(s) Reading Study"},
    {0x0018, 0x101B, "STR_TAG_GROUP0018_HARDCOPY_DEVICE_MANFUACTURERS_MODEL_NAME",
     "Hardcopy Device Manfuacturer's Model Name"},
    {0x0018, 0x1153, "STR_TAG_GROUP0018_EXPOSURE_IN_UAS", "Exposure in uAs"},
    {0x0018, 0x4000, "STR_TAG_GROUP0018_COMMENTS\t", "Comments\t"},
    {0x0028, 0x0004, "STR_TAG_GROUP0028___PHOTOMETRIC_INTERPRETATION", "Photometric Interpretation"},
    {0x0008, 0x0000, "", ""},
    {0x0002, 0x0000, "STR_TAG_GROUP0002_GROUP_LENGTH", "Group Length"},
    {0x0004, 0x0000, "STR_TAG_GROUP0004_GROUP_LENGTH", "Group Length"},
    {0x0028, 0x0000, "STR_TAG_GROUP0028_GROUP_LENGTH", "Group Length"},
    {0x0020, 0x3100, "STR_TAG_GROUP0020_SOURCE_IMAGE_IDS", "Source Image IDs"},
    {0x0020, 0x3155, "STR_TAG_GROUP0020_SOURCE_IMAGE_IDS", "Source Image IDs"},
    {0x0020, 0x31FF, "STR_TAG_GROUP0020_SOURCE_IMAGE_IDS", "Source Image IDs"},
    {0x0020, 0x30FF, "", ""},
    {0x0020, 0x3200, "", ""},
    {0x5000, 0x3000, "STR_TAG_GROUP5000_CURVE_DATA", "Curve Data"},
    {0x50FE, 0x3000, "STR_TAG_GROUP5000_CURVE_DATA", "Curve Data"},
    {0x5008, 0x0010, "STR_TAG_GROUP5000_NUMBER_OF_POINTS", "Number of Points"},
    {0x5001, 0x3000, "", ""},
    {0x5100, 0x3000, "", ""},
    {0x6002, 0x0010, "STR_TAG_GROUP6000_OVERLAY_ROWS", "Overlay Rows"},
    {0x60FE, 0x3000, "STR_TAG_GROUP6000_OVERLAY_DATA", "Overlay Data"},
    {0x6100, 0x3000, "", ""},
    {0x7FE0, 0x0010, "STR_TAG_GROUP7FE0_PIXEL_DATA", "Pixel Data"},
    {0xFFFE, 0xE000, "STR_TAG_GROUPFFFE_ITEM", "Item"},
    {0xFFFE, 0xE00D, "STR_TAG_GROUPFFFE_ITEM_DELIMITATION_ITEM", "Item Delimitation Item"},
    {0xFFFE, 0xE0DD, "STR_TAG_GROUPFFFE_SEQUENCE_DELIMITATION_ITEM", "Sequence Delimitation Item"},
    {0xFFFC, 0xFFFC, "STR_TAG_GROUPFFFC_DATA_SET_TRAILING_PADDING", "Data Set Trailing Padding"},
    {0x0009, 0x0010, "", ""},
    {0x0000, 0x0000, "", ""},
    {0x0006, 0x0010, "", ""},
    {0x0008, 0x9000, "", ""},
};

TEST(tag_dictionary, names_of_the_edge_cases)
{
    const localisation_table table = default_table();
    for (const auto& c : name_cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.group << "," << c.element);
        // The string_view returned is compared with the const char* by content. An empty literal
        // expects an empty key.
        EXPECT_EQ(get_tag_name_key(c.group, c.element), c.key);
        const std::string name = c.name;
        EXPECT_EQ(get_tag_name_text(c.group, c.element, table), std::wstring(name.begin(), name.end()));
    }
    int in_0020 = 0;
    // The count is of named elements, not keys. Group 0020 has 54 keys, one of which covers 256
    // elements, so 53 + 256 = 309. The picker lists the same 309 rows.
    for (std::uint32_t element = 0; element <= 0xFFFF; ++element)
        in_0020 += get_tag_name_text(0x0020, static_cast<std::uint16_t>(element), table).empty() ? 0 : 1;
    EXPECT_EQ(in_0020, 309);
    // Photometric Interpretation and Comments only under their irregular keys.
    EXPECT_FALSE(table.contains("STR_TAG_GROUP0028_PHOTOMETRIC_INTERPRETATION"));
    EXPECT_FALSE(table.contains("STR_TAG_GROUP0018_COMMENTS"));
}

struct title_lookup
{
    std::uint16_t group;
    const char* key; // "" when the title is not looked up
    const char* title;
};

// The odd groups 0009, 5001 and FFFF get the title "Private" without a key. The groups 0000, 0006,
// 5100 and 6100 get neither a key nor a title.
constexpr title_lookup title_lookups[] = {
    {0x0002, "STR_TAG_GROUP0002", "File Meta Elements"},
    {0x0010, "STR_TAG_GROUP0010", "Patient"},
    {0x0040, "STR_TAG_GROUP0040", "Procedure Step"},
    {0x5200, "STR_TAG_GROUP5200", "Functional Groups"},
    {0x0009, "", "Private"},
    {0x5001, "", "Private"},
    {0xFFFF, "", "Private"},
    {0x0000, "", ""},
    {0x0006, "", ""},
    {0x5100, "", ""},
    {0x6100, "", ""},
    {0x5000, "STR_TAG_GROUP50XX", "Curve"},
    {0x50FE, "STR_TAG_GROUP50XX", "Curve"},
    {0x6002, "STR_TAG_GROUP60XX", "Overlay"},
    {0x60FE, "STR_TAG_GROUP60XX", "Overlay"},
    {0x7FE0, "STR_TAG_GROUP7FE0", "Pixel Data"},
    {0xFFFC, "STR_TAG_GROUPFFFC", "Data Set"},
    {0xFFFE, "STR_TAG_GROUPFFFE", "Item"},
};

TEST(tag_dictionary, group_titles)
{
    const localisation_table table = default_table();
    for (const auto& c : title_lookups) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.group);
        EXPECT_EQ(get_tag_group_title_key(c.group), c.key);
        const std::string title = c.title;
        EXPECT_EQ(get_tag_group_title(c.group, table), std::wstring(title.begin(), title.end()));
    }
}

// Fill overwrites both a wrong title and an empty name under its own keys. It leaves
// DIAL_DICOM_TAG_TITLE alone, and also the Comments key without the TAB, which is not one of its
// keys. Those two extra keys give 1630 + 2.
TEST(tag_dictionary, fill_overwrites_its_keys_keeps_others_and_is_idempotent)
{
    localisation_table::map_type texts{{"STR_TAG_GROUP0010", L"Someone"},
                                       {"STR_TAG_GROUP0010_PATIENTS_NAME", L""},
                                       {"DIAL_DICOM_TAG_TITLE", L"DICOM Information"},
                                       {"STR_TAG_GROUP0018_COMMENTS", L"without the TAB"}};
    fill_default_tag_texts(texts);
    EXPECT_EQ(texts.at("STR_TAG_GROUP0010"), L"Patient");
    EXPECT_EQ(texts.at("STR_TAG_GROUP0010_PATIENTS_NAME"), L"Patient's Name");
    EXPECT_EQ(texts.at("DIAL_DICOM_TAG_TITLE"), L"DICOM Information");
    EXPECT_EQ(texts.at("STR_TAG_GROUP0018_COMMENTS"), L"without the TAB");
    EXPECT_EQ(texts.size(), 1630u + 2u);
    // The copy taken after the first fill must equal the map after a second fill, so filling twice
    // changes nothing more.
    const auto once = texts;
    fill_default_tag_texts(texts);
    EXPECT_EQ(texts, once);
}

TEST(tag_dictionary, lookups_in_a_table_without_the_keys_answer_empty_and_change_nothing)
{
    // A default-constructed table holds no texts. The lookups answer empty rather than returning
    // the key itself.
    const localisation_table empty;
    EXPECT_EQ(get_tag_name_text(0x0010, 0x0010, empty), L"");
    EXPECT_EQ(get_tag_group_title(0x0010, empty), L"");
    // The size stays 0, so a lookup never inserts the key it missed.
    EXPECT_EQ(empty.size(), 0u);

    // The Comments of (0018,4000) is found only under its key with the TAB.
    const localisation_table without_tab(localisation_table::map_type{{"STR_TAG_GROUP0018_COMMENTS", L"Comments"}});
    EXPECT_EQ(get_tag_name_text(0x0018, 0x4000, without_tab), L"");
    const localisation_table with_tab(localisation_table::map_type{{"STR_TAG_GROUP0018_COMMENTS\t", L"Comments\t"}});
    EXPECT_EQ(get_tag_name_text(0x0018, 0x4000, with_tab), L"Comments\t");
}

TEST(tag_dictionary, texts_stay_english_under_french_and_japanese)
{
    const localisation_table table = default_table();
    // Each application table, in EN, FR and JP, is kept separate from the dictionary's texts. That
    // is why the names stay English whatever the language.
    for (const wchar_t* language : {L"EN", L"FR", L"JP"}) {
        const localisation_table application_texts = core::load_builtin_localisation_table(language);
        // Guards against a table that failed to load, which would pass the checks below trivially.
        ASSERT_GT(application_texts.size(), 100u);
        // No localisation table holds a key of the dictionary.
        for (const auto& [key, text] : application_texts.entries())
            EXPECT_NE(key.rfind("STR_TAG_", 0), 0u) << key;
        EXPECT_EQ(get_tag_name_text(0x0010, 0x0010, application_texts), L"");
        EXPECT_EQ(get_tag_group_title(0x0002, application_texts), L"");
    }
    EXPECT_EQ(get_tag_name_text(0x0010, 0x0010, table), L"Patient's Name");
}

TEST(tag_dictionary, tags_without_an_entry_allocate_nothing)
{
    const localisation_table table = default_table();
    std::size_t unnamed = 0;
    // Between start and stop, every allocation on the heap is counted. Lookups of tags without an
    // entry must count none.
    start_counting_allocations();
    for (std::uint16_t group : {std::uint16_t{0x0000}, std::uint16_t{0x0008}, std::uint16_t{0x0009},
                                std::uint16_t{0x5100}, std::uint16_t{0x6002}, std::uint16_t{0xFFFF}}) {
        for (std::uint32_t element = 0; element <= 0xFFFF; ++element) {
            // Named tags are skipped. Groups 0008 and 6002 do have named elements.
            if (!get_tag_name_key(group, static_cast<std::uint16_t>(element)).empty())
                continue;
            unnamed += get_tag_name_text(group, static_cast<std::uint16_t>(element), table).empty() ? 1 : 0;
        }
    }
    unnamed += get_tag_group_title(0x5100, table).empty() ? 1 : 0;
    EXPECT_EQ(stop_counting_allocations(), 0u);
    // Six groups of 65536 elements make 393216 tags. More than 390000 unnamed lookups shows the
    // loop really ran over unnamed tags.
    EXPECT_GT(unnamed, 6u * 65000u);

    // A named tag does allocate: the check above counts.
    start_counting_allocations();
    // A lookup that finds a name builds a non-empty wstring. Seeing it counted proves the counter
    // works, so the zero above means something.
    const std::wstring name = get_tag_name_text(0x0008, 0x1060, table);
    EXPECT_GT(stop_counting_allocations(), 0u) << narrow(name);
}

} // namespace
} // namespace vemi::test
