#pragma once

#include "graphics/driver_text.h"
#include "platform/graphics_types.h"

#include <string>

namespace vemi::platform {
class graphics;
}

namespace vemi::graphics {

// A text of the driver: a font of the platform graphics (points at 96 pixels
// an inch), measured typographically and drawn around the model origin.  A
// family that is not installed is drawn with the default family.
class otext_gdi final : public driver_text
{
public:
    static constexpr const wchar_t* default_family = L"DejaVu Sans";

    otext_gdi(const std::wstring& family, int size, const std::wstring& text);
    ~otext_gdi() override;

    void set_text(const std::wstring& text) override;
    std::wstring get_text() override;
    void set_color(double r, double g, double b) override;
    void set_color_bytes(int r, int g, int b) override;
    void get_color(double& r, double& g, double& b) override;
    void get_color_bytes(int& r, int& g, int& b) override;
    void set_max_size(double width, double height) override;
    void get_max_size(double& width, double& height) override;
    int get_size(const std::shared_ptr<driver>& d, double& width, double& height) override;
    void set_alignment(int alignment) override;
    int get_alignment() override;
    void set_use_box(int use_box) override;
    int get_use_box() override;
    void set_plain_rendering(int plain) override;
    int get_plain_rendering() override;
    void set_font(const std::wstring& family, int size) override;
    void get_font(std::wstring* family, int* size) override;
    void prepare(const render_request& request) override;
    void draw(const std::shared_ptr<driver>& d, render_info& info) override;
    int get_state() override;
    std::shared_ptr<object> create_aux_object() override;

    // The font the text is drawn with (after the bold suffix and the family
    // fallback).
    const platform::graphics_font& get_graphics_font() const { return m_font; }
    int is_dirty() const { return m_dirty; }

private:
    // Measures into m_measured / m_text_size and fixes the layout box; with
    // clip, clips g to the box.
    void lay_out(platform::graphics& g, bool clip);
    // Lays out when dirty, clips to the layout box and draws.
    void draw_laid_out(platform::graphics& g);
    bool box_effective() const { return m_use_box && (m_max_width > 0 || m_max_height > 0); }

    std::wstring m_text;
    int m_use_box = 0;
    double m_color[3] = {0, 0, 0};
    double m_measured_width = 0;
    double m_measured_height = 0;
    double m_max_width = 0;
    double m_max_height = 0;
    double m_text_width = 0;
    double m_text_height = 0;
    std::wstring m_family;
    platform::rectf m_layout_box{};
    int m_size;
    int m_alignment = 0;
    platform::graphics_font m_font;
    int m_dirty = 1;
    int m_plain = 0;
};

} // namespace vemi::graphics
