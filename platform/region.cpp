/*
 * Implements platform::region on a QRegion held through a pimpl. Every constructor allocates an
 * impl, and moves only swap pointers, so m_impl is never null, even in a moved-from region. The
 * set operations build a new region through from_qregion and leave both operands unchanged. The
 * conversions map half-open rects to QRect's left, top, width and height.
 */
#include "platform/region_qt.h"

namespace vemi::platform {

namespace {

QRect to_region_qrect(const rect& r)
{
    // An empty rect becomes a null QRect, so the region is empty. For example {2,3,7,5} becomes
    // QRect(2,3,5,2).
    return r.empty() ? QRect() : QRect(r.left, r.top, r.width(), r.height());
}

region from_qregion(QRegion area)
{
    region result;
    result.native().area = std::move(area);
    return result;
}

} // namespace

region::region() : m_impl(std::make_unique<impl>()) {}

region::region(const rect& r) : m_impl(std::make_unique<impl>(impl{QRegion(to_region_qrect(r))})) {}

region::region(const region& other) : m_impl(std::make_unique<impl>(*other.m_impl)) {}

// Allocating an empty impl before the swap leaves other as a usable empty region.
region::region(region&& other) noexcept : m_impl(std::make_unique<impl>())
{
    std::swap(m_impl, other.m_impl);
}

region& region::operator=(const region& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

region& region::operator=(region&& other) noexcept
{
    // The moved-from region ends up holding this region's old area.
    std::swap(m_impl, other.m_impl);
    return *this;
}

region::~region() = default;

region region::united(const region& other) const { return from_qregion(m_impl->area.united(other.m_impl->area)); }
region region::intersected(const region& other) const { return from_qregion(m_impl->area.intersected(other.m_impl->area)); }
region region::subtracted(const region& other) const { return from_qregion(m_impl->area.subtracted(other.m_impl->area)); }
region region::xored(const region& other) const { return from_qregion(m_impl->area.xored(other.m_impl->area)); }

void region::offset(int dx, int dy) { m_impl->area.translate(dx, dy); }

bool region::empty() const { return m_impl->area.isEmpty(); }

bool region::contains(point p) const { return m_impl->area.contains(QPoint(p.x, p.y)); }

rect region::bounding_box() const
{
    if (m_impl->area.isEmpty())
        return {};
    const QRect b = m_impl->area.boundingRect();
    // Adding the width to left gives back the half-open right edge.
    return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

std::vector<rect> region::rects() const
{
    std::vector<rect> result;
    // Iterating a QRegion yields its non-overlapping rectangles.
    for (const QRect& r : m_impl->area)
        result.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    return result;
}

bool operator==(const region& a, const region& b) { return a.m_impl->area == b.m_impl->area; }

} // namespace vemi::platform
