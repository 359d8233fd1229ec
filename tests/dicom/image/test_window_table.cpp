// Window and display tables; expected values from the worked examples of the
// rendering contract.

#include "dicom/image/display_table.h"
#include "dicom/image/lookup_table.h"
#include "dicom/image/window_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace vemi {
namespace {

// One lookup. bits and is_signed choose the index map of the sample type, and inverted flips the
// table. input holds the window, the rescale and the tables, and expected is the grey that stored
// must get.
struct table_case
{
    const char* name;
    int bits;
    bool is_signed;
    bool inverted;
    window_table_input input;
    std::int64_t stored; // stored sample value looked up
    int expected;
};

// Window 40 over 400 on modality = stored - 1024, which is stored 864 to 1264. function is the VOI
// LUT function; 1 gives the curve that the sigmoid cases check.
window_table_input ct_window(int function = 0)
{
    window_table_input in;
    in.has_window = true;
    in.centre = 40;
    in.width = 400;
    in.rescale_slope = 1;
    in.rescale_intercept = -1024;
    in.voi_lut_function = function;
    return in;
}

// With no window the whole range of the type is spread over the greys, so 8-bit 128 and 16-bit
// unsigned 32768 both give 127.
window_table_input no_window()
{
    return {};
}

// A window narrower than one stored step acts as a threshold at the centre: 99 gives 0, 100 gives
// 127 and 101 gives 255.
window_table_input narrow()
{
    window_table_input in;
    in.has_window = true;
    in.centre = 100;
    in.width = 0.2;
    return in;
}

window_table_input negative_slope()
{
    // Stored = (modality - 1000) / -1: modality 40 +- 200 is stored 960 +- 200.
    window_table_input in;
    in.has_window = true;
    in.centre = 40;
    in.width = 400;
    in.rescale_slope = -1;
    in.rescale_intercept = 1000;
    return in;
}

// Stored 0, 1, 2 give the modality values 0, 100, 200.
const lookup_table modality_table{0, 16, {0, 100, 200}};
// Modality 50 shows grey 10, 51 and above grey 20.
const lookup_table voi_table{50, 8, {10, 20}};

// Each flag switches one stage. The modality table, when present, replaces the rescale 2 x stored
// + 40. The VOI table replaces the window.
window_table_input through_tables(bool modality, bool voi, bool window)
{
    window_table_input in;
    in.has_window = window;
    in.centre = 100; // 20 ... 180
    in.width = 160;
    // With no window, the modality table's outputs for stored 0 to 2, which are 0 to 200, span the
    // greys, so stored 1 (100) gives 127.
    in.has_range = true;
    in.min_value = 0;
    in.max_value = 2;
    in.rescale_slope = 2;
    in.rescale_intercept = 40;
    in.modality_lut = modality ? &modality_table : nullptr;
    in.voi_lut = voi ? &voi_table : nullptr;
    return in;
}

// A hostile file's rescale and window that are not numbers.
window_table_input not_numbers(bool voi)
{
    // With voi true the modality table is off, so the NaN slope meets the VOI table, and stored 5
    // still takes its first entry, 10. With voi false the modality table stands in for the slope,
    // and the NaN centre gives 0.
    window_table_input in = through_tables(!voi, voi, true);
    in.rescale_slope = std::numeric_limits<double>::quiet_NaN();
    in.centre = std::numeric_limits<double>::quiet_NaN();
    return in;
}

int look_up(const table_case& c)
{
    std::array<std::uint8_t, window_table_size> table{};
    const auto map = index_map_for_type(c.bits, c.is_signed);
    build_window_table(table.data(), map, c.inverted, c.input);
    // The index here is stored - base with no shift applied; the writer's (v - base) >> shift
    // gives the same entry only while the type map's shift is 0.
    return table[static_cast<std::size_t>(c.stored - map.base)];
}

TEST(window_table, worked_examples)
{
    // In the modality table cases, stored 1 maps to 100, the window 20 to 180 puts it at 127, and
    // inversion gives 128. Stored 900 and -5 clamp to the last and first entries. In the VOI
    // cases, stored 6 is 2 x 6 + 40 = 52, past the first mapped value 50, so it gets 20, or 235
    // when inverted.
    const table_case cases[] = {
        {"ct 864", 16, true, false, ct_window(), 864, 0},
        {"ct below", 16, true, false, ct_window(), -2000, 0},
        {"ct 1064", 16, true, false, ct_window(), 1064, 127},
        {"ct 1264", 16, true, false, ct_window(), 1264, 254},
        {"ct 1265", 16, true, false, ct_window(), 1265, 255},
        {"ct above", 16, true, false, ct_window(), 30000, 255},
        {"unsigned inverted 0", 16, false, true, ct_window(), 0, 255},
        {"unsigned inverted 1064", 16, false, true, ct_window(), 1064, 128},
        {"unsigned inverted 1265", 16, false, true, ct_window(), 1265, 0},
        {"sigmoid 864", 16, true, false, ct_window(1), 864, 30},
        {"sigmoid 1064", 16, true, false, ct_window(1), 1064, 128},
        {"sigmoid 1264", 16, true, false, ct_window(1), 1264, 225},
        {"default 8-bit 128", 8, false, false, no_window(), 128, 127},
        {"default 8-bit 255", 8, false, false, no_window(), 255, 254},
        {"default 16-bit 32768", 16, false, false, no_window(), 32768, 127},
        {"narrow 99", 16, false, false, narrow(), 99, 0},
        {"narrow 100", 16, false, false, narrow(), 100, 127},
        {"narrow 101", 16, false, false, narrow(), 101, 255},
        // A negative slope mirrors the window instead of collapsing it into
        // a threshold: high stored values are low modality values, and each
        // stored value gets the grey of its modality value (stored 900 is
        // modality 100: (100 + 160) x 255 / 400 = 165.75).
        {"negative slope 759", 16, true, false, negative_slope(), 759, 255},
        {"negative slope 760", 16, true, false, negative_slope(), 760, 254},
        {"negative slope 960", 16, true, false, negative_slope(), 960, 127},
        {"negative slope 1161", 16, true, false, negative_slope(), 1161, 0},
        {"negative slope 900", 16, true, false, negative_slope(), 900, 165},
        // The modality table replaces the rescale; the window works on its
        // outputs.
        {"modality table 0", 16, true, false, through_tables(true, false, true), 0, 0},
        {"modality table 1", 16, true, false, through_tables(true, false, true), 1, 127},
        {"modality table 2", 16, true, false, through_tables(true, false, true), 2, 255},
        {"modality table past its end", 16, true, false, through_tables(true, false, true), 900, 255},
        {"modality table before its start", 16, true, false, through_tables(true, false, true), -5, 0},
        {"modality table inverted", 16, true, true, through_tables(true, false, true), 1, 128},
        {"modality table, stored range", 8, false, false, through_tables(true, false, false), 1, 127},
        // The VOI table replaces the window, after the rescale (2 x stored +
        // 40) or the modality table.
        {"voi table after rescale 5", 16, true, false, through_tables(false, true, true), 5, 10},
        {"voi table after rescale 6", 16, true, false, through_tables(false, true, true), 6, 20},
        {"voi table after rescale, low", 16, true, false, through_tables(false, true, true), -100, 10},
        {"voi table inverted", 16, true, true, through_tables(false, true, true), 6, 235},
        {"both tables 0", 16, false, false, through_tables(true, true, true), 0, 10},
        {"both tables 1", 16, false, false, through_tables(true, true, true), 1, 20},
        {"not a number into the voi table", 16, true, false, not_numbers(true), 5, 10},
        {"window not a number over the modality table", 16, true, false, not_numbers(false), 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(look_up(c), c.expected) << c.name;
}

TEST(window_table, range_map_gives_every_value_of_a_wide_frame_its_grey)
{
    // 32-bit values between 1000 and 70,000 (past the 16-bit table) with the
    // window 35,500 +- 34,500: grey must rise over the whole range.
    window_table_input in;
    // Window 35500 over 69000 spans 1000 to 70000.
    in.has_window = true;
    in.centre = 35500;
    in.width = 69000;
    // 69,001 values exceed the 65,536 entries, so the map halves them: value v uses entry (v -
    // 1000) >> 1.
    const auto map = index_map_for_range(1000, 70000);
    EXPECT_EQ(map.shift, 1);
    std::array<std::uint8_t, window_table_size> table{};
    build_window_table(table.data(), map, false, in);
    // The same index the row writer computes, without its clamping.
    const auto grey = [&](std::int64_t v) { return table[static_cast<std::size_t>((v - map.base) >> map.shift)]; };
    EXPECT_EQ(grey(1000), 0);
    EXPECT_NEAR(grey(35500), 127, 1);
    EXPECT_GE(grey(69999), 254);
    EXPECT_LT(grey(50000), grey(60000));

    // A range within 65,536 values maps one value to one entry.
    const auto exact = index_map_for_range(-5000, 60000);
    EXPECT_EQ(exact.shift, 0);
    EXPECT_EQ(exact.base, -5000);
}

TEST(display_table, worked_examples)
{
    struct display_case
    {
        double centre;
        double width;
        int index;
        int expected;
    };
    // 128 over 256 moves greys down by one (128 to 127, 255 to 254), and 128 over 255 is the
    // identity. 64 over 255 lifts 0 to 127 and saturates from 128. 128 over 600 gives 127 at both
    // ends.
    constexpr display_case cases[] = {
        {128, 256, 0, 0},    {128, 256, 128, 127}, {128, 256, 255, 254}, {128, 255, 0, 0},    {128, 255, 77, 77},
        {128, 255, 255, 255}, {64, 255, 0, 127},   {64, 255, 128, 255},  {64, 255, 255, 255}, {128, 600, 0, 127},
        {128, 600, 255, 127},
    };
    for (const auto& c : cases) {
        std::uint8_t table[256];
        // Arguments after the table are has_window, centre, width and invert.
        build_display_table(table, true, c.centre, c.width, false);
        EXPECT_EQ(table[c.index], c.expected) << c.centre << "/" << c.width << " at " << c.index;
        // Inversion gives 255 minus the plain entry in every case.
        build_display_table(table, true, c.centre, c.width, true);
        EXPECT_EQ(table[c.index], 255 - c.expected) << "inverted " << c.centre << "/" << c.width;
    }
    std::uint8_t table[256];
    // Without a window, centre and width are ignored and each index maps to itself.
    build_display_table(table, false, 10, 10, false);
    EXPECT_EQ(table[200], 200) << "no window: identity";
}

} // namespace
} // namespace vemi
