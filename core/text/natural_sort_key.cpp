/*
 * Builds a sort key by lower-casing ASCII letters once and recording each token's position, length
 * and leading zeros, so compare only slices the stored text instead of splitting it again.
 */
#include "core/text/natural_sort_key.h"

#include "core/text/ascii_digit.h"

#include <algorithm>

namespace vemi {

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

natural_sort_key::natural_sort_key(std::wstring_view text)
    : m_folded(text)
{
    // Only A to Z change; other letters keep their case and compare by code.
    for (wchar_t& c : m_folded)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    std::size_t start = 0;
    while (start < m_folded.size()) {
        const bool digits = is_ascii_digit(m_folded[start]);
        std::size_t end = start + 1;
        while (end < m_folded.size() && is_ascii_digit(m_folded[end]) == digits)
            ++end;
        token t;
        t.begin = std::uint32_t(start);
        t.length = std::uint32_t(end - start);
        t.digits = digits;
        // Counting stops at the run's length, so "000" gets zeros 3 and a significant length of 0.
        if (digits)
            while (t.zeros < t.length && m_folded[start + t.zeros] == L'0')
                ++t.zeros;
        m_tokens.push_back(t);
        start = end;
    }
}

int natural_sort_key::compare(const natural_sort_key& a, const natural_sort_key& b, bool descending_tokens)
{
    // An empty text sorts first whatever descending_tokens says, and two empty texts are equal.
    if (a.m_folded.empty() || b.m_folded.empty())
        return a.m_folded.empty() == b.m_folded.empty() ? 0 : (a.m_folded.empty() ? -1 : 1);
    const std::wstring_view text_a = a.m_folded, text_b = b.m_folded;
    const std::size_t n = std::min(a.m_tokens.size(), b.m_tokens.size());
    for (std::size_t i = 0; i < n; ++i) {
        const token& x = a.m_tokens[i];
        const token& y = b.m_tokens[i];
        int order = 0;
        if (!x.digits || !y.digits) {
            order = sign(text_a.substr(x.begin, x.length).compare(text_b.substr(y.begin, y.length)));
        } else {
            // Digit runs by value: more significant digits is larger, then
            // digit by digit.
            const std::uint32_t length_x = x.length - x.zeros, length_y = y.length - y.zeros;
            // Example: "007" and "12" have significant lengths 1 and 2, so the first is smaller
            // without comparing any digits.
            if (length_x != length_y)
                order = length_x < length_y ? -1 : 1;
            else
                order = sign(text_a.substr(x.begin + x.zeros, length_x)
                                 .compare(text_b.substr(y.begin + y.zeros, length_y)));
        }
        if (order != 0)
            return descending_tokens ? -order : order;
    }
    // The text with tokens left sorts first.
    if (a.m_tokens.size() == b.m_tokens.size())
        return 0;
    // descending_tokens does not reverse this: "a1" sorts before "a" either way, and "007" equals
    // "7".
    return a.m_tokens.size() < b.m_tokens.size() ? 1 : -1;
}

} // namespace vemi
