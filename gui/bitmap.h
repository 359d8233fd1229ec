#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

namespace platform {
class bitmap;
}

// A colour argument: red, green and blue, used with alpha 255.
struct bitmap_colour
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// A point argument in pixels, truncated toward zero where pixels are meant.
struct bitmap_point
{
    double x = 0;
    double y = 0;
};

// Image formats answered by get_format.
constexpr int bitmap_format_none = 0;
constexpr int bitmap_format_argb32_premultiplied = 1;
constexpr int bitmap_format_rgb24 = 2;

// Save types.
constexpr int bitmap_save_bmp = 1;
constexpr int bitmap_save_jpeg = 2;
constexpr int bitmap_save_png = 4;

// The operations of a bitmap, shared by the program's image (vemi::bitmap)
// and the OS layer's counted one (OSBitmap).
class bitmap_operations
{
public:
    // The held image, null when none; the bitmap keeps it.
    virtual platform::bitmap* get_image() = 0;
    // Holds `image` from now on.  The previous image is deleted when
    // `delete_previous` is set (and it differs); otherwise it is handed back.
    virtual std::unique_ptr<platform::bitmap> set_image(std::unique_ptr<platform::bitmap> image,
                                                        bool delete_previous) = 0;
    virtual int get_width() = 0;
    virtual int get_height() = 0;
    virtual int get_format() = 0;
    // Whole-image write access in the image's own format: 1 on success; 0
    // without image or when already locked.
    virtual int lock() = 0;
    virtual void unlock() = 0;
    virtual std::uint8_t* get_bits() = 0;
    virtual int get_stride() = 0;
    // Copies stride x height bytes over the pixels; 0 without image.
    virtual int copy_in(const std::uint8_t* bytes) = 0;
    virtual int begin_drawing() = 0;
    virtual void end_drawing() = 0;
    // Drawing (only between begin_drawing and end_drawing; nothing
    // otherwise).  Aliased fills follow the mask rule of
    // docs/mask-rule.md: pixel (c, r) is set when its centre (c + 0.5,
    // r + 0.5) lies inside or on the shape; polygons (at truncated
    // vertices) also set the integer lines of their edges.
    virtual void fill(const bitmap_colour& colour) = 0;
    virtual void fill_polygon(const bitmap_colour& colour, bool antialias, int count, const bitmap_point* points) = 0;
    virtual void reserved_operation(std::intptr_t, std::intptr_t) = 0;
    // An ellipse of width x height centred at (x, y) and shaped by the
    // inverse of the matrix (m11 m12; m21 m22).
    virtual void fill_ellipse(const bitmap_colour& colour, bool antialias, double x, double y, double width,
                              double height, double m11, double m12, double m21, double m22) = 0;
    virtual int make_thumbnail(int width, int height) = 0;
    virtual bool save(const std::wstring& path, int type) = 0;

protected:
    virtual ~bitmap_operations() = default;
};

// The program's image: a 32-bit premultiplied or 24-bit raster held by
// shared pointer, with pixel access, simple filled shapes, thumbnails and
// saving.  One thread at a time (a worker may make one and hand it over).
class bitmap : public std::enable_shared_from_this<bitmap>, public bitmap_operations
{
public:
    virtual std::shared_ptr<bitmap> clone() = 0;
    ~bitmap() override;
};

} // namespace vemi
