#pragma once

#include <cstdint>
#include <vector>

namespace vemi {

// One PALETTE COLOR lookup table (red, green or blue).  `data` holds one
// byte per entry for 8-bit tables and one 16-bit little-endian word per
// entry for 16-bit tables; empty until loaded.  A sample v shows entry
// v - first_mapped, limited to the table.
struct palette_table
{
    std::int32_t entries = 0; // entries declared by the descriptor, 0 meaning 65,536
    std::int32_t bits = 8;    // width of one entry of data: 8 or 16
    std::int32_t first_mapped = 0; // the sample value that entry 0 maps
    std::vector<std::uint8_t> data;

    bool has_data() const { return !data.empty(); }
    // Entry `index` of a 16-bit table.
    std::uint16_t word(std::size_t index) const
    {
        return static_cast<std::uint16_t>(data[2 * index] | (data[2 * index + 1] << 8));
    }
};

} // namespace vemi
