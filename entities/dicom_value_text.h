#pragma once

// Strict readers of DICOM decimal (DS) and integer (IS) string values, for
// the opened image's information.  A value that is not one number of its
// kind ("abc", "1\2", "12x", out of range) reads as absent.  Leading and
// trailing spaces (and trailing NULs) are padding.  C locale whatever the
// user's.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vemi {

// One IS value within the 32-bit range.
bool parse_integer_string(std::string_view text, std::int32_t& out);
// One finite DS value.
bool parse_decimal_string(std::string_view text, double& out);
// Up to `max_values` backslash-separated DS values, in order; false (and
// `out` cleared) when one of them is malformed.
bool parse_decimal_strings(std::string_view text, std::size_t max_values, std::vector<double>& out);

} // namespace vemi
