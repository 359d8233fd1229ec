#include "gui/raster_image.h"

#include "platform/bitmap.h"
#include "platform/graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace vemi {
namespace {

struct int_point
{
    long long x;
    long long y;
};

// Writes one opaque pixel into locked bits of either format.
void put_pixel(platform::bitmap& b, int x, int y, const bitmap_colour& c)
{
    if (x < 0 || y < 0 || x >= b.width() || y >= b.height())
        return;
    std::uint8_t* row = b.bits() + std::ptrdiff_t(y) * b.stride();
    if (b.format() == platform::pixel_format::bgr24) {
        std::uint8_t* p = row + 3 * x;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    } else {
        std::uint8_t* p = row + 4 * x;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = 255;
    }
}

bool on_segment(int_point a, int_point b, long long px, long long py)
{
    const long long cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    return cross == 0 && px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x) && py >= std::min(a.y, b.y) &&
           py <= std::max(a.y, b.y);
}

// Even-odd rule, the boundary counting as inside.
bool inside_or_on(const std::vector<int_point>& poly, long long px, long long py)
{
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const int_point a = poly[i], b = poly[j];
        if (on_segment(a, b, px, py))
            return true;
        if ((a.y > py) != (b.y > py)) {
            // x of the edge at py, compared exactly: px < a.x + (py-a.y)(b.x-a.x)/(b.y-a.y)
            const long long num = (py - a.y) * (b.x - a.x);
            const long long den = b.y - a.y;
            const long long lhs = (px - a.x) * den;
            if (den > 0 ? lhs < num : lhs > num)
                inside = !inside;
        }
    }
    return inside;
}

// The one-pixel line from a to b, both ends included.
void line(platform::bitmap& b, int_point from, int_point to, const bitmap_colour& c)
{
    long long x = from.x, y = from.y;
    const long long dx = std::llabs(to.x - from.x), dy = -std::llabs(to.y - from.y);
    const long long sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        put_pixel(b, int(x), int(y), c);
        if (x == to.x && y == to.y)
            break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

platform::argb opaque(const bitmap_colour& c)
{
    return platform::make_argb(255, c.r, c.g, c.b);
}

} // namespace

raster_image::raster_image() = default;

raster_image::raster_image(std::unique_ptr<platform::bitmap> image) : m_image(std::move(image))
{
}

raster_image::~raster_image() = default;

std::unique_ptr<platform::bitmap> raster_image::copy_image() const
{
    if (!m_image || m_image->is_null())
        return nullptr;
    return std::make_unique<platform::bitmap>(m_image->clone());
}

std::unique_ptr<platform::bitmap> raster_image::set_image(std::unique_ptr<platform::bitmap> image,
                                                          bool delete_previous)
{
    m_drawing = false;
    std::unique_ptr<platform::bitmap> previous = std::exchange(m_image, std::move(image));
    if (delete_previous)
        previous.reset();
    return previous;
}

int raster_image::width() const
{
    return m_image ? m_image->width() : 0;
}

int raster_image::height() const
{
    return m_image ? m_image->height() : 0;
}

int raster_image::format() const
{
    if (!m_image)
        return bitmap_format_none;
    switch (m_image->format()) {
    case platform::pixel_format::bgra32_premultiplied:
        return bitmap_format_argb32_premultiplied;
    case platform::pixel_format::bgr24:
        return bitmap_format_rgb24;
    default:
        return bitmap_format_none;
    }
}

int raster_image::lock()
{
    return m_image && m_image->lock() ? 1 : 0;
}

void raster_image::unlock()
{
    if (m_image)
        m_image->unlock();
}

std::uint8_t* raster_image::bits()
{
    return m_image ? m_image->bits() : nullptr;
}

int raster_image::stride() const
{
    return m_image ? m_image->stride() : 0;
}

int raster_image::copy_in(const std::uint8_t* bytes)
{
    if (!m_image || !bytes || !m_image->lock())
        return 0;
    std::memcpy(m_image->bits(), bytes, std::size_t(m_image->stride()) * std::size_t(m_image->height()));
    m_image->unlock();
    return 1;
}

int raster_image::begin_drawing()
{
    if (!m_image || m_image->is_null())
        return 0;
    m_drawing = true;
    return 1;
}

void raster_image::end_drawing()
{
    m_drawing = false;
}

void raster_image::fill(const bitmap_colour& colour)
{
    if (!m_drawing || !m_image)
        return;
    platform::graphics g(*m_image);
    g.set_compositing_mode(platform::compositing_mode::source_copy);
    g.fill_rectangle(opaque(colour), {0, 0, float(m_image->width()), float(m_image->height())});
}

void raster_image::fill_polygon(const bitmap_colour& colour, bool antialias, int count, const bitmap_point* points)
{
    if (!m_drawing || !m_image || count < 3 || !points)
        return;
    if (antialias) {
        std::vector<platform::pointf> pts;
        for (int i = 0; i < count; ++i)
            pts.push_back({float(std::trunc(points[i].x)), float(std::trunc(points[i].y))});
        platform::graphics g(*m_image);
        g.set_smoothing_mode(platform::smoothing_mode::anti_alias);
        g.fill_polygon(opaque(colour), pts);
        platform::graphics_pen outline;
        outline.color = opaque(colour);
        outline.width = 1.0f;
        g.draw_polygon(outline, pts);
        return;
    }
    std::vector<int_point> poly;
    long long min_x = LLONG_MAX, min_y = LLONG_MAX, max_x = LLONG_MIN, max_y = LLONG_MIN;
    for (int i = 0; i < count; ++i) {
        const int_point p{(long long)std::trunc(points[i].x), (long long)std::trunc(points[i].y)};
        poly.push_back(p);
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    if (!m_image->lock())
        return;
    min_x = std::max(min_x, 0LL);
    min_y = std::max(min_y, 0LL);
    max_x = std::min(max_x, (long long)m_image->width() - 1);
    max_y = std::min(max_y, (long long)m_image->height() - 1);
    for (long long y = min_y; y <= max_y; ++y)
        for (long long x = min_x; x <= max_x; ++x)
            if (inside_or_on(poly, x, y))
                put_pixel(*m_image, int(x), int(y), colour);
    for (std::size_t i = 0; i < poly.size(); ++i)
        line(*m_image, poly[i], poly[(i + 1) % poly.size()], colour);
    m_image->unlock();
}

void raster_image::fill_ellipse(const bitmap_colour& colour, bool antialias, double x, double y, double width,
                                double height, double m11, double m12, double m21, double m22)
{
    if (!m_drawing || !m_image)
        return;
    if (antialias) {
        platform::matrix m{float(m11), float(m12), float(m21), float(m22), 0, 0};
        if (!m.invert())
            return;
        m.translate(float(x), float(y), platform::matrix_order::append);
        platform::graphics g(*m_image);
        g.set_smoothing_mode(platform::smoothing_mode::anti_alias);
        g.multiply_transform(m, platform::matrix_order::append);
        g.fill_ellipse(opaque(colour), {float(-width / 2), float(-height / 2), float(width), float(height)});
        return;
    }
    const double rx = width / 2, ry = height / 2;
    if (rx <= 0 || ry <= 0 || !m_image->lock())
        return;
    // A device point d lies in the ellipse when (d - centre) through the
    // matrix (row vectors) lands in the axis-aligned ellipse.
    for (int py = 0; py < m_image->height(); ++py) {
        for (int px = 0; px < m_image->width(); ++px) {
            const double dx = px - x, dy = py - y;
            const double wx = dx * m11 + dy * m21;
            const double wy = dx * m12 + dy * m22;
            const double v = (wx * wx) / (rx * rx) + (wy * wy) / (ry * ry);
            if (v <= 1.0 + 1e-12)
                put_pixel(*m_image, px, py, colour);
        }
    }
    m_image->unlock();
}

int raster_image::make_thumbnail(int width, int height)
{
    return m_image && m_image->make_thumbnail(width, height) ? 1 : 0;
}

bool raster_image::save(const std::wstring& path, int type, int jpeg_quality, bool png)
{
    if (!m_image || m_image->is_null())
        return false;
    platform::image_file_type file_type;
    if (type == bitmap_save_bmp)
        file_type = platform::image_file_type::bmp;
    else if (type == bitmap_save_jpeg)
        file_type = platform::image_file_type::jpeg;
    else if (type == bitmap_save_png && png)
        file_type = platform::image_file_type::png;
    else
        return false;
    return m_image->save(std::filesystem::path(path), file_type, jpeg_quality);
}

} // namespace vemi
