/*
 * Builds a graphics_path on a toolkit painter path, with figure_open recording whether the current
 * figure has an end point to join the next piece to. Lines and arcs extend an open figure.
 * Rectangles, ellipses, polygons and close_figure end it, so the next line or arc starts a new
 * figure.
 */
#include "platform/graphics_qt.h"

namespace vemi::platform {

graphics_path::graphics_path(fill_mode mode) : m_impl(std::make_unique<impl>())
{
    // Winding maps to the nonzero rule; alternate, and any other value, maps to even-odd.
    m_impl->path.setFillRule(mode == fill_mode::winding ? Qt::WindingFill : Qt::OddEvenFill);
}

graphics_path::graphics_path(const graphics_path& other) : m_impl(std::make_unique<impl>(*other.m_impl)) {}

graphics_path& graphics_path::operator=(const graphics_path& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

graphics_path::~graphics_path() = default;

void graphics_path::add_arc(const rectf& box, float start_angle, float sweep_angle)
{
    // The toolkit counts angles counter-clockwise on screen.
    const QRectF r = qt::to_qrectf(box);
    // Without an open figure the arc starts at its own first point; otherwise arcTo draws a line
    // from the last point to the arc.
    if (!m_impl->figure_open)
        m_impl->path.arcMoveTo(r, -start_angle);
    m_impl->path.arcTo(r, -start_angle, -sweep_angle);
    m_impl->figure_open = true;
}

void graphics_path::add_line(pointf from, pointf to)
{
    if (m_impl->figure_open)
        m_impl->path.lineTo(qt::to_qpointf(from));
    else
        m_impl->path.moveTo(qt::to_qpointf(from));
    m_impl->path.lineTo(qt::to_qpointf(to));
    m_impl->figure_open = true;
}

void graphics_path::add_rectangle(const rectf& r)
{
    m_impl->path.addRect(qt::to_qrectf(r));
    m_impl->figure_open = false;
}

void graphics_path::add_ellipse(const rectf& box)
{
    m_impl->path.addEllipse(qt::to_qrectf(box));
    m_impl->figure_open = false;
}

void graphics_path::add_polygon(std::span<const pointf> points)
{
    // An empty span adds nothing and leaves figure_open as it was.
    if (points.empty())
        return;
    m_impl->path.moveTo(qt::to_qpointf(points[0]));
    for (std::size_t i = 1; i < points.size(); ++i)
        m_impl->path.lineTo(qt::to_qpointf(points[i]));
    m_impl->path.closeSubpath();
    m_impl->figure_open = false;
}

void graphics_path::close_figure()
{
    m_impl->path.closeSubpath();
    m_impl->figure_open = false;
}

rectf graphics_path::bounds() const
{
    const QRectF b = m_impl->path.boundingRect();
    return {float(b.x()), float(b.y()), float(b.width()), float(b.height())};
}

} // namespace vemi::platform
