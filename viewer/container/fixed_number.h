#pragma once

#include <string>
#include <string_view>

namespace vemi::viewer {

// `value` with `digits` digits after the point, as the C locale writes it
// ("%0.3lf" for 3 digits).
std::wstring format_fixed(double value, int digits);

// True, with the value, when `text` is a decimal number (core's is_float)
// whose value is finite; "1e999" and "nan" are refused.
bool parse_finite(std::wstring_view text, double& out);

} // namespace vemi::viewer
