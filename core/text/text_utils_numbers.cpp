// Number parsing and validation of typed-in numbers (declared in
// core/text/text_utils.h).  Everything here works in the C locale: the user's
// locale never changes what a text means.

#include "core/text/text_utils.h"

#include "core/text/ascii_digit.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <locale.h>

namespace vemi {

namespace {

template <typename Char>
bool is_c_space(Char c)
{
    // Space and the characters tab through carriage return (0x09 to 0x0D), the white-space set of
    // the C locale.
    return c == Char(' ') || (c >= Char('\t') && c <= Char('\r'));
}

// Leading white space, an optional sign, then decimal digits up to the first
// other character.  The magnitude saturates at `limit` + 1 so callers can
// tell an overflow from the limit itself.
struct parsed_integer
{
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// The magnitude only grows while it is at most `limit`, so it stays below 10 × limit + 10 and
// cannot overflow 64 bits for the limits used here. Digits past that point are still consumed.
// With limit 2147483648, "99999999999" ends as 2147483649.
parsed_integer parse_decimal(std::wstring_view text, std::uint64_t limit)
{
    parsed_integer r;
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        r.negative = text[i] == L'-';
        ++i;
    }
    for (; i < text.size() && is_ascii_digit(text[i]); ++i) {
        if (r.magnitude <= limit)
            r.magnitude = r.magnitude * 10 + static_cast<unsigned>(text[i] - L'0');
    }
    // The last accepted step can overshoot `limit` by far, so the value is pulled back to exactly
    // limit + 1.
    if (r.magnitude > limit)
        r.magnitude = limit + 1;
    return r;
}

// The value of a text of digits only, saturating just above `limit`.
std::uint64_t digits_value(std::wstring_view digits, std::uint64_t limit)
{
    // Has no digit check of its own; both callers pass only texts that is_digits has accepted. The
    // early return keeps long texts from overflowing.
    std::uint64_t v = 0;
    for (const wchar_t c : digits) {
        v = v * 10 + static_cast<unsigned>(c - L'0');
        if (v > limit)
            return limit + 1;
    }
    return v;
}

locale_t c_locale()
{
    // Created once on first use and kept for the program's life.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Unlike the parsers, the whole text must match: leading white space and trailing characters
// reject it.
template <typename Char>
bool is_float_text(std::basic_string_view<Char> text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == Char('+') || text[i] == Char('-')))
        ++i;
    std::size_t mantissa_digits = 0;
    for (; i < n && is_ascii_digit(text[i]); ++i)
        ++mantissa_digits;
    if (i < n && text[i] == Char('.')) {
        ++i;
        for (; i < n && is_ascii_digit(text[i]); ++i)
            ++mantissa_digits;
    }
    // Rejects ".", "+", "-e5" and the empty text.
    if (mantissa_digits == 0)
        return false;
    if (i < n && (text[i] == Char('e') || text[i] == Char('E'))) {
        ++i;
        if (i < n && (text[i] == Char('+') || text[i] == Char('-')))
            ++i;
        std::size_t exponent_digits = 0;
        for (; i < n && is_ascii_digit(text[i]); ++i)
            ++exponent_digits;
        if (exponent_digits == 0)
            return false;
    }
    return i == n;
}

} // namespace

int wstring_to_int(std::wstring_view text)
{
    constexpr std::uint64_t max = std::numeric_limits<int>::max();
    // The limit is one above INT_MAX, so "-2147483648" has magnitude 2147483648 and gives INT_MIN.
    // Any larger magnitude saturates to 2147483649 and gives INT_MIN (negative) or INT_MAX
    // (positive).
    const parsed_integer r = parse_decimal(text, max + 1);
    if (r.negative)
        return r.magnitude > max ? std::numeric_limits<int>::min() : -static_cast<int>(r.magnitude);
    return r.magnitude > max ? std::numeric_limits<int>::max() : static_cast<int>(r.magnitude);
}

unsigned wstring_to_uint(std::wstring_view text)
{
    // As the C library's unsigned conversion: a minus sign negates the value
    // modulo 2^32; an out-of-range magnitude gives the maximum.
    constexpr std::uint64_t max = std::numeric_limits<unsigned>::max();
    const parsed_integer r = parse_decimal(text, max);
    if (r.magnitude > max)
        return std::numeric_limits<unsigned>::max();
    const auto v = static_cast<unsigned>(r.magnitude);
    // Unsigned wrap-around: "-1" gives 0u - 1 = 4294967295, while "-4294967296" has already
    // saturated and gives the maximum.
    return r.negative ? 0u - v : v;
}

double string_to_double(std::string_view text)
{
    // strtod_l needs a NUL-terminated text, which a string_view does not promise.
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale());
}

float string_to_float(std::string_view text)
{
    return static_cast<float>(string_to_double(text));
}

double wstring_to_double(std::wstring_view text)
{
    const std::wstring copy(text);
    return wcstod_l(copy.c_str(), nullptr, c_locale());
}

bool is_digits(std::wstring_view text)
{
    if (text.empty())
        return false;
    for (const wchar_t c : text)
        if (!is_ascii_digit(c))
            return false;
    return true;
}

bool is_port_number(std::wstring_view text)
{
    // Leading zeros are accepted: "00080" is port 80. Saturation keeps "99999999999999999999" from
    // overflowing.
    return is_digits(text) && digits_value(text, 65535) <= 65535;
}

bool is_integer(std::wstring_view text)
{
    // A lone "-" becomes empty and is rejected by is_digits.
    if (!text.empty() && text.front() == L'-')
        text.remove_prefix(1);
    return is_digits(text);
}

bool is_integer_16_to_4096(std::wstring_view text)
{
    if (!is_integer(text))
        return false;
    // wstring_to_int saturates, so a very long integer falls outside 16 to 4096 rather than
    // wrapping into it.
    const int v = wstring_to_int(text);
    return v >= 16 && v <= 4096;
}

bool is_float(std::wstring_view text)
{
    return is_float_text(text);
}

bool is_float_narrow(std::string_view text)
{
    return is_float_text(text);
}

bool is_ipv4_address(std::wstring_view text)
{
    int groups = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t point = text.find(L'.', start);
        const std::wstring_view group =
            text.substr(start, point == std::wstring_view::npos ? std::wstring_view::npos : point - start);
        if (group.size() < 1 || group.size() > 3 || !is_digits(group) || digits_value(group, 255) > 255)
            return false;
        ++groups;
        if (point == std::wstring_view::npos)
            break;
        start = point + 1;
    }
    return groups == 4;
}

} // namespace vemi
