#pragma once

#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/graphics_path.h"
#include "platform/graphics_types.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace vemi::platform {

enum class smoothing_mode
{
    high_speed, // aliased (the default)
    anti_alias,
};

enum class interpolation_mode
{
    nearest_neighbor,
    bilinear,
    high_quality_bilinear,
};

enum class compositing_mode
{
    source_over, // blend with alpha (the default)
    source_copy, // replace the target pixels
};

enum class pixel_offset_mode
{
    none, // the default: integer coordinates are pixel centres for lines and shapes
    half, // integer coordinates are pixel corners
};

enum class text_rendering
{
    system_default,
    antialias_grid_fit,
};

// Anti-aliased drawing with transforms on a dc or a bitmap.  Made for one
// drawing job and then destroyed; a graphics on a dc borrows the dc's target
// and leaves the dc's own state as it found it.  Dcs and other graphics may
// draw into the bitmap of a graphics meanwhile (they share one painter); a
// clip set here is lost when one of them draws in between.  One thread at a
// time.
class graphics
{
public:
    struct impl;

    // On a dc: world coordinates start as the dc's logical ones; the dc's clip
    // region stays in force beneath any clip set here.
    explicit graphics(dc& target);
    // On a bitmap (32-bit premultiplied or 24-bit): coordinates are its pixels.
    explicit graphics(bitmap& target);
    ~graphics();
    graphics(const graphics&) = delete;
    graphics& operator=(const graphics&) = delete;

    bool is_valid() const; // false when there is nothing to draw into

    // World transform.
    void set_transform(const matrix& m);
    matrix transform() const;
    void reset_transform();
    void multiply_transform(const matrix& m, matrix_order order = matrix_order::prepend);
    void translate_transform(float dx, float dy, matrix_order order = matrix_order::prepend);
    void scale_transform(float sx, float sy, matrix_order order = matrix_order::prepend);
    void rotate_transform(float degrees, matrix_order order = matrix_order::prepend);

    // Quality settings.
    void set_smoothing_mode(smoothing_mode m);
    void set_interpolation_mode(interpolation_mode m);
    void set_compositing_mode(compositing_mode m);
    void set_pixel_offset_mode(pixel_offset_mode m);
    void set_text_rendering(text_rendering r);

    // Clip, in world coordinates at the time of the call.
    void set_clip(const rectf& r);       // replaces the clip set here
    void intersect_clip(const rectf& r);
    void reset_clip();

    // Shapes.
    void fill_rectangle(argb color, const rectf& r);
    void draw_rectangle(const graphics_pen& p, const rectf& r);
    void draw_line(const graphics_pen& p, pointf from, pointf to);
    void draw_lines(const graphics_pen& p, std::span<const pointf> points); // an open polyline
    void draw_ellipse(const graphics_pen& p, const rectf& box);
    void fill_ellipse(argb color, const rectf& box);
    void draw_polygon(const graphics_pen& p, std::span<const pointf> points);
    void fill_polygon(argb color, std::span<const pointf> points, fill_mode mode = fill_mode::alternate);
    void draw_path(const graphics_pen& p, const graphics_path& path);
    void fill_path(argb color, const graphics_path& path);

    // Images: at their pixel size with the top-left corner at (x, y), or the
    // source rectangle (default: the whole image) scaled into dest.
    void draw_image(const bitmap& image, float x, float y);
    void draw_image(const bitmap& image, const rectf& dest);
    void draw_image(const bitmap& image, const rectf& dest, const rectf& source);

    // Text, laid out typographically.  A layout rectangle with a zero width
    // or height is unbounded in that direction; with a positive width the
    // text wraps in it (unless no_wrap); only lines that fit whole in a
    // positive height are kept.  The text is not clipped to the rectangle
    // (set a clip for that).  At a point, the alignments place the text's
    // box after, around or before the point.  measure_string answers the box
    // the text occupies, or nothing when the font is not available (then
    // draw_string draws nothing either).
    std::optional<rectf> measure_string(std::wstring_view text, const graphics_font& f, const rectf& layout,
                                        const string_format& format = {}) const;
    std::optional<rectf> measure_string(std::wstring_view text, const graphics_font& f, pointf origin,
                                        const string_format& format = {}) const;
    void draw_string(std::wstring_view text, const graphics_font& f, argb color, const rectf& layout,
                     const string_format& format = {});
    void draw_string(std::wstring_view text, const graphics_font& f, argb color, pointf origin,
                     const string_format& format = {});

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
