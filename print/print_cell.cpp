/*
 * Turns one image box of a print job into an 8-bit hard-copy file. describe_print_source reads the
 * image's pixel size and its whole-image centimetre calibration. size_print_cell picks the bitmap
 * size and spacing from that and the box, and anchor_print_camera and draw_print_renderer render
 * the renderer into the bitmap. write_print_cell_file then converts the bitmap to grey pixels,
 * builds the record, adds the print attributes and saves it. A print_cell_scratch passed along
 * lets consecutive cells of equal size reuse one grey buffer.
 */
#include "print/print_cell.h"

#include "dicom/data/dicom_file.h"
#include "dicom/data/dicom_pixel_data_info.h"
#include "dicom/data/image_region.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/hard_copy.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "graphics/camera.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vemi {

namespace {

constexpr int smallest_side = 2048;
constexpr int largest_side = 4096;
// A typographic point taken as 0.03 cm; print_text_scale divides it by the cell's spacing.
constexpr double centimetres_a_point = 0.03;
constexpr int unit_centimetre = 3;

// (B + G + R) / 3 of every pixel of a 32-bit row, alpha ignored.  Sixteen
// pixels a step where the processor has SSE2: the sums are at most 765, and
// (sum x 43691) >> 17 is sum / 3 for all of them.
void grey_row_of_bgra(const std::uint8_t* in, std::uint8_t* out, int columns)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    const __m128i blue_red = _mm_set1_epi32(0x00FF00FF);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i third = _mm_set1_epi16(short(43691));
    // Sums B+G+R of four pixels into four 32-bit lanes: the 0x00FF00FF mask leaves B and R as
    // 16-bit halves that madd with ones adds together, and shifting right by 8 then masking with
    // 0xFF isolates G.
    const auto sums_of_four = [&](const std::uint8_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b_plus_r = _mm_madd_epi16(_mm_and_si128(v, blue_red), ones);
        return _mm_add_epi32(b_plus_r, _mm_and_si128(_mm_srli_epi32(v, 8), low_byte));
    };
    // The 32-bit sums are packed to 16 bits, which they fit since 765 < 32767. They are multiplied
    // keeping the high 16 bits and shifted once more to make the >> 17, then packed to bytes; a
    // sum of 765 gives (765 x 43691) >> 17 = 255.
    for (; x + 16 <= columns; x += 16, in += 64) {
        const __m128i s0 = _mm_packs_epi32(sums_of_four(in), sums_of_four(in + 16));
        const __m128i s1 = _mm_packs_epi32(sums_of_four(in + 32), sums_of_four(in + 48));
        const __m128i g0 = _mm_srli_epi16(_mm_mulhi_epu16(s0, third), 1);
        const __m128i g1 = _mm_srli_epi16(_mm_mulhi_epu16(s1, third), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(g0, g1));
    }
#endif
    // Scalar tail for the last columns % 16 pixels, or for all of them without SSE2, with the same
    // result as the vector path.
    for (; x < columns; ++x, in += 4)
        out[x] = std::uint8_t((int(in[0]) + int(in[1]) + int(in[2])) / 3);
}

} // namespace

// Starts from the defaults (1024 x 1024, no calibration) and returns them untouched when the image
// reports no positive size.
print_cell_source describe_print_source(opened_image& image)
{
    print_cell_source s;
    int columns = 0;
    int rows = 0;
    if (!image.get_size(&columns, &rows) || columns <= 0 || rows <= 0)
        return s;
    s.width = columns;
    s.height = rows;
    const auto info = image.get_region_info();
    // Calibration is read only from a single region; with none or several, only the pixel size is
    // filled in.
    if (!info || info->regions.size() != 1)
        return s;
    const auto region = info->regions.front();
    // The region must span exactly the image's pixels and use centimetres on both axes. Example:
    // 512 x 512 pixels at delta 0.05 give 25.6 x 25.6 cm, with fabs keeping the spacing positive
    // whatever the sign of delta.
    if (region && region->spatial_format == 1 && region->min_x == 0 && region->min_y == 0 &&
        region->max_x == columns - 1 && region->max_y == rows - 1 && region->units_x == unit_centimetre &&
        region->units_y == unit_centimetre) {
        s.spacing_x = std::fabs(region->delta_x);
        s.spacing_y = std::fabs(region->delta_y);
        s.physical_width = columns * s.spacing_x;
        s.physical_height = rows * s.spacing_y;
    }
    return s;
}

// Example: a 20 x 25 cm box and a 1024 x 1024 image give ratio 1.25 and m = 2048, so 2048 x 2560
// pixels at 20 / 2048 = 0.009765625 cm a pixel. A 25 x 10 cm box gives ratio 0.4: first 5120 x
// 2048, then 4096 x 1638 after the cap.
print_cell_size size_print_cell(const print_cell_source& source, const print_box_size& box, int original_resolution)
{
    print_cell_size c;
    c.width = source.width;
    c.height = source.height;
    c.spacing_x = source.spacing_x;
    c.spacing_y = source.spacing_y;
    c.physical_width = source.physical_width;
    const bool has_physical_size = source.physical_width != 0 && source.physical_height != 0;
    if (box.width > 0 && box.height > 0) {
        const double ratio = box.height / box.width;
        // m becomes the shorter side: 2048, or the image's larger side when that is bigger.
        const int m = std::max(smallest_side, std::max(source.width, source.height));
        if (ratio > 1) {
            c.width = m;
            c.height = int(m * ratio);
        } else {
            c.height = m;
            c.width = int(m / ratio);
        }
        // The cap keeps the box's aspect by fixing the longer side at 4096 and deriving the
        // shorter one from the ratio.
        if (c.width > largest_side || c.height > largest_side) {
            if (ratio > 1) {
                c.height = largest_side;
                c.width = int(largest_side / ratio);
            } else {
                c.width = largest_side;
                c.height = int(largest_side * ratio);
            }
        }
        // Spacing now follows from the box rather than the image: box centimetres divided by
        // bitmap pixels.
        c.spacing_x = box.width / c.width;
        c.spacing_y = box.height / c.height;
        c.physical_width = box.width;
        c.true_size = original_resolution != 0 && has_physical_size;
    } else {
        // Without a box size only a calibrated image keeps its true size (a
        // field of view of 0 would draw nothing).
        c.true_size = original_resolution != 0 && has_physical_size;
    }
    return c;
}

namespace {

// The anchor's point in the image item's own coordinates (the item spans
// -0.5..0.5 both ways, y up).
bool print_anchor_point(int anchor, graphics::point3& out)
{
    // Anchors 1 to 8 run clockwise from the top-left corner: top-left, top, top-right, right,
    // bottom-right, bottom, bottom-left, left; any other value has no point.
    static constexpr double anchor_points[8][2] = {{-0.5, 0.5}, {0, 0.5},    {0.5, 0.5},   {0.5, 0},
                                                   {0.5, -0.5}, {0, -0.5}, {-0.5, -0.5}, {-0.5, 0}};
    if (anchor < 1 || anchor > 8)
        return false;
    out = {anchor_points[anchor - 1][0], anchor_points[anchor - 1][1], 0};
    return true;
}

// Exact comparisons: only components set to exactly 1 or 0 pass.
bool is_unit_point(const graphics::point3& p) { return p.x == 1 && p.y == 1 && p.z == 1; }
bool is_zero_point(const graphics::point3& p) { return p.x == 0 && p.y == 0 && p.z == 0; }

} // namespace

// Example: an anchor projected at (100, 50) in an 800 x 600 reference view is sought at (500, 250)
// in a 4000 x 3000 picture. The world point t under that pixel is compared with the anchor's world
// point p, and shifting the camera by p - t brings p onto the pixel. Any failed check or
// conversion returns 0 with the camera unchanged.
int anchor_print_camera(graphics::renderer& r, double reference_width, double reference_height, int width,
                        int height)
{
    graphics::point3 local;
    if (!print_anchor_point(r.get_anchor(), local) || reference_width <= 0 || reference_height == 0 || width <= 0 ||
        height <= 0)
        return 0;
    const std::shared_ptr<graphics::camera> cam = r.get_camera();
    const std::shared_ptr<graphics::image> item = r.get_current_image();
    // These checks confine the move to a plain world-space offset: an orthographic camera with no
    // rotation and unit scale, and an unrotated, positively scaled image; a fitted renderer is
    // left alone.
    if (!cam || !cam->orthographic || r.is_fitted() || !is_zero_point(cam->rotation) || !is_unit_point(cam->scale) ||
        !item || !is_zero_point(item->rotation) || item->scale.x <= 0 || item->scale.y <= 0 || item->scale.z != 1)
        return 0;
    graphics::point3 p;
    double sx = 0;
    double sy = 0;
    graphics::point3 t;
    if (!item->local_to_world(local, p) || !cam->project_point(reference_width, reference_height, p, sx, sy) ||
        !cam->unproject_point(sx / reference_width * width, sy / reference_height * height, width, height, t))
        return 0;
    cam->translation.x += p.x - t.x;
    cam->translation.y += p.y - t.y;
    cam->update_matrix();
    return 1;
}

bool draw_print_renderer(const std::shared_ptr<graphics::driver>& d, const std::shared_ptr<graphics::renderer>& r,
                         const std::shared_ptr<platform::bitmap>& picture)
{
    if (!d || !r || !picture || picture->is_null())
        return false;
    graphics::render_target target;
    target.bitmap = picture;
    const auto context = d->create_context(target);
    if (!context)
        return false;
    const int width = picture->width();
    const int height = picture->height();
    d->bind_context(context);
    d->set_viewport(0, 0, width, height);
    d->set_clear_color_bytes(0, 0, 0, 255);
    d->enable_clipping(0);
    // The frame is switched off only when it was on and is switched back after draw, so the
    // renderer's setting is unchanged when the function returns.
    const int framed = r->get_frame_visible();
    if (framed)
        r->set_frame_visible(0);
    graphics::render_request request;
    request.context = context;
    request.renderer = r;
    request.width = width;
    request.height = height;
    r->prepare(request);
    r->draw(d);
    if (framed)
        r->set_frame_visible(1);
    context->present();
    d->bind_context(nullptr);
    return true;
}

double print_text_scale(const print_cell_size& size)
{
    // 0.03 cm divided by the cell's cm a pixel gives pixels a point: at 0.01 cm a pixel, a point
    // is 3 pixels; 1.0 when the spacing is unknown.
    return size.spacing_x > 0 && size.spacing_y > 0 ? centimetres_a_point / size.spacing_x : 1.0;
}

bool fill_grey_pixel_data(dicom_pixel_data_info& pixels, platform::bitmap& picture, print_cell_scratch* scratch)
{
    // The transfer syntax and flags are set before any check, so pixels carries them even when
    // false is returned.
    pixels.transfer_syntax = L"1.2.840.10008.1.2";
    pixels.flags = dicom_pixel_data_info::flag_photometric | dicom_pixel_data_info::flag_dimensions |
                   dicom_pixel_data_info::flag_bit_depths;
    const int columns = picture.width();
    const int rows = picture.height();
    // Sides must fit the 16-bit columns and rows fields, and only premultiplied 32-bit BGRA is
    // read, matching grey_row_of_bgra's byte order.
    if (columns <= 0 || rows <= 0 || columns > 65535 || rows > 65535 ||
        picture.format() != platform::pixel_format::bgra32_premultiplied)
        return false;
    pixels.columns = std::uint16_t(columns);
    pixels.rows = std::uint16_t(rows);
    pixels.photometric_interpretation = L"MONOCHROME2";
    pixels.bits_allocated = 8;
    pixels.bits_stored = 8;
    pixels.high_bit = 7;
    pixels.pixel_representation = 0;
    pixels.samples_per_pixel = 1;
    pixels.rescale_intercept = L"0";
    pixels.rescale_slope = L"1";
    pixels.number_of_frames = 1;
    const std::size_t bytes = std::size_t(columns) * std::size_t(rows);
    std::unique_ptr<std::uint8_t[]> buffer;
    // The scratch buffer is taken only when its size equals columns x rows exactly. Otherwise a
    // buffer is allocated without throwing, and a failed allocation returns false.
    if (scratch && scratch->grey && scratch->size == bytes)
        buffer = std::move(scratch->grey);
    else
        buffer.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!buffer || !picture.lock())
        return false;
    const std::uint8_t* bits = picture.bits();
    // Every return after a successful lock unlocks the picture first.
    if (!bits) {
        picture.unlock();
        return false;
    }
    const int stride = picture.stride();
    // Source rows are addressed through the bitmap's stride, while the grey buffer is packed at
    // exactly columns bytes a row.
    for (int y = 0; y < rows; ++y)
        grey_row_of_bgra(bits + std::ptrdiff_t(stride) * y, buffer.get() + std::size_t(y) * std::size_t(columns),
                         columns);
    picture.unlock();
    // The buffer's ownership passes to pixels; with a scratch, write_print_cell_file hands it back
    // afterwards.
    pixels.pixel_data = std::move(buffer);
    pixels.pixel_data_length = std::uint32_t(bytes);
    return true;
}

void fill_hard_copy_info(dicom_hard_copy_info& info, dicom_manager& manager)
{
    // Each call creates fresh UIDs, so every file written through write_print_cell_file gets its
    // own; the device texts are fixed.
    manager.create_uid_w(1, info.study_instance_uid);
    manager.create_uid_w(2, info.series_instance_uid);
    manager.create_uid_w(3, info.sop_instance_uid);
    info.device_manufacturer = L"VALDERIX";
    info.device_model_name = L"VEMI30";
    info.device_software_version = L"3.0.0.0";
    info.manufacturer_model_name = L"VEMI30";
}

std::string print_pixel_spacing_text(double spacing_x_cm, double spacing_y_cm)
{
    std::ostringstream text;
    // The classic locale keeps '.' as the decimal mark with no digit grouping, whatever the user's
    // locale. Multiplying by 10 turns cm into mm, and the backslash separates the two values:
    // 0.0048828 cm gives 0.048828.
    text.imbue(std::locale::classic());
    text << spacing_x_cm * 10 << '\\' << spacing_y_cm * 10; // six significant digits, the stream's default
    return text.str();
}

std::string print_requested_size_text(double width_cm)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // With 14 significant digits, 20 cm gives "200" and 21.59 cm gives "215.9".
    text.precision(14);
    text << width_cm * 10;
    std::string s = text.str();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

std::wstring write_print_cell_file(dicom_manager& manager, const std::shared_ptr<dicom_file>& source,
                                   platform::bitmap& picture, const print_cell_size& size, const std::wstring& path,
                                   print_cell_scratch* scratch)
{
    // A missing source or an empty path returns empty before any work is done.
    if (!source || path.empty())
        return {};
    dicom_pixel_data_info pixels;
    if (!fill_grey_pixel_data(pixels, picture, scratch))
        return {};
    dicom_hard_copy_info info;
    fill_hard_copy_info(info, manager);
    const std::shared_ptr<dicom_file> file = manager.create_hard_copy_image(info, source, &pixels);
    // The scratch gets the buffer back right after creation, before the null check, so it is kept
    // for the next cell even when creation failed.
    if (scratch) { // the data set holds its own copy
        scratch->size = pixels.pixel_data_length;
        scratch->grey = std::move(pixels.pixel_data);
    }
    if (!file)
        return {};
    // The window values go into every file; the spacing, "CROP" and requested size only when
    // size_print_cell set true_size.
    file->set_raw_string(0x00281050, "DS", "128", 1);
    file->set_raw_string(0x00281051, "DS", "256", 1);
    if (size.true_size) {
        file->set_raw_string(0x00280030, "DS", print_pixel_spacing_text(size.spacing_x, size.spacing_y), 1);
        file->set_raw_string(0x20200040, "CS", "CROP", 1);
        file->set_raw_string(0x20200030, "DS", print_requested_size_text(size.physical_width), 1);
    }
    // A failed save returns empty, so a non-empty result means the file was saved at path.
    if (!file->save(path, L"1.2.840.10008.1.2.1", 90, 0))
        return {};
    return path;
}

} // namespace vemi
