/*
 * Builds the parts of a Secondary Capture that a 2D export writes: the capture record, pixel data
 * taken from a rendered BGRA picture or copied from the source frame, and the spacing, window and
 * patient geometry attributes. The pixel routines fill a dicom_pixel_data_info whose flags name
 * the groups they set, and hand it the sample buffer they allocate. derive_output_geometry
 * produces the spacing and matrix that write_pixel_spacing and write_image_orientation_position
 * then format. Decimal values go through format_decimal_string, so each fits the 16-character
 * limit kept below.
 */
#include "viewer/view2d/export/view_type_2D_export_capture.h"

#include "dicom/data/dicom_file.h"
#include "dicom/data/image_region.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "dicom/media/secondary_capture.h"
#include "entities/opened_image.h"
#include "entities/sized_object.h"
#include "graphics/camera.h"
#include "graphics/geometry.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"
#include "viewer/view2d/export/view_type_2D_export_names.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace vemi {

namespace {

// Longest text format_decimal_string returns; longer candidates are retried with fewer digits.
constexpr std::size_t max_ds_characters = 16;

// The attributes every capture copies from its source, in this order.
constexpr struct
{
    std::uint32_t tag;
    const wchar_t* vr;
} copied_attributes[] = {
    {0x00100020, L"LO"}, {0x00100010, L"PN"}, {0x00100040, L"CS"}, {0x00101010, L"AS"}, {0x00101020, L"DS"},
    {0x00101030, L"DS"}, {0x00100030, L"DA"}, {0x00100032, L"TM"}, {0x0020000D, L"UI"}, {0x00080020, L"DA"},
    {0x00080030, L"TM"}, {0x00080090, L"PN"}, {0x00200010, L"SH"}, {0x00080050, L"SH"}, {0x00081030, L"LO"},
    {0x00080060, L"CS"}, {0x00200011, L"IS"}, {0x00200060, L"CS"}, {0x00081050, L"PN"}, {0x0008103E, L"LO"},
    {0x00180015, L"CS"}, {0x00185100, L"CS"}, {0x00200013, L"IS"}, {0x00200020, L"CS"}, {0x00080023, L"DA"},
    {0x00080033, L"TM"},
};

// The image's own size, for its regions unscaled.
class own_size final : public sized_object
{
public:
    // Reports the pixel size it was built with, so the image's regions come back unscaled;
    // get_size fails when either side is zero or negative.
    own_size(int w, int h) : m_width(w), m_height(h) {}
    bool get_size(int& width, int& height) const override
    {
        width = m_width;
        height = m_height;
        return m_width > 0 && m_height > 0;
    }

private:
    int m_width, m_height;
};

std::unique_ptr<std::uint8_t[]> allocate(std::size_t bytes)
{
    // Gives null rather than throwing when memory runs out; callers turn that into
    // export_pixel_error::memory or false.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

std::wstring decimal(long value)
{
    return std::to_wstring(value);
}

std::wstring read_text(dicom_file& file, std::uint32_t tag, const wchar_t* vr)
{
    std::wstring value;
    // An absent element leaves the empty default, so callers get an empty text rather than an
    // error.
    file.get_string_w(value, tag, vr, L"");
    return value;
}

std::uint16_t read_number(dicom_file& file, std::uint32_t tag)
{
    std::uint16_t value = 0;
    // Absent or unreadable elements read as 0.
    return file.get_uint16(tag, value) ? value : 0;
}

// Grey samples of `from_bits` bits widened to `to_bytes` bytes each.
void widen(const std::uint8_t* in, std::size_t count, int from_bits, bool is_signed, std::uint8_t* out,
           int to_bytes)
{
    // Each sample is read at its own width, sign-extended when signed, then truncated to the
    // output width. For example, a signed 8-bit 0xFF is -1 and becomes 0xFFFF at two bytes, while
    // unsigned it becomes 0x00FF. Any from_bits other than 8 or 16 is read as 4 bytes.
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t value = 0;
        switch (from_bits) {
        case 8: value = is_signed ? std::int64_t(reinterpret_cast<const std::int8_t*>(in)[i]) : in[i]; break;
        case 16: {
            std::uint16_t v;
            std::memcpy(&v, in + i * 2, 2);
            value = is_signed ? std::int64_t(std::int16_t(v)) : v;
            break;
        }
        default: {
            std::uint32_t v;
            std::memcpy(&v, in + i * 4, 4);
            value = is_signed ? std::int64_t(std::int32_t(v)) : v;
        }
        }
        if (to_bytes == 2) {
            const auto v = static_cast<std::uint16_t>(value);
            std::memcpy(out + i * 2, &v, 2);
        } else {
            const auto v = static_cast<std::uint32_t>(value);
            std::memcpy(out + i * 4, &v, 4);
        }
    }
}

export_pixel_error copy_grey(dicom_image& frame, dicom_pixel_data_info& pixels, std::size_t count)
{
    std::int32_t is_signed = 0;
    const int bits = frame.get_pixel_format(is_signed);
    std::uint32_t length = 0;
    const auto* data = static_cast<const std::uint8_t*>(frame.get_pixel_data(&length));
    if (!data || bits == 0 || count == 0)
        return export_pixel_error::internal;
    const int allocated = pixels.bits_allocated;
    if (allocated != 8 && allocated != 16 && allocated != 32)
        return export_pixel_error::internal;
    if (bits > allocated)
        return export_pixel_error::internal;
    const std::size_t bytes = count * std::size_t(allocated / 8);
    // The decoded buffer must hold count samples at the decoder's own width, since that is all
    // widen reads when bits are below the allocation.
    if (std::uint64_t(length) < std::uint64_t(count) * std::uint64_t(bits / 8))
        return export_pixel_error::internal;
    auto buffer = allocate(bytes);
    if (!buffer)
        return export_pixel_error::memory;
    // Same width: one copy of the whole buffer; narrower: widened sample by sample to the
    // allocation.
    if (bits == allocated)
        std::memcpy(buffer.get(), data, bytes);
    else
        widen(data, count, bits, is_signed != 0, buffer.get(), allocated / 8);
    // The pixel info takes ownership of the buffer; every error return above leaves its pixel data
    // untouched.
    pixels.pixel_data = std::move(buffer);
    pixels.pixel_data_length = static_cast<std::uint32_t>(bytes);
    return export_pixel_error::none;
}

export_pixel_error copy_colour(dicom_image& frame, dicom_pixel_data_info& pixels, int columns, int rows,
                               bool planar)
{
    // Output is three 8-bit samples per pixel, interleaved or, when planar, as three planes of
    // count bytes each. put writes one pixel in either layout: with count 100, the green of pixel
    // 7 goes to byte 107 when planar and byte 22 when interleaved.
    const std::size_t count = std::size_t(columns) * std::size_t(rows);
    auto buffer = allocate(count * 3);
    if (!buffer)
        return export_pixel_error::memory;
    const auto put = [&](std::size_t i, const std::uint8_t (&rgb)[3]) {
        for (std::size_t c = 0; c < 3; ++c)
            buffer[planar ? c * count + i : i * 3 + c] = rgb[c];
    };
    // 8-bit colour samples are taken as decoded; any other colour frame
    // (a palette, deeper samples) through its 24-bit rendering.
    std::int32_t is_signed = 0;
    std::uint32_t length = 0;
    const void* decoded = frame.is_palette_color() || frame.get_pixel_format(is_signed) != 8
                              ? nullptr
                              : frame.get_pixel_data(&length);
    // The decoded path is taken only when the decoder returned at least count*3 bytes; the data is
    // then read as three plane pointers, one per sample.
    if (decoded && length >= count * 3) {
        const auto* planes = static_cast<const std::uint8_t* const*>(decoded);
        for (std::size_t i = 0; i < count; ++i)
            put(i, {planes[0][i], planes[1][i], planes[2][i]});
    } else {
        // The rendering is owned here and freed on every return.
        std::unique_ptr<std::uint8_t[]> rendered(frame.render_to_buffer(24, 0, nullptr));
        if (!rendered)
            return export_pixel_error::extract;
        // Rendered rows are padded to a multiple of 4 bytes: 5 columns take 15 bytes and a stride
        // of 16, while 4 columns take exactly 12. Each pixel is stored blue first, so its bytes
        // are reversed into RGB order.
        const std::size_t stride = std::size_t(columns) * 3 + (4 - (std::size_t(columns) * 3) % 4) % 4;
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t* in = rendered.get() + stride * std::size_t(y);
            for (int x = 0; x < columns; ++x, in += 3)
                put(std::size_t(y) * std::size_t(columns) + std::size_t(x), {in[2], in[1], in[0]});
        }
    }
    // A colour picture is written as what it now is: 8-bit RGB (a PALETTE
    // COLOR or YBR source included), so no palette or padding goes with it.
    pixels.photometric_interpretation = L"RGB";
    pixels.samples_per_pixel = 3;
    pixels.bits_allocated = pixels.bits_stored = 8;
    pixels.high_bit = 7;
    pixels.pixel_representation = 0;
    pixels.planar_configuration = planar ? L"1" : L"0";
    pixels.pixel_padding_value.clear();
    pixels.pixel_data = std::move(buffer);
    pixels.pixel_data_length = static_cast<std::uint32_t>(count * 3);
    return export_pixel_error::none;
}

// Succeeds only for a single non-null region with the spatial format and units checked here, whose
// bounds are exactly pixels 0..columns-1 by 0..rows-1; a 512 x 512 image needs max_x and max_y of
// 511. Several regions or a partial one give false, and then no spacing is written.
bool whole_image_centimetre_region(opened_image& image, image_region& out)
{
    int columns = 0, rows = 0;
    if (!image.get_size(&columns, &rows))
        return false;
    opened_image::region_list regions;
    image.get_scaled_regions(std::make_shared<own_size>(columns, rows), regions);
    if (regions.size() != 1 || !regions.front())
        return false;
    const image_region& r = *regions.front();
    if (r.spatial_format != 1 || r.units_x != 3 || r.units_y != 3 || r.min_x != 0 || r.min_y != 0 ||
        r.max_x != columns - 1 || r.max_y != rows - 1)
        return false;
    out = r;
    return true;
}

} // namespace

// Non-finite values give an empty text. Fixed notation is tried from `decimals` digits down to
// none, then scientific from 10 digits down to 1, and the first text of at most 16 characters
// wins. For 1234567890.5 with 8 decimals the fixed text has 19 characters, 6 gives 17, and 5 gives
// 16, which is returned. The result is empty when nothing fits.
std::string format_decimal_string(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    char text[64];
    for (int d = decimals; d >= 0; --d) {
        const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, d);
        if (error == std::errc() && std::size_t(end - text) <= max_ds_characters)
            return std::string(text, end);
    }
    for (int p = 10; p >= 1; --p) {
        const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, p);
        if (error == std::errc() && std::size_t(end - text) <= max_ds_characters)
            return std::string(text, end);
    }
    return {};
}

bool fill_secondary_capture_info(dicom_secondary_capture_info& info, const view_type_2D_export_series* series,
                                 opened_image& image, dicom_manager& manager)
{
    // The record is left untouched in this case.
    if (!image.get_file())
        return true;
    if (!series)
        return false;
    // Each capture gets a fresh SOP Instance UID, while the series UID and time come from the
    // series record, so every capture made with the same record shares them.
    manager.create_uid_w(3, info.sop_instance_uid);
    // Attributes are registered in table order.
    for (const auto& a : copied_attributes)
        info.add_copied_attribute(a.tag, a.vr);
    info.series_instance_uid = series->series_uid;
    info.series_date_time = series->series_time;
    info.conversion_type = L"WSD";
    info.device_id = info.device_manufacturer = info.device_model_name = L"VEMI30";
    info.device_software_versions = L"3.0.0.0";
    info.image_type = L"DERIVED\\SECONDARY";
    return true;
}

// Flags and the transfer syntax are set before the size check, so a rejected picture still leaves
// them set. Only a premultiplied 32-bit BGRA picture whose sides lie in 1..65535, the uint16 range
// of columns and rows, is accepted.
bool set_pixel_data_from_bitmap(dicom_pixel_data_info& pixels, platform::bitmap& picture)
{
    pixels.transfer_syntax = L"1.2.840.10008.1.2";
    pixels.flags = dicom_pixel_data_info::flag_photometric | dicom_pixel_data_info::flag_dimensions |
                   dicom_pixel_data_info::flag_bit_depths;
    const int columns = picture.width(), rows = picture.height();
    if (columns <= 0 || rows <= 0 || columns > 65535 || rows > 65535 ||
        picture.format() != platform::pixel_format::bgra32_premultiplied)
        return false;
    pixels.columns = static_cast<std::uint16_t>(columns);
    pixels.rows = static_cast<std::uint16_t>(rows);
    pixels.photometric_interpretation = L"RGB";
    pixels.number_of_frames = 1;
    const std::size_t bytes = std::size_t(columns) * std::size_t(rows) * 3;
    auto buffer = allocate(bytes);
    // The lock is taken only after the buffer exists, and every path after it unlocks, including
    // the one with a null bits pointer.
    if (!buffer || !picture.lock())
        return false;
    const std::uint8_t* bits = picture.bits();
    if (!bits) {
        picture.unlock();
        return false;
    }
    const int stride = picture.stride();
    // Rows are read at the picture's stride, which may exceed width*4, and written tightly at
    // width*3. Colour bytes are copied as stored, so premultiplied values are not divided by
    // alpha.
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = bits + std::ptrdiff_t(stride) * y;
        std::uint8_t* out = buffer.get() + std::size_t(y) * std::size_t(columns) * 3;
        for (int x = 0; x < columns; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    picture.unlock();
    pixels.pixel_data = std::move(buffer);
    pixels.pixel_data_length = static_cast<std::uint32_t>(bytes);
    return true;
}

// Dimensions come from the undecoded samples when present, else from the decoded frame; with
// neither, the call fails before touching pixels. The description attributes are then copied from
// the source file whichever path supplies the samples.
export_pixel_error copy_source_pixels(dicom_file& source, dicom_image* frame, native_grey_frame* native,
                                      dicom_pixel_data_info& pixels)
{
    std::int32_t columns = 0, rows = 0;
    if (native && native->samples) {
        columns = native->columns;
        rows = native->rows;
    } else if (frame) {
        frame->get_size(&columns, &rows);
    } else {
        return export_pixel_error::internal;
    }
    pixels.transfer_syntax = L"1.2.840.10008.1.2";
    pixels.flags = dicom_pixel_data_info::flag_rescale | dicom_pixel_data_info::flag_planar_configuration |
                   dicom_pixel_data_info::flag_bit_depths | dicom_pixel_data_info::flag_dimensions |
                   dicom_pixel_data_info::flag_photometric | dicom_pixel_data_info::flag_pixel_padding;
    pixels.columns = static_cast<std::uint16_t>(columns);
    pixels.rows = static_cast<std::uint16_t>(rows);
    pixels.number_of_frames = 1;
    pixels.photometric_interpretation = read_text(source, 0x00280004, L"CS");
    std::uint16_t planar = 0;
    // Planar Configuration is written only when the source has it, and only then can the colour
    // copy below produce planes.
    const bool has_planar = source.get_uint16(0x00280006, planar);
    if (has_planar)
        pixels.planar_configuration = decimal(planar);
    pixels.bits_allocated = read_number(source, 0x00280100);
    pixels.bits_stored = read_number(source, 0x00280101);
    pixels.high_bit = read_number(source, 0x00280102);
    pixels.pixel_representation = read_number(source, 0x00280103);
    pixels.samples_per_pixel = read_number(source, 0x00280002);
    std::uint16_t padding = 0;
    // With a signed pixel representation, the stored padding is reinterpreted as signed 16-bit, so
    // 0xFFFF is written as -1; unsigned, it stays 65535.
    if (source.get_uint16(0x00280120, padding))
        pixels.pixel_padding_value =
            decimal(pixels.pixel_representation ? long(std::int16_t(padding)) : long(padding));
    pixels.rescale_intercept = read_text(source, 0x00281052, L"DS");
    pixels.rescale_slope = read_text(source, 0x00281053, L"DS");
    pixels.rescale_type = read_text(source, 0x00281054, L"LO");

    // Undecoded samples are moved, not copied: native->samples is empty afterwards, and its length
    // is taken as given.
    if (native && native->samples) {
        pixels.pixel_data = std::move(native->samples);
        pixels.pixel_data_length = native->length;
        return export_pixel_error::none;
    }
    // Negative sizes count as zero, which copy_grey then rejects.
    const std::size_t count = std::size_t(std::max(columns, 0)) * std::size_t(std::max(rows, 0));
    // A palette frame goes to the colour path even when it also reports monochrome.
    if (frame->is_monochrome() && !frame->is_palette_color())
        return copy_grey(*frame, pixels, count);
    return copy_colour(*frame, pixels, columns, rows, has_planar && planar == 1);
}

// Fails without a camera, with zero width, when the camera cannot unproject, or when any world
// coordinate is infinite or NaN; in that last case `out` is already filled.
bool unproject_output_point(double x, double y, graphics::renderer& clone, double width, double height,
                            double out[3])
{
    const std::shared_ptr<graphics::camera> camera = clone.get_camera();
    graphics::point3 world;
    if (!camera || width == 0 || !camera->unproject_point(x, y, width, height, world))
        return false;
    out[0] = world.x;
    out[1] = world.y;
    out[2] = world.z;
    return std::isfinite(world.x + world.y + world.z);
}

// Spacing is each output edge's world length divided by its pixel count: for a 512-pixel-wide
// output whose top edge unprojects to 256 units, spacing_x is 0.5. Any failure returns the
// geometry built so far, so spacing may be set while has_matrix stays false, or everything may
// stay at the defaults.
view_type_2D_export_geometry derive_output_geometry(graphics::renderer& clone, int width, int height)
{
    view_type_2D_export_geometry g;
    const double w = width, h = height;
    double origin[3], right[3], down[3];
    if (!unproject_output_point(0, 0, clone, w, h, origin) || !unproject_output_point(w, 0, clone, w, h, right) ||
        !unproject_output_point(0, h, clone, w, h, down))
        return g;
    const graphics::point3 o{origin[0], origin[1], origin[2]};
    g.spacing_x = graphics::distance3d({right[0], right[1], right[2]}, o) / w;
    g.spacing_y = graphics::distance3d({down[0], down[1], down[2]}, o) / h;

    // The position is that of the first output pixel's centre.
    graphics::point3 p0, px, py;
    if (!clone.map_to_patient(w, h, 0, 0, p0) || !clone.map_to_patient(w, h, w, 0, px) ||
        !clone.map_to_patient(w, h, 0, h, py))
        return g;
    // Row and column directions run from the patient point of the top-left corner to the top-right
    // and bottom-left ones. A normalize result not above zero, NaN included, ends the call without
    // a matrix.
    graphics::point3 row{px.x - p0.x, px.y - p0.y, px.z - p0.z};
    graphics::point3 column{py.x - p0.x, py.y - p0.y, py.z - p0.z};
    if (!(graphics::normalize_vector3(row) > 0) || !(graphics::normalize_vector3(column) > 0))
        return g;
    // The scene graph unprojects a window row as GL does (height - y - 1),
    // so the centre of output pixel (0, 0) is the window point (0.5, -0.5).
    graphics::point3 first;
    if (!clone.map_to_patient(w, h, 0.5, -0.5, first))
        return g;
    // The normal is row × column, completing the frame stored in the matrix.
    const graphics::point3 normal{row.y * column.z - row.z * column.y, row.z * column.x - row.x * column.z,
                                  row.x * column.y - row.y * column.x};
    const double values[16] = {row.x,    row.y,    row.z,    0, column.x, column.y, column.z, 0,
                               normal.x, normal.y, normal.z, 0, first.x,  first.y,  first.z,  1};
    std::memcpy(g.matrix, values, sizeof values);
    g.has_matrix = true;
    return g;
}

void write_pixel_spacing(dicom_file& capture, opened_image& image, const view_type_2D_export_geometry* rendered)
{
    // A rendered picture whose spacing stayed unknown gets any Pixel Spacing already in the
    // capture removed.
    if (rendered && rendered->spacing_x == -1) {
        capture.delete_element(0x00280030);
        return;
    }
    image_region region;
    if (!whole_image_centimetre_region(image, region))
        return;
    // Both spacings are multiplied by 10 and written row spacing (y) first: a y of 0.04 and an x
    // of 0.05 give "0.40000000\0.50000000".
    const double x = rendered ? rendered->spacing_x : region.delta_x;
    const double y = rendered ? rendered->spacing_y : region.delta_y;
    const std::string value = format_decimal_string(std::fabs(y) * 10, 8) + "\\" +
                              format_decimal_string(std::fabs(x) * 10, 8);
    capture.set_raw_string(0x00280030, "DS", value, 1);
}

void write_window_level(dicom_file& capture, dicom_file& source, int shown, double centre, double width)
{
    // With nothing shown, the source's values replace the given ones; if the source has none
    // either, nothing is written. Both values keep three decimals.
    if (!shown && !read_window_center_width(source, centre, width))
        return;
    capture.set_raw_string(0x00281050, "DS", format_decimal_string(centre, 3), 1);
    capture.set_raw_string(0x00281051, "DS", format_decimal_string(width, 3), 1);
}

void write_image_orientation_position(dicom_file& source, dicom_file& capture, const double matrix[16])
{
    std::string orientation, position;
    // Both source elements must be present and non-empty; otherwise the capture keeps whatever it
    // already has.
    if (!source.get_raw_string(orientation, 0x00200037, "DS") || orientation.empty() ||
        !source.get_raw_string(position, 0x00200032, "DS") || position.empty())
        return;
    const auto join = [matrix](std::initializer_list<int> indexes) {
        std::string text;
        for (const int i : indexes) {
            if (!text.empty())
                text += '\\';
            text += format_decimal_string(matrix[i], 3);
        }
        return text;
    };
    // Indexes 0-2 and 4-6 are the row and column directions, and 12-14 the first pixel's centre,
    // each with three decimals.
    capture.set_raw_string(0x00200037, "DS", join({0, 1, 2, 4, 5, 6}), 1);
    capture.set_raw_string(0x00200032, "DS", join({12, 13, 14}), 1);
}

} // namespace vemi
