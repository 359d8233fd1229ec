/*
 * Checks that a natural_sort_key built once from a text orders exactly as compare_natural orders
 * the texts themselves, with and without descending tokens. The same list of awkward texts is
 * turned into keys, which are then compared pair by pair and used to stable-sort indices. Both
 * results must match what the texts give, and a default key must behave like the empty text.
 */
#include "core/text/natural_sort_key.h"
#include "entities/entity_sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace vemi::test {
namespace {

// Reduces compare_natural's result to -1, 0 or 1, the range the key's compare returns; for
// example, sign(-7) is -1 and sign(3) is 1.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Texts where a prepared key could part from the comparison of the texts
// themselves: case folding (ASCII only), accents, Japanese, digit runs with
// and without leading zeros or beyond 64 bits, mixed tokens, punctuation
// between the upper and lower case letters, full-width digits and blanks.
const std::vector<std::wstring>& tricky_texts()
{
    // Built on the first call and kept for the whole run. "P1" appears twice, so duplicates, which
    // must compare equal to each other, are covered as well.
    static const std::vector<std::wstring> texts = {
        L"", L"0", L"00", L"007", L"7", L"P1", L"p1", L"P01", L"P001", L"P10", L"P2", L"P10a", L"P10A", L"p10b",
        L"Müller^Zoë", L"müller^zoë", L"MÜLLER^ZOË", L"Müller^Zoe", L"Éloïse", L"éloïse", L"Eloise", L"山田^太郎",
        L"山田10", L"山田9", L"山田09", L"佐藤", L"12", L"12a", L"12A", L"a12", L"a", L"A", L"abc", L"ABC",
        L"abc1", L"1abc", L"99999999999999999999999", L"100000000000000000000000", L"000000000000000000000001",
        L"1.2.10", L"1.2.9", L"1.2.09", L" 1", L"1 ", L"-1", L"x-y", L"Z", L"[", L"_", L"\uFF11\uFF12", L"\u00BD",
        L"P1", L"a12b3", L"a12b03", L"a012b3",
    };
    return texts;
}

TEST(natural_sort_key, every_pair_compares_as_the_texts_do)
{
    const auto& texts = tricky_texts();
    std::vector<natural_sort_key> keys;
    for (const auto& t : texts)
        keys.emplace_back(t);
    // Every ordered pair is checked, including i equal to j, so each text's equality with itself
    // and the reversal of order on swapping are tested too.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < texts.size(); ++j)
            for (bool descending : {false, true})
                ASSERT_EQ(natural_sort_key::compare(keys[i], keys[j], descending),
                          sign(compare_natural(texts[i], texts[j], descending)))
                    << "pair " << i << ", " << j << (descending ? " descending tokens" : "");
}

TEST(natural_sort_key, stable_sort_by_keys_gives_the_order_of_the_texts)
{
    const auto& texts = tricky_texts();
    std::vector<natural_sort_key> keys;
    for (const auto& t : texts)
        keys.emplace_back(t);
    // A stable sort keeps the starting order among equal items, such as the two "P1" entries.
    // Equal index vectors therefore show that the keys agree on ties as well as on order.
    for (bool descending : {false, true}) {
        std::vector<int> by_text(texts.size()), by_key(texts.size());
        std::iota(by_text.begin(), by_text.end(), 0);
        std::iota(by_key.begin(), by_key.end(), 0);
        std::stable_sort(by_text.begin(), by_text.end(), [&](int a, int b) {
            return compare_natural(texts[std::size_t(a)], texts[std::size_t(b)], descending) < 0;
        });
        std::stable_sort(by_key.begin(), by_key.end(), [&](int a, int b) {
            return natural_sort_key::compare(keys[std::size_t(a)], keys[std::size_t(b)], descending) < 0;
        });
        EXPECT_EQ(by_key, by_text) << (descending ? "descending tokens" : "ascending tokens");
    }
}

TEST(natural_sort_key, a_default_key_is_the_empty_text)
{
    // A default-built key must act as the empty text: it equals L"" and sorts before "1". Even
    // with descending set, "1" still compares greater than it.
    const natural_sort_key none, empty(L""), one(L"1");
    EXPECT_EQ(natural_sort_key::compare(none, empty, false), 0);
    EXPECT_EQ(natural_sort_key::compare(none, one, false), -1);
    EXPECT_EQ(natural_sort_key::compare(one, none, true), 1);
}

} // namespace
} // namespace vemi::test
