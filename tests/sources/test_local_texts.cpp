/*
 * Tests that merge_local_texts and merge_folder_texts add a language's PLUG_LOCAL_ and
 * PLUG_FOLDER_ entries to a map and replace entries already there, checking key counts and sample
 * texts per language.
 */
#include "sources/local_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace vemi::test {
namespace {

// rfind with start 0 can match only at the start, so this counts the keys that begin with prefix.
std::size_t plug_keys(const localisation_table::map_type& entries, const std::string& prefix)
{
    std::size_t n = 0;
    for (const auto& [key, text] : entries)
        n += key.rfind(prefix, 0) == 0;
    return n;
}

TEST(local_texts, tables_by_language)
{
    struct language_case
    {
        const wchar_t* code;
        std::size_t local_keys;
        const wchar_t* my_computer;
        const wchar_t* found;
    };
    // Every language expects the same key counts, and DE is expected to give the English texts.
    const language_case cases[] = {
        {L"EN", 221, L"MY COMPUTER", L"Found:"},
        {L"DE", 221, L"MY COMPUTER", L"Found:"},
        {L"FR", 221, L"MON ORDINATEUR", L"Trouvés :"},
        {L"JP", 221, L"マイコンピューター", L"検索結果:"},
    };
    for (const auto& c : cases) {
        // The preset "old" entry checks that a merge replaces a key already in the map.
        localisation_table::map_type entries{{"PLUG_FOLDER_NODE_NAME", L"old"}};
        merge_local_texts(entries, c.code);
        merge_folder_texts(entries, c.code);
        EXPECT_EQ(plug_keys(entries, "PLUG_LOCAL_"), c.local_keys);
        EXPECT_EQ(plug_keys(entries, "PLUG_FOLDER_"), 7u);
        EXPECT_EQ(entries["PLUG_LOCAL_CONNECTION_MY_COMPUTER"], c.my_computer);
        EXPECT_EQ(entries["PLUG_FOLDER_DIAL_SESSION_STATIC_FOUND"], c.found);
        EXPECT_NE(entries["PLUG_FOLDER_NODE_NAME"], L"old");
        // Japanese lacks this key: the English entry stays.
        EXPECT_TRUE(entries.count("PLUG_LOCAL_DIAL_ADMIN_CLIENTS_CREATE_BUT_OK"));
    }
}

} // namespace
} // namespace vemi::test
