/*
 * Fills the window table that turns each sample index into an 8-bit grey, one byte for each index
 * from 0 to map.last. The index_map functions decide how samples become indexes: by sample type,
 * or by the frame's value range with a shift. With no lookup table, build_window_table works in
 * stored units: it carries the window back through the inverse rescale and then into index units.
 * When a modality or VOI LUT is present, every entry is instead computed from its stored value
 * through both transforms. Inversion is applied last on either path.
 */
#include "dicom/image/window_table.h"

#include "dicom/image/lookup_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vemi {

// 8-bit samples get a table of 256 entries based at -128 or 0. Wider types change only the base,
// to -32768 or 0, and keep the map's default last and shift.
sample_index_map index_map_for_type(int bits, bool is_signed)
{
    sample_index_map map;
    if (bits == 8) {
        map.last = 255;
        map.base = is_signed ? -128 : 0;
    }
    else {
        map.base = is_signed ? -32768 : 0;
    }
    return map;
}

sample_index_map index_map_for_range(std::int64_t min_value, std::int64_t max_value)
{
    sample_index_map map;
    map.base = min_value;
    // A max below min gives a span of 0. The loop raises shift until span >> shift no longer
    // exceeds last, so every value in [min, max] indexes at most last.
    const std::int64_t span = std::max<std::int64_t>(max_value - min_value, 0);
    while ((span >> map.shift) > map.last)
        ++map.shift;
    return map;
}

namespace {

std::uint8_t rounded_grey(double v)
{
    // Also returns 0 for NaN, which fails every comparison. Halves round up: 127.5 gives 128 and
    // 127.49 gives 127.
    if (!(v > 0.0))
        return 0;
    double e = std::trunc(v);
    if (v - std::floor(v) >= 0.5)
        e += 1.0;
    return static_cast<std::uint8_t>(std::clamp(e, 0.0, 255.0));
}

// 0 for what is not a number (a window of a hostile file).
std::uint8_t truncated_grey(double v)
{
    return v > 0.0 ? static_cast<std::uint8_t>(std::min(std::trunc(v), 255.0)) : 0;
}

// The table when a lookup table takes part: every entry is worked out from
// the stored value it stands for, through both transforms.
void build_transformed_table(std::uint8_t* table, const sample_index_map& map, const window_table_input& input)
{
    // Converts a stored value to modality units: through the modality LUT when there is one,
    // otherwise through the linear rescale.
    const auto modality = [&input](double stored) {
        if (input.modality_lut != nullptr)
            return static_cast<double>(input.modality_lut->at(stored));
        return stored * input.rescale_slope + input.rescale_intercept;
    };
    const int last_index = map.last;
    // A VOI LUT replaces the window entirely. Each entry is its grey for the modality value of
    // that index's stored value.
    if (input.voi_lut != nullptr) {
        for (int i = 0; i <= last_index; ++i)
            table[i] = input.voi_lut->grey(modality(map.value_of(i)));
        return;
    }

    // The window in modality units.
    double lo = 0.0;
    double hi = 0.0;
    if (input.has_window) {
        lo = input.centre - input.width / 2.0;
        hi = input.centre + input.width / 2.0;
    }
    else {
        // Without a window, the display spans the frame's known min and max, or else the map's
        // whole range, converted into modality units.
        const double first = input.has_range ? input.min_value : map.value_of(0.0);
        const double last = input.has_range ? input.max_value : map.value_of(last_index);
        if (input.modality_lut != nullptr) {
            input.modality_lut->output_range(first, last, lo, hi);
        }
        else {
            lo = modality(first);
            hi = modality(last);
            // A negative slope reverses the two ends, so they are swapped to keep lo below hi.
            if (lo > hi)
                std::swap(lo, hi);
        }
    }
    // A window narrower than one unit is widened to exactly one around its centre, keeping s
    // finite: lo 10 and hi 10.2 become 9.6 and 10.6.
    if (hi - lo < 1.0) {
        const double centre = (lo + hi) / 2.0;
        lo = centre - 0.5;
        hi = centre + 0.5;
    }
    const double centre = (lo + hi) / 2.0;
    const double width = hi - lo;
    const double s = 255.0 / width;
    for (int i = 0; i <= last_index; ++i) {
        const double m = modality(map.value_of(i));
        // Function 1 is the sigmoid centred on the window; anything else is linear. A window from
        // 0 to 100 maps modality value 50 to 127.5, which truncates to 127.
        if (input.voi_lut_function == 1)
            table[i] = rounded_grey(255.0 / (1.0 + std::exp(-4.0 * (m - centre) / width)));
        else
            table[i] = truncated_grey((m - lo) * s);
    }
}

void invert_table(std::uint8_t* table, int last_index)
{
    for (int i = 0; i <= last_index; ++i)
        table[i] = static_cast<std::uint8_t>(255 - table[i]);
}

} // namespace

void build_window_table(std::uint8_t* table, const sample_index_map& map, bool inverted,
                        const window_table_input& input)
{
    // Any LUT forces the per-entry path, and inversion is applied to its result in the same way.
    if (input.modality_lut != nullptr || input.voi_lut != nullptr) {
        build_transformed_table(table, map, input);
        if (inverted)
            invert_table(table, map.last);
        return;
    }
    const int last_index = map.last;
    const double step = static_cast<double>(1ll << map.shift);

    // Window in stored units.
    double lo = 0.0;
    double hi = 0.0;
    bool mirrored = false;
    if (input.has_window) {
        lo = input.centre - input.width / 2.0;
        hi = input.centre + input.width / 2.0;
        // The window arrives in modality units and is carried back to stored units by the inverse
        // rescale; a slope of 0 leaves it unconverted. A negative slope reverses the order, so the
        // ends are swapped, and mirrored records that grey must fall as the index rises.
        if (input.rescale_slope != 0.0) {
            lo = (lo - input.rescale_intercept) / input.rescale_slope;
            hi = (hi - input.rescale_intercept) / input.rescale_slope;
            if (input.rescale_slope < 0.0) {
                std::swap(lo, hi);
                mirrored = true;
            }
        }
    }
    else if (input.has_range) {
        lo = input.min_value;
        hi = input.max_value;
    }
    else {
        lo = map.value_of(0.0);
        // The high end is one past the last index, so the window covers the whole final step of
        // the map.
        hi = map.value_of(static_cast<double>(last_index) + 1.0);
    }
    double centre = (lo + hi) / 2.0;
    double width = hi - lo;
    // A window or range narrower than one stored unit is widened to one, so 255 / (hi - lo) stays
    // finite.
    if ((input.has_window || input.has_range) && width < 1.0)
        width = 1.0;

    // Into table indexes.
    centre = (centre - static_cast<double>(map.base)) / step;
    width /= step;
    lo = centre - width / 2.0;
    hi = centre + width / 2.0;

    const double direction = mirrored ? -1.0 : 1.0;
    if (input.voi_lut_function == 1) {
        for (int i = 0; i <= last_index; ++i) {
            // A mirrored window flips the exponent's sign, so grey falls as the index rises.
            table[i] = rounded_grey(255.0 / (1.0 + std::exp(direction * -4.0 * (i - centre) / width)));
        }
    }
    else {
        const double s = 255.0 / (hi - lo);
        const auto limit = [last_index](double v) {
            return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(last_index)));
        };
        // Continuing the example, first is 20 and last is 31, both clamped to the table. Entries
        // in between get (i - 20) × 25.5, truncated, so index 25 gives 127 and index 31 clamps to
        // 255.
        const int first = limit(std::trunc(lo));
        const int last = limit(std::trunc(hi) + 1.0);
        // Mirrored: grey falls from the window's stored low end, which is
        // its high modality end.
        std::memset(table, mirrored ? 255 : 0, static_cast<std::size_t>(first));
        for (int i = first; i <= last; ++i) {
            const double v = mirrored ? (hi - i) * s : (i - lo) * s;
            table[i] = static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
        }
        if (last < last_index)
            std::memset(table + last + 1, mirrored ? 0 : 255, static_cast<std::size_t>(last_index - last));
    }

    // Comes after mirroring, so it reverses whichever curve was built: 0 becomes 255 and 255
    // becomes 0.
    if (inverted)
        invert_table(table, last_index);
}

} // namespace vemi
