// Localisation blocks, their text escapes, and language loading.

#include "core/text/localisation_table.h"

#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

struct unescape_case
{
    std::wstring_view raw;
    std::wstring_view clean;
};

constexpr unescape_case unescape_cases[] = {
    {L""sv, L""sv},
    {L"OK"sv, L"OK"sv},
    {L"Save;"sv, L"Save"sv},                                 // a final ";" is dropped
    {L"a;b;"sv, L"a;b"sv},
    {L"\"Quoted\""sv, L"Quoted"sv},
    {L"\"Say \"\"hi\"\"\";"sv, L"Say \"hi\""sv},             // quotes, doubled quotes, final ";"
    {L"\"Open only"sv, L""sv},                               // opened, never closed
    {L"\"Open;"sv, L""sv},
    {L"\""sv, L""sv},
    {L"\";"sv, L""sv},
    {L"\"\""sv, L""sv},
    {L"a\"\"\"\"b"sv, L"a\"b"sv},                            // four quotes become one
    {L"a\"b"sv, L"a\"b"sv},                                  // a single quote inside stays
    {L"Line 1\\nLine 2"sv, L"Line 1\nLine 2"sv},
    {L"\\\\n"sv, L"\\\n"sv},
    {L"C:\\new\\"sv, L"C:\new\\"sv},
    {L"~"sv, L"~"sv},
};

TEST(localisation_table, unescape_localisation_text)
{
    for (const auto& c : unescape_cases) {
        SCOPED_TRACE(vemi::to_utf8(c.raw));
        std::wstring text(c.raw);
        vemi::unescape_localisation_text(text);
        EXPECT_EQ(vemi::to_utf8(text), vemi::to_utf8(c.clean));
    }
}

struct block_case
{
    std::wstring_view block;
    std::vector<std::pair<std::string, std::wstring>> entries;
};

const block_case block_cases[] = {
    {L"~~GEN_OK;OK~~GEN_CANCEL;Cancel~~GEN_SAVE;Save~~GEN_APPLY;Apply~~"sv,
     {{"GEN_APPLY", L"Apply"}, {"GEN_CANCEL", L"Cancel"}, {"GEN_OK", L"OK"}, {"GEN_SAVE", L"Save"}}},
    // Group separators are entries without a key.
    {L"~~A;1~~;~~B;2~~"sv, {{"A", L"1"}, {"B", L"2"}}},
    // Later semicolons belong to the text (a final one is then dropped).
    {L"~~K;a;b;c~~L;x;~~"sv, {{"K", L"a;b;c"}, {"L", L"x"}}},
    // A single "~" is an ordinary character, in texts and keys.
    {L"~~K;5~10 mm~~"sv, {{"K", L"5~10 mm"}}},
    // Escapes are cleaned on loading.
    {L"~~Q;\"He said \"\"yes\"\"\";~~N;one\\ntwo~~"sv, {{"N", L"one\ntwo"}, {"Q", L"He said \"yes\""}}},
    // An entry with a key and an empty text is stored; one without ";" too.
    {L"~~EMPTY;~~BARE~~"sv, {{"BARE", L""}, {"EMPTY", L""}}},
    // The last occurrence of a key wins.
    {L"~~K;first~~K;second~~"sv, {{"K", L"second"}}},
    // A block that ends without "~~" keeps its last entry when key and text
    // are both there, and drops it otherwise.
    {L"~~A;1~~B;2"sv, {{"A", L"1"}, {"B", L"2"}}},
    {L"~~A;1~~B;"sv, {{"A", L"1"}}},
    {L"~~A;1~~B"sv, {{"A", L"1"}}},
    // Wide keys are stored as UTF-8.
    {L"~~CL\xc9;\x65e5\x672c~~"sv, {{"CL\xc3\x89", L"\x65e5\x672c"}}},
    // Too short to hold anything.
    {L"~"sv, {}},
    {L""sv, {}},
};

TEST(localisation_table, parse_localisation_block)
{
    for (const auto& c : block_cases) {
        SCOPED_TRACE(vemi::to_utf8(c.block));
        vemi::localisation_table::map_type entries;
        vemi::parse_localisation_block(c.block, entries);
        const std::vector<std::pair<std::string, std::wstring>> got(entries.begin(), entries.end());
        EXPECT_EQ(got, c.entries);
    }
}

constexpr std::wstring_view english =
    L"~~GEN_OK;OK~~GEN_CANCEL;Cancel~~;~~VEMI_ROOT_MENU_ABOUT;About VEMI~~ONLY_EN;English only~~"sv;
constexpr std::wstring_view french =
    L"~~GEN_OK;OK~~GEN_CANCEL;Annuler~~;~~VEMI_ROOT_MENU_ABOUT;\x00c0 propos de VEMI~~"sv;
constexpr std::wstring_view japanese =
    L"~~GEN_CANCEL;\x30ad\x30e3\x30f3\x30bb\x30eb~~ONLY_JP;\x65e5\x672c~~"sv;

struct language_text_case
{
    std::wstring_view code;
    std::string_view key;
    std::wstring_view text;
};

constexpr language_text_case language_text_cases[] = {
    {L"EN"sv, "GEN_CANCEL"sv, L"Cancel"sv},
    {L"EN"sv, "ONLY_JP"sv, L""sv},
    {L"FR"sv, "GEN_CANCEL"sv, L"Annuler"sv},
    {L"FR"sv, "VEMI_ROOT_MENU_ABOUT"sv, L"\x00c0 propos de VEMI"sv},
    {L"FR"sv, "ONLY_EN"sv, L"English only"sv},     // missing in French: English stays
    {L"JP"sv, "GEN_CANCEL"sv, L"\x30ad\x30e3\x30f3\x30bb\x30eb"sv},
    {L"JP"sv, "GEN_OK"sv, L"OK"sv},
    {L"JP"sv, "ONLY_JP"sv, L"\x65e5\x672c"sv},
    {L"DE"sv, "GEN_CANCEL"sv, L"Cancel"sv},        // any other code: English
    {L""sv, "VEMI_ROOT_MENU_ABOUT"sv, L"About VEMI"sv},
    {L"fr"sv, "GEN_CANCEL"sv, L"Cancel"sv},
};

TEST(localisation_table, languages_load_over_english)
{
    const vemi::localisation_blocks blocks{english, french, japanese};
    for (const auto& c : language_text_cases) {
        SCOPED_TRACE(vemi::to_utf8(c.code) + " " + std::string(c.key));
        const vemi::localisation_table table = vemi::load_localisation_table(blocks, c.code);
        EXPECT_EQ(table[c.key], c.text);
    }
}

TEST(localisation_table, an_empty_language_block_leaves_english)
{
    const vemi::localisation_blocks blocks{english, L""sv, japanese};
    const vemi::localisation_table table = vemi::load_localisation_table(blocks, L"FR");
    EXPECT_EQ(table["GEN_CANCEL"], L"Cancel");
    EXPECT_EQ(table.size(), 4u);
}

TEST(localisation_table, missing_keys_read_empty_and_are_not_added)
{
    const vemi::localisation_table table =
        vemi::load_localisation_table({english, french, japanese}, L"EN");
    const std::size_t size = table.size();

    // Readers on several threads at once, asking for present and missing keys.
    std::vector<std::thread> readers;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&table, &mismatches, t] {
            for (int i = 0; i < 2000; ++i) {
                if (table["GEN_OK"] != L"OK" || !table["NO_SUCH_KEY_" + std::to_string(i)].empty())
                    ++mismatches[t];
            }
        });
    }
    for (auto& r : readers)
        r.join();

    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    EXPECT_EQ(table.size(), size);
    EXPECT_FALSE(table.contains("NO_SUCH_KEY_0"));
    EXPECT_TRUE(table.contains("GEN_OK"));
}

} // namespace
