/*
 * Splits natural-sort tokens off the front of a text, and compares digit runs by value without
 * converting them to numbers, so runs of any length compare correctly.
 */
#include "core/text/natural_sort.h"

#include "core/text/ascii_digit.h"

namespace vemi {

std::wstring pop_natural_sort_token(std::wstring& text, int& is_text)
{
    is_text = 1;
    if (text.empty())
        return {};
    const bool digits = is_ascii_digit(text[0]);
    std::size_t end = 1;
    while (end < text.size() && is_ascii_digit(text[end]) == digits)
        ++end;
    std::wstring token = text.substr(0, end);
    text.erase(0, end);
    is_text = digits ? 0 : 1;
    return token;
}

int compare_digit_runs(const std::wstring& a, const std::wstring& b)
{
    // An all-zero run counts as length 0, so "000" equals "0" and sorts below "1".
    std::size_t first_a = a.find_first_not_of(L'0');
    std::size_t first_b = b.find_first_not_of(L'0');
    if (first_a == std::wstring::npos)
        first_a = a.size();
    if (first_b == std::wstring::npos)
        first_b = b.size();
    const std::size_t length_a = a.size() - first_a;
    const std::size_t length_b = b.size() - first_b;
    if (length_a != length_b)
        return length_a < length_b ? -1 : 1;
    // When the significant lengths are equal, digits compare one by one: "0042" against "43" gives
    // -1.
    const int order = a.compare(first_a, length_a, b, first_b, length_b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace vemi
