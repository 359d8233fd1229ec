#pragma once

namespace vemi {

// One of the characters 0 to 9 (no other script's digits).
constexpr bool is_ascii_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

} // namespace vemi
