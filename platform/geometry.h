#pragma once

#include <cstdint>

// Plain geometry and colour types shared by every platform facility.  All
// coordinates are device pixels with y growing downwards unless a function
// says otherwise.
namespace vemi::platform {

struct point
{
    int x = 0;
    int y = 0;
    friend bool operator==(const point&, const point&) = default;
};

struct size
{
    int cx = 0;
    int cy = 0;
    friend bool operator==(const size&, const size&) = default;
};

// Half-open rectangle: right and bottom are one past the last pixel.
struct rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const rect&, const rect&) = default;
};

// A colour as 0x00BBGGRR, the form stored in preference files.
using colorref = std::uint32_t;

constexpr colorref rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return colorref(r) | (colorref(g) << 8) | (colorref(b) << 16);
}
constexpr std::uint8_t get_r(colorref c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t get_g(colorref c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t get_b(colorref c) { return std::uint8_t((c >> 16) & 0xFF); }

} // namespace vemi::platform
