#pragma once

// How far two pictures of the same size are apart, for the benchmarks that
// check that their two sides drew the same: the mean absolute difference
// of the colour bytes and the share of pixels with a byte more than 64
// apart.  Both pictures are 32-bit (blue, green, red, alpha; alpha is left
// out).

#include "platform/bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vemi::bench {

struct picture_difference
{
    bool comparable = false; // both pictures there, 32-bit, of one size
    bool drawn = false;      // the first picture holds more than one colour
    double mean = 0;         // grey levels
    double far_share = 0;    // 0 ... 1

    bool within(double mean_limit, double far_limit) const
    {
        return comparable && drawn && mean <= mean_limit && far_share <= far_limit;
    }
    std::string text() const
    {
        char line[160];
        std::snprintf(line, sizeof line, "mean difference %.2f, pixels far apart %.3f %%%s", mean, 100 * far_share,
                      !comparable ? " (not comparable)" : drawn ? "" : " (one colour: nothing drawn)");
        return line;
    }
};

// Rows of `stride` bytes, `width` pixels of four bytes each.
inline picture_difference compare_pixels(const std::uint8_t* a, int a_stride, const std::uint8_t* b, int b_stride,
                                         int width, int height)
{
    picture_difference d;
    if (!a || !b || width <= 0 || height <= 0)
        return d;
    d.comparable = true;
    double sum = 0;
    std::size_t far = 0;
    const std::uint32_t first = *reinterpret_cast<const std::uint32_t*>(a) & 0xFFFFFF;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = a + std::ptrdiff_t(y) * a_stride;
        const std::uint8_t* q = b + std::ptrdiff_t(y) * b_stride;
        for (int x = 0; x < width; ++x, p += 4, q += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int delta = std::abs(int(p[c]) - int(q[c]));
                sum += delta;
                worst = worst > delta ? worst : delta;
            }
            far += worst > 64 ? 1 : 0;
            d.drawn = d.drawn || (*reinterpret_cast<const std::uint32_t*>(p) & 0xFFFFFF) != first;
        }
    }
    const double pixels = double(width) * double(height);
    d.mean = sum / (3 * pixels);
    d.far_share = double(far) / pixels;
    return d;
}

inline picture_difference compare_pictures(platform::bitmap& a, platform::bitmap& b)
{
    picture_difference d;
    const auto four_bytes = [](platform::bitmap& m) {
        return m.format() == platform::pixel_format::bgra32_premultiplied || m.format() == platform::pixel_format::bgra32;
    };
    if (a.is_null() || b.is_null() || a.width() != b.width() || a.height() != b.height() || !four_bytes(a) ||
        !four_bytes(b))
        return d;
    // Each picture is unlocked again only when locked here.
    const bool lock_a = !a.is_locked(), lock_b = !b.is_locked();
    const bool a_locked = !lock_a || a.lock(), b_locked = !lock_b || b.lock();
    if (a_locked && b_locked)
        d = compare_pixels(a.bits(), a.stride(), b.bits(), b.stride(), a.width(), a.height());
    if (lock_a && a_locked)
        a.unlock();
    if (lock_b && b_locked)
        b.unlock();
    return d;
}

} // namespace vemi::bench
