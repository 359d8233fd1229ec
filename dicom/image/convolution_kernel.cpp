/*
 * Convolves a frame's samples with a 3 x 3 or 5 x 5 filter for each layout the header offers. Each
 * public member picks a filter size and a wrapper. samples runs one packed channel into 32-bit
 * results. convolve_planes runs the same filter over three separate byte planes. rgb24 runs it
 * three times over interleaved bytes, once per channel offset. Every wrapper ends in convolve,
 * which fetches the preset's matrix and normalisation on each call, and in the store overload that
 * matches the output type.
 */
#include "dicom/image/convolution_kernel.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace vemi {
namespace {

// Truncation towards zero; values past the 32-bit range (only possible with
// extreme coefficients) stop at its ends instead of overflowing.
inline void store(std::int32_t& out, double v)
{
    // The bounds are held as doubles so the comparison happens before the cast, which would be
    // undefined for a value outside the range; v = 3e9 stores 2147483647 and v = -2.7 stores -2.
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    out = v <= low ? std::numeric_limits<std::int32_t>::min()
                   : (v >= high ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(v));
}

inline void store(std::uint8_t& out, double v)
{
    // Negative sums give 0, sums above 255 give 255, and the rest truncate: 254.9 stores 254.
    out = v < 0.0 ? 0 : (v > 255.0 ? 255 : static_cast<std::uint8_t>(v));
}

// One channel of a frame: element (x, y) lies at rows[y] + x x Step.  N is
// the filter size.  Every output row gets its N source rows with the row
// index already limited to the frame, so the rows above and below the frame
// cost nothing per pixel; the first and last N/2 columns limit their column,
// the interior reads straight with the sum unrolled.
template <int N, int Step, typename Src, typename Out>
void convolve(const convolution_filter_preset& filter, int width, int height, const Src* source,
              std::ptrdiff_t source_row, Out* destination, std::ptrdiff_t destination_row)
{
    // Half the filter size: 1 for 3 x 3, 2 for 5 x 5. It is also the count of edge columns on each
    // side.
    constexpr int h = N / 2;
    double normalisation = 1.0;
    // get_matrix hands back the normalisation through its argument. The matrix must hold at least
    // N x N values, which are copied so the pixel loops read a local array.
    const double* matrix = filter.get_matrix(normalisation);
    if (normalisation == 0.0)
        normalisation = 1.0;
    const double r = 1.0 / normalisation;
    double k[N * N];
    std::copy(matrix, matrix + N * N, k);

    const Src* rows[N];
    for (int y = 0; y < height; ++y) {
        // With h = 2 and y = 0, the source rows -2 ... 2 become 0, 0, 0, 1, 2, so the top row
        // repeats. This needs a height of at least 1.
        for (int j = 0; j < N; ++j)
            rows[j] = source + std::clamp(y + j - h, 0, height - 1) * source_row;
        Out* out = destination + y * destination_row;

        auto edge_sum = [&](int x) {
            double sum = 0.0;
            // k[N * i + j] weighs column offset i against row offset j, so the matrix's first
            // index runs across columns.
            for (int i = 0; i < N; ++i) {
                // The column is limited before it is multiplied by Step, so an edge read stays on
                // the same channel byte of the nearest pixel.
                const std::ptrdiff_t column = std::clamp(x + i - h, 0, width - 1) * Step;
                for (int j = 0; j < N; ++j)
                    sum += k[N * i + j] * static_cast<double>(rows[j][column]);
            }
            return sum;
        };

        for (int x = 0; x < h; ++x)
            store(out[x * Step], edge_sum(x) * r);
        // Interior columns h ... width - h - 1 need no limiting, because the window from x - h to
        // x + h lies inside the row.
        for (int x = h; x < width - h; ++x) {
            double sum = 0.0;
            const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(x - h) * Step;
#pragma GCC unroll 5
            for (int i = 0; i < N; ++i) {
#pragma GCC unroll 5
                for (int j = 0; j < N; ++j)
                    sum += k[N * i + j] * static_cast<double>(rows[j][first + i * Step]);
            }
            store(out[x * Step], sum * r);
        }
        // Starting at max(h, width - h) keeps a narrow frame's columns from being written twice:
        // width 3 with h 2 writes columns 0 and 1 on the left, none in the interior, and 2 here.
        for (int x = std::max(h, width - h); x < width; ++x)
            store(out[x * Step], edge_sum(x) * r);
    }
}

template <int N, typename Sample>
void samples(const convolution_filter_preset& filter, int width, int height, const Sample* source,
             std::int32_t* destination)
{
    // Packed rows: the row pitch in elements equals width for both source and destination.
    convolve<N, 1>(filter, width, height, source, width, destination, width);
}

template <int N>
void convolve_planes(const convolution_filter_preset& filter, int width, int height, const std::uint8_t* const source[3],
            std::uint8_t* const destination[3])
{
    // Each plane is a full convolve call, which reads the preset's matrix again.
    for (int p = 0; p < 3; ++p)
        convolve<N, 1>(filter, width, height, source[p], width, destination[p], width);
}

template <int N>
void rgb24(const convolution_filter_preset& filter, int stride, int width, int height, const std::uint8_t* source,
           std::uint8_t* destination)
{
    // source + c selects a pixel's c-th byte, and Step 3 skips the other two. stride is the row
    // pitch in bytes for both buffers.
    for (int c = 0; c < 3; ++c)
        convolve<N, 3>(filter, width, height, source + c, stride, destination + c, stride);
}

} // namespace

void apply_kernel_3x3_u8(const convolution_filter_preset& f, int w, int h, const std::uint8_t* s, std::int32_t* d)
{
    samples<3>(f, w, h, s, d);
}
void apply_kernel_3x3_s8(const convolution_filter_preset& f, int w, int h, const std::int8_t* s, std::int32_t* d)
{
    samples<3>(f, w, h, s, d);
}
void apply_kernel_3x3_u16(const convolution_filter_preset& f, int w, int h, const std::uint16_t* s, std::int32_t* d)
{
    samples<3>(f, w, h, s, d);
}
void apply_kernel_3x3_s16(const convolution_filter_preset& f, int w, int h, const std::int16_t* s, std::int32_t* d)
{
    samples<3>(f, w, h, s, d);
}
void apply_kernel_5x5_u8(const convolution_filter_preset& f, int w, int h, const std::uint8_t* s, std::int32_t* d)
{
    samples<5>(f, w, h, s, d);
}
void apply_kernel_5x5_s8(const convolution_filter_preset& f, int w, int h, const std::int8_t* s, std::int32_t* d)
{
    samples<5>(f, w, h, s, d);
}
void apply_kernel_5x5_u16(const convolution_filter_preset& f, int w, int h, const std::uint16_t* s, std::int32_t* d)
{
    samples<5>(f, w, h, s, d);
}
void apply_kernel_5x5_s16(const convolution_filter_preset& f, int w, int h, const std::int16_t* s, std::int32_t* d)
{
    samples<5>(f, w, h, s, d);
}

void apply_kernel_3x3_planes(const convolution_filter_preset& f, int w, int h, const std::uint8_t* const s[3],
                             std::uint8_t* const d[3])
{
    convolve_planes<3>(f, w, h, s, d);
}
void apply_kernel_5x5_planes(const convolution_filter_preset& f, int w, int h, const std::uint8_t* const s[3],
                             std::uint8_t* const d[3])
{
    convolve_planes<5>(f, w, h, s, d);
}

void apply_kernel_3x3_rgb24(const convolution_filter_preset& f, int stride, int w, int h, const std::uint8_t* s,
                            std::uint8_t* d)
{
    rgb24<3>(f, stride, w, h, s, d);
}
void apply_kernel_5x5_rgb24(const convolution_filter_preset& f, int stride, int w, int h, const std::uint8_t* s,
                            std::uint8_t* d)
{
    rgb24<5>(f, stride, w, h, s, d);
}

} // namespace vemi
