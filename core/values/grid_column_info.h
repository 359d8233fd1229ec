#pragma once

#include <cstdint>

namespace vemi {

// One column of a database list (property type 20), packed in 32 bits from the
// least significant end: width (16 bits), position (8 bits), shown (8 bits,
// 1 shown, 0 hidden).  The default is width 50, position 0, shown.
struct grid_column_info
{
    static constexpr std::uint32_t default_value = 0x01000032;

    std::uint32_t value = default_value;

    std::uint16_t width() const { return static_cast<std::uint16_t>(value & 0xFFFF); }
    std::uint8_t position() const { return static_cast<std::uint8_t>((value >> 16) & 0xFF); }
    std::uint8_t shown() const { return static_cast<std::uint8_t>(value >> 24); }

    void set_width(std::uint16_t width) { value = (value & 0xFFFF0000u) | width; }
    void set_position(std::uint8_t position) { value = (value & 0xFF00FFFFu) | (std::uint32_t(position) << 16); }
    void set_shown(std::uint8_t shown) { value = (value & 0x00FFFFFFu) | (std::uint32_t(shown) << 24); }

    friend bool operator==(const grid_column_info&, const grid_column_info&) = default;
};

} // namespace vemi
