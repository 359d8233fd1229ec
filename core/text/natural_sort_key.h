#pragma once

// A text prepared once for natural ordering, so that sorting many rows
// compares without copying or splitting the texts again.  The order is the
// one compare_natural (entities/entity_sorting.h) gives: an empty text
// first; then token by token (pop_natural_sort_token), two digit runs by
// value, any other pair of tokens by character codes with ASCII letters
// folded to lower case; a text with tokens left sorts first.  A key does not
// refer to the text it was made from.  Immutable once made; re-entrant.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemi {

class natural_sort_key
{
public:
    natural_sort_key() = default;
    explicit natural_sort_key(std::wstring_view text);

    // -1, 0 or 1 as `a` sorts before, with or after `b`.
    // `descending_tokens` reverses the token comparison only.
    static int compare(const natural_sort_key& a, const natural_sort_key& b, bool descending_tokens);

private:
    struct token
    {
        std::uint32_t begin = 0;  // in m_folded
        std::uint32_t length = 0;
        std::uint32_t zeros = 0;  // leading "0"s of a digit run
        bool digits = false;
    };

    std::wstring m_folded; // the text, ASCII letters in lower case
    std::vector<token> m_tokens;
};

} // namespace vemi
