#pragma once

// What the gallery's tests share: where the pictures go and reading pixels.

#include "platform/bitmap.h"
#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

namespace vemi::gallery {

inline const std::filesystem::path gallery_dir = std::filesystem::path(VEMI_BINARY_DIR) / "gallery";

// "1.0", "1.5", "2.0".
inline std::string scale_name(double s)
{
    std::ostringstream o;
    o.precision(1);
    o << std::fixed << s;
    return o.str();
}

// Writes the picture as <build>/gallery/<name>.
inline void save(const platform::bitmap& b, const std::string& name)
{
    std::filesystem::create_directories(gallery_dir);
    EXPECT_TRUE(b.save(gallery_dir / name, platform::image_file_type::png)) << name;
}

struct px
{
    int b, g, r, a;
    friend bool operator==(const px&, const px&) = default;
    friend std::ostream& operator<<(std::ostream& o, const px& p)
    {
        return o << "(r " << p.r << ", g " << p.g << ", b " << p.b << ", a " << p.a << ")";
    }
};

// The opaque pixel a colour paints.
inline px colour_px(platform::colorref c)
{
    return {int(platform::get_b(c)), int(platform::get_g(c)), int(platform::get_r(c)), 255};
}

// A pixel of a 32-bit picture, or of a 24-bit one (read as opaque).
inline px pixel_at(platform::bitmap& img, int x, int y)
{
    EXPECT_TRUE(img.lock());
    const bool bgr24 = img.format() == platform::pixel_format::bgr24;
    const std::uint8_t* p = img.bits() + y * img.stride() + x * (bgr24 ? 3 : 4);
    px out{p[0], p[1], p[2], bgr24 ? 255 : p[3]};
    img.unlock();
    return out;
}

} // namespace vemi::gallery
