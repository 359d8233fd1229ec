/*
 * A driver for the container item tests that draws nothing but logs the line, rectangle and point
 * calls with their coordinates, plus each line width and point size set. All other drawing and
 * state calls do nothing or return zeros or null. The test picks the value of
 * supports_fast_smoothing through the constructor, and reads the log either whole or filtered by
 * kind.
 */
#pragma once

#include "graphics/driver.h"
#include "graphics/driver_text.h"
#include "graphics/render_info.h"

#include <string>
#include <vector>

// A driver that draws nothing and logs the line, rectangle and point calls
// (with their coordinates) and the widths and sizes set, for the container
// item tests; whether it smooths fast is chosen by the test.
namespace vemi::graphics::testing {

struct logged_call
{
    std::string what; // "line", "rect", "point", "line_width", "point_size"
    std::vector<double> values;
};

class call_driver final : public driver
{
public:
    // A default of 0 means the driver reports no fast smoothing unless the test asks for it.
    explicit call_driver(int fast = 0) : driver(nullptr), fast_smoothing(fast) {}

    std::wstring get_name() override { return L"CALLS"; }
    // The new instance is built with the default flag, so it does not copy this driver's
    // fast_smoothing setting.
    std::shared_ptr<driver> create_instance() override { return std::make_shared<call_driver>(); }
    std::shared_ptr<driver_context> create_context(const render_target&) override { return nullptr; }
    void bind_context(const std::shared_ptr<driver_context>&) override {}
    std::shared_ptr<driver_context> get_context() override { return nullptr; }
    void set_viewport(double, double, double, double) override {}
    // Always reports a zero viewport, whatever set_viewport was given.
    void get_viewport(double& x, double& y, double& w, double& h) override { x = y = w = h = 0; }
    void enable_clipping(int) override {}
    int is_clipping_enabled() override { return 0; }
    void set_clip_rect(double, double, double, double) override {}
    void get_clip_rect(double&, double&, double&, double&) override {}
    void set_clear_color(double, double, double, double) override {}
    void set_clear_color_bytes(int, int, int, int) override {}
    void clear() override {}
    void set_color(double, double, double, double) override {}
    void set_color_bytes(int, int, int, int) override {}
    void set_color_packed(const unsigned char*) override {}
    void set_line_width(double w) override { calls.push_back({"line_width", {w}}); }
    // Reports success without changing anything or logging the call.
    int set_line_dashed(int) override { return 1; }
    void set_point_size(double s) override { calls.push_back({"point_size", {s}}); }
    void fill_rect(render_info&, double, double) override {}
    void draw_line(render_info&, double x1, double y1, double x2, double y2) override
    {
        calls.push_back({"line", {x1, y1, x2, y2}});
    }
    void draw_rect(render_info&, double x1, double y1, double x2, double y2) override
    {
        calls.push_back({"rect", {x1, y1, x2, y2}});
    }
    void draw_point(render_info&, double x, double y) override { calls.push_back({"point", {x, y}}); }
    void draw_ellipse(render_info&, double, double) override {}
    void fill_triangle(render_info&, const double*, const double*, const double*) override {}
    std::shared_ptr<driver_image> create_image() override { return nullptr; }
    std::shared_ptr<object> create_aux_object() override { return nullptr; }
    std::shared_ptr<driver_text> create_text(const std::wstring&, int, const std::wstring&) override { return nullptr; }
    void enable_blending() override {}
    void disable_blending() override {}
    int is_blending_enabled() override { return 0; }
    int supports_fast_smoothing() override { return fast_smoothing; }
    void set_aux_option(int) override {}

    // The calls of one kind, in order.
    std::vector<logged_call> of(const std::string& what) const
    {
        // Copies the matching entries and keeps their order, so a test can compare, for example,
        // the second "line" call without counting the other kinds.
        std::vector<logged_call> out;
        for (const auto& c : calls)
            if (c.what == what)
                out.push_back(c);
        return out;
    }

    int fast_smoothing;
    std::vector<logged_call> calls;
};

} // namespace vemi::graphics::testing
