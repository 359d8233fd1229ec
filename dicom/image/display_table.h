#pragma once

// The 256-entry brightness and contrast table of 8-bit colour data.

#include <cstdint>

namespace vemi {

// `has_window` false, or the neutral window (centre 128, width 255), gives
// the identity; otherwise brightness (128 - centre) / 128 within -1 ... 1 and
// contrast (510 - width) / 255 within 0 ... 3.  `inverted` turns every entry
// e into 255 - e.  `table` holds 256 bytes owned by the caller.
void build_display_table(std::uint8_t* table, bool has_window, double centre, double width, bool inverted);

} // namespace vemi
