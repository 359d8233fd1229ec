#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Value types of the anti-aliased graphics (graphics.h).
namespace vemi::platform {

// A colour with alpha as 0xAARRGGBB (straight alpha).
using argb = std::uint32_t;

constexpr argb make_argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (argb(a) << 24) | (argb(r) << 16) | (argb(g) << 8) | argb(b);
}

struct pointf
{
    float x = 0;
    float y = 0;
};

struct rectf
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

enum class matrix_order
{
    prepend, // the new operation applies before the existing ones
    append,  // the new operation applies after the existing ones
};

// A 2D affine transform acting on row vectors:
// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct matrix
{
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    void multiply(const matrix& other, matrix_order order = matrix_order::prepend);
    void translate(float x, float y, matrix_order order = matrix_order::prepend);
    void scale(float sx, float sy, matrix_order order = matrix_order::prepend);
    void rotate(float degrees, matrix_order order = matrix_order::prepend); // clockwise on screen (y down)
    bool invert();                                                          // false (unchanged) when singular
    pointf transform(pointf p) const;

    friend bool operator==(const matrix&, const matrix&) = default;
};

enum class line_cap
{
    flat,
    square,
    round,
};

enum class dash_style
{
    solid,
    dash,          // 3 on, 1 off (in pen widths)
    dot,           // 1 on, 1 off
    dash_dot,      // 3, 1, 1, 1
    dash_dot_dot,  // 3, 1, 1, 1, 1, 1
    custom,        // dash_pattern
};

// A pen of the anti-aliased graphics: its width is in world units (it scales
// with the transform); a width of 0 or less draws the thinnest line.  Dashes
// are measured in pen widths and always end flat; the line caps apply to the
// ends of the line.
struct graphics_pen
{
    argb color = 0xFF000000;
    float width = 1;
    line_cap start_cap = line_cap::flat;
    line_cap end_cap = line_cap::flat;
    dash_style style = dash_style::solid;
    std::vector<float> dash_pattern; // for dash_style::custom: on, off, on, off ...
};

enum class fill_mode
{
    alternate,
    winding,
};

enum class font_style
{
    regular = 0,
    bold = 1,
    italic = 2,
    bold_italic = 3,
};

// A font of the anti-aliased graphics: a family name and a size in points
// (1/72 inch at the target's resolution, 96 pixels an inch for bitmaps).
struct graphics_font
{
    std::wstring family;
    float size_points = 10;
    font_style style = font_style::regular;

    // False when the family (after the usual mapping of desktop family names)
    // is not installed or the size is not positive: such a font measures and
    // draws nothing.
    bool is_available() const;
};

enum class string_alignment
{
    near,   // left / top
    center,
    far,    // right / bottom
};

// How text is placed: always typographic (no padding around the text, no
// extra space after the last character).  Text wraps at word boundaries
// within a layout rectangle of positive width unless no_wrap is set.
struct string_format
{
    string_alignment alignment = string_alignment::near;      // horizontal
    string_alignment line_alignment = string_alignment::near; // vertical
    bool no_wrap = false;
};

} // namespace vemi::platform
