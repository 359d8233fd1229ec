/*
 * Stands in for a real driver in layout tests. recording_driver remembers the current colour and,
 * on each fill_rect or fill_triangle, appends that colour together with the model translation or
 * corner points. Most other calls are ignored or answer fixed values. fixed_text measures every
 * string at its constructor size and logs the model translation of each draw.
 */
#pragma once

#include "graphics/driver.h"
#include "graphics/driver_text.h"
#include "graphics/render_info.h"

#include <array>
#include <string>
#include <vector>

// A driver that draws nothing and records what it was asked to fill and
// where, for the layout tests of the scene graph.
namespace vemi::graphics::testing {

struct recorded_fill
{
    double x, y; // model origin in viewport pixels (model translation)
    double width, height;
    std::array<unsigned char, 4> color;
};

struct recorded_triangle
{
    std::array<double, 6> points; // x, y of the three corners, model space
    std::array<unsigned char, 4> color;
};

class recording_driver final : public driver
{
public:
    recording_driver() : driver(nullptr) {}

    std::wstring get_name() override { return L"RECORDING"; }
    // A new instance starts with empty logs and does not share the fills or triangles of this one.
    std::shared_ptr<driver> create_instance() override { return std::make_shared<recording_driver>(); }
    std::shared_ptr<driver_context> create_context(const render_target&) override { return nullptr; }
    void bind_context(const std::shared_ptr<driver_context>&) override {}
    std::shared_ptr<driver_context> get_context() override { return nullptr; }
    // Stored only so that get_viewport echoes the last value; the viewport affects nothing drawn.
    void set_viewport(double x, double y, double w, double h) override { viewport = {x, y, w, h}; }
    void get_viewport(double& x, double& y, double& w, double& h) override
    {
        x = viewport[0], y = viewport[1], w = viewport[2], h = viewport[3];
    }
    void enable_clipping(int) override {}
    int is_clipping_enabled() override { return 0; }
    void set_clip_rect(double, double, double, double) override {}
    void get_clip_rect(double&, double&, double&, double&) override {}
    // Only the byte and packed colour setters change the recorded colour, so a fill after
    // set_color records the earlier colour.
    void set_clear_color(double, double, double, double) override {}
    void set_clear_color_bytes(int, int, int, int) override {}
    void clear() override {}
    void set_color(double, double, double, double) override {}
    void set_color_bytes(int r, int g, int b, int a) override
    {
        // Out-of-range values wrap modulo 256, so 256 becomes 0 and -1 becomes 255.
        color = {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                 static_cast<unsigned char>(a)};
    }
    // Reads four bytes from c, in red, green, blue, alpha order.
    void set_color_packed(const unsigned char* c) override { color = {c[0], c[1], c[2], c[3]}; }
    void set_line_width(double) override {}
    int set_line_dashed(int) override { return 1; }
    void set_point_size(double) override {}
    void fill_rect(render_info& info, double w, double h) override
    {
        // Takes elements 12 and 13 of the column-major model matrix, its x and y translation; any
        // scale or rotation in the model is not recorded.
        fills.push_back({info.model[12], info.model[13], w, h, color});
    }
    void draw_line(render_info&, double, double, double, double) override {}
    void draw_rect(render_info&, double, double, double, double) override {}
    void draw_point(render_info&, double, double) override {}
    void draw_ellipse(render_info&, double, double) override {}
    void fill_triangle(render_info&, const double* p1, const double* p2, const double* p3) override
    {
        // Keeps the first two coordinates of each corner as given, untransformed by the model
        // matrix.
        triangles.push_back({{p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]}, color});
    }
    std::shared_ptr<driver_image> create_image() override { return nullptr; }
    std::shared_ptr<object> create_aux_object() override { return nullptr; }
    std::shared_ptr<driver_text> create_text(const std::wstring&, int, const std::wstring&) override { return nullptr; }
    // Counts calls rather than tracking state, so is_blending_enabled still answers 0 after an
    // enable.
    void enable_blending() override { ++blending_enabled; }
    void disable_blending() override { ++blending_disabled; }
    int is_blending_enabled() override { return 0; }
    int supports_fast_smoothing() override { return 0; }
    void set_aux_option(int) override {}

    std::array<double, 4> viewport{0, 0, 0, 0};
    // Opaque black until a colour setter is called.
    std::array<unsigned char, 4> color{0, 0, 0, 255};
    std::vector<recorded_fill> fills;
    std::vector<recorded_triangle> triangles;
    int blending_enabled = 0;
    int blending_disabled = 0;
};

// A text of a fixed size that records where it was drawn.
class fixed_text final : public driver_text
{
public:
    fixed_text(double w, double h) : width(w), height(h) {}
    void set_text(const std::wstring& t) override { text = t; }
    std::wstring get_text() override { return text; }
    void set_color(double, double, double) override {}
    void set_color_bytes(int r, int g, int b) override { color = {r, g, b}; }
    void get_color(double&, double&, double&) override {}
    void get_color_bytes(int&, int&, int&) override {}
    void set_max_size(double, double) override {}
    void get_max_size(double&, double&) override {}
    // Answers success with the constructor size whatever the text, font or driver.
    int get_size(const std::shared_ptr<driver>&, double& w, double& h) override
    {
        w = width, h = height;
        return 1;
    }
    void set_alignment(int) override {}
    int get_alignment() override { return 0; }
    void set_use_box(int) override {}
    int get_use_box() override { return 0; }
    void set_plain_rendering(int) override {}
    int get_plain_rendering() override { return 0; }
    void set_font(const std::wstring&, int) override {}
    void get_font(std::wstring*, int*) override {}
    void prepare(const render_request&) override {}
    void draw(const std::shared_ptr<driver>&, render_info& info) override
    {
        // Like fill_rect, records only the x and y translation of the model matrix.
        drawn_at.push_back({info.model[12], info.model[13]});
    }
    int get_state() override { return 0; }
    std::shared_ptr<object> create_aux_object() override { return nullptr; }

    double width, height;
    std::wstring text;
    std::array<int, 3> color{0, 0, 0};
    std::vector<std::array<double, 2>> drawn_at;
};

} // namespace vemi::graphics::testing
