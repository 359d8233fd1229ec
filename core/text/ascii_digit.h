#pragma once

namespace vemi {

// One of the characters 0 to 9 (no other script's digits), in any
// character type.
template <typename Char>
constexpr bool is_ascii_digit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

} // namespace vemi
