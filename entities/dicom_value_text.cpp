/*
 * Parses DICOM IS and DS text through std::from_chars, which ignores the user's locale; each
 * reader trims padding, takes off one leading plus sign, then requires the whole remainder to be a
 * single in-range number.
 */
#include "entities/dicom_value_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vemi {

namespace {

// Only spaces come off the front; a leading NUL stays and makes the value fail to parse.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

} // namespace

bool parse_integer_string(std::string_view text, std::int32_t& out)
{
    text = trimmed(text);
    // std::from_chars rejects a leading '+', so one is removed here; the second test turns down
    // "++5", and a lone "+" fails as empty.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // Read as 64-bit so that "2147483648" parses and is then refused by the 32-bit range test.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool parse_decimal_string(std::string_view text, double& out)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // "inf" and "nan" parse but fail the finite test; "1e400" fails with an out-of-range error.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool parse_decimal_strings(std::string_view text, std::size_t max_values, std::vector<double>& out)
{
    out.clear();
    if (trimmed(text).empty())
        return true;
    // Values past max_values are neither read nor checked: with max 2, "1\2\x" gives {1, 2} and
    // true.
    while (out.size() < max_values) {
        const std::size_t backslash = text.find('\\');
        double value = 0;
        if (!parse_decimal_string(text.substr(0, backslash), value)) {
            out.clear();
            return false;
        }
        out.push_back(value);
        if (backslash == std::string_view::npos)
            break;
        text.remove_prefix(backslash + 1);
    }
    return true;
}

} // namespace vemi
