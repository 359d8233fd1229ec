#pragma once

// Internal to platform/: the toolkit image behind platform::bitmap.
//
// bgra32_premultiplied is QImage::Format_ARGB32_Premultiplied and bgr24 is
// QImage::Format_BGR888; on little-endian machines their bytes lie in memory
// as blue, green, red(, alpha), and QImage pads every row to 4 bytes.

#include "platform/bitmap.h"

#include <QImage>

namespace vemi::platform {

struct bitmap::impl
{
    QImage image;
    bool locked = false;
    std::uint8_t* locked_bits = nullptr;
};

namespace qt {

// The layout a toolkit image holds, as platform::bitmap names it.
pixel_format format_of(const QImage& image);
// Wraps a toolkit image (shared, copy-on-write) in a bitmap.
bitmap make_bitmap(QImage image);
// The toolkit image of a bitmap (null image when it has none).
inline QImage& image_of(bitmap& b) { return b.native().image; }
inline const QImage& image_of(const bitmap& b) { return b.native().image; }

} // namespace qt
} // namespace vemi::platform
