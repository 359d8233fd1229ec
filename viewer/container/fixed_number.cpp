/*
 * Formats and parses the numbers shown in the container's edit dialogs. std::to_chars writes
 * independently of the locale and yields an empty string on failure. Parsing accepts only text
 * that core's is_float accepts and whose value is finite, leaving `out` untouched otherwise.
 */
#include "viewer/container/fixed_number.h"

#include "core/text/text_utils.h"

#include <charconv>
#include <cmath>

namespace vemi::viewer {

std::wstring format_fixed(double value, int digits)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (r.ec != std::errc())
        return {};
    return std::wstring(buffer, r.ptr);
}

bool parse_finite(std::wstring_view text, double& out)
{
    if (!is_float(text))
        return false;
    const double value = wstring_to_double(text);
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace vemi::viewer
