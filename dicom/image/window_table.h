#pragma once

// The grey window table: stored sample value -> 8-bit grey, one byte per
// table index.  Sample values reach the table through a sample_index_map.

#include <cstddef>
#include <cstdint>

namespace vemi {

struct lookup_table;

constexpr std::size_t window_table_size = 65536;

// index = (value - base) >> shift, limited to 0 ... last.  For 8- and 16-bit
// samples the map is fixed by the sample type (base -128 or -32768 for signed
// samples, else 0; shift 0).  Samples of 32 bits (filter results included)
// take their map from the frame's own value range, so every value has its
// own entry when the range spans at most 65,536 values, and the table is
// spread over the range with a power-of-two step when it spans more.
struct sample_index_map
{
    std::int64_t base = 0;
    int shift = 0;
    int last = 65535; // 255 for 8-bit samples, else 65535

    double value_of(double index) const { return static_cast<double>(base) + index * static_cast<double>(1ll << shift); }
};

sample_index_map index_map_for_type(int bits, bool is_signed);
sample_index_map index_map_for_range(std::int64_t min_value, std::int64_t max_value);

// Everything the table depends on besides the sample type.
struct window_table_input
{
    bool has_window = false; // a rendering window was set on the image
    double centre = 0.0;     // modality units
    double width = 1.0;
    bool has_range = false; // the frame's stored range is known
    double min_value = 0.0; // stored units
    double max_value = 0.0;
    double rescale_slope = 1.0;
    double rescale_intercept = 0.0;
    int voi_lut_function = 0; // 1 sigmoid, anything else linear
    // The modality transform's table, used in place of the rescale; null
    // without one.
    const lookup_table* modality_lut = nullptr;
    // The VOI transform's table, used in place of the window; null without
    // one.
    const lookup_table* voi_lut = nullptr;
};

// Fills entries 0 ... map.last of `table` (window_table_size bytes owned by
// the caller).  The window: the rendering window converted to stored units
// through the rescale, else the stored range, else the whole table; a width
// below 1 becomes 1.  A negative rescale slope mirrors the table, so that
// grey still rises with the modality value.  `inverted` turns every entry e
// into 255 - e.  With a modality or VOI table the stored value goes through
// the modality transform (the table, else the rescale), then through the VOI
// transform (the table, else the window in modality units, else the
// transformed stored range).
void build_window_table(std::uint8_t* table, const sample_index_map& map, bool inverted,
                        const window_table_input& input);

} // namespace vemi
