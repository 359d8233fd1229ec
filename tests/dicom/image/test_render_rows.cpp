// The grey row writer: every pixel is the window table's grey of its sample
// (through the colour tables when they are mapped), three bytes blue, green,
// red, a fourth of 255 in 32-bit rows; the bytes past a row's pixels are
// never written.  Row widths around the writer's eight-pixel steps, every
// sample kind, both output depths, with and without colour tables.

#include "dicom/image/render_rows.h"
#include "dicom/image/window_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace vemi {
namespace {

constexpr std::uint8_t untouched = 0xA5;

// Samples that spread over the whole range of the type, in a pattern that
// gives neighbours different greys.
template <typename Sample>
std::vector<Sample> samples_of(int count)
{
    std::vector<Sample> out(static_cast<std::size_t>(count));
    const long long low = std::numeric_limits<Sample>::min();
    const long long span = static_cast<long long>(std::numeric_limits<Sample>::max()) - low;
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<Sample>(low + (static_cast<long long>(i) * 7919) % (span + 1));
    return out;
}

// A table whose neighbouring entries differ, so that a pixel written from
// the wrong sample shows.
std::vector<std::uint8_t> table_for_test()
{
    std::vector<std::uint8_t> table(window_table_size);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>((i * 37 + i / 256) & 0xFF);
    return table;
}

colour_tables tables_for_test(bool mapped)
{
    colour_tables t;
    t.mapped = mapped;
    for (int i = 0; i < 256; ++i) {
        t.blue[i] = mapped ? static_cast<std::uint8_t>(255 - i) : static_cast<std::uint8_t>(i);
        t.green[i] = mapped ? static_cast<std::uint8_t>(i / 2) : static_cast<std::uint8_t>(i);
        t.red[i] = mapped ? static_cast<std::uint8_t>(i ^ 0x55) : static_cast<std::uint8_t>(i);
    }
    return t;
}

// The table index of a sample as the writer's contract gives it.
std::size_t index_of(long long v, const sample_index_map& map)
{
    const long long i = (v - map.base) >> map.shift;
    return static_cast<std::size_t>(i < 0 ? 0 : (i > map.last ? map.last : i));
}

template <typename Sample>
void check_kind(sample_kind kind, const sample_index_map& map)
{
    const std::vector<std::uint8_t> table = table_for_test();
    for (const int bits : {24, 32})
        for (const bool mapped : {false, true})
            for (const int width : {1, 3, 7, 8, 9, 15, 16, 17, 23, 64, 67}) {
                SCOPED_TRACE(testing::Message() << "bits " << bits << ", mapped " << mapped << ", width " << width);
                const int height = 3;
                const int bytes = bits / 8;
                const std::ptrdiff_t row_length = std::ptrdiff_t(width) * bytes + 5; // padding past every row
                const std::vector<Sample> source = samples_of<Sample>(width * height);
                const colour_tables t = tables_for_test(mapped);
                std::vector<std::uint8_t> out(static_cast<std::size_t>(row_length * height), untouched);
                write_grey_rows(bits, out.data(), row_length, width, height, source.data(), kind, table.data(), map,
                                t);
                int wrong = 0;
                for (int y = 0; y < height; ++y) {
                    const std::uint8_t* row = out.data() + y * row_length;
                    for (int x = 0; x < width; ++x) {
                        const std::uint8_t g =
                            table[index_of(static_cast<long long>(source[std::size_t(y * width + x)]), map)];
                        const std::uint8_t* p = row + x * bytes;
                        wrong += p[0] != t.blue[g] || p[1] != t.green[g] || p[2] != t.red[g];
                        if (bytes == 4)
                            wrong += p[3] != 255;
                    }
                    for (std::ptrdiff_t b = std::ptrdiff_t(width) * bytes; b < row_length; ++b)
                        wrong += row[b] != untouched;
                }
                EXPECT_EQ(wrong, 0);
            }
}

TEST(render_rows, grey_rows_hold_each_samples_grey_and_leave_the_row_padding)
{
    check_kind<std::uint8_t>(sample_kind::u8, index_map_for_type(8, false));
    check_kind<std::int8_t>(sample_kind::s8, index_map_for_type(8, true));
    check_kind<std::uint16_t>(sample_kind::u16, index_map_for_type(16, false));
    check_kind<std::int16_t>(sample_kind::s16, index_map_for_type(16, true));
    // 32-bit samples index the table through a range map, limited to it.
    check_kind<std::int32_t>(sample_kind::s32, index_map_for_range(-70000, 70000));
    check_kind<std::uint32_t>(sample_kind::u32, index_map_for_range(1000, 200000));
}

} // namespace
} // namespace vemi
