#pragma once

#include "platform/bitmap.h"
#include "platform/brush.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/pen.h"
#include "platform/region.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vemi::platform {

// draw_text format flags (the values the dialog and control code is written with).
inline constexpr unsigned dt_top = 0x0;
inline constexpr unsigned dt_left = 0x0;
inline constexpr unsigned dt_center = 0x1;
inline constexpr unsigned dt_right = 0x2;
inline constexpr unsigned dt_vcenter = 0x4;       // with dt_singleline only
inline constexpr unsigned dt_bottom = 0x8;        // with dt_singleline only
inline constexpr unsigned dt_wordbreak = 0x10;
inline constexpr unsigned dt_singleline = 0x20;
inline constexpr unsigned dt_expandtabs = 0x40;
inline constexpr unsigned dt_noclip = 0x100;
inline constexpr unsigned dt_calcrect = 0x400;    // measure only: sets right and bottom, draws nothing
inline constexpr unsigned dt_noprefix = 0x800;    // '&' is an ordinary character
inline constexpr unsigned dt_end_ellipsis = 0x8000;

// text_out alignment flags.
inline constexpr unsigned ta_left = 0x0;
inline constexpr unsigned ta_right = 0x2;
inline constexpr unsigned ta_center = 0x6;
inline constexpr unsigned ta_top = 0x0;
inline constexpr unsigned ta_bottom = 0x8;
inline constexpr unsigned ta_baseline = 0x18;

enum class background_mode
{
    transparent = 1,
    opaque = 2, // text cells are filled with the background colour first
};

enum class stretch_mode
{
    nearest = 3,  // each target pixel takes the nearest source pixel
    halftone = 4, // smooth (bilinear) resampling
};

// A device context: draws into a target (an image, a window's back buffer or
// a printer page) with the current pen, brush, font and colours, the way the
// window and control code of this program expects:
// - coordinates are logical; device = logical - window origin + viewport origin;
// - rectangles are half-open: right and bottom are not drawn;
// - lines and shapes are aliased; line_to does not draw its end point;
// - clip regions are in device pixels.
// Used by one thread at a time (normally the GUI thread).
class dc
{
public:
    struct impl;

    virtual ~dc();
    dc(const dc&) = delete;
    dc& operator=(const dc&) = delete;

    bool is_printing() const;
    // Target size in device pixels (0 x 0 for a printer without page size).
    size device_size() const;
    // Logical pixels per inch along y (96 for images).
    int pixels_per_inch_y() const;

    // Drawing objects and colours; each setter answers the previous value.
    pen select_pen(const pen& p);
    brush select_brush(const brush& b);
    font select_font(const font& f);
    const pen& current_pen() const;
    const brush& current_brush() const;
    const font& current_font() const;
    colorref set_text_color(colorref c);
    colorref text_color() const;
    colorref set_bk_color(colorref c);
    colorref bk_color() const;
    background_mode set_bk_mode(background_mode m);
    background_mode bk_mode() const;
    unsigned set_text_align(unsigned flags);
    stretch_mode set_stretch_mode(stretch_mode m);

    // Origins (logical coordinates map to device ones through them).
    point set_window_org(point p);
    point window_org() const;
    point set_viewport_org(point p);
    point viewport_org() const;
    point offset_viewport_org(int dx, int dy);

    // Clipping.  A null region removes the clip.  The rectangles of
    // intersect/exclude are logical; the clip box is answered in logical
    // coordinates (the whole target when nothing clips).
    void select_clip_region(const region* r);
    void intersect_clip_rect(const rect& r);
    void exclude_clip_rect(const rect& r);
    rect clip_box() const;

    // Text.  draw_text answers the height of the text (0 for empty text);
    // with dt_calcrect it only sets r.right and r.bottom to the measured box.
    int draw_text(std::wstring_view text, rect& r, unsigned format);
    void text_out(int x, int y, std::wstring_view text);
    size text_extent(std::wstring_view text) const;
    text_metrics get_text_metrics() const;

    // Lines and shapes (pen outlines, brush interiors).
    point move_to(int x, int y);
    void line_to(int x, int y);
    void rectangle(const rect& r);
    void ellipse(const rect& r);
    void polygon(std::span<const point> points); // alternate fill
    void fill_solid_rect(const rect& r, colorref c);
    void fill_rect(const rect& r, const brush& b);

    // Copies.  Source coordinates are the source's logical ones; blits copy
    // pixels unchanged (alpha included).  False when the source has no pixels
    // (a printer) or a size is not positive.
    bool bit_blt(int x, int y, int width, int height, const dc& source, int source_x, int source_y);
    bool stretch_blt(int x, int y, int width, int height, const dc& source, int source_x, int source_y,
                     int source_width, int source_height);
    bool bit_blt(int x, int y, int width, int height, const bitmap& source, int source_x, int source_y);
    bool stretch_blt(int x, int y, int width, int height, const bitmap& source, int source_x, int source_y,
                     int source_width, int source_height);

    impl& native() { return *m_impl; }
    const impl& native() const { return *m_impl; }

protected:
    explicit dc(std::unique_ptr<impl> state);

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
