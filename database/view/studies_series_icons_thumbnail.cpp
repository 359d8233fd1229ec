/*
 * Builds the 100 x 100 icons of the study and series icon list and their caption texts.
 * place_thumbnail fits a source's width and height into a box with proportions kept and centres
 * it. make_thumbnail paints the background colour, the optional folder image, the scaled source
 * and the optional cross in that order, so later layers cover earlier ones. Captions are formatted
 * through format_text.
 */
#include "database/view/studies_series_icons_thumbnail.h"

#include "core/text/localisation_table.h"
#include "db/items/records.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "platform/graphics.h"

#include <cstdio>
#include <vector>

namespace vemi {

using namespace platform;

namespace {

// printf on a wide format in the C locale (the program never changes
// LC_NUMERIC, so the decimal point is a dot).
template <typename... Args>
std::wstring format_text(const std::wstring& format, Args... args)
{
    // The buffer holds 256 wide characters plus four per format character; when the output does
    // not fit, swprintf returns a negative count and the text comes back empty rather than cut
    // short.
    std::vector<wchar_t> buffer(256 + format.size() * 4);
    const int n = std::swprintf(buffer.data(), buffer.size(), format.c_str(), args...);
    return n < 0 ? std::wstring() : std::wstring(buffer.data(), std::size_t(n));
}

} // namespace

// m is the source width and o its height. Example, series style, 200 x 100: w = 90, h = 90 * 100 /
// 200 = 45, x = (100 - 90) / 2 = 5, y = (95 - 45) / 2 + 5 = 30; the plain style places the same
// source at 100 x 50 at (0, 25).
thumbnail_place place_thumbnail(int m, int o, bool series_style)
{
    thumbnail_place p;
    // A zero or negative side leaves every field at 0, which make_thumbnail takes as nothing to
    // draw.
    if (m <= 0 || o <= 0)
        return p;
    const double box_w = series_style ? 90 : 100;
    const double box_h = series_style ? 85 : 100;
    double w = 0, h = 0;
    // Wider than tall: fill the box width, then shrink both sides when the height overflows;
    // otherwise fill the height first. The int casts truncate, so a side may be a pixel short of
    // the exact ratio.
    if (o < m) {
        w = box_w;
        h = static_cast<int>(w * o / m);
        if (h > box_h) {
            h = box_h;
            w = static_cast<int>(h * m / o);
        }
    } else {
        h = box_h;
        w = static_cast<int>(h * m / o);
        if (w > box_w) {
            w = box_w;
            h = static_cast<int>(w * o / m);
        }
    }
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.x = (100 - p.width) / 2;
    p.y = series_style ? (95 - p.height) / 2 + 5 : (100 - p.height) / 2;
    return p;
}

platform::bitmap make_thumbnail(const platform::bitmap& source, bool series_style, bool crossed, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue)
{
    if (source.width() == 100 && source.height() == 100 && !series_style && !crossed)
        return source.clone();
    platform::bitmap out(100, 100, pixel_format::bgr24);
    {
        graphics g(out);
        g.reset_transform();
        g.set_compositing_mode(compositing_mode::source_over);
        g.set_smoothing_mode(smoothing_mode::high_speed);
        g.set_interpolation_mode(interpolation_mode::nearest_neighbor);
        // Alpha 0xFF makes the background opaque; red, green and blue go to bits 16, 8 and 0.
        g.fill_rectangle(0xFF000000u | (argb(red) << 16) | (argb(green) << 8) | argb(blue), {0, 0, 100, 100});
        if (series_style)
            if (const auto folder = create_bitmap_from_mask_resources(1241, 1242))
                if (platform::bitmap* image = folder->get_image())
                    g.draw_image(*image, 0, 0);
        const thumbnail_place p = place_thumbnail(source.width(), source.height(), series_style);
        if (p.width > 0 && p.height > 0)
            g.draw_image(source, rectf{float(p.x), float(p.y), float(p.width), float(p.height)});
        // Both diagonals run corner to corner over the whole square, not just over the placed
        // source.
        if (crossed) {
            graphics_pen pen;
            pen.color = 0xFFFF0000u;
            pen.width = 2;
            g.draw_line(pen, {100, 0}, {0, 100});
            g.draw_line(pen, {0, 0}, {100, 100});
        }
    }
    return out;
}

std::wstring series_icon_caption(const localisation_table& texts, const db::series_base& series)
{
    std::wstring caption = format_text(
        series.image_count <= 1 ? texts["DB_VTDEF_ICON_SINGLE_IMAGE"] : texts["DB_VTDEF_ICON_IMAGES"],
        series.image_count);
    // The image count line comes first, then the description or the no-description text, then "
    // (modality)" only when a modality is set.
    caption += series.description.empty() ? texts["DB_VTDEF_ICON_NO_DESC"] : series.description;
    if (!series.modality.empty())
        caption += L" (" + series.modality + L")";
    return caption;
}

std::wstring image_icon_caption(const db::image_base& image)
{
    std::wstring caption = format_text(L"%dx%d", image.columns, image.rows);
    if (image.slice_location != db::image_base::no_slice_location)
        caption += format_text(L" / %0.3f mm", double(image.slice_location));
    caption += L"\n";
    // The newline is added even when there is no instance number (-1), so the second line may be
    // empty; e.g. "512x512 / 1.250 mm\n12".
    if (image.instance_number != -1)
        caption += format_text(L"%d", image.instance_number);
    return caption;
}

} // namespace vemi
