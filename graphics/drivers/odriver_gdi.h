#pragma once

#include "graphics/driver.h"

#include <memory>

namespace vemi::graphics {

class ocontext_gdi;

// The one drawing driver, "GDIPLUS": draws through the platform's 2D
// graphics into the back buffer of its current context.  Each primitive gets
// a graphics of its own on the back buffer, so no drawing state survives
// between primitives.  Lines are aliased with integer coordinates at pixel
// centres; pictures use pixel corners.  No locks: one thread at a time.
class odriver_gdi final : public driver
{
public:
    static constexpr const wchar_t* driver_name = L"GDIPLUS";

    explicit odriver_gdi(std::shared_ptr<application> app);
    ~odriver_gdi() override;

    std::wstring get_name() override;
    std::shared_ptr<driver> create_instance() override;
    std::shared_ptr<driver_context> create_context(const render_target& target) override;
    void bind_context(const std::shared_ptr<driver_context>& context) override;
    std::shared_ptr<driver_context> get_context() override;
    void set_viewport(double x, double y, double width, double height) override;
    void get_viewport(double& x, double& y, double& width, double& height) override;
    void enable_clipping(int on) override;
    int is_clipping_enabled() override;
    void set_clip_rect(double x, double y, double width, double height) override;
    void get_clip_rect(double& x, double& y, double& width, double& height) override;
    void set_clear_color(double r, double g, double b, double a) override;
    void set_clear_color_bytes(int r, int g, int b, int a) override;
    void clear() override;
    void set_color(double r, double g, double b, double a) override;
    void set_color_bytes(int r, int g, int b, int a) override;
    void set_color_packed(const unsigned char* rgba) override;
    void set_line_width(double width) override;
    int set_line_dashed(int dashed) override;
    void set_point_size(double size) override;
    void fill_rect(render_info& info, double width, double height) override;
    void draw_line(render_info& info, double x1, double y1, double x2, double y2) override;
    void draw_rect(render_info& info, double x1, double y1, double x2, double y2) override;
    void draw_point(render_info& info, double x, double y) override;
    void draw_ellipse(render_info& info, double rx, double ry) override;
    void fill_triangle(render_info& info, const double p1[2], const double p2[2], const double p3[2]) override;
    std::shared_ptr<driver_image> create_image() override;
    std::shared_ptr<object> create_aux_object() override;
    std::shared_ptr<driver_text> create_text(const std::wstring& family, int size, const std::wstring& text) override;
    void enable_blending() override;
    void disable_blending() override;
    int is_blending_enabled() override;
    int supports_fast_smoothing() override;
    void set_aux_option(int value) override;

    // The current context when it is one of this driver's and has a back
    // buffer; null otherwise.  For the driver's pictures and texts.
    ocontext_gdi* drawable_context();

private:
    std::shared_ptr<driver_context> m_current;
    ocontext_gdi* m_gdi = nullptr; // m_current as this driver's context, or null
};

// A new driver for the application.
std::shared_ptr<driver> create_gdi_driver(std::shared_ptr<application> app);

} // namespace vemi::graphics
