#pragma once

#include <cstdint>
#include <vector>

namespace vemi {

// One PALETTE COLOR lookup table (red, green or blue).  `data` holds 256
// bytes for 8-bit tables and 65,536 16-bit little-endian words
// (131,072 bytes) for 16-bit tables; empty until loaded.
struct palette_table
{
    std::int32_t entries = 0; // entries declared by the descriptor, 0 meaning 65,536
    std::int32_t bits = 8;    // width of one entry of data: 8 or 16
    std::vector<std::uint8_t> data;

    bool has_data() const { return !data.empty(); }
    // Entry `index` of a 16-bit table.
    std::uint16_t word(std::size_t index) const
    {
        return static_cast<std::uint16_t>(data[2 * index] | (data[2 * index + 1] << 8));
    }
};

} // namespace vemi
