// Convolution kernels on tiny frames; expected values from the worked
// examples of the filters' contract (edge replication, truncation, limits).

#include "dicom/image/convolution_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vemi {
namespace {

// A preset that hands back the size, matrix and normalisation it was built with, so each test can
// state its kernel directly.
class matrix_filter : public convolution_filter_preset
{
public:
    matrix_filter(int size, std::vector<double> matrix, double normalisation)
        : m_size(size), m_matrix(std::move(matrix)), m_normalisation(normalisation)
    {
    }
    int get_size() const override { return m_size; }
    const double* get_matrix(double& normalisation) const override
    {
        normalisation = m_normalisation;
        return m_matrix.data();
    }

private:
    int m_size;
    std::vector<double> m_matrix;
    double m_normalisation;
};

// The centre index size * size / 2 is 4 for a 3 x 3 matrix and 12 for a 5 x 5, so the kernel gives
// sample x centre / normalisation.
matrix_filter centre_only(int size, double centre, double normalisation)
{
    std::vector<double> m(static_cast<std::size_t>(size * size), 0.0);
    m[static_cast<std::size_t>(size * size / 2)] = centre;
    return matrix_filter(size, m, normalisation);
}

// Reference convolution straight from the definition, with edge replication.
std::vector<double> reference(const matrix_filter& f, int w, int h, const std::function<double(int, int)>& at)
{
    double norm = 1.0;
    const double* m = f.get_matrix(norm);
    // A normalisation of 0 is taken as 1, the rule the example "f 0 counts as 1" checks.
    if (norm == 0.0)
        norm = 1.0;
    const int n = f.get_size();
    const int half = n / 2;
    std::vector<double> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0.0;
            // Coefficient n * i + j weighs the neighbour i - half columns across and j - half rows
            // down. That position is clamped into the frame, which replicates the edge samples.
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    sum += m[n * i + j] * at(std::clamp(x + i - half, 0, w - 1), std::clamp(y + j - half, 0, h - 1));
            // The sum is multiplied by the reciprocal. Callers cast the result to int32, which
            // truncates toward zero, so -2.5 becomes -2.
            out.push_back(sum * (1.0 / norm));
        }
    return out;
}

using u8_kernel = void (*)(const convolution_filter_preset&, int, int, const std::uint8_t*, std::int32_t*);

// A 1 at the centre must give back each sample unchanged, for both sizes and all four sample
// types. The ramps reach 232, 104, 58000 and 25232 at i = 29, each within its type.
TEST(convolution_kernel, identity_reproduces_every_sample_type)
{
    for (int n : {3, 5}) {
        const auto f = centre_only(n, 1.0, 1.0);
        const int w = 6, h = 5;
        std::vector<std::uint8_t> u8(w * h);
        std::vector<std::int8_t> s8(w * h);
        std::vector<std::uint16_t> u16(w * h);
        std::vector<std::int16_t> s16(w * h);
        for (int i = 0; i < w * h; ++i) {
            u8[i] = static_cast<std::uint8_t>(i * 8);
            s8[i] = static_cast<std::int8_t>(i * 8 - 128);
            u16[i] = static_cast<std::uint16_t>(i * 2000);
            s16[i] = static_cast<std::int16_t>(i * 2000 - 32768);
        }
        std::vector<std::int32_t> out(w * h);
        (n == 3 ? apply_kernel_3x3_u8 : apply_kernel_5x5_u8)(f, w, h, u8.data(), out.data());
        for (int i = 0; i < w * h; ++i)
            EXPECT_EQ(out[i], u8[i]) << "u8 n=" << n << " i=" << i;
        (n == 3 ? apply_kernel_3x3_s8 : apply_kernel_5x5_s8)(f, w, h, s8.data(), out.data());
        for (int i = 0; i < w * h; ++i)
            EXPECT_EQ(out[i], s8[i]) << "s8 n=" << n << " i=" << i;
        (n == 3 ? apply_kernel_3x3_u16 : apply_kernel_5x5_u16)(f, w, h, u16.data(), out.data());
        for (int i = 0; i < w * h; ++i)
            EXPECT_EQ(out[i], u16[i]) << "u16 n=" << n << " i=" << i;
        (n == 3 ? apply_kernel_3x3_s16 : apply_kernel_5x5_s16)(f, w, h, s16.data(), out.data());
        for (int i = 0; i < w * h; ++i)
            EXPECT_EQ(out[i], s16[i]) << "s16 n=" << n << " i=" << i;
    }
}

// Every frame is a constant 3 x 3, so all nine outputs match. Of 5, -1 / 2 is -2.5 and of 7 it is
// -3.5, truncated toward zero to -2 and -3. 3 x 100 stays 300, since the int32 output has no byte
// limit.
TEST(convolution_kernel, worked_examples_on_samples)
{
    struct example
    {
        const char* name;
        double centre;
        double normalisation;
        std::uint8_t sample;
        std::int32_t expected;
    };
    constexpr example examples[] = {
        {"-1 / 2 of 5", -1.0, 2.0, 5, -2},       {"-1 / 2 of 7", -1.0, 2.0, 7, -3},
        {"-1 / 2 of 200", -1.0, 2.0, 200, -100}, {"f 0 counts as 1", 1.0, 0.0, 77, 77},
        {"3 x 100 unlimited", 3.0, 1.0, 100, 300},
    };
    for (const auto& e : examples) {
        const auto f = centre_only(3, e.centre, e.normalisation);
        const std::vector<std::uint8_t> frame(9, e.sample);
        std::vector<std::int32_t> out(9);
        apply_kernel_3x3_u8(f, 3, 3, frame.data(), out.data());
        for (auto v : out)
            EXPECT_EQ(v, e.expected) << e.name;
    }
    // The lowest 16-bit value must pass through the identity unchanged.
    const auto f = centre_only(3, 1.0, 1.0);
    const std::vector<std::int16_t> lowest(9, -32768);
    std::vector<std::int32_t> out(9);
    apply_kernel_3x3_s16(f, 3, 3, lowest.data(), out.data());
    EXPECT_EQ(out[4], -32768);
}

// The plane kernels write bytes, so results are limited to 0 to 255: -100 becomes 0 and 300
// becomes 255, while 150 passes.
TEST(convolution_kernel, planes_limit_to_bytes)
{
    struct example
    {
        double centre;
        double normalisation;
        std::uint8_t sample;
        std::uint8_t expected;
    };
    constexpr example examples[] = {{-1.0, 2.0, 200, 0}, {3.0, 1.0, 100, 255}, {3.0, 1.0, 50, 150}};
    for (int n : {3, 5}) {
        for (const auto& e : examples) {
            const auto f = centre_only(n, e.centre, e.normalisation);
            // The output starts at 1, so an unwritten sample would fail every expectation.
            std::vector<std::uint8_t> in(3 * 25, e.sample), out(3 * 25, 1);
            // Three planes of 25 samples each, one 5 x 5 frame apiece.
            const std::uint8_t* src[3] = {in.data(), in.data() + 25, in.data() + 50};
            std::uint8_t* dst[3] = {out.data(), out.data() + 25, out.data() + 50};
            (n == 3 ? apply_kernel_3x3_planes : apply_kernel_5x5_planes)(f, 5, 5, src, dst);
            for (auto v : out)
                EXPECT_EQ(v, e.expected) << "n=" << n << " sample " << int(e.sample);
        }
    }
}

// Nine weights of 1 over a normalisation of 9 average the neighbourhood. With edge replication,
// even corner and edge pixels average nine 50s.
TEST(convolution_kernel, box_filter_keeps_a_constant_image_at_corners_and_edges)
{
    const matrix_filter f(3, std::vector<double>(9, 1.0), 9.0);
    const std::vector<std::uint8_t> frame(7 * 4, 50);
    std::vector<std::int32_t> out(7 * 4);
    apply_kernel_3x3_u8(f, 7, 4, frame.data(), out.data());
    for (auto v : out)
        EXPECT_EQ(v, 50);
}

// Coefficient k is 2 to the k, so each output, read in binary, names the coefficients that landed
// on the single 1. At the corner itself, replication lets coefficients 0, 1, 3 and 4 read it: 1 +
// 2 + 8 + 16 = 27.
TEST(convolution_kernel, corner_reads_replicated_neighbours)
{
    std::vector<double> m(9);
    for (int k = 0; k < 9; ++k)
        m[k] = static_cast<double>(1 << k);
    const matrix_filter f(3, m, 1.0);
    std::vector<std::uint8_t> frame(4 * 4, 0);
    frame[0] = 1;
    std::vector<std::int32_t> out(16);
    apply_kernel_3x3_u8(f, 4, 4, frame.data(), out.data());
    EXPECT_EQ(out[0], 27);
    // The pixel right of the corner: coefficients 0 and 1 (column to its left,
    // rows above and same) read the corner.
    EXPECT_EQ(out[1], 3);
    // The pixel below the corner: coefficients 0 and 3 (row above, columns
    // left and own).
    EXPECT_EQ(out[4], 1 + 8);
}

TEST(convolution_kernel, ramp_against_the_definition)
{
    // A ramp with a distinct value everywhere and an asymmetric matrix shows
    // any mix-up of rows and columns or of the edge rules.
    for (int n : {3, 5}) {
        std::vector<double> m(static_cast<std::size_t>(n * n));
        for (std::size_t k = 0; k < m.size(); ++k)
            m[k] = static_cast<double>(k) - 3.5;
        // Weights from -3.5 upward over a normalisation of 3 make results fractional and of either
        // sign, so truncation is exercised too.
        const matrix_filter f(n, m, 3.0);
        // Square frames, wide ones and tall ones: a swap of width and height would misplace
        // outputs in the non-square ones.
        for (auto [w, h] : {std::pair{5, 5}, std::pair{9, 6}, std::pair{6, 11}}) {
            std::vector<std::int16_t> frame(static_cast<std::size_t>(w * h));
            for (int i = 0; i < w * h; ++i)
                frame[i] = static_cast<std::int16_t>((i % w) * 37 - (i / w) * 101);
            const auto expected =
                reference(f, w, h, [&](int x, int y) { return static_cast<double>(frame[y * w + x]); });
            std::vector<std::int32_t> out(frame.size());
            (n == 3 ? apply_kernel_3x3_s16 : apply_kernel_5x5_s16)(f, w, h, frame.data(), out.data());
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(out[i], static_cast<std::int32_t>(expected[i])) << "n=" << n << " " << w << "x" << h
                                                                         << " at " << i;
        }
    }
}

// The interleaved kernels filter red, green and blue separately within rows of a given stride.
// They limit results to bytes and leave the bytes past each row's last pixel alone.
TEST(convolution_kernel, rgb24_keeps_channels_apart_and_row_padding)
{
    for (int n : {3, 5}) {
        std::vector<double> m(static_cast<std::size_t>(n * n));
        for (std::size_t k = 0; k < m.size(); ++k)
            m[k] = static_cast<double>((k * 7) % 5);
        const matrix_filter f(n, m, 10.0);
        // 5 pixels take 15 bytes, so a stride of 16 leaves one padding byte per row, prefilled
        // with 0xAB in the output.
        const int w = 5, h = 6, stride = 16;
        std::vector<std::uint8_t> in(static_cast<std::size_t>(stride * h)), out(in.size(), 0xAB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    in[y * stride + 3 * x + c] = static_cast<std::uint8_t>(c == 0 ? x * 40 : (c == 1 ? y * 30 : 200));
        (n == 3 ? apply_kernel_3x3_rgb24 : apply_kernel_5x5_rgb24)(f, stride, w, h, in.data(), out.data());
        for (int c = 0; c < 3; ++c) {
            const auto expected =
                reference(f, w, h, [&](int x, int y) { return static_cast<double>(in[y * stride + 3 * x + c]); });
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double v = expected[y * w + x];
                    // Clamped to 0 to 255 and then truncated, the limits each output byte must
                    // respect.
                    const int e = v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
                    EXPECT_EQ(out[y * stride + 3 * x + c], e) << "n=" << n << " c=" << c << " " << x << "," << y;
                }
        }
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(out[y * stride + 15], 0xAB) << "padding of row " << y;
    }
}

} // namespace
} // namespace vemi
