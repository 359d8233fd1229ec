#pragma once

#include "gui/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// The image, lock and drawing state shared by vemi::bitmap_mfc and
// OSGdiBitmap, and their operations.  Not thread-safe.
class raster_image
{
public:
    raster_image();
    explicit raster_image(std::unique_ptr<platform::bitmap> image);
    ~raster_image();
    raster_image(const raster_image&) = delete;
    raster_image& operator=(const raster_image&) = delete;

    platform::bitmap* image() { return m_image.get(); }
    std::unique_ptr<platform::bitmap> copy_image() const;
    std::unique_ptr<platform::bitmap> set_image(std::unique_ptr<platform::bitmap> image, bool delete_previous);
    int width() const;
    int height() const;
    int format() const;
    int lock();
    void unlock();
    std::uint8_t* bits();
    int stride() const;
    int copy_in(const std::uint8_t* bytes);
    int begin_drawing();
    void end_drawing();
    void fill(const bitmap_colour& colour);
    void fill_polygon(const bitmap_colour& colour, bool antialias, int count, const bitmap_point* points);
    void fill_ellipse(const bitmap_colour& colour, bool antialias, double x, double y, double width, double height,
                      double m11, double m12, double m21, double m22);
    int make_thumbnail(int width, int height);
    // type 1 BMP, 2 JPEG at `jpeg_quality`, 4 PNG (when `png` is allowed).
    bool save(const std::wstring& path, int type, int jpeg_quality, bool png);

private:
    std::unique_ptr<platform::bitmap> m_image;
    bool m_drawing = false;
};

} // namespace vemi
