#pragma once

#include <memory>

namespace vemi {
class dicom_image;
}
namespace vemi::platform {
class bitmap;
}

namespace vemi::graphics {

class driver;
class render_info;
struct render_request;

// A picture a driver draws: the unit square centred on the model origin
// (-0.5..0.5), its first pixel row at +y; the caller scales it through the
// model matrix.  Made by the driver, owned by its user.
class driver_image
{
public:
    // Pixel formats of create.
    static constexpr int format_premultiplied = 1; // 32-bit premultiplied, bytes b, g, r, a
    static constexpr int format_rgb24 = 2;         // 24-bit, bytes b, g, r, rows padded to 4 bytes
    static constexpr int format_premultiplied_2 = 3;

    // The picture becomes the image's 32-bit rendering.
    virtual void set_bitmap(const std::shared_ptr<dicom_image>& image) = 0;
    // A new picture of that size from `pixels` (stride x height bytes).
    virtual int create(int width, int height, int format, const void* pixels) = 0;
    // share: the picture is that very bitmap; else a copy (0 when the source
    // cannot be locked).
    virtual int assign_bitmap(const std::shared_ptr<platform::bitmap>& source, int share) = 0;
    virtual int is_valid() = 0;
    virtual int is_ready() = 0;
    virtual int query_option(const render_request& request) = 0;
    // smooth: bilinear, else nearest; blend 0 replaces the target pixels.
    virtual void draw(const std::shared_ptr<driver>& d, render_info& info, int blend) = 0;
    virtual void set_smooth(int smooth) = 0;
    virtual int is_smooth() = 0;
    virtual ~driver_image();
};

} // namespace vemi::graphics
