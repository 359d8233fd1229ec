#pragma once

#include "gui/bitmap.h"
#include "gui/raster_image.h"

namespace vemi {

// The program's one bitmap implementation, on the platform bitmap.
class bitmap_mfc final : public bitmap
{
public:
    bitmap_mfc() = default;
    explicit bitmap_mfc(std::unique_ptr<platform::bitmap> image) : m_raster(std::move(image)) {}

    std::shared_ptr<bitmap> clone() override;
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
    // Type 1 BMP, 2 JPEG (quality 100), 4 PNG; false for any other type.
    bool save(const std::wstring& path, int type) override { return m_raster.save(path, type, 100, true); }

private:
    raster_image m_raster;
};

} // namespace vemi
