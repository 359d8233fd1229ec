#pragma once

// The row writers of the image renderer.  Destination rows are 24-bit (blue,
// green, red) or 32-bit (blue, green, red, alpha 255) pixels in frame order,
// `row_length` bytes apart; bytes past the pixels of a row are not written.

#include "dicom/image/render_presets.h"
#include "dicom/image/window_table.h"

#include <cstddef>
#include <cstdint>

namespace vemi {

enum class sample_kind
{
    u8,
    s8,
    u16,
    s16,
    u32,
    s32,
};

// The opacity table and colour LUT folded into one 256-entry table per
// output byte: blue = LUT channel 2 [opacity [g]] and so on.  `mapped` is
// false when neither preset is present (blue = green = red = g).
struct colour_tables
{
    bool mapped = false;
    std::uint8_t blue[256];
    std::uint8_t green[256];
    std::uint8_t red[256];
};

// Either preset may be null.  `display`, when given, is applied to each byte
// first (the plane and picture paths).
void make_colour_tables(colour_tables& tables, const opacity_table_preset* opacity, const color_lut_preset* lut,
                        const std::uint8_t* display = nullptr);

// Grey samples, rows of width samples; g = window table [index of the sample
// under `map`].
void write_grey_rows(int bits, std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height,
                     const void* source, sample_kind kind, const std::uint8_t* window_table,
                     const sample_index_map& map, const colour_tables& tables);

// Three 8-bit planes red, green, blue of width x height bytes; `tables` made
// with the display table folded in.
void write_plane_rows(int bits, std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height,
                      const std::uint8_t* const planes[3], const colour_tables& tables);

// 24-bit picture rows (blue, green, red) `source_row` bytes apart; `tables`
// made with the display table folded in.
void write_picture_rows(int bits, std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height,
                        const std::uint8_t* source, std::ptrdiff_t source_row, const colour_tables& tables);

} // namespace vemi
