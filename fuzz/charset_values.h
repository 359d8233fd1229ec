#pragma once

// The Specific Character Set (0008,0005) values the character-set targets
// decode under: every defined term, single and with code extensions, a few
// combinations and some that no table holds.

#include <cstddef>

namespace vemi::fuzz {

inline constexpr const char* charset_values[] = {
    "",
    "ISO_IR 100",
    "ISO_IR 101",
    "ISO_IR 109",
    "ISO_IR 110",
    "ISO_IR 144",
    "ISO_IR 127",
    "ISO_IR 126",
    "ISO_IR 138",
    "ISO_IR 148",
    "ISO_IR 203",
    "ISO_IR 13",
    "ISO_IR 166",
    "ISO_IR 192",
    "GB18030",
    "GBK",
    "ISO 2022 IR 6",
    "ISO 2022 IR 100",
    "ISO 2022 IR 13",
    "ISO 2022 IR 87",
    "\\ISO 2022 IR 87",
    "ISO 2022 IR 13\\ISO 2022 IR 87",
    "\\ISO 2022 IR 87\\ISO 2022 IR 159",
    "ISO 2022 IR 149",
    "\\ISO 2022 IR 149",
    "ISO 2022 IR 58",
    "\\ISO 2022 IR 58",
    "ISO 2022 IR 166",
    "ISO 2022 IR 100\\ISO 2022 IR 126",
    "ISO_IR 100\\ISO_IR 192",
    "NOT A TERM",
    "\\\\\\",
};

inline constexpr std::size_t charset_value_count = sizeof charset_values / sizeof charset_values[0];

} // namespace vemi::fuzz
