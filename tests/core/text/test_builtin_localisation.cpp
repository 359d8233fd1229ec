// The built-in localisation blocks: the complete key set in every language,
// matching format placeholders and line breaks, and the English texts the
// program is known to show.

#include "core/text/builtin_localisation.h"

#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vemi::core::builtin_language;
using vemi::core::builtin_localisation_text;
using vemi::core::load_builtin_localisation_table;

// The key list kept beside the blocks, one key a line in block order.
const std::vector<std::string>& all_keys()
{
    // The list is read once per process from the source tree, with blank lines skipped. If the
    // file cannot be opened the list comes back empty, and the size test below fails.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> read;
        std::ifstream in(VEMI_SOURCE_DIR "/resources/l10n/keys.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                read.push_back(line);
        return read;
    }();
    return keys;
}

struct language_case
{
    builtin_language language;
    std::wstring_view code;
};

// The three built-in languages, each paired with the code load_builtin_localisation_table takes
// for it.
constexpr language_case languages[] = {
    {builtin_language::english, L"EN"},
    {builtin_language::french, L"FR"},
    {builtin_language::japanese, L"JP"},
};

// The keys of a block in the order they stand in it.
std::vector<std::string> keys_in_order(std::wstring_view block)
{
    // Each key runs from a "~~" to the next ";". The scan then resumes at the first "~~" after
    // that semicolon, so a ";" inside a text never starts a key. Example: "~~A;x~~B;y~~" yields A
    // then B; the final "~~" has no ";" after it, so the loop stops. Keys that are empty or hold
    // "~" are skipped.
    std::vector<std::string> keys;
    std::size_t pos = 0;
    while ((pos = block.find(L"~~", pos)) != std::wstring_view::npos) {
        pos += 2;
        const std::size_t semicolon = block.find(L';', pos);
        if (semicolon == std::wstring_view::npos)
            break;
        const std::wstring_view key = block.substr(pos, semicolon - pos);
        if (!key.empty() && key.find(L'~') == std::wstring_view::npos)
            keys.push_back(vemi::to_utf8(key));
        pos = block.find(L"~~", semicolon);
        if (pos == std::wstring_view::npos)
            break;
    }
    return keys;
}

TEST(builtin_localisation, key_list_has_the_documented_size)
{
    // 1,603 documented keys plus the fifteen that windows look up beyond
    // them (the folder chooser's title, the note of a folder no file manager
    // opened, and the disc burn's notes, causes and quit question among
    // them).
    EXPECT_EQ(all_keys().size(), 1618u);
    // Equal sizes mean no key appears twice in the list.
    const std::set<std::string> unique(all_keys().begin(), all_keys().end());
    EXPECT_EQ(unique.size(), all_keys().size());
}

TEST(builtin_localisation, every_block_holds_exactly_the_key_list_in_order)
{
    for (const auto& c : languages) {
        SCOPED_TRACE(vemi::to_utf8(c.code));
        const std::wstring_view block = builtin_localisation_text(c.language);
        ASSERT_TRUE(block.starts_with(L"~~"));
        EXPECT_EQ(keys_in_order(block), all_keys());

        // Parsing one block into an empty map must give one entry per listed key, so the parser
        // neither drops nor merges any key.
        vemi::localisation_table::map_type alone;
        vemi::parse_localisation_block(block, alone);
        EXPECT_EQ(alone.size(), all_keys().size());
    }
}

TEST(builtin_localisation, every_key_answers_a_text_in_every_language)
{
    for (const auto& c : languages) {
        SCOPED_TRACE(vemi::to_utf8(c.code));
        // The loaded table must hold exactly the listed keys, each with a non-empty text. A key
        // left blank in any language fails here.
        const vemi::localisation_table table = load_builtin_localisation_table(c.code);
        EXPECT_EQ(table.size(), all_keys().size());
        for (const std::string& key : all_keys())
            EXPECT_FALSE(table[key].empty()) << key;
    }
}

TEST(builtin_localisation, a_key_outside_the_list_answers_an_empty_text)
{
    // Empty, prefix, lower-case and trailing-underscore versions of real keys must all find
    // nothing, so lookup matches only the exact key. Every language answers such a lookup with
    // empty text rather than failing.
    constexpr std::string_view outside[] = {"", "GEN_OK_", "GEN", "gen_ok", "DIAL_ABOUT", "NOT_A_KEY",
                                            "DIAL_VIEWTYPE_2D_WIDGET_TILING_MATRIX_"};
    for (const auto& c : languages) {
        const vemi::localisation_table table = load_builtin_localisation_table(c.code);
        for (const std::string_view key : outside)
            EXPECT_TRUE(table[key].empty()) << vemi::to_utf8(c.code) << " " << key;
    }
}

// The format conversions of a text in order ("%d", "%s", "%0.3lf", "%1%",
// "%%"), and its line breaks, which every language must keep alike.
std::vector<std::wstring> placeholders(const std::wstring& text)
{
    // The pattern matches either a positional "%n%" or a printf conversion: flags, width and
    // precision as digits or "*", a length modifier including I64, then a conversion letter or
    // "%". "(100%)" gives nothing, because ")" is no conversion letter. Built once, since the
    // pattern is static.
    static const std::wregex conversion(
        LR"(%(?:\d+%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t|I64)?[diouxXeEfFgGaAcspn%]))");
    std::vector<std::wstring> found;
    for (auto it = std::wsregex_iterator(text.begin(), text.end(), conversion); it != std::wsregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

TEST(builtin_localisation, placeholders_and_line_breaks_agree_across_languages)
{
    const vemi::localisation_table english = load_builtin_localisation_table(L"EN");
    const vemi::localisation_table french = load_builtin_localisation_table(L"FR");
    const vemi::localisation_table japanese = load_builtin_localisation_table(L"JP");
    std::size_t with_placeholders = 0;
    // For each key, French and Japanese must give the same sequence of conversions as English, in
    // order, and the same number of "\n" line breaks.
    for (const std::string& key : all_keys()) {
        const auto expected = placeholders(english[key]);
        with_placeholders += expected.empty() ? 0 : 1;
        EXPECT_EQ(placeholders(french[key]), expected) << key;
        EXPECT_EQ(placeholders(japanese[key]), expected) << key;
        const auto breaks = std::count(english[key].begin(), english[key].end(), L'\n');
        EXPECT_EQ(std::count(french[key].begin(), french[key].end(), L'\n'), breaks) << key;
        EXPECT_EQ(std::count(japanese[key].begin(), japanese[key].end(), L'\n'), breaks) << key;
    }
    // Guards against a pattern that matches nothing, which would let every comparison above pass
    // trivially.
    EXPECT_GT(with_placeholders, 10u);   // the check did look at some
}

TEST(builtin_localisation, placeholder_reading)
{
    struct placeholder_case
    {
        std::wstring_view text;
        std::vector<std::wstring> expected;
    };
    // "%0.3lf%%" splits into the conversion and a literal "%%". Repeated conversions are each
    // kept, so "%s %d X %d" gives three.
    const placeholder_case cases[] = {
        {L"%d studies, ", {L"%d"}},
        {L"Scale to Original (100%)", {}},
        {L"%s %d X %d", {L"%s", L"%d", L"%d"}},
        {L"Zoom %0.3lf%%", {L"%0.3lf", L"%%"}},
        {L"%1% of %2%", {L"%1%", L"%2%"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeholders(std::wstring(c.text)), c.expected) << vemi::to_utf8(c.text);
}

// English texts as the windows and messages quote them, from every part of
// the program; typos and blanks included.
struct quoted_case
{
    std::string_view key;
    std::wstring_view english;
};

// Compared exactly, so leading spaces, a leading "\n" and the spelling as shown are all part of
// what must not change.
constexpr quoted_case quoted[] = {
    {"GEN_NO", L"No"},
    {"GEN_TRY_AGAIN", L"Try Again"},
    {"GEN_ERR_DB_UPDATE", L"Failed to udpate the database."},
    {"GEN_ERR_UNKNOWN", L"Unknow error."},
    {"GEN_ERR_SESSION_EXCEEDED_LIMIT",
     L"\nThe maximum number of sessions that can be connected at the same time has reached the maximum "
     L"limit.\nI can not sign in until another user disconnects."},
    {"DIAL_SPLASH_INIT", L"Initializing VEMI..."},
    {"VEMI_ROOT_MENU_ABOUT", L"About VEMI"},
    {"DIAL_MAIN_QUIT_STATIC_CONFIRM", L"Are you sure you want to quit?"},
    {"PLUGIN_MANAGER_ERR_FORMAT", L"This file is not a plugin for VEMI."},
    {"GEN_SHORTCUT_ANNOTACTION_CAT", L"annotation actions"},
    {"DICOM_CHARSET_LATIN5", L"Latin Alphabet No. 5"},
    {"DIAL_BASIC_TASK_CONNECT_MSG", L"Contacting the server..."},
    {"RENDER_KEY", L"Key Image"},
    {"ANNOT2D_TEXT_EDIT", L"Double click to edit"},
    {"ANNOT2D_TITLE_LENMARKER", L"Length Marker"},
    {"CONT_ACTION_TITLE_CLIPBOARD", L" Send Image to Clipboard"},
    {"CONT_ACTION_TITLE_IMG_INFO", L"Image Information"},
    {"VIEWTYPE_2D_MENU_IMAGE_SCALE_ORIG", L"Scale to Original (100%)"},
    {"DIAL_PRINT_OPTIONS_RADIO_SEL", L"Selected Images"},
    {"DIAL_VIEWTYPE_2D_WIDGET_TILING_MATRIX", L"Matrix:"},
    {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_TOOLTIP", L"Synchronize Series"},
    {"DB_EDIT_PATIENT_CHARSET_ERR",
     L"According to the DICOM Specification about Person Name, the first component group\nshall be encoded "
     L"using a single-byte character set with no Code Extensions (PS 3.5-2003 6.2.1).\n\nPlease use only a "
     L"single-byte character set for this person name."},
    {"DB_DELETE_CONFIRM_SINGLE_IMAGE",
     L"You are about to delete one image from the database.\nAre you sure that you want to delete it?"},
    {"DB_EDIT_ATTACH_SELECT_SERIES_STATIC_PID", L"Patient ID"},
    {"PG_VIEWER_TOOLBAR_WIDGET_HP_TOOLTIP", L"Hanging Protocols"},
    {"DB_VTDEF_STATUS_TOO_MUCH",
     L"Cannot refresh the list (too many studies displayed). Refresh manually if necessary."},
    {"DB_VTDEF_STATUS_STUDIES", L"%d studies, "},
    {"DB_VTDEF_STATUS_STILL_SEARCH", L"  /  Still searching in database..."},
    {"DB_VTDEF_STATUS_WARNING_STUDY_CNT", L"Only the first %d studies are displayed"},
    {"DB_COPY_PROGRESS_INFO_CANCELED", L"The transfer of images has been canceled."},
    {"DB_EXPORT_FORMAT_MPEG", L"MPG or MP4 for movie transfer syntaxes"},
    {"GEN_DATE_PAST_ONE_WEEK", L"Last 7 days"},
    {"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_CREATE_SC", L"Failed to create a second capture file."},
    {"PREF_ANNOTATION_CX_PATIENT_ID", L" ID"},
    {"PREF_HP_LAYOUT_CONFIRM_CANCEL", L"This layout has been modified.\nDo you want to save the modifications?"},
    {"PREF_DP_ERR_PORT", L"The port number is not valid (0-65535)."},
    {"DICOM_PRINT_MODULE_ERR_SESSION", L"Failed to create a Film Session."},
    {"DIAL_REPORT_ERROR_MSG_CREATE_DIR", L"Failed to create the report directory."},
    {"DIAL_REPORT_MENU_REMOVE_ALL_IMAGES", L"Remove all images"},
    {"DIAL_DICOM_TAG_COL_DESCRIPTION", L"Description"},
};

TEST(builtin_localisation, english_texts_are_kept_as_quoted)
{
    const vemi::localisation_table english = load_builtin_localisation_table(L"EN");
    // Compared through UTF-8 so a failing text prints readably next to its key.
    for (const auto& c : quoted)
        EXPECT_EQ(vemi::to_utf8(english[c.key]), vemi::to_utf8(c.english)) << c.key;
}

TEST(builtin_localisation, french_and_japanese_are_translated)
{
    // Loaded over English, the other languages replace the texts: a sample
    // of keys whose wording must differ from English in both.
    constexpr std::string_view keys[] = {"GEN_CANCEL", "GEN_ERR_FILE_OPEN", "DIAL_MAIN_QUIT_STATIC_CONFIRM",
                                         "DB_VTDEF_STATUS_STUDIES", "PREF_USER_MAIN_TITLE"};
    const vemi::localisation_table english = load_builtin_localisation_table(L"EN");
    for (const std::wstring_view code : {std::wstring_view(L"FR"), std::wstring_view(L"JP")}) {
        // A text equal to English here means that language's block left the English wording in
        // place for that key.
        const vemi::localisation_table table = load_builtin_localisation_table(code);
        for (const std::string_view key : keys)
            EXPECT_NE(table[key], english[key]) << vemi::to_utf8(code) << " " << key;
    }
    // Any other code gives English alone.
    EXPECT_EQ(load_builtin_localisation_table(L"DE")["GEN_CANCEL"], english["GEN_CANCEL"]);
}

} // namespace
