/*
 * Converts the custom synchronization offset between its number and its edit text, and checks
 * typed text against the integer or decimal form and the size limit.
 */
#include "viewer/view2d/view_type_2D_custom_sync_value.h"

#include "core/text/text_utils.h"
#include "viewer/view2d/view_type_2D_sync_menu.h"

#include <charconv>
#include <cmath>

namespace vemi {

std::wstring format_custom_sync_offset(double value, bool whole)
{
    if (whole)
        return std::to_wstring(sync_offset_as_int(value));
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (r.ec != std::errc())
        return {};
    return std::wstring(buffer, r.ptr);
}

bool read_custom_sync_offset(const std::wstring& text, bool whole, double& value)
{
    if (whole ? !is_integer(text) : !is_float(text))
        return false;
    const double read = wstring_to_double(text);
    if (!std::isfinite(read) || std::fabs(read) > custom_sync_offset_limit)
        return false;
    if (whole) {
        value = std::trunc(read);
        return true;
    }
    // Only new text replaces the value: with value 1.23456 the edit shows "1.235", and leaving
    // that text untouched keeps 1.23456 instead of the rounded read.
    if (text != format_custom_sync_offset(value, false))
        value = read;
    return true;
}

} // namespace vemi
