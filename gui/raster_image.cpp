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

// Vertices further out than this are pulled in: every product of the scan
// conversion then stays well inside 128 bits, and no bitmap is that large.
constexpr double vertex_limit = 1073741824.0; // 2^30

// The locked pixels of a bitmap, read once for a whole fill.
struct raster_view
{
    explicit raster_view(platform::bitmap& b)
        : bits(b.bits()), width(b.width()), height(b.height()), stride(b.stride()),
          bgr24(b.format() == platform::pixel_format::bgr24)
    {
    }
    std::uint8_t* bits;
    int width;
    int height;
    int stride;
    bool bgr24;
};

// Writes opaque pixels first .. last (clipped) of row y in either format.
void put_span(const raster_view& v, long long y, long long first, long long last, const bitmap_colour& c)
{
    if (y < 0 || y >= v.height)
        return;
    first = std::max(first, 0LL);
    last = std::min(last, (long long)v.width - 1);
    if (first > last)
        return;
    std::uint8_t* row = v.bits + std::ptrdiff_t(y) * v.stride;
    if (v.bgr24) {
        for (long long x = first; x <= last; ++x) {
            std::uint8_t* p = row + 3 * x;
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
        return;
    }
    const std::uint32_t pixel = std::uint32_t(c.b) | std::uint32_t(c.g) << 8 | std::uint32_t(c.r) << 16 | 0xFF000000u;
    for (long long x = first; x <= last; ++x)
        std::memcpy(row + 4 * x, &pixel, 4);
}

void put_pixel(const raster_view& v, long long x, long long y, const bitmap_colour& c)
{
    put_span(v, y, x, x, c);
}

long long floor_div(__int128 n, __int128 d) // d > 0
{
    __int128 q = n / d;
    if (n % d != 0 && n < 0)
        --q;
    return (long long)q;
}

long long ceil_div(__int128 n, __int128 d) // d > 0
{
    return -floor_div(-n, d);
}

// Where an edge crosses the centre line y = r + 0.5 of a pixel row: twice
// the crossing x as the fraction num / den (den > 0).
struct crossing
{
    __int128 num;
    __int128 den;
};

// Pixel rows by their centres: (c + 0.5, r + 0.5) inside or on the polygon
// (even-odd).  Vertices are integers, so no vertex lies on a centre line and
// every crossing is a clean one; a centre on an edge is a crossing itself
// and the closed spans keep it.
void fill_centres(const raster_view& b, const std::vector<int_point>& poly, const bitmap_colour& c)
{
    long long min_y = LLONG_MAX, max_y = LLONG_MIN;
    for (const int_point& p : poly) {
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    const long long first_row = std::max(min_y, 0LL);
    const long long last_row = std::min(max_y - 1, (long long)b.height - 1);
    std::vector<crossing> xs;
    for (long long r = first_row; r <= last_row; ++r) {
        xs.clear();
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            int_point a = poly[j], e = poly[i];
            if (a.y == e.y)
                continue;
            if (a.y > e.y)
                std::swap(a, e);
            if (!(a.y <= r && r < e.y)) // a.y < r + 0.5 < e.y for integer ends
                continue;
            const __int128 den = e.y - a.y;
            const __int128 num = __int128(2 * a.x) * den + __int128(2 * (r - a.y) + 1) * (e.x - a.x);
            xs.push_back({num, den});
        }
        std::sort(xs.begin(), xs.end(),
                  [](const crossing& l, const crossing& m) { return l.num * m.den < m.num * l.den; });
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // 2c + 1 within [lo, hi]: c from ceil((lo - 1) / 2) to floor((hi - 1) / 2).
            const long long first = ceil_div(xs[k].num - xs[k].den, 2 * xs[k].den);
            const long long last = floor_div(xs[k + 1].num - xs[k + 1].den, 2 * xs[k + 1].den);
            put_span(b, r, first, last, c);
        }
    }
}

// The edge's integer line from a to b: one pixel for each integer step along
// the longer axis (x when equal), ends included, the other coordinate
// floor(v + 0.5) of the exact line at that step.  Only the steps inside the
// bitmap are walked.
void edge_line(const raster_view& b, int_point from, int_point to, const bitmap_colour& c)
{
    const bool along_x = std::llabs(to.x - from.x) >= std::llabs(to.y - from.y);
    if (!along_x) {
        std::swap(from.x, from.y);
        std::swap(to.x, to.y);
    }
    if (from.x > to.x)
        std::swap(from, to);
    const long long limit = along_x ? b.width - 1 : b.height - 1;
    const long long first = std::max(from.x, 0LL);
    const long long last = std::min(to.x, limit);
    const long long dx = to.x - from.x;
    const long long dy = to.y - from.y;
    for (long long s = first; s <= last; ++s) {
        // floor(from.y + (s - from.x) dy / dx + 0.5) = floor((2 from.y dx + 2 (s - from.x) dy + dx) / (2 dx))
        const long long t = dx == 0 ? from.y
                                    : floor_div(__int128(2 * from.y) * dx + __int128(2 * (s - from.x)) * dy + dx,
                                                __int128(2 * dx));
        if (along_x)
            put_pixel(b, s, t, c);
        else
            put_pixel(b, t, s, c);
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
    // Every pixel opaque: written straight into the rows when they can be
    // locked (no painter to set up for a mask of a few pixels).
    if (m_image->lock()) {
        const raster_view view(*m_image);
        for (int row = 0; row < view.height; ++row)
            put_span(view, row, 0, view.width - 1, colour);
        m_image->unlock();
        return;
    }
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
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return;
        poly.push_back({(long long)std::trunc(std::clamp(points[i].x, -vertex_limit, vertex_limit)),
                        (long long)std::trunc(std::clamp(points[i].y, -vertex_limit, vertex_limit))});
    }
    if (!m_image->lock())
        return;
    const raster_view view(*m_image);
    fill_centres(view, poly, colour);
    for (std::size_t i = 0; i < poly.size(); ++i)
        edge_line(view, poly[i], poly[(i + 1) % poly.size()], colour);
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
    const double det = m11 * m22 - m12 * m21;
    if (!(rx > 0) || !(ry > 0) || !(det != 0) || !std::isfinite(det) || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(rx) || !std::isfinite(ry))
        return;
    // A device offset d is in the ellipse when d through the matrix (row
    // vectors) lands in the axis-aligned one: d = w M^-1, so the ellipse
    // reaches |x| <= |(rx i11, ry i21)| and |y| <= |(rx i12, ry i22)|.
    const double half_w = std::hypot(rx * m22 / det, ry * m21 / det);
    const double half_h = std::hypot(rx * m12 / det, ry * m11 / det);
    const double left = std::max(std::floor(x - half_w) - 1, 0.0);
    const double right = std::min(std::ceil(x + half_w) + 1, double(m_image->width() - 1));
    const double top = std::max(std::floor(y - half_h) - 1, 0.0);
    const double bottom = std::min(std::ceil(y + half_h) + 1, double(m_image->height() - 1));
    if (left > right || top > bottom || !m_image->lock())
        return;
    const raster_view view(*m_image);
    // The pixels of a row that pass form one run (the ellipse is convex):
    // its ends are found from the row's quadratic and settled by the test
    // itself, walking outwards while it passes and inwards while it fails.
    const double irx = 1.0 / (rx * rx), iry = 1.0 / (ry * ry);
    const double a = m11 * m11 * irx + m12 * m12 * iry;
    const int first_column = int(left), last_column = int(right);
    for (int py = int(top); py <= int(bottom); ++py) {
        const double dy = (py + 0.5) - y;
        const auto inside = [&](int px) {
            const double dx = (px + 0.5) - x;
            const double wx = dx * m11 + dy * m21;
            const double wy = dx * m12 + dy * m22;
            return (wx * wx) / (rx * rx) + (wy * wy) / (ry * ry) <= 1.0 + 1e-12;
        };
        // Q(t) = a t^2 + b t + c for t = px + 0.5 - x.
        const double b = 2 * dy * (m11 * m21 * irx + m12 * m22 * iry);
        const double c = dy * dy * (m21 * m21 * irx + m22 * m22 * iry);
        const double disc = b * b - 4 * a * (c - 1);
        const double root = disc > 0 ? std::sqrt(disc) : 0.0;
        const double t_low = (-b - root) / (2 * a), t_high = (-b + root) / (2 * a);
        const auto column_of = [&](double t) {
            return int(std::clamp(std::floor(t + x - 0.5), double(first_column), double(last_column)));
        };
        int from = column_of(t_low), to = column_of(t_high);
        if (inside(from)) {
            while (from > first_column && inside(from - 1))
                --from;
        } else {
            while (from <= last_column && !inside(from))
                ++from;
        }
        if (from > last_column)
            continue;
        to = std::max(to, from);
        if (inside(to)) {
            while (to < last_column && inside(to + 1))
                ++to;
        } else {
            while (to > from && !inside(to))
                --to;
        }
        put_span(view, py, from, to, colour);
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
