// Rendering of an image record into 24- or 32-bit rows: the grey, plane and
// picture paths.  Every table is rebuilt per call from the image's current
// state; the only heap buffers are whole-frame copies owned by the call.

#include "dicom/image/convolution_kernel.h"
#include "dicom/image/display_table.h"
#include "dicom/image/odicom_image.h"
#include "dicom/image/window_table.h"

#include "platform/bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace vemi {
namespace {

// Maps a sample width and sign to a sample kind. Widths other than 8 and 16 fall to the 32-bit
// kinds, and render_grey only calls it for 8, 16 or 32.
sample_kind kind_of(int bits, bool is_signed)
{
    if (bits == 8)
        return is_signed ? sample_kind::s8 : sample_kind::u8;
    if (bits == 16)
        return is_signed ? sample_kind::s16 : sample_kind::u16;
    return is_signed ? sample_kind::s32 : sample_kind::u32;
}

// Builds an index map from the lowest and highest sample actually in the frame, so 32-bit values
// of any range are spread over the window table.
template <typename Sample>
sample_index_map range_map(const void* source, std::size_t count)
{
    const Sample* samples = static_cast<const Sample*>(source);
    // An empty frame has no extremes for minmax_element to return, so it gets the one-value range
    // 0 ... 0.
    if (count == 0)
        return index_map_for_range(0, 0);
    const auto [low, high] = std::minmax_element(samples, samples + count);
    return index_map_for_range(*low, *high);
}

// Runs the sample kernel for the filter's size and the sample type into
// `out`; false when the type has no kernel.
bool filter_samples(const convolution_filter_preset& filter, int width, int height, const void* source,
                    sample_kind kind, std::int32_t* out)
{
    // Any size other than 5 takes the 3x3 kernel, so callers first check the size with fits.
    // 32-bit kinds fall to the default and report false, which is why render_grey skips the filter
    // for 32-bit samples.
    const bool five = filter.get_size() == 5;
    switch (kind) {
    case sample_kind::u8:
        (five ? apply_kernel_5x5_u8 : apply_kernel_3x3_u8)(filter, width, height,
                                                           static_cast<const std::uint8_t*>(source), out);
        return true;
    case sample_kind::s8:
        (five ? apply_kernel_5x5_s8 : apply_kernel_3x3_s8)(filter, width, height,
                                                           static_cast<const std::int8_t*>(source), out);
        return true;
    case sample_kind::u16:
        (five ? apply_kernel_5x5_u16 : apply_kernel_3x3_u16)(filter, width, height,
                                                             static_cast<const std::uint16_t*>(source), out);
        return true;
    case sample_kind::s16:
        (five ? apply_kernel_5x5_s16 : apply_kernel_3x3_s16)(filter, width, height,
                                                             static_cast<const std::int16_t*>(source), out);
        return true;
    default:
        return false;
    }
}

// A filter applies only when its kernel is 3 or 5 wide and the frame is at least that large in
// both directions. For example, a 5x5 kernel on a 4-pixel-wide frame is skipped and the frame is
// shown unfiltered.
bool fits(const convolution_filter_preset& filter, int width, int height)
{
    const int n = filter.get_size();
    return (n == 3 || n == 5) && width >= n && height >= n;
}

} // namespace

// Picks a path from the image's state. Grey images without a palette go through the window table.
// Everything else is treated as colour: palette images and 24- or 32-bit planes are drawn by
// render_planes, and video frames by render_picture. Colour images at any other depth leave the
// destination untouched.
void odicom_image::render_bitmap(int bits, std::int32_t invert, int width, int height, std::uint8_t* destination,
                                 std::ptrdiff_t row_length)
{
    if (is_monochrome() && !is_palette_color()) {
        render_grey(bits, invert != 0, width, height, destination, row_length);
        return;
    }
    // Palette images pass even at 8 or 16 bits, since expand_palette turns them into three 8-bit
    // planes before drawing.
    if (!is_palette_color()) {
        const std::int32_t bits_per_pixel = get_bits_per_pixel();
        if (bits_per_pixel != 24 && bits_per_pixel != 32)
            return;
    }
    const auto opacity = get_opacity_table();
    const auto lut = get_color_lut();
    double centre = 0.0;
    double window_width = 0.0;
    const bool has_window = get_color_window(&centre, &window_width) != 0;
    std::uint8_t display[256];
    // For colour the window works on 8-bit channel values through a 256-entry table. The caller's
    // invert is applied here, where the grey path would combine it with the image's own inversion.
    build_display_table(display, has_window, centre, window_width, invert != 0);
    colour_tables tables;
    make_colour_tables(tables, opacity.get(), lut.get(), display);
    if (is_video_frame() != 0)
        render_picture(bits, width, height, destination, row_length, tables);
    else
        render_planes(bits, width, height, destination, row_length, tables);
}

// Draws one grey frame. The source is an overlaid copy if any overlay is burnt in, else the
// decoded samples. It may be replaced by filter results, then mapped through a window table built
// from the current window, rescale, modality LUT and VOI settings.
void odicom_image::render_grey(int bits, bool invert, int width, int height, std::uint8_t* destination,
                               std::ptrdiff_t row_length)
{
    std::uint32_t length = 0;
    // Null when no overlay is active. The call still sets length to the size of the decoded
    // samples, which the fallback on the next line sets again.
    std::unique_ptr<std::uint8_t[]> overlaid = get_overlaid_pixels(&length);
    const void* source = overlaid ? overlaid.get() : get_pixel_data(&length);
    std::int32_t is_signed = 0;
    int sample_bits = get_pixel_format(is_signed);
    if (source == nullptr || (sample_bits != 8 && sample_bits != 16 && sample_bits != 32))
        return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The buffer must hold width x height samples of the reported width. For example, 512 x 512
    // 16-bit samples need 524,288 bytes; anything shorter leaves the destination untouched.
    if (static_cast<std::size_t>(length) < count * static_cast<std::size_t>(sample_bits / 8))
        return;
    sample_kind kind = kind_of(sample_bits, is_signed != 0);

    std::vector<std::int32_t> filtered;
    // The filter reads 8- or 16-bit samples and writes 32-bit results, so afterwards the frame is
    // handled as signed 32-bit.
    if (const auto filter = get_convolution_filter();
        filter && sample_bits != 32 && fits(*filter, width, height)) {
        filtered.resize(count);
        filter_samples(*filter, width, height, source, kind, filtered.data());
        // The overlaid copy has served as the filter's input and is no longer read once source
        // points at the results.
        overlaid.reset();
        source = filtered.data();
        sample_bits = 32;
        kind = sample_kind::s32;
    }

    // 8- and 16-bit samples index the table by type; 32-bit samples (filter
    // results included) by the frame's own range, so values past the 16-bit
    // range keep their grey instead of all landing on the last entry.
    sample_index_map map;
    if (kind == sample_kind::s32)
        map = range_map<std::int32_t>(source, count);
    else if (kind == sample_kind::u32)
        map = range_map<std::uint32_t>(source, count);
    else
        map = index_map_for_type(sample_bits, is_signed != 0);

    window_table_input input;
    double centre = 0.0;
    double window_width = 1.0;
    // The defaults 0 and 1 stay in place when no window is set, and has_window then tells the
    // table builder to ignore them.
    input.has_window = get_color_window(&centre, &window_width) != 0;
    input.centre = centre;
    input.width = window_width;
    input.has_range = get_min_max(input.min_value, input.max_value, true);
    get_rescale(input.rescale_slope, input.rescale_intercept);
    input.voi_lut_function = get_voi_lut_function();
    if (!m_modality_lut.empty())
        input.modality_lut = &m_modality_lut;
    // The VOI LUT is passed only while the window shown is still the file's own (see
    // shows_voi_lut); a window set by the user replaces it.
    if (shows_voi_lut())
        input.voi_lut = &m_voi_lut;

    std::array<std::uint8_t, window_table_size> table;
    // The image's own inversion, such as MONOCHROME1, and the caller's request cancel out. When
    // both are set the frame is drawn uninverted.
    build_window_table(table.data(), map, (m_invert != 0) != invert, input);

    const auto opacity = get_opacity_table();
    const auto lut = get_color_lut();
    colour_tables tables;
    make_colour_tables(tables, opacity.get(), lut.get());
    write_grey_rows(bits, destination, row_length, width, height, source, kind, table.data(), map, tables);
}

// Gathers three 8-bit planes and optionally filters them into a whole-frame copy, then writes them
// through the colour tables. Palette images are expanded into an owned copy first.
void odicom_image::render_planes(int bits, int width, int height, std::uint8_t* destination,
                                 std::ptrdiff_t row_length, const colour_tables& tables)
{
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> owned;
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    if (is_palette_color()) {
        owned.resize(3 * count);
        expand_palette(owned.data(), owned.data() + count, owned.data() + 2 * count);
        for (int p = 0; p < 3; ++p)
            planes[p] = owned.data() + static_cast<std::size_t>(p) * count;
    }
    else {
        std::uint32_t length = 0;
        const void* data = get_pixel_data(&length);
        std::int32_t is_signed = 0;
        if (data == nullptr || get_pixel_format(is_signed) != 8 || length < 3 * count)
            return;
        // For colour data the pixel pointer is read as three pointers, one per 8-bit plane. Only
        // the pointers are copied, not the samples.
        const auto* pointers = static_cast<const std::uint8_t* const*>(data);
        std::copy(pointers, pointers + 3, planes);
    }

    std::vector<std::uint8_t> filtered;
    // Filtered planes go to a separate buffer, so the decoded planes are never changed and the
    // next render starts again from the same samples.
    if (const auto filter = get_convolution_filter(); filter && fits(*filter, width, height)) {
        filtered.resize(3 * count);
        std::uint8_t* out[3] = {filtered.data(), filtered.data() + count, filtered.data() + 2 * count};
        (filter->get_size() == 5 ? apply_kernel_5x5_planes : apply_kernel_3x3_planes)(*filter, width, height,
                                                                                      planes, out);
        std::copy(out, out + 3, planes);
    }
    write_plane_rows(bits, destination, row_length, width, height, planes, tables);
}

// Draws the video picture. It must be 24-bit BGR and at least as large as the requested area, else
// nothing is written.
void odicom_image::render_picture(int bits, int width, int height, std::uint8_t* destination,
                                  std::ptrdiff_t row_length, const colour_tables& tables)
{
    if (!m_video_picture || m_video_picture->format() != platform::pixel_format::bgr24 ||
        m_video_picture->width() < width || m_video_picture->height() < height || !m_video_picture->lock())
        return;
    const std::uint8_t* source = m_video_picture->bits();
    const std::ptrdiff_t stride = m_video_picture->stride();
    std::vector<std::uint8_t> filtered;
    if (const auto filter = get_convolution_filter(); filter && fits(*filter, width, height)) {
        // The filtered copy keeps the picture's stride so write_picture_rows can read it with the
        // same row step as the original. Zero-filling also covers the padding bytes past each row.
        filtered.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
        (filter->get_size() == 5 ? apply_kernel_5x5_rgb24 : apply_kernel_3x3_rgb24)(
            *filter, static_cast<int>(stride), width, height, source, filtered.data());
        source = filtered.data();
    }
    write_picture_rows(bits, destination, row_length, width, height, source, stride, tables);
    // The picture is unlocked only on the path that locked it; the early return above happens
    // before or at a failed lock.
    m_video_picture->unlock();
}

// Turns 8- or 16-bit palette indices into red, green and blue 8-bit planes, one lookup table per
// colour. Each plane must hold width x height bytes.
void odicom_image::expand_palette(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue)
{
    // The getters called below lock m_mutex again, so the lock must be re-entrant for one thread.
    std::lock_guard lock(m_mutex);
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t length = 0;
    std::int32_t is_signed = 0;
    const void* data = get_pixel_data(&length);
    const int bits = get_pixel_format(is_signed);
    if (!get_size(&width, &height) || width <= 0 || height <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::uint8_t* planes[3] = {red, green, blue};
    // Samples wider than 16 bits never come with a palette; such a frame
    // shows black rather than reading past its tables.
    if (data == nullptr || (bits != 8 && bits != 16) || length < count * static_cast<std::size_t>(bits / 8)) {
        for (auto* plane : planes)
            std::memset(plane, 0, count);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        const palette_table& table = m_palettes[static_cast<std::size_t>(k)];
        // A 16-bit table stores two bytes per entry. Entries 0 means 65,536, and the count is then
        // cut to what is stored, so a short table never reads past its data.
        const std::size_t stored = table.bits == 16 ? table.data.size() / 2 : table.data.size();
        std::size_t entries = table.entries == 0 ? 65536 : static_cast<std::size_t>(table.entries);
        entries = std::min(entries, stored);
        if (entries == 0) {
            std::memset(planes[k], 0, count);
            continue;
        }
        // One byte per possible sample value, then one lookup per pixel.  A
        // sample shows entry (sample - first mapped value), limited to the
        // table.
        const std::size_t values = bits == 8 ? 256 : 65536;
        std::vector<std::uint8_t> bytes(values);
        for (std::size_t v = 0; v < values; ++v) {
            // Signed samples are ordered from most negative: v = 0 is -128 for 8 bits or -32768
            // for 16 bits. This matches the sign-bit flip applied to samples below.
            const long long sample = is_signed != 0 ? static_cast<long long>(v) - static_cast<long long>(values / 2)
                                                    : static_cast<long long>(v);
            const long long offset = sample - table.first_mapped;
            // With first_mapped 100, an unsigned sample 150 takes entry 50, and a sample 90 takes
            // entry 0. A sample past the table takes the last entry.
            const std::size_t index =
                offset <= 0 ? 0 : std::min(static_cast<std::size_t>(offset), entries - 1);
            // 16-bit entries are scaled down to 8 bits. For example, 32768 x 255 / 65535 gives
            // 127.
            bytes[v] = table.bits == 16 ? static_cast<std::uint8_t>(table.word(index) * 255u / 65535u)
                                        : table.data[index];
        }
        std::uint8_t* out = planes[k];
        if (bits == 8) {
            const auto* samples = static_cast<const std::uint8_t*>(data);
            // Flipping the sign bit turns a signed byte into its slot: -1 (0xFF) becomes 0x7F =
            // 127, which holds sample 127 - 128 = -1.
            const std::uint8_t flip = is_signed != 0 ? 0x80 : 0;
            for (std::size_t i = 0; i < count; ++i)
                out[i] = bytes[static_cast<std::uint8_t>(samples[i] ^ flip)];
        }
        else {
            const auto* samples = static_cast<const std::uint16_t*>(data);
            const std::uint16_t flip = is_signed != 0 ? 0x8000 : 0;
            for (std::size_t i = 0; i < count; ++i)
                out[i] = bytes[static_cast<std::uint16_t>(samples[i] ^ flip)];
        }
    }
}

} // namespace vemi
