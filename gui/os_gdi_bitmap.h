#pragma once

#include "gui/bitmap.h"
#include "gui/os_object.h"
#include "gui/raster_image.h"

namespace vemi {

// The OS layer's bitmap interface on a counted object.
class OSBitmap : public OSObject
{
public:
    virtual platform::bitmap* get_image() = 0;
    virtual std::unique_ptr<platform::bitmap> set_image(std::unique_ptr<platform::bitmap> image,
                                                        bool delete_previous) = 0;
    virtual int get_width() = 0;
    virtual int get_height() = 0;
    virtual int get_format() = 0;
    virtual int lock() = 0;
    virtual void unlock() = 0;
    virtual std::uint8_t* get_bits() = 0;
    virtual int get_stride() = 0;
    virtual int copy_in(const std::uint8_t* bytes) = 0;
    virtual int begin_drawing() = 0;
    virtual void end_drawing() = 0;
    virtual void fill(const bitmap_colour& colour) = 0;
    virtual void fill_polygon(const bitmap_colour& colour, bool antialias, int count, const bitmap_point* points) = 0;
    virtual void reserved_operation(std::intptr_t, std::intptr_t) = 0;
    virtual void fill_ellipse(const bitmap_colour& colour, bool antialias, double x, double y, double width,
                              double height, double m11, double m12, double m21, double m22) = 0;
    virtual int make_thumbnail(int width, int height) = 0;
    virtual bool save(const std::wstring& path, int type) = 0;

protected:
    ~OSBitmap() override = default;
};

// The OS layer's bitmap: as vemi::bitmap_mfc, counted (made with count 1;
// the last release deletes it).  Saves BMP (type 1) and JPEG at quality 50
// (type 2) only.
class OSGdiBitmap final : public raster_backed<OSBitmap, 50, false>
{
public:
    using raster_backed::raster_backed;

private:
    ~OSGdiBitmap() override = default;
};

} // namespace vemi
