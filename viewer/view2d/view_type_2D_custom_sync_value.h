#pragma once

#include <string>

namespace vemi {

// The text and the checks of the custom synchronization offset: a distance
// in millimetres, or a whole number of slices (`whole`).

// The largest offset accepted either way, in size.
inline constexpr double custom_sync_offset_limit = 100000.0;

// The edit text for `value`: "%d" of the value truncated toward zero
// (clamped to the int range) when whole, else "%0.3lf" in the C locale.
std::wstring format_custom_sync_offset(double value, bool whole);

// Reads the user's `text` into `value`; false (value unchanged) when the
// text is no integer (whole) or no decimal number, or when the number is not
// finite or larger than the limit in size.  A decimal text equal to the
// current value's own text keeps the value's full precision.
bool read_custom_sync_offset(const std::wstring& text, bool whole, double& value);

} // namespace vemi
