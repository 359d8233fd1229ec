/*
 * Gives tests byte-level access to single pixels of a platform bitmap. Each access locks the
 * bitmap only when the caller has not, and unlocks it again afterwards. Pixels are handled as bgra
 * in memory order: 24-bit rows hold three bytes per pixel with alpha reported as 255, and other
 * formats hold four.
 */
#pragma once

// Reading and writing single pixels of platform bitmaps through lock bits.

#include "platform/bitmap.h"
#include "platform/geometry.h"

#include <cstdint>
#include <ostream>

namespace vemi::platform::testing {

// A pixel as its bytes lie in memory: blue, green, red, alpha (alpha 255 for
// 24-bit bitmaps).
struct bgra
{
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
    friend bool operator==(const bgra&, const bgra&) = default;
    friend std::ostream& operator<<(std::ostream& os, const bgra& p)
    {
        return os << "(b " << int(p.b) << ", g " << int(p.g) << ", r " << int(p.r) << ", a " << int(p.a) << ")";
    }
};

// Builds the in-memory form of a colorref drawn fully opaque, for comparison with read_pixel.
inline bgra opaque(colorref c) { return {get_b(c), get_g(c), get_r(c), 255}; }

inline bgra read_pixel(bitmap& b, int x, int y)
{
    const bool was_locked = b.is_locked();
    // If locking fails, the pixel returned is all zeros, which makes a comparison fail.
    if (!was_locked && !b.lock())
        return {};
    // Rows are addressed by the bitmap's stride, not by width times pixel size. Widening y to
    // ptrdiff_t before the multiply keeps the offset out of int arithmetic.
    const std::uint8_t* row = b.bits() + std::ptrdiff_t(y) * b.stride();
    bgra p;
    if (b.format() == pixel_format::bgr24)
        p = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
    else
        p = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    if (!was_locked)
        b.unlock();
    return p;
}

inline void write_pixel(bitmap& b, int x, int y, bgra p)
{
    const bool was_locked = b.is_locked();
    if (!was_locked && !b.lock())
        return;
    std::uint8_t* row = b.bits() + std::ptrdiff_t(y) * b.stride();
    // A 24-bit target has no alpha byte, so p.a is dropped.
    if (b.format() == pixel_format::bgr24) {
        row[3 * x] = p.b;
        row[3 * x + 1] = p.g;
        row[3 * x + 2] = p.r;
    } else {
        row[4 * x] = p.b;
        row[4 * x + 1] = p.g;
        row[4 * x + 2] = p.r;
        row[4 * x + 3] = p.a;
    }
    if (!was_locked)
        b.unlock();
}

} // namespace vemi::platform::testing
