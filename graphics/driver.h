#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi::graphics {

class driver_context;
class driver_image;
class driver_text;
class render_info;
struct render_target;

// The drawing device everything on screen and in off-screen bitmaps is drawn
// through.  The state operations act on the current context (nothing without
// one); the primitives draw with the current colour into the current
// context's back buffer and do nothing without one.  Coordinates of the
// primitives are in the model space of the render_info; they reach device
// pixels through viewport x projection x view x model (only the 2D affine
// part).  Line widths and point sizes are device pixels at every zoom.
// Colours: red, green, blue, alpha, as doubles 0..1 or bytes 0..255.
// No locks: one thread uses a driver at a time (a worker takes its own
// through create_instance).
class driver : public base, public std::enable_shared_from_this<driver>
{
public:
    explicit driver(std::shared_ptr<application> app);
    ~driver() override;

    virtual std::wstring get_name() = 0;
    // A new, independent driver of the same kind for the same application.
    virtual std::shared_ptr<driver> create_instance() = 0;
    virtual std::shared_ptr<driver_context> create_context(const render_target& target) = 0;
    // Makes the context current and prepares its back buffer; empty unbinds.
    virtual void bind_context(const std::shared_ptr<driver_context>& context) = 0;
    virtual std::shared_ptr<driver_context> get_context() = 0;
    // Device pixels; stored truncated to integers.
    virtual void set_viewport(double x, double y, double width, double height) = 0;
    virtual void get_viewport(double& x, double& y, double& width, double& height) = 0;
    virtual void enable_clipping(int on) = 0;
    virtual int is_clipping_enabled() = 0;
    virtual void set_clip_rect(double x, double y, double width, double height) = 0;
    virtual void get_clip_rect(double& x, double& y, double& width, double& height) = 0;
    virtual void set_clear_color(double r, double g, double b, double a) = 0;
    virtual void set_clear_color_bytes(int r, int g, int b, int a) = 0;
    // Fills the back buffer (inside the clip rectangle when clipping is on)
    // with the opaque clear colour.
    virtual void clear() = 0;
    virtual void set_color(double r, double g, double b, double a) = 0;
    virtual void set_color_bytes(int r, int g, int b, int a) = 0;
    virtual void set_color_packed(const unsigned char* rgba) = 0;
    virtual void set_line_width(double width) = 0;
    virtual int set_line_dashed(int dashed) = 0;
    virtual void set_point_size(double size) = 0;
    // Filled rectangle centred on the model origin.
    virtual void fill_rect(render_info& info, double width, double height) = 0;
    // Segment with round ends; dashed when asked.
    virtual void draw_line(render_info& info, double x1, double y1, double x2, double y2) = 0;
    // Outline with its corner at (x1, y1), |x2 - x1| x |y2 - y1| towards +x, +y.
    virtual void draw_rect(render_info& info, double x1, double y1, double x2, double y2) = 0;
    // Filled square of the point size centred on (x, y).
    virtual void draw_point(render_info& info, double x, double y) = 0;
    // Outline of the ellipse centred on the model origin.
    virtual void draw_ellipse(render_info& info, double rx, double ry) = 0;
    virtual void fill_triangle(render_info& info, const double p1[2], const double p2[2], const double p3[2]) = 0;
    virtual std::shared_ptr<driver_image> create_image() = 0;
    virtual std::shared_ptr<object> create_aux_object() = 0;
    // A text in that font (size in points).
    virtual std::shared_ptr<driver_text> create_text(const std::wstring& family, int size,
                                                     const std::wstring& text) = 0;
    virtual void enable_blending() = 0;
    virtual void disable_blending() = 0;
    virtual int is_blending_enabled() = 0;
    virtual int supports_fast_smoothing() = 0;
    virtual void set_aux_option(int value) = 0;
};

} // namespace vemi::graphics
