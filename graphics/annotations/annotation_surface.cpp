/*
 * Measures a region annotation on the current frame of its image and draws its fill and label.
 * compute_statistics reads the frame through read_frame, turns the bounds from get_bounds into a
 * pixel box with box_of, draws the region's mask with make_mask (through draw_mask), counts the
 * samples under it with the count_samples instance picked by counter_for, and stores the rescaled
 * results in a record cached per renderer and per frame. prepare fills that cache and rebuilds
 * each renderer's fill picture before render and render_fill draw. The label is drawn from
 * build_label_texts and dragged through begin_edit, the pointer handlers and end_edit, which share
 * label_offset, saved_label_offset, dragging_label and press_point. In this file get_bounds,
 * draw_mask, get_area and get_center return 0, so a surface without its own versions measures and
 * fills nothing.
 */
#include "graphics/annotations/annotation_surface.h"

#include "graphics/annotations/annotation_creation_steps.h"
#include "graphics/annotations/annotation_export.h"

#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/lookup_table.h"
#include "entities/opened_image.h"
#include "graphics/annotation_line_element.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_image.h"
#include "graphics/driver_text.h"
#include "graphics/image.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"
#include "graphics/text_block.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

namespace vemi::graphics {

namespace {

// The samples of a frame as the statistics and the fill read them.
struct frame_samples
{
    // Row 0 of the buffer is the frame's top row: the box's bottom-up rows are turned round
    // (height - row - 1) before they index it.
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    // 1, 2 or 4 bytes a sample; 0 when the frame has no grey samples to
    // read (palette or colour frames).
    int sample_bytes = 0;
    bool is_signed = false;
    // A stored value v reads as v * slope + intercept; 1 and 0 when the frame gives no rescale.
    double slope = 1.0;
    double intercept = 0.0;
    // The modality values of a frame with a Modality LUT Sequence, which
    // `bytes` then points into (slope 1, intercept 0).
    std::vector<std::uint16_t> through_lut;
};

enum class frame_read
{
    // Samples were read and the box can be counted.
    ok,
    no_samples, // palette or colour: measured as a whole, nothing read
    failed,     // no buffer, a buffer too short for the frame, no size, slope 0
};

// Sample i of a buffer of `bytes`-wide samples.
inline std::int64_t sample_at(const std::uint8_t* p, std::size_t i, int bytes, bool is_signed)
{
    // Samples are read in the machine's byte order through memcpy, which also needs no alignment;
    // any width other than 1 or 2 is read as 4. For example the two bytes FF FF read as -1 when
    // signed and 65535 when not.
    switch (bytes) {
    case 1:
        return is_signed ? std::int64_t(std::int8_t(p[i])) : std::int64_t(p[i]);
    case 2: {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return is_signed ? std::int64_t(std::int16_t(v)) : std::int64_t(v);
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        return is_signed ? std::int64_t(std::int32_t(v)) : std::int64_t(v);
    }
    }
}

// Fills `out` step by step and stops at the first check that fails; `out` is only fully usable on
// ok, though its width and height may already be set.
frame_read read_frame(dicom_image& data, frame_samples& out)
{
    // Palette and non-monochrome frames have no single grey sample to count.
    if (data.is_palette_color() || !data.is_monochrome())
        return frame_read::no_samples;
    std::int32_t is_signed = 0;
    const std::int32_t format = data.get_pixel_format(is_signed);
    const std::int32_t bits = data.get_bits_per_pixel();
    // One grey sample a pixel, as wide as the decoded format says (32-bit
    // samples are read whole); a frame of more bits a pixel than its
    // samples hold is a colour frame.
    if (bits > 8 && format <= 8)
        return frame_read::no_samples;
    // The sample width follows the decoded format's bits: a format of 12 bits gives 2 bytes, one
    // of 24 or 32 bits gives 4.
    if (format > 16)
        out.sample_bytes = 4;
    else if (format > 8)
        out.sample_bytes = 2;
    else
        out.sample_bytes = 1;
    out.is_signed = is_signed != 0;
    std::uint32_t length = 0;
    // The length is in bytes and is checked against the size below before any sample is read.
    out.bytes = static_cast<const std::uint8_t*>(data.get_pixel_data(&length));
    if (!out.bytes)
        return frame_read::failed;
    // A frame without a rescale is read as stored values.
    if (!data.get_rescale(out.slope, out.intercept)) {
        out.slope = 1.0;
        out.intercept = 0.0;
    }
    // Checked after the fallback, so only a rescale the frame reports as 0 or not finite fails.
    if (out.slope == 0.0 || !std::isfinite(out.slope) || !std::isfinite(out.intercept))
        return frame_read::failed;
    std::int32_t w = 0;
    std::int32_t h = 0;
    // A frame of no width or height cannot be boxed or counted.
    if (!data.get_size(&w, &h) || w < 1 || h < 1)
        return frame_read::failed;
    out.width = w;
    out.height = h;
    // A buffer shorter than the frame cannot be read.
    if (std::uint64_t(length) < std::uint64_t(w) * std::uint64_t(h) * std::uint64_t(out.sample_bytes))
        return frame_read::failed;
    // A Modality LUT Sequence replaces the rescale: the statistics and the
    // thresholds read the table's outputs, as the frame is drawn.
    if (const lookup_table* modality = data.get_modality_lut()) {
        // Every sample of the frame goes through the table once; a 512 x 512 frame makes 262144
        // lookups whatever the region's size.
        const std::size_t count = std::size_t(w) * std::size_t(h);
        out.through_lut.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out.through_lut[i] = modality->at(double(sample_at(out.bytes, i, out.sample_bytes, out.is_signed)));
        // From here `bytes` points into this object's own through_lut, so `out` must stay where it
        // is while it is read: a copy would still point into this vector.
        out.bytes = reinterpret_cast<const std::uint8_t*>(out.through_lut.data());
        // The table's outputs are kept as unsigned 16-bit values, so the rest of the code reads
        // them as two-byte unsigned samples with no rescale.
        out.sample_bytes = 2;
        out.is_signed = false;
        out.slope = 1.0;
        out.intercept = 0.0;
    }
    return frame_read::ok;
}

// The pixel box of a region: columns c0 .. c1, bottom-up rows b0 .. b1 of
// a W x H frame, from its clamped bounds.
struct pixel_box
{
    // Columns c0 .. c1 and rows b0 .. b1 are inclusive and, after box_of, each lies within 0 ..
    // size - 1.
    int c0 = 0;
    int c1 = 0;
    int b0 = 0;
    int b1 = 0;
    // Set when the bounds lie wholly off the frame; clamping alone would collapse such bounds onto
    // the border pixels.
    bool outside = false;
    // The clamped lower bounds in frame space, kept so the fill picture can be placed again.
    double x_min = 0;
    double y_min = 0;
    // Inclusive counts: a box with c0 == c1 is one column wide.
    int width() const { return c1 - c0 + 1; }
    int height() const { return b1 - b0 + 1; }
    // The box holds pixels of the frame.
    bool on_frame(int w, int h) const { return !outside && c0 < w && c1 >= 0 && b0 < h && b1 >= 0; }
};

// Maps a frame coordinate in -0.5 .. 0.5 to a pixel index: with size 512, -0.5 gives 0, 0 gives
// 256 and 0.4999 gives 511, while 0.5 itself would give 512 and is pinned to 511.
int pixel_index(double v, int size)
{
    return v == 0.5 ? size - 1 : int(std::floor((v + 0.5) * size));
}

// 0 when the bounds are missing or not numbers.
int box_of(annotation_surface& s, int w, int h, pixel_box& out)
{
    double x_min = 0;
    double x_max = 0;
    double y_min = 0;
    double y_max = 0;
    // The bounds come from get_bounds in frame space, where each axis spans -0.5 .. 0.5.
    if (!s.get_bounds(x_min, x_max, y_min, y_max))
        return 0;
    if (!std::isfinite(x_min) || !std::isfinite(x_max) || !std::isfinite(y_min) || !std::isfinite(y_max))
        return 0;
    // Tested before clamping: bounds 0.6 .. 0.8 would both clamp to 0.5 and give the border column
    // w - 1, which the region does not cover.
    out.outside = x_min > 0.5 || x_max < -0.5 || y_min > 0.5 || y_max < -0.5;
    x_min = std::clamp(x_min, -0.5, 0.5);
    x_max = std::clamp(x_max, -0.5, 0.5);
    y_min = std::clamp(y_min, -0.5, 0.5);
    y_max = std::clamp(y_max, -0.5, 0.5);
    out.x_min = x_min;
    out.y_min = y_min;
    out.c0 = pixel_index(x_min, w);
    out.c1 = pixel_index(x_max, w);
    out.b0 = pixel_index(y_min, h);
    out.b1 = pixel_index(y_max, h);
    return 1;
}

// The region drawn white on black into a bitmap of the box's size and
// locked; empty when it cannot be made, drawn or locked.  Only the blue byte
// of a pixel is read (0 outside the region).  An empty bitmap comes with
// every byte 0, black in the byte read, so it is drawn on as it comes: a
// fill in opaque black first wrote every byte of a mask a second time, as
// much as reading the region's samples costs.
std::shared_ptr<bitmap> make_mask(annotation_surface& s, const std::shared_ptr<renderer>& r, const pixel_box& box,
                                  int h)
{
    // The format check makes every mask pixel four bytes wide, which the m[4 * j] reads of the
    // counters depend on.
    std::shared_ptr<bitmap> mask = create_empty_bitmap(box.width(), box.height(), 1);
    if (!mask || mask->get_format() != bitmap_format_argb32_premultiplied || !mask->begin_drawing())
        return nullptr;
    // The kind draws with the box's left column and its top row counted from the top: with a
    // height of 512 and b1 = 300 that row is 211.
    const int drawn = s.draw_mask(r, *mask, box.c0, h - box.b1 - 1);
    // Drawing is ended before the result is checked, so a failed draw never leaves the bitmap in
    // drawing.
    mask->end_drawing();
    if (!drawn || !mask->lock())
        return nullptr;
    // A mask without bits is unlocked before it is dropped; a mask that is returned stays locked,
    // and each caller unlocks it after reading.
    if (!mask->get_bits()) {
        mask->unlock();
        return nullptr;
    }
    return mask;
}

// The thresholds as a test of one stored value: v s + i against the limits
// (the limits are rescaled values; comparing rescaled values keeps their
// meaning for a negative slope).
struct threshold_test
{
    // With slope -1, intercept 100 and a minimum of 20, a stored 90 reads as 10 and fails, while a
    // stored 70 reads as 30 and passes.
    bool use_min = false;
    bool use_max = false;
    double min = 0;
    double max = 0;
    double slope = 1;
    double intercept = 0;
    bool any() const { return use_min || use_max; }
    bool passes(std::int64_t v) const
    {
        const double value = double(v) * slope + intercept;
        return !(use_min && value < min) && !(use_max && value > max);
    }
};

// A table of the test for every value of one- and two-byte samples.
std::vector<std::uint8_t> threshold_table(const threshold_test& t, const frame_samples& f)
{
    // Empty when no limit is on, or for four-byte samples, whose 2^32 entries are not tabled:
    // those are tested one by one.
    std::vector<std::uint8_t> table;
    if (!t.any() || f.sample_bytes > 2)
        return table;
    // 256 entries for one-byte samples, 65536 for two-byte ones, indexed by the sample's raw bit
    // pattern.
    const std::int64_t count = std::int64_t(1) << (8 * f.sample_bytes);
    table.resize(std::size_t(count));
    for (std::int64_t u = 0; u < count; ++u) {
        std::int64_t v = u;
        // The upper half of the patterns are negative signed samples: one signed byte of pattern
        // 200 is tested as -56.
        if (f.is_signed && u >= count / 2)
            v = u - count;
        table[std::size_t(u)] = t.passes(v) ? 1 : 0;
    }
    return table;
}

// The totals of the counted samples in stored values; compute_statistics rescales them afterwards.
struct accumulator
{
    std::uint64_t count = 0;
    // 128 bits so that sums and sums of squares of four-byte samples cannot overflow: one square
    // can reach about 2^64.
    __int128 sum = 0;
    unsigned __int128 sum_of_squares = 0;
    // The extremes start at the opposite ends, so the first sample sets both; with a count of 0
    // they stay there and are not read.
    std::int64_t min = std::numeric_limits<std::int64_t>::max();
    std::int64_t max = std::numeric_limits<std::int64_t>::min();

    void add(std::int64_t v)
    {
        ++count;
        sum += v;
        // The square of the magnitude equals the square of the sample and is summed unsigned, as
        // it is never negative.
        const unsigned __int128 m = v < 0 ? (unsigned __int128)(-(__int128)v) : (unsigned __int128)v;
        sum_of_squares += m * m;
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

// The mask's pixels are looked at this many at a time where they are all
// set or all clear (a count over a fixed number of pixels is vector work).
constexpr int block = 16;

// The number of set pixels among `block` consecutive mask pixels, four bytes apart; callers only
// call it with at least `block` pixels left in the row.
int set_in_block(const std::uint8_t* m)
{
    int set = 0;
    for (int t = 0; t < block; ++t)
        set += m[4 * t] != 0 ? 1 : 0;
    return set;
}

// Counts the box's samples under the mask's set pixels.  Samples of one or
// two bytes are summed per row in 64 bits (a row's squares stay below 2^63)
// and each row is then added to the 128-bit totals.
template <int Bytes, bool Signed>
void count_samples(const frame_samples& f, const pixel_box& box, const std::uint8_t* mask_bits, int stride,
                   const threshold_test& test, const std::vector<std::uint8_t>& table, accumulator& a)
{
    // The box's top row counted from the frame's top, the row the mask's first row lies on.
    const int top = f.height - box.b1 - 1;
    const int columns = box.width();
    const bool filtered = test.any();
    for (int k = 0; k < box.height(); ++k) {
        const std::uint8_t* m = mask_bits + std::ptrdiff_t(k) * stride;
        // Index of the box's first sample on row k.
        const std::size_t base = std::size_t(top + k) * std::size_t(f.width) + std::size_t(box.c0);
        std::uint64_t count = 0;
        std::int64_t sum = 0;
        std::uint64_t squares = 0;
        std::int64_t low = std::numeric_limits<std::int64_t>::max();
        std::int64_t high = std::numeric_limits<std::int64_t>::min();
        if constexpr (Bytes <= 2) {
            if (!filtered) {
                // Without thresholds the row is taken as runs of the mask's
                // set pixels, each summed with no test a sample: the compiler
                // makes vector work of the run's sums, which cost three
                // times the reading of the samples when each sample was
                // tested against the mask.
                for (int j = 0; j < columns;) {
                    // The row is walked as clear stretch, then set run: with 40 columns, 0 .. 19
                    // clear and 20 .. 39 set, the block at 0 is skipped whole, 16 .. 19 one by
                    // one, the block 20 .. 35 is taken whole and 36 .. 39 one by one, giving one
                    // run of 20.
                    while (j + block <= columns && set_in_block(m + 4 * j) == 0)
                        j += block;
                    while (j < columns && m[4 * j] == 0)
                        ++j;
                    // After the clear pixels are skipped, j is either the row's end or a set
                    // pixel, so every pass either ends the row or takes a run of at least one
                    // pixel.
                    int end = j;
                    while (end + block <= columns && set_in_block(m + 4 * end) == block)
                        end += block;
                    while (end < columns && m[4 * end] != 0)
                        ++end;
                    // In 32 bits where they fit: a sample of two bytes and
                    // its square (below 2^32) are.  The run's least and
                    // greatest in the samples' own type, whose minima the
                    // processor takes many at a time.
                    using lane = std::conditional_t<Bytes == 1, std::conditional_t<Signed, std::int8_t, std::uint8_t>,
                                                    std::conditional_t<Signed, std::int16_t, std::uint16_t>>;
                    // Each run's extremes start at the ends of the sample type and are only merged
                    // into the row's when the run is not empty.
                    lane run_low = std::numeric_limits<lane>::max();
                    lane run_high = std::numeric_limits<lane>::min();
                    for (int x = j; x < end; ++x) {
                        const auto v = std::int32_t(sample_at(f.bytes, base + std::size_t(x), Bytes, Signed));
                        sum += v;
                        // For a negative sample the wrapped 32-bit product still equals its
                        // square, since every square of a two-byte sample is below 2^32.
                        squares += std::uint32_t(v) * std::uint32_t(v);
                        run_low = std::min(run_low, lane(v));
                        run_high = std::max(run_high, lane(v));
                    }
                    if (end > j) {
                        low = std::min<std::int64_t>(low, run_low);
                        high = std::max<std::int64_t>(high, run_high);
                    }
                    count += std::uint64_t(end - j);
                    j = end;
                }
            }
        }
        // The sample-by-sample path: it runs for four-byte samples, or when a limit is on;
        // otherwise the runs above have already counted the row.
        for (int j = 0; (Bytes > 2 || filtered) && j < columns; ++j) {
            if (m[4 * j] == 0)
                continue;
            const std::int64_t v = sample_at(f.bytes, base + std::size_t(j), Bytes, Signed);
            if (filtered) {
                if (!table.empty()) {
                    // Casting back to the sample's unsigned width undoes the sign extension: a
                    // signed two-byte -1 looks up entry 65535.
                    if (!table[Bytes == 1 ? std::size_t(std::uint8_t(v)) : std::size_t(std::uint16_t(v))])
                        continue;
                } else if (!test.passes(v)) {
                    continue;
                }
            }
            if constexpr (Bytes <= 2) {
                ++count;
                sum += v;
                squares += std::uint64_t(v * v);
                low = std::min(low, v);
                high = std::max(high, v);
            } else {
                // Four-byte samples go straight into the 128-bit totals, as their row sums could
                // overflow 64 bits.
                a.add(v);
            }
        }
        if constexpr (Bytes <= 2) {
            // Row totals are merged once a row; a row with no counted sample leaves low and high
            // at their starting ends, which change nothing here.
            a.count += count;
            a.sum += sum;
            a.sum_of_squares += squares;
            a.min = std::min(a.min, low);
            a.max = std::max(a.max, high);
        }
    }
}

using counter = void (*)(const frame_samples&, const pixel_box&, const std::uint8_t*, int, const threshold_test&,
                         const std::vector<std::uint8_t>&, accumulator&);

// The instance for the frame's width and sign; any width other than 1 or 2 is counted as 4 bytes.
counter counter_for(const frame_samples& f)
{
    switch (f.sample_bytes) {
    case 1:
        return f.is_signed ? count_samples<1, true> : count_samples<1, false>;
    case 2:
        return f.is_signed ? count_samples<2, true> : count_samples<2, false>;
    default:
        return f.is_signed ? count_samples<4, true> : count_samples<4, false>;
    }
}

// (n sum_sq - sum^2) / n^2 without cancellation: exact in 128 bits while it
// fits, else in long double.
double population_variance(const accumulator& a)
{
    // Needs a count above 0 (it divides by n); compute_statistics only calls it then.
    const unsigned __int128 n = a.count;
    const unsigned __int128 sum_abs = a.sum < 0 ? (unsigned __int128)(-a.sum) : (unsigned __int128)a.sum;
    const unsigned __int128 limit = ~(unsigned __int128)0;
    // The checks make sure n * sum_sq and sum^2 both fit; n * sum_sq is never below sum^2, so the
    // difference cannot wrap. For samples 1, 2 and 3: 3 * 14 - 36 = 6, and 6 / 9 gives 0.667.
    if (a.sum_of_squares <= limit / n && sum_abs <= limit / (sum_abs ? sum_abs : 1)) {
        const unsigned __int128 d = n * a.sum_of_squares - sum_abs * sum_abs;
        return double((long double)d / ((long double)a.count * (long double)a.count));
    }
    // Used only when the exact products overflow; the result is kept at 0 or above against
    // rounding.
    const long double mean = (long double)a.sum / (long double)a.count;
    const long double v = (long double)a.sum_of_squares / (long double)a.count - mean * mean;
    return double(std::max(v, 0.0L));
}

// Formats into 160 characters, cutting longer text, and widens each byte to one wide character,
// which keeps the ASCII text of these formats as it is; formats with one conversion ignore the
// second value.
std::wstring printf_wide(const char* format, double a, double b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return std::wstring(text, text + std::strlen(text));
}

// Empty when there is no image or its current frame gives no data.
std::shared_ptr<dicom_image> current_frame(const std::shared_ptr<image>& i)
{
    std::shared_ptr<dicom_image> data;
    if (i)
        i->get_frame_data(i->get_current_frame(), data, nullptr);
    return data;
}

} // namespace

annotation_surface_info::~annotation_surface_info() = default;

// The label's items come from the viewer preference "ROI" when it reads as an integer; otherwise
// label_items keeps its initial value.
annotation_surface::annotation_surface(const std::shared_ptr<annotation_type>& type,
                                       const std::wstring& support_set_name, const std::wstring& name)
    : annotation(type, support_set_name, name)
{
    if (const auto p = get_viewer_preference(L"ROI")) {
        int error = 0;
        const std::int32_t items = p->get_int(error);
        if (!error)
            label_items = items;
    }
}

annotation_surface::~annotation_surface() = default;

// ---- item slots ----

int annotation_surface::copy_from(const std::shared_ptr<item>& source)
{
    // The base values are always copied; the surface's own only when the source is a surface too.
    // The statistics cache and the fill pictures are not copied here.
    annotation::copy_from(source);
    if (const auto other = std::dynamic_pointer_cast<annotation_surface>(source)) {
        fill = other->fill;
        min_threshold_enabled = other->min_threshold_enabled;
        max_threshold_enabled = other->max_threshold_enabled;
        min_threshold = other->min_threshold;
        max_threshold = other->max_threshold;
        label_items = other->label_items;
        label_offset = other->label_offset;
    }
    return 1;
}

int annotation_surface::equals(const std::shared_ptr<item>& other)
{
    if (!annotation::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<annotation_surface>(other);
    // 1 only when the base values are equal and the other item is a surface with the same fill,
    // limits, label items and label offset.
    return o && fill == o->fill && min_threshold_enabled == o->min_threshold_enabled &&
                   max_threshold_enabled == o->max_threshold_enabled && min_threshold == o->min_threshold &&
                   max_threshold == o->max_threshold && label_items == o->label_items &&
                   label_offset.x == o->label_offset.x && label_offset.y == o->label_offset.y
               ? 1
               : 0;
}

int annotation_surface::write(core::blob& b, int value, indexed_item_list* items)
{
    // The fields follow the base's record in the order read expects: three flag bytes, the two
    // limits, the label items, then the offset's x and y.
    annotation::write(b, value, items);
    write_record_byte(b, fill ? 1 : 0);
    write_record_byte(b, min_threshold_enabled ? 1 : 0);
    write_record_byte(b, max_threshold_enabled ? 1 : 0);
    b.write_double(min_threshold);
    b.write_double(max_threshold);
    b.write_int32(label_items);
    b.write_double(label_offset.x);
    b.write_double(label_offset.y);
    return 1;
}

int annotation_surface::read(core::blob& b, int value, indexed_item_list* items)
{
    // A record refused by the base stays refused even when every value here reads well.
    int ok = annotation::read(b, value, items);
    int error = 0;
    int* flags[] = {&fill, &min_threshold_enabled, &max_threshold_enabled};
    // A flag byte above 1 refuses the record but reading goes on, so the later fields are still
    // read from their places; a read error stops at once with 0.
    for (int* flag : flags) {
        const std::uint8_t v = read_record_byte(b, error);
        if (error)
            return 0;
        if (v > 1)
            ok = 0;
        else
            *flag = v;
    }
    const double low = b.read_double(error);
    const double high = b.read_double(error);
    const std::int32_t parts = b.read_int32(error);
    const double offset_x = b.read_double(error);
    const double offset_y = b.read_double(error);
    // One error check covers all five reads.
    if (error)
        return 0;
    // Limits and offsets that are not numbers would measure and place
    // nothing sensible: the record is refused and they are kept.
    if (std::isfinite(low) && std::isfinite(high)) {
        min_threshold = low;
        max_threshold = high;
    } else {
        ok = 0;
    }
    // The label items are taken as read, with no check.
    label_items = parts;
    if (std::isfinite(offset_x) && std::isfinite(offset_y)) {
        label_offset = {offset_x, offset_y};
    } else {
        ok = 0;
    }
    return ok;
}

void annotation_surface::release_resources(const std::shared_ptr<renderer>& r, int what, int recursive)
{
    // Kinds 0 and 2 of release drop every renderer's fill picture; prepare makes new ones when the
    // fill is shown.
    if (what == 0 || what == 2)
        fill_overlays.clear();
    annotation::release_resources(r, what, recursive);
}

// ---- statistics ----

std::shared_ptr<annotation_surface_info> annotation_surface::compute_statistics(const renderer_ptr& r)
{
    // The record of the current frame for renderer r; null when nothing can be measured yet, and
    // the record left invalid when the frame has no grey samples.
    if (!r)
        return nullptr;
    const std::shared_ptr<image> picture = find_image_in(r);
    if (!picture || !picture->get_opened_image())
        return nullptr;
    const std::shared_ptr<image_region> region = get_calibration_region(r);
    const std::shared_ptr<dicom_image> data = current_frame(picture);
    const int frames = picture->get_frame_count();
    // Frames beyond surface_max_frames are refused, as a record is kept for each frame.
    if (!data || frames < 1 || frames > surface_max_frames)
        return nullptr;

    statistics_cache_entry* entry = nullptr;
    // Looking for r's entry, the walk also drops entries whose renderer is gone.
    for (auto it = statistics_cache.begin(); it != statistics_cache.end();) {
        const renderer_ptr owner = it->owner.lock();
        if (!owner) {
            it = statistics_cache.erase(it);
            continue;
        }
        if (owner == r) {
            entry = &*it;
            break;
        }
        ++it;
    }
    // A renderer seen for the first time gets its own entry, so each view keeps its own records.
    if (!entry) {
        statistics_cache.push_back({});
        entry = &statistics_cache.back();
        entry->owner = r;
    }
    // A change in the frame count drops every record and makes one empty record a frame.
    if (entry->frame_count != frames) {
        entry->frame_count = frames;
        entry->records.clear();
        for (int i = 0; i < frames; ++i)
            entry->records.push_back(std::make_shared<annotation_surface_info>());
    }
    const int frame = picture->get_current_frame();
    if (frame < 0 || frame >= frames)
        return nullptr;
    const std::shared_ptr<annotation_surface_info> record = entry->records[std::size_t(frame)];
    // A valid record is returned without counting again; invalidate_statistics clears valid to
    // force a new count.
    if (record->valid)
        return record;

    frame_samples f;
    const frame_read how = read_frame(*data, f);
    if (how == frame_read::no_samples)
        return record; // left invalid: such frames have no statistics
    if (how == frame_read::failed)
        return nullptr;
    pixel_box box;
    if (!box_of(*this, f.width, f.height, box))
        return nullptr;

    accumulator a;
    // A box off the frame counts nothing and leads to the empty-record values below.
    if (box.on_frame(f.width, f.height)) {
        const std::shared_ptr<bitmap> mask = make_mask(*this, r, box, f.height);
        if (!mask)
            return nullptr; // no mask, no count: tried again next time
        threshold_test test{min_threshold_enabled != 0, max_threshold_enabled != 0, min_threshold, max_threshold,
                            f.slope, f.intercept};
        const std::vector<std::uint8_t> table = threshold_table(test, f);
        // The mask stays locked while the counter reads its bits, then is unlocked.
        counter_for(f)(f, box, mask->get_bits(), mask->get_stride(), test, table, a);
        mask->unlock();
    }

    const double s = f.slope;
    const double i = f.intercept;
    *record = annotation_surface_info{};
    record->unit = surface_unit_none;
    if (a.count > 0) {
        const double n = double(a.count);
        const double sum = double(a.sum);
        // For samples 10, 20 and 30 with slope 2 and intercept -5: min 15, max 55, mean 35, total
        // 3 * -5 + 60 * 2 = 105, and the deviation sqrt(600 / 9) * 2 = 16.33.
        record->min = double(a.min) * s + i;
        record->max = double(a.max) * s + i;
        record->mean = (double(a.sum) / n) * s + i;
        record->standard_deviation = std::sqrt(population_variance(a)) * std::fabs(s);
        // Equal to the sum of the rescaled values, without rescaling each sample.
        record->total = n * i + sum * s;
        record->sum_of_squares = double(a.sum_of_squares);
        // The count saturates at the largest 32-bit value.
        record->count = std::uint32_t(std::min<std::uint64_t>(a.count, 0xFFFFFFFFu));
        // An area is given only for a calibration region of spatial format 0 or 1 whose two axes
        // share a unit of pixels or centimetres; it is the counted pixels times one pixel's size.
        if (region && (region->spatial_format == 0 || region->spatial_format == 1) &&
            region->units_x == region->units_y &&
            (region->units_x == surface_unit_pixels || region->units_x == surface_unit_centimetres)) {
            record->area = std::fabs(region->delta_x) * std::fabs(region->delta_y) * n;
            record->unit = region->units_x == surface_unit_centimetres ? surface_unit_square_centimetres
                                                                               : surface_unit_pixels;
        }
    } else {
        // With no counted sample the extremes and the mean are set to the intercept, while the
        // count and the total stay 0 from the reset above.
        record->min = record->max = record->mean = i;
    }
    record->valid = 1;
    return record;
}

// A null r clears the records of every renderer; a given r clears only its own.
void annotation_surface::invalidate_statistics(const renderer_ptr& r)
{
    for (auto it = statistics_cache.begin(); it != statistics_cache.end();) {
        const renderer_ptr owner = it->owner.lock();
        if (!owner) {
            it = statistics_cache.erase(it);
            continue;
        }
        // Clearing valid is enough: compute_statistics counts anew for any record left invalid.
        if (!r || owner == r)
            for (const auto& record : it->records)
                record->valid = 0;
        // Once r's entry is cleared the walk ends, so entries after it are not visited and their
        // dead renderers stay until a later walk.
        if (r && owner == r)
            return;
        ++it;
    }
}

// ---- fill ----

void annotation_surface::prepare(const render_request& request, int recursive)
{
    const renderer_ptr& r = request.renderer;
    // Statistics first, so the label texts below read the record just counted.
    compute_statistics(r);
    std::wstring lines[3];
    build_label_texts(r, lines[0], lines[1], lines[2]);
    for (const std::wstring& line : lines)
        prepare_marker_text(*this, request, line);

    const std::shared_ptr<driver> d = request.context ? request.context->get_driver() : nullptr;
    if (fill && d && r) {
        // Each renderer has its own picture, found through its owner; a new entry starts without
        // one.
        auto overlay = std::find_if(fill_overlays.begin(), fill_overlays.end(),
                                    [&](const fill_overlay& o) { return o.owner.lock() == r; });
        if (overlay == fill_overlays.end()) {
            fill_overlays.push_back({r, nullptr});
            overlay = std::prev(fill_overlays.end());
        }
        // The driver's picture is made once and rebuilt on every prepare.
        if (!overlay->picture)
            overlay->picture = d->create_image();
        // A picture that could not be brought up to date is dropped, so an
        // old one is never shown where the region no longer is.
        if (!build_fill_overlay(r, *overlay))
            overlay->picture.reset();
    }
    annotation::prepare(request, recursive);
}

int annotation_surface::build_fill_overlay(const renderer_ptr& r, fill_overlay& overlay)
{
    // 1 when the picture now holds the region's fill; 0 leaves the picture in place for prepare to
    // drop.
    const std::shared_ptr<image> picture = find_image_in(r);
    const std::shared_ptr<dicom_image> data = current_frame(picture);
    if (!overlay.picture || !data || !picture->get_opened_image())
        return 0;
    frame_samples f;
    const frame_read how = read_frame(*data, f);
    if (how == frame_read::failed)
        return 0;
    // Frames without grey samples are filled whole, with no limit tested, so only their size is
    // read.
    if (how == frame_read::no_samples) {
        std::int32_t w = 0;
        std::int32_t h = 0;
        if (!data->get_size(&w, &h) || w < 1 || h < 1)
            return 0;
        f.width = w;
        f.height = h;
    }
    pixel_box box;
    if (!box_of(*this, f.width, f.height, box) || !box.on_frame(f.width, f.height))
        return 0;
    // Kept for render_fill to place the picture with.
    fill_overlay_origin = {box.x_min, box.y_min};
    fill_overlay_size[0] = box.width();
    fill_overlay_size[1] = box.height();

    // Traced through the pixel below, this colour gives blue 0, green 255 and red 0.
    std::uint32_t rgb = 0x0000FF00u; // red in the lowest byte
    int alpha = 64;
    // The preference "MC" replaces the colour when it reads; its top byte is dropped.
    if (const auto p = get_viewer_preference(L"MC")) {
        int error = 0;
        color c = 0xFF000000u;
        p->get_color(c, error);
        if (!error)
            rgb = c & 0xFFFFFFu;
    }
    // The preference "MT" is a share of full opacity: 0.5 gives an alpha of 127; values outside 0
    // .. 1 keep 64.
    if (const auto p = get_viewer_preference(L"MT")) {
        int error = 0;
        const float t = p->get_float(error);
        if (!error && t >= 0.0f && t <= 1.0f)
            alpha = int(t * 255.0f);
    }
    // The pictures take premultiplied bytes: blue, green, red, alpha.
    const std::uint8_t pixel[4] = {std::uint8_t(((rgb >> 16) & 0xFF) * alpha / 255),
                                   std::uint8_t(((rgb >> 8) & 0xFF) * alpha / 255),
                                   std::uint8_t((rgb & 0xFF) * alpha / 255), std::uint8_t(alpha)};

    const std::shared_ptr<bitmap> mask = make_mask(*this, r, box, f.height);
    if (!mask)
        return 0;
    threshold_test test{min_threshold_enabled != 0, max_threshold_enabled != 0, min_threshold, max_threshold,
                        f.slope, f.intercept};
    // Limits apply only to frames whose samples were read.
    const bool filter = how == frame_read::ok && test.any();
    const int top = f.height - box.b1 - 1;
    const int stride = mask->get_stride();
    // Zeroed, so pixels off the mask or failing the limits stay fully transparent.
    std::vector<std::uint8_t> bytes(std::size_t(box.width()) * std::size_t(box.height()) * 4);
    for (int k = 0; k < box.height(); ++k) {
        const std::uint8_t* m = mask->get_bits() + std::ptrdiff_t(k) * stride;
        std::uint8_t* out = bytes.data() + std::size_t(k) * std::size_t(box.width()) * 4;
        const int row = top + k;
        for (int j = 0; j < box.width(); ++j) {
            const int column = box.c0 + j;
            bool on = m[4 * j] != 0;
            if (on && filter) {
                // The sample tested is the one at the pixel's frame position, top row first.
                on = row >= 0 && row < f.height && column >= 0 && column < f.width &&
                     test.passes(sample_at(f.bytes, std::size_t(row) * std::size_t(f.width) + std::size_t(column),
                                           f.sample_bytes, f.is_signed));
            }
            if (on)
                std::memcpy(out + 4 * j, pixel, 4);
        }
    }
    mask->unlock();
    // The picture is replaced only when the driver accepts the new bytes.
    return overlay.picture->create(box.width(), box.height(), driver_image::format_premultiplied, bytes.data()) ? 1
                                                                                                                : 0;
}

// Draws this renderer's fill picture over the frame; nothing when there is no fill, no picture or
// no frame size.
void annotation_surface::render_fill(const std::shared_ptr<driver>& d, render_info& info)
{
    const renderer_ptr& r = info.get_renderer();
    if (!fill || !d || !r)
        return;
    const auto overlay = std::find_if(fill_overlays.begin(), fill_overlays.end(),
                                      [&](const fill_overlay& o) { return o.owner.lock() == r; });
    const std::shared_ptr<image> picture = find_image_in(r);
    const std::shared_ptr<dicom_image> data = current_frame(picture);
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (overlay == fill_overlays.end() || !overlay->picture || !data || !data->get_size(&w, &h) || w < 1 || h < 1)
        return;
    const double width = fill_overlay_size[0];
    const double height = fill_overlay_size[1];
    matrix4 world = identity_matrix4();
    picture->get_world_matrix(world, nullptr);
    matrix4 place = identity_matrix4();
    // The picture is scaled by the box's share of the frame and its centre moved to (c0 + width /
    // 2) / w - 0.5: with w 512, c0 100 and width 50 that is 125 / 512 - 0.5 = -0.256, so its left
    // edge falls at 100 / 512 - 0.5.
    place[0] = width / w;
    place[5] = height / h;
    // pixel_index of the stored origin gives back the box's first column and row, as
    // build_fill_overlay found them.
    place[12] = (width + 2.0 * pixel_index(fill_overlay_origin.x, w)) * 0.5 / w - 0.5;
    place[13] = (height + 2.0 * pixel_index(fill_overlay_origin.y, h)) * 0.5 / h - 0.5;
    // The matrices are pushed and popped so the placement does not reach what is drawn after.
    info.push_matrices();
    info.multiply_model_matrix(world);
    info.multiply_model_matrix(place);
    overlay->picture->draw(d, info, 1);
    info.pop_matrices();
}

// ---- the operations of the kinds ----

int annotation_surface::get_bounds(double&, double&, double&, double&)
{
    // With no bounds box_of fails, so neither the statistics nor the fill can be made.
    return 0;
}

int annotation_surface::draw_mask(const renderer_ptr&, bitmap&, int, int)
{
    // A mask that is not drawn makes make_mask return empty, and no count is made.
    return 0;
}

int annotation_surface::get_label_anchor(const std::shared_ptr<driver>& d, render_info& info, double& x, double& y)
{
    // The start and end of every line element are the candidates.
    std::vector<point3> ends;
    for (int i = 0; i < get_line_element_count(); ++i) {
        const annotation_line_element* e = get_line_element(i);
        ends.push_back(e->start);
        ends.push_back(e->end);
    }
    return lowest_rightmost_anchor(d, info, ends, x, y);
}

int annotation_surface::lowest_rightmost_anchor(const std::shared_ptr<driver>& d, render_info& info,
                                                std::span<const point3> points, double& x, double& y)
{
    // Picks the point drawn lowest in the window and, among points within half a pixel of that
    // height, the rightmost; returns its image coordinates, not its window position.
    if (!d)
        return 0;
    const marker_view view = marker_view_of(info, *d);
    // Window y grows downwards here: the lowest point has the largest y.
    double best_x = -1000000;
    double best_y = -1000000;
    const point3* best = nullptr;
    for (const point3& p : points) {
        point2 up;
        if (!image_point_to_window(*this, info.get_renderer(), view, p, up))
            continue;
        const double wx = up.x;
        const double wy = view.height - 1.0 - up.y;
        // Heights within half a pixel count as one: points at window y 300.2 and 300.6 tie, and
        // the one further right wins.
        if (wy - best_y > 0.5 || (std::fabs(wy - best_y) <= 0.5 && wx - best_x > 0.5)) {
            best_x = wx;
            best_y = wy;
            best = &p;
        }
    }
    // 0 when no point could be mapped to the window.
    if (!best)
        return 0;
    x = best->x;
    y = best->y;
    return 1;
}

int annotation_surface::get_area(const renderer_ptr&, double&, int&)
{
    // 0, so without limits the label shows "--" for the area.
    return 0;
}

int annotation_surface::get_center(const renderer_ptr&, point2&, int&)
{
    // 0, so no centre is shown and export_entries writes nothing.
    return 0;
}

std::shared_ptr<image_region> annotation_surface::get_calibration_region(const renderer_ptr& r)
{
    // Every line element is passed to find_calibration_region.
    std::vector<const annotation_line_element*> elements;
    for (int i = 0; i < get_line_element_count(); ++i)
        elements.push_back(get_line_element(i));
    return find_calibration_region(r, elements);
}

// ---- label ----

int annotation_surface::label_area(const renderer_ptr& r, const annotation_surface_info& s, double& area)
{
    // With a limit on, the area is that of the counted pixels in the statistics; without, the
    // kind's own area. 1 only for square centimetres, though the area may be written either way.
    int unit = surface_unit_none;
    if (min_threshold_enabled || max_threshold_enabled) {
        if (!s.valid)
            return 0;
        area = s.area;
        unit = s.unit;
    } else if (!get_area(r, area, unit)) {
        return 0;
    }
    return unit == surface_unit_square_centimetres ? 1 : 0;
}

int annotation_surface::build_label_texts(const renderer_ptr& r, std::wstring& line_1, std::wstring& line_2,
                                          std::wstring& line_3)
{
    // 0 only when there is no record; an invalid record gives "--" in place of its values.
    const std::shared_ptr<annotation_surface_info> s = compute_statistics(r);
    if (!s)
        return 0;
    std::wstring area_text;
    // The bits of label_items choose the parts: 1 area, 32 centre, 8 mean, 16 deviation, 4 sum, 2
    // min and max.
    if (label_items & 1) {
        double area = 0;
        area_text = label_area(r, *s, area) ? printf_wide("Area: %0.3lf cm2", area) : L"Area: -- cm2";
    }
    std::wstring centre_text;
    point2 centre;
    int unit = -1;
    if ((label_items & 32) && get_center(r, centre, unit)) {
        if (unit == surface_unit_pixels)
            centre_text = printf_wide("Center: %0.3lf px / %0.3lf px", centre.x, centre.y);
        else if (unit == surface_unit_centimetres)
            centre_text = printf_wide("Center: %0.3lf mm / %0.3lf mm", centre.x * 10.0, centre.y * 10.0);
    }
    line_1 = !area_text.empty() && !centre_text.empty() ? area_text + L" (" + centre_text + L")"
                                                        : area_text + centre_text;
    const bool valid = s->valid != 0;
    std::wstring parts[3];
    if (label_items & 8)
        parts[0] = valid ? printf_wide("Mean: %0.3lf", s->mean) : L"Mean: --";
    if (label_items & 16)
        parts[1] = valid ? printf_wide("SDev: %0.3lf", s->standard_deviation) : L"SDev: --";
    if (label_items & 4)
        parts[2] = valid ? printf_wide("Sum: %0.3lf", s->total) : L"Sum: --";
    line_2.clear();
    for (const std::wstring& p : parts)
        if (!p.empty())
            line_2 += (line_2.empty() ? L"" : L" ") + p;
    line_3.clear();
    if (label_items & 2)
        line_3 = valid ? printf_wide("Min: %0.3lf Max: %0.3lf", s->min, s->max) : L"Min: -- Max: --";
    return 1;
}

void annotation_surface::render(const std::shared_ptr<driver>& d, render_info& info)
{
    const renderer_ptr& r = info.get_renderer();
    // No label while the shape is being created (edit mode 1).
    if (m_edit_mode != 1 && d && r)
        render_label(d, info);
    annotation::render(d, info);
}

void annotation_surface::render_label(const std::shared_ptr<driver>& d, render_info& info)
{
    const renderer_ptr& r = info.get_renderer();
    const std::shared_ptr<driver_context> context = d->get_context();
    std::wstring lines[3];
    if (!context || !build_label_texts(r, lines[0], lines[1], lines[2]))
        return;
    // marker_text takes the annotation's own shared pointer.
    const auto self = std::static_pointer_cast<annotation>(shared_from_this());
    text_block block;
    block.margin = 5;
    block.alignment = 1;
    block.background = {0, 0, 0, 0xB4};
    // The block stacks its lines upwards from the first: the last line goes
    // in first so that line 1 reads on top.
    std::vector<std::shared_ptr<driver_text>> texts;
    for (int i = 2; i >= 0; --i)
        if (!lines[i].empty())
            if (const auto t = marker_text(context, self, r, lines[i], false))
                texts.push_back(t);
    if (texts.empty())
        return;
    for (const auto& t : texts)
        block.lines.push_back(t);
    // The block is measured before placing, as its height sets the first offset.
    block.measure(d);
    double ax = 0;
    double ay = 0;
    // Without an anchor point in the window nothing is drawn and no label box is stored for this
    // renderer.
    if (!get_label_anchor(d, info, ax, ay))
        return;
    const marker_view view = marker_view_of(info, *d);
    point2 anchor_up;
    if (!image_point_to_window(*this, r, view, {ax, ay, 0}, anchor_up))
        return;
    // DBL_MAX marks a label not yet placed: it is put below the anchor with 20 pixels between,
    // e.g. 40 below for a block 40 high.
    if (label_offset.y == DBL_MAX)
        label_offset.y = block.height * 0.5 + 20;
    // Boxes are kept with y up from the bottom of the viewport, as the
    // markers keep theirs; the offset's y grows downwards.
    const double centre_x = anchor_up.x + label_offset.x;
    const double centre_up = anchor_up.y - label_offset.y;
    // The box is stored for hit_test and for the drag in on_mouse_move.
    label_boxes.store(r, centre_x, centre_up, block.width, block.height);

    render_info label_info(r);
    label_info.reset();
    // The label is drawn in window pixels, apart from the image's matrices.
    make_ortho_matrix(label_info.projection, 0, view.width, 0, view.height, -100, 100);
    label_info.model[12] = centre_x;
    label_info.model[13] = centre_up;
    // Drawn in the selection colour when selected in this renderer, else in the line colour.
    std::uint32_t colour = annotation_selection_colour;
    if (!is_selected_by(r))
        get_line_colour(colour);
    // The colour's lowest byte becomes the text colour's first component.
    block.text_color = {std::uint8_t(colour & 0xFF), std::uint8_t((colour >> 8) & 0xFF),
                        std::uint8_t((colour >> 16) & 0xFF), 0xFF};
    block.draw(d, label_info);
}

// ---- label dragging ----

int annotation_surface::hit_test(const container_ptr& c, int cell, double x, double y, double w, double h,
                                 std::vector<int>* hits, std::shared_ptr<cursor>* cursor)
{
    // The label box is tested before the shape, so a press on the label drags the label and not
    // the shape.
    if (marker_hit_test(*this, label_boxes, 1, c, cell, x, y, w, h, cursor) == 1)
        return surface_label_hit;
    return annotation::hit_test(c, cell, x, y, w, h, hits, cursor);
}

int annotation_surface::classify_hit(const renderer_ptr& r, int code, int* on_point, int* on_body)
{
    // A label hit counts as on a point and not on the body.
    if (code != surface_label_hit)
        return annotation::classify_hit(r, code, on_point, on_body);
    if (on_point)
        *on_point = 1;
    if (on_body)
        *on_body = 0;
    return 1;
}

int annotation_surface::begin_edit(const container_ptr& c, int cell, int hit_code, int mode)
{
    annotation::begin_edit(c, cell, hit_code, mode);
    // The offset is saved so that end_edit can restore it on cancel and the drag can move from it.
    saved_label_offset = label_offset;
    // Only a hit on the label starts a label drag.
    dragging_label = hit_code == surface_label_hit ? 1 : 0;
    return 1;
}

int annotation_surface::end_edit(const container_ptr& c, int cell, int cancel)
{
    // A cancelled edit puts the label back where it was before begin_edit.
    if (cancel)
        label_offset = saved_label_offset;
    dragging_label = 0;
    annotation::end_edit(c, cell, cancel);
    return 1;
}

int annotation_surface::on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift,
                                            int ctrl)
{
    // Recorded before the base handles the press; a label drag moves by the pointer's travel from
    // here.
    press_point = {x, y};
    return annotation::on_left_button_down(target, cell, x, y, shift, ctrl);
}

int annotation_surface::on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl)
{
    // While dragging the label in edit mode 2, the move is always taken here, so the base never
    // moves the shape.
    if (dragging_label && m_edit_mode == 2) {
        // The label moves only when this cell's renderer has a stored label box.
        if (find_label_box(cell_renderer_of(target, cell))) {
            label_offset = {saved_label_offset.x + (x - press_point.x), saved_label_offset.y + (y - press_point.y)};
            if (target)
                target->redraw_cell(cell);
        }
        return 1;
    }
    return annotation::on_mouse_move(target, cell, x, y, shift, ctrl);
}

int annotation_surface::on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl)
{
    // Releasing a label drag ends the edit through finish_with_current_tool instead of the base's
    // release handling.
    if (dragging_label && m_edit_mode == 2) {
        finish_with_current_tool(target, cell, 0);
        return 1;
    }
    return annotation::on_left_button_up(target, cell, x, y, shift, ctrl);
}

// ---- export ----

int annotation_surface::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    // 1 with nothing written when there is no record, no parent or no centre; 0 only when the
    // dictionary cannot be made.
    const std::shared_ptr<annotation_surface_info> s = compute_statistics(r);
    point2 centre;
    int unit = -1;
    if (!s || !parent || !get_center(r, centre, unit))
        return 1;
    const std::shared_ptr<xml::dictionary> entry = doc.new_dictionary();
    if (!entry)
        return 0;
    // A centre in other units is left out; pixels are written as "Points".
    if (unit == surface_unit_pixels || unit == surface_unit_centimetres) {
        entry->set_string(L"Center Unit", unit == surface_unit_centimetres ? L"Centimeters" : L"Points");
        entry->set_string(L"Center Position", format_export_point(centre.x, centre.y));
    }
    double area = 0;
    // The area is written only in square centimetres, as label_area gives it.
    if (label_area(r, *s, area)) {
        entry->set_string(L"Area Unit", L"cm2");
        entry->set_string(L"Area Value", printf_wide("%lf", area));
    }
    // The values of a record that could not be measured are not the
    // region's: they are left out.
    if (s->valid) {
        entry->set_string(L"Min Value", printf_wide("%lf", s->min));
        entry->set_string(L"Max Value", printf_wide("%lf", s->max));
        entry->set_string(L"Mean", printf_wide("%lf", s->mean));
        entry->set_string(L"Standard Deviation", printf_wide("%lf", s->standard_deviation));
        entry->set_string(L"Total", printf_wide("%lf", s->total));
    }
    // The limits are written as stored, in rescaled values.
    if (min_threshold_enabled)
        entry->set_string(L"Min Threshold", printf_wide("%lf", min_threshold));
    if (max_threshold_enabled)
        entry->set_string(L"Max Threshold", printf_wide("%lf", max_threshold));
    // The entry is stored under "Surface" in the parent, replacing or adding by that key as the
    // dictionary does.
    parent->set_dictionary(L"Surface", entry);
    return 1;
}

} // namespace vemi::graphics
