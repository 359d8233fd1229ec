#pragma once

#include "platform/graphics_types.h"

#include <memory>
#include <span>

namespace vemi::platform {

// Figures made of lines and elliptical arcs.  A value type.
class graphics_path
{
public:
    struct impl;

    explicit graphics_path(fill_mode mode = fill_mode::alternate);
    graphics_path(const graphics_path& other);
    graphics_path& operator=(const graphics_path& other);
    ~graphics_path();

    // Arc of the ellipse inscribed in box, from start_angle sweeping
    // sweep_angle degrees, clockwise on screen; joined by a line to the
    // figure's last point.
    void add_arc(const rectf& box, float start_angle, float sweep_angle);
    void add_line(pointf from, pointf to);
    void add_rectangle(const rectf& r);   // a closed figure of its own
    void add_ellipse(const rectf& box);   // a closed figure of its own
    void add_polygon(std::span<const pointf> points);
    void close_figure();                  // closes the current figure; the next starts a new one
    rectf bounds() const;

    impl& native() { return *m_impl; }
    const impl& native() const { return *m_impl; }

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
