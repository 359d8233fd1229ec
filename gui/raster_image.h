/*
 * Holds one owned platform bitmap and a drawing flag, and raster_backed forwards a bitmap
 * interface's operations to it. Fill calls do nothing unless begin_drawing has succeeded and
 * neither end_drawing nor set_image has cleared the flag since. Without an image, the accessors
 * report 0, null or bitmap_format_none. raster_backed takes the JPEG quality and whether PNG may
 * be saved as template arguments.
 */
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
    // A clone of the image; null when there is no image or it is a null bitmap.
    std::unique_ptr<platform::bitmap> copy_image() const;
    // Clears the drawing flag. Returns the previous image, or null when delete_previous destroyed
    // it.
    std::unique_ptr<platform::bitmap> set_image(std::unique_ptr<platform::bitmap> image, bool delete_previous);
    int width() const;
    int height() const;
    // bitmap_format_argb32_premultiplied for premultiplied BGRA32 and bitmap_format_rgb24 for
    // BGR24; bitmap_format_none for any other format or no image.
    int format() const;
    int lock();
    void unlock();
    std::uint8_t* bits();
    int stride() const;
    // Locks the image, copies stride × height bytes over its pixels, then unlocks; 0 without an
    // image, without bytes or when the lock fails.
    int copy_in(const std::uint8_t* bytes);
    // Succeeds only for a non-null image.
    int begin_drawing();
    void end_drawing();
    void fill(const bitmap_colour& colour);
    // Without antialiasing, any non-finite vertex draws nothing. Vertices are clamped to ±2^30 and
    // truncated, and the fill covers the pixels whose centres lie inside (even-odd), plus the edge
    // lines.
    void fill_polygon(const bitmap_colour& colour, bool antialias, int count, const bitmap_point* points);
    // An ellipse of width × height centred at (x, y), where m11..m22 map device offsets onto its
    // axes. Without antialiasing, a non-positive radius, a singular matrix or a non-finite value
    // draws nothing.
    void fill_ellipse(const bitmap_colour& colour, bool antialias, double x, double y, double width, double height,
                      double m11, double m12, double m21, double m22);
    int make_thumbnail(int width, int height);
    // type 1 BMP, 2 JPEG at `jpeg_quality`, 4 PNG (when `png` is allowed).
    bool save(const std::wstring& path, int type, int jpeg_quality, bool png);

private:
    std::unique_ptr<platform::bitmap> m_image;
    bool m_drawing = false;
};

// The bitmap_operations of an interface (vemi::bitmap or OSBitmap) done on
// a raster_image; JPEG saves at `JpegQuality`, PNG only when `SavesPng`.
template <class Interface, int JpegQuality, bool SavesPng>
class raster_backed : public Interface
{
public:
    raster_backed() = default;
    explicit raster_backed(std::unique_ptr<platform::bitmap> image) : m_raster(std::move(image)) {}

    platform::bitmap* get_image() override { return m_raster.image(); }
    std::unique_ptr<platform::bitmap> set_image(std::unique_ptr<platform::bitmap> image, bool delete_previous) override
    {
        return m_raster.set_image(std::move(image), delete_previous);
    }
    int get_width() override { return m_raster.width(); }
    int get_height() override { return m_raster.height(); }
    int get_format() override { return m_raster.format(); }
    int lock() override { return m_raster.lock(); }
    void unlock() override { m_raster.unlock(); }
    std::uint8_t* get_bits() override { return m_raster.bits(); }
    int get_stride() override { return m_raster.stride(); }
    int copy_in(const std::uint8_t* bytes) override { return m_raster.copy_in(bytes); }
    int begin_drawing() override { return m_raster.begin_drawing(); }
    void end_drawing() override { m_raster.end_drawing(); }
    void fill(const bitmap_colour& colour) override { m_raster.fill(colour); }
    void fill_polygon(const bitmap_colour& colour, bool antialias, int count, const bitmap_point* points) override
    {
        m_raster.fill_polygon(colour, antialias, count, points);
    }
    void reserved_operation(std::intptr_t, std::intptr_t) override {}
    void fill_ellipse(const bitmap_colour& colour, bool antialias, double x, double y, double width, double height,
                      double m11, double m12, double m21, double m22) override
    {
        m_raster.fill_ellipse(colour, antialias, x, y, width, height, m11, m12, m21, m22);
    }
    int make_thumbnail(int width, int height) override { return m_raster.make_thumbnail(width, height); }
    // For example, a type of 4 saves PNG only when SavesPng is true; otherwise save returns false.
    bool save(const std::wstring& path, int type) override { return m_raster.save(path, type, JpegQuality, SavesPng); }

protected:
    raster_image m_raster;
};

} // namespace vemi
