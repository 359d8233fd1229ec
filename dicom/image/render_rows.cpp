/*
 * Turns one frame into destination rows of 24-bit or 32-bit pixels along three paths: grey samples
 * read through a window table, three separate colour planes, and interleaved colour pictures. The
 * caller first calls make_colour_tables to fold the display table, the opacity table and the
 * colour LUT into three 256-byte tables. Each writer then picks a template instantiation by pixel
 * size and by whether those tables are mapped, so the inner loops test nothing per pixel. Grey
 * samples are also dispatched on their sample type. 8- and 16-bit samples index the window table
 * directly, while 32-bit samples go through the range map.
 */
#include "dicom/image/render_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vemi {
namespace {

// Writes one pixel in blue, green, red order. With Mapped, the grey picks the entry from each
// folded table; otherwise it is copied to all three bytes. A fourth byte, when written, is 255, so
// 32-bit rows come out opaque.
template <int Bytes, bool Mapped>
inline void put(std::uint8_t* out, std::uint8_t g, const colour_tables& t)
{
    if constexpr (Mapped) {
        out[0] = t.blue[g];
        out[1] = t.green[g];
        out[2] = t.red[g];
    }
    else {
        out[0] = g;
        out[1] = g;
        out[2] = g;
    }
    if constexpr (Bytes == 4)
        out[3] = 255;
}

// Index of a sample in the window table.  8- and 16-bit samples index the
// table directly, the table pointer moved by the signed offset beforehand;
// 32-bit samples go through the frame's range map and are limited to the
// table.
template <typename Sample>
struct direct_index
{
    // Relies on grey_of having moved the table pointer back by map.base. An int8 sample of -128
    // with base -128 reads offset -128 of that pointer, which is entry 0 of the real table.
    std::ptrdiff_t operator()(Sample v) const { return static_cast<std::ptrdiff_t>(v); }
};

template <typename Sample>
struct range_index
{
    std::int64_t base;
    int shift;
    std::int64_t last;
    std::uint32_t operator()(Sample v) const
    {
        // Example: base 1000, shift 2 and sample 1010 give 10 >> 2 = 2. A sample below base gives
        // a negative index and a sample past the range gives one above last, so both are clamped
        // to the table's ends.
        const std::int64_t i = (static_cast<std::int64_t>(v) - base) >> shift;
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i, 0, last));
    }
};

// Eight grey pixels of three equal bytes each, 24 bytes, written as three
// 64-bit words (far fewer stores than a byte at a time; the words hold the
// bytes in memory order on a little-endian machine).
inline void put_eight_grey_24(std::uint8_t* out, std::uint64_t g0, std::uint64_t g1, std::uint64_t g2,
                              std::uint64_t g3, std::uint64_t g4, std::uint64_t g5, std::uint64_t g6,
                              std::uint64_t g7)
{
    constexpr std::uint64_t three = 0x010101u;
    // Pixel 2 straddles the first and second words (two bytes, then one) and pixel 5 straddles the
    // second and third (one byte, then two), hence the 0x0101 and unmultiplied terms. Every g
    // comes from a byte table, so none exceeds 255 and spills into a neighbouring byte.
    const std::uint64_t first = g0 * three | g1 * three << 24 | g2 * 0x0101u << 48;
    const std::uint64_t second = g2 | g3 * three << 8 | g4 * three << 32 | g5 << 56;
    const std::uint64_t third = g5 * 0x0101u | g6 * three << 16 | g7 * three << 40;
    std::memcpy(out, &first, 8);
    std::memcpy(out + 8, &second, 8);
    std::memcpy(out + 16, &third, 8);
}

// One grey pixel of 32 bits: blue = green = red = g, alpha 255.
inline void put_grey_32(std::uint8_t* out, std::uint32_t g)
{
    // On a little-endian machine the bytes of this word in memory are g, g, g, 255, the same as
    // put<4, false>; the caller uses it only under that check.
    const std::uint32_t pixel = g * 0x010101u | 0xFF000000u;
    std::memcpy(out, &pixel, 4);
}

template <int Bytes, bool Mapped, typename Sample, typename Index>
void grey(std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height, const Sample* source,
          const std::uint8_t* table, Index index, const colour_tables& t)
{
    for (int y = 0; y < height; ++y) {
        // Source rows are packed, width samples each, while destination rows advance by
        // row_length, so any padding after a row is left untouched.
        const Sample* in = source + static_cast<std::ptrdiff_t>(y) * width;
        std::uint8_t* out = destination + y * row_length;
        int x = 0;
        // The fast paths are only for unmapped grey on little-endian machines. The 24-bit path
        // takes whole groups of eight and leaves the rest to the general loop: width 21 gives two
        // groups and five single pixels.
        if constexpr (!Mapped && Bytes == 3 && std::endian::native == std::endian::little) {
            for (; x + 8 <= width; x += 8, out += 24) {
                const Sample* s = in + x;
                put_eight_grey_24(out, table[index(s[0])], table[index(s[1])], table[index(s[2])],
                                  table[index(s[3])], table[index(s[4])], table[index(s[5])], table[index(s[6])],
                                  table[index(s[7])]);
            }
        }
        else if constexpr (!Mapped && Bytes == 4 && std::endian::native == std::endian::little) {
            // Covers the whole row, so the general loop below starts at x == width and writes
            // nothing.
            for (; x < width; ++x, out += 4)
                put_grey_32(out, table[index(in[x])]);
        }
        for (; x < width; ++x, out += Bytes)
            put<Bytes, Mapped>(out, table[index(in[x])], t);
    }
}

template <int Bytes, bool Mapped, typename Sample>
void grey_of(std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height, const void* source,
             const std::uint8_t* table, const sample_index_map& map, const colour_tables& t)
{
    const Sample* samples = static_cast<const Sample*>(source);
    // 32-bit samples are too wide to index a table, so they use the range map. Narrower samples
    // use the table moved back by map.base, so a signed 16-bit sample of -32768 lands on entry 0
    // without a subtraction per pixel.
    if constexpr (sizeof(Sample) == 4)
        grey<Bytes, Mapped>(destination, row_length, width, height, samples, table,
                            range_index<Sample>{map.base, map.shift, map.last}, t);
    else
        grey<Bytes, Mapped>(destination, row_length, width, height, samples, table - map.base,
                            direct_index<Sample>{}, t);
}

template <int Bytes, bool Mapped>
void grey_kind(std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height, const void* source,
               sample_kind kind, const std::uint8_t* table, const sample_index_map& map, const colour_tables& t)
{
    switch (kind) {
    case sample_kind::u8:
        return grey_of<Bytes, Mapped, std::uint8_t>(destination, row_length, width, height, source, table, map, t);
    case sample_kind::s8:
        return grey_of<Bytes, Mapped, std::int8_t>(destination, row_length, width, height, source, table, map, t);
    case sample_kind::u16:
        return grey_of<Bytes, Mapped, std::uint16_t>(destination, row_length, width, height, source, table, map, t);
    case sample_kind::s16:
        return grey_of<Bytes, Mapped, std::int16_t>(destination, row_length, width, height, source, table, map, t);
    case sample_kind::u32:
        return grey_of<Bytes, Mapped, std::uint32_t>(destination, row_length, width, height, source, table, map, t);
    case sample_kind::s32:
        return grey_of<Bytes, Mapped, std::int32_t>(destination, row_length, width, height, source, table, map, t);
    }
}

template <int Bytes>
void planes(std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height,
            const std::uint8_t* const source[3], const colour_tables& t)
{
    for (int y = 0; y < height; ++y) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(y) * width;
        // Each plane is packed at width × height bytes, and the same offset in the three planes
        // forms one pixel. It is written in reverse order, blue first, through tables that already
        // hold the display table.
        const std::uint8_t* r = source[0] + start;
        const std::uint8_t* g = source[1] + start;
        const std::uint8_t* b = source[2] + start;
        std::uint8_t* out = destination + y * row_length;
        for (int x = 0; x < width; ++x, out += Bytes) {
            out[0] = t.blue[b[x]];
            out[1] = t.green[g[x]];
            out[2] = t.red[r[x]];
            if constexpr (Bytes == 4)
                out[3] = 255;
        }
    }
}

template <int Bytes>
void picture(std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height, const std::uint8_t* source,
             std::ptrdiff_t source_row, const colour_tables& t)
{
    for (int y = 0; y < height; ++y) {
        // Source pixels are three bytes in blue, green, red order, with rows source_row bytes
        // apart, so padded pictures are read correctly. Each byte goes through its own channel's
        // table.
        const std::uint8_t* in = source + y * source_row;
        std::uint8_t* out = destination + y * row_length;
        for (int x = 0; x < width; ++x, in += 3, out += Bytes) {
            out[0] = t.blue[in[0]];
            out[1] = t.green[in[1]];
            out[2] = t.red[in[2]];
            if constexpr (Bytes == 4)
                out[3] = 255;
        }
    }
}

} // namespace

void make_colour_tables(colour_tables& tables, const opacity_table_preset* opacity, const color_lut_preset* lut,
                        const std::uint8_t* display)
{
    // Mapped is also true when only a display table is given, since the unmapped grey path ignores
    // the tables altogether.
    tables.mapped = opacity != nullptr || lut != nullptr || display != nullptr;
    const std::uint8_t* op = opacity != nullptr ? opacity->get_table() : nullptr;
    const std::uint8_t* channel[3] = {nullptr, nullptr, nullptr};
    if (lut != nullptr) {
        for (int c = 0; c < 3; ++c)
            channel[c] = lut->get_channel_table(c);
    }
    std::uint8_t* out[3] = {tables.red, tables.green, tables.blue};
    for (int i = 0; i < 256; ++i) {
        // Order for each entry is display table, then opacity, then LUT channel. For example, i =
        // 10 with display[10] = 40 and opacity[40] = 20 gives red = red channel[20], or 20 when
        // there is no LUT.
        std::uint8_t g = display != nullptr ? display[i] : static_cast<std::uint8_t>(i);
        if (op != nullptr)
            g = op[g];
        for (int c = 0; c < 3; ++c)
            out[c][i] = channel[c] != nullptr ? channel[c][g] : g;
    }
}

void write_grey_rows(int bits, std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height,
                     const void* source, sample_kind kind, const std::uint8_t* window_table,
                     const sample_index_map& map, const colour_tables& tables)
{
    // Only 24 selects 3-byte pixels; every other depth writes 4 bytes. Branching on tables.mapped
    // here picks the instantiation, so the pixel loops carry no test.
    if (bits == 24) {
        if (tables.mapped)
            grey_kind<3, true>(destination, row_length, width, height, source, kind, window_table, map, tables);
        else
            grey_kind<3, false>(destination, row_length, width, height, source, kind, window_table, map, tables);
    }
    else {
        if (tables.mapped)
            grey_kind<4, true>(destination, row_length, width, height, source, kind, window_table, map, tables);
        else
            grey_kind<4, false>(destination, row_length, width, height, source, kind, window_table, map, tables);
    }
}

void write_plane_rows(int bits, std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height,
                      const std::uint8_t* const source[3], const colour_tables& tables)
{
    if (bits == 24)
        planes<3>(destination, row_length, width, height, source, tables);
    else
        planes<4>(destination, row_length, width, height, source, tables);
}

void write_picture_rows(int bits, std::uint8_t* destination, std::ptrdiff_t row_length, int width, int height,
                        const std::uint8_t* source, std::ptrdiff_t source_row, const colour_tables& tables)
{
    if (bits == 24)
        picture<3>(destination, row_length, width, height, source, source_row, tables);
    else
        picture<4>(destination, row_length, width, height, source, source_row, tables);
}

} // namespace vemi
