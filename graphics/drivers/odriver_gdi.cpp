/*
 * Draws the driver's primitives with the platform 2D graphics into the back buffer of the bound
 * context. bind_context records the current context and, when that context is one of this
 * driver's, prepares its back buffer. Every setter then writes into that context, so colour, line
 * and clip state follow the context. Setters are dropped silently when none of this driver's
 * contexts is bound. Each primitive goes through draw_in_frame, which composes the device
 * transform from the render info and supplies the scale that keeps pen widths and point sizes in
 * device pixels.
 */
#include "graphics/drivers/odriver_gdi.h"

#include "graphics/drivers/drawing_frame.h"
#include "graphics/drivers/ocontext_gdi.h"
#include "graphics/drivers/oimage_gdi.h"
#include "graphics/drivers/otext_gdi.h"
#include "graphics/render_info.h"
#include "platform/graphics.h"
#include "platform/memory_dc.h"

#include <array>
#include <cmath>

namespace vemi::graphics {

namespace {

// Keeps the low 8 bits: 256 gives 0, -1 gives 255.
unsigned char low_byte(int v) { return static_cast<unsigned char>(v & 0xFF); }
// Truncated, not rounded: 0.5 gives 127, 1.0 gives 255.
unsigned char unit_byte(double v) { return static_cast<unsigned char>(int(v * 255.0) & 0xFF); }

platform::argb argb_of(const std::array<unsigned char, 4>& rgba)
{
    // Reorders the context's r, g, b, a into the platform's alpha-first argb.
    return platform::make_argb(rgba[3], rgba[0], rgba[1], rgba[2]);
}

// The pen of lines and outlines: width in device pixels divided by the
// transform's scale, round ends; dashes of 5, 5, 5, 4 pen widths.
platform::graphics_pen pen_of(const ocontext_gdi& c, double scale, bool round_caps, bool dashed)
{
    platform::graphics_pen pen;
    pen.color = argb_of(c.color);
    // Divided by the scale so that the transform brings it back to device pixels: width 2 at scale
    // 4 gives 0.5 model units.
    pen.width = float(c.line_width / scale);
    if (round_caps)
        pen.start_cap = pen.end_cap = platform::line_cap::round;
    if (dashed) {
        pen.style = platform::dash_style::custom;
        pen.dash_pattern = {5, 5, 5, 4};
    }
    return pen;
}

} // namespace

odriver_gdi::odriver_gdi(std::shared_ptr<application> app) : driver(std::move(app)) {}

odriver_gdi::~odriver_gdi() = default;

std::wstring odriver_gdi::get_name() { return driver_name; }

// A new, separate driver on the same application.
std::shared_ptr<driver> odriver_gdi::create_instance() { return create_gdi_driver(get_application()); }

std::shared_ptr<driver_context> odriver_gdi::create_context(const render_target& target)
{
    // shared_from_this needs this driver to be owned by a shared_ptr, as create_gdi_driver makes
    // it; the context keeps it weakly.
    return std::make_shared<ocontext_gdi>(shared_from_this(), target);
}

void odriver_gdi::bind_context(const std::shared_ptr<driver_context>& context)
{
    // The context is kept even when it cannot be drawn into, so get_context returns whatever was
    // bound; binding null leaves no drawable context.
    m_current = context;
    m_gdi = dynamic_cast<ocontext_gdi*>(context.get());
    if (m_gdi && m_gdi->get_driver().get() != this)
        m_gdi = nullptr; // another driver's context: nothing to draw into
    if (m_gdi)
        m_gdi->prepare_back_buffer();
}

std::shared_ptr<driver_context> odriver_gdi::get_context() { return m_current; }

// Also null when a context is bound but its target has no pixels.
ocontext_gdi* odriver_gdi::drawable_context() { return m_gdi && m_gdi->back_buffer() ? m_gdi : nullptr; }

void odriver_gdi::set_viewport(double x, double y, double width, double height)
{
    // Truncated to int and stored as right and bottom: x 10.7 with width 100.6 gives left 10 and
    // right 111.
    if (m_gdi)
        m_gdi->viewport = {int(x), int(y), int(x + width), int(y + height)};
}

void odriver_gdi::get_viewport(double& x, double& y, double& width, double& height)
{
    if (!m_gdi)
        return;
    const auto& v = m_gdi->viewport;
    x = v[0];
    y = v[1];
    // Returns the stored integers, so 10.7 and 100.6 come back as 10 and 101.
    width = v[2] - v[0];
    height = v[3] - v[1];
}

void odriver_gdi::enable_clipping(int on)
{
    if (!m_gdi)
        return;
    m_gdi->clipping = on;
    // Takes effect at once, with whatever clip rectangle is stored.
    m_gdi->apply_clipping();
}

int odriver_gdi::is_clipping_enabled() { return m_gdi ? m_gdi->clipping : 0; }

void odriver_gdi::set_clip_rect(double x, double y, double width, double height)
{
    if (!m_gdi)
        return;
    m_gdi->clip = {int(x), int(y), int(x + width), int(y + height)};
    // While clipping is off the rectangle is only stored; enable_clipping selects it later.
    if (m_gdi->clipping)
        m_gdi->apply_clipping();
}

void odriver_gdi::get_clip_rect(double& x, double& y, double& width, double& height)
{
    if (!m_gdi)
        return;
    const auto& c = m_gdi->clip;
    x = c[0];
    y = c[1];
    width = c[2] - c[0];
    height = c[3] - c[1];
}

// Alpha is ignored: the clear colour is stored as opaque 0x00BBGGRR.
void odriver_gdi::set_clear_color(double r, double g, double b, double)
{
    if (m_gdi)
        m_gdi->clear_color = platform::rgb(unit_byte(r), unit_byte(g), unit_byte(b));
}

void odriver_gdi::set_clear_color_bytes(int r, int g, int b, int)
{
    if (m_gdi)
        m_gdi->clear_color = platform::rgb(low_byte(r), low_byte(g), low_byte(b));
}

void odriver_gdi::clear()
{
    ocontext_gdi* c = drawable_context();
    if (!c)
        return;
    platform::memory_dc& dc = *c->back_buffer();
    // Fills the whole back buffer, not just the viewport.
    dc.fill_solid_rect(platform::rect{0, 0, dc.target().width(), dc.target().height()}, c->clear_color);
}

void odriver_gdi::set_color(double r, double g, double b, double a)
{
    if (m_gdi)
        m_gdi->color = {unit_byte(r), unit_byte(g), unit_byte(b), unit_byte(a)};
}

void odriver_gdi::set_color_bytes(int r, int g, int b, int a)
{
    if (m_gdi)
        m_gdi->color = {low_byte(r), low_byte(g), low_byte(b), low_byte(a)};
}

void odriver_gdi::set_color_packed(const unsigned char* rgba)
{
    // Bytes come in r, g, b, a order; a null pointer is ignored.
    if (m_gdi && rgba)
        m_gdi->color = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void odriver_gdi::set_line_width(double width)
{
    if (m_gdi)
        m_gdi->line_width = width;
}

int odriver_gdi::set_line_dashed(int dashed)
{
    if (m_gdi)
        m_gdi->dashed = dashed;
    // Always reports success, even with no context bound.
    return 1;
}

void odriver_gdi::set_point_size(double size)
{
    if (m_gdi)
        m_gdi->point_size = size;
}

void odriver_gdi::fill_rect(render_info& info, double width, double height)
{
    ocontext_gdi* c = drawable_context();
    draw_in_frame(c, info, nullptr, false, [&](platform::graphics& g, double) {
        // Centred on the model origin, as the unit picture is.
        g.fill_rectangle(argb_of(c->color),
                         platform::rectf{float(-width * 0.5), float(-height * 0.5), float(width), float(height)});
    });
}

void odriver_gdi::draw_line(render_info& info, double x1, double y1, double x2, double y2)
{
    ocontext_gdi* c = drawable_context();
    draw_in_frame(c, info, nullptr, false, [&](platform::graphics& g, double scale) {
        // Guards the division by scale in pen_of.
        if (scale > 0)
            g.draw_line(pen_of(*c, scale, true, c->dashed != 0), {float(x1), float(y1)}, {float(x2), float(y2)});
    });
}

void odriver_gdi::draw_rect(render_info& info, double x1, double y1, double x2, double y2)
{
    ocontext_gdi* c = drawable_context();
    draw_in_frame(c, info, nullptr, false, [&](platform::graphics& g, double scale) {
        // (x1, y1) is the starting corner; width and height are the absolute differences.
        g.draw_rectangle(pen_of(*c, scale, true, false),
                         platform::rectf{float(x1), float(y1), float(std::fabs(x2 - x1)), float(std::fabs(y2 - y1))});
    });
}

void odriver_gdi::draw_point(render_info& info, double x, double y)
{
    ocontext_gdi* c = drawable_context();
    draw_in_frame(c, info, nullptr, false, [&](platform::graphics& g, double scale) {
        // A square point_size device pixels wide: size 3 at scale 2 is 1.5 units wide.
        const double s = c->point_size / scale;
        g.fill_rectangle(argb_of(c->color),
                         platform::rectf{float(x - s * 0.5), float(y - s * 0.5), float(s), float(s)});
    });
}

void odriver_gdi::draw_ellipse(render_info& info, double rx, double ry)
{
    ocontext_gdi* c = drawable_context();
    draw_in_frame(c, info, nullptr, false, [&](platform::graphics& g, double scale) {
        // Outline around the origin with radii rx and ry, drawn with flat pen ends and no dashes.
        g.draw_ellipse(pen_of(*c, scale, false, false),
                       platform::rectf{float(-rx), float(-ry), float(2 * rx), float(2 * ry)});
    });
}

void odriver_gdi::fill_triangle(render_info& info, const double p1[2], const double p2[2], const double p3[2])
{
    ocontext_gdi* c = drawable_context();
    draw_in_frame(c, info, nullptr, false, [&](platform::graphics& g, double) {
        const std::array<platform::pointf, 3> points{platform::pointf{float(p1[0]), float(p1[1])},
                                                     platform::pointf{float(p2[0]), float(p2[1])},
                                                     platform::pointf{float(p3[0]), float(p3[1])}};
        // Filled in the current colour, with no outline.
        g.fill_polygon(argb_of(c->color), points, platform::fill_mode::alternate);
    });
}

// Pictures and texts are made without needing any context bound.
std::shared_ptr<driver_image> odriver_gdi::create_image() { return std::make_shared<oimage_gdi>(); }

std::shared_ptr<object> odriver_gdi::create_aux_object() { return nullptr; }

std::shared_ptr<driver_text> odriver_gdi::create_text(const std::wstring& family, int size, const std::wstring& text)
{
    return std::make_shared<otext_gdi>(family, size, text);
}

// Blending cannot be switched here; the colour's alpha still goes into every fill and pen.
void odriver_gdi::enable_blending() {}
void odriver_gdi::disable_blending() {}
int odriver_gdi::is_blending_enabled() { return 0; }
int odriver_gdi::supports_fast_smoothing() { return 0; }
void odriver_gdi::set_aux_option(int) {}

std::shared_ptr<driver> create_gdi_driver(std::shared_ptr<application> app)
{
    return std::make_shared<odriver_gdi>(std::move(app));
}

} // namespace vemi::graphics
