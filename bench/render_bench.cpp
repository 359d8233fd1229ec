// Window-level re-render of a 512 x 512 signed 16-bit CT frame: our renderer
// into a 24-bit display buffer against the toolkit's own 8-bit output of the
// same frame and window, in one run.  The figure is the ratio of the two
// times (ours writes three bytes a pixel, the toolkit one).

#include "dicom/image/odicom_image.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmimgle/dcmimage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int side = 512;
constexpr double rescale_intercept = -1024.0;
constexpr double window_centre = 40.0; // modality units
constexpr double window_width = 400.0;

// A phantom: a disc of soft tissue with a brighter ring, air outside,
// stored values 0 ... 3000 as a CT scanner writes them.
std::unique_ptr<DcmDataset> make_ct_frame()
{
    std::vector<Uint16> words(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - side / 2.0, y - side / 2.0);
            int v = r < 200 ? 1040 + (x * 7 + y * 3) % 60 : (r < 220 ? 2500 + x % 500 : 24 + (x + y) % 8);
            words[static_cast<std::size_t>(y * side + x)] = static_cast<Uint16>(v);
        }
    auto dataset = std::make_unique<DcmDataset>();
    dataset->putAndInsertUint16(DCM_Rows, side);
    dataset->putAndInsertUint16(DCM_Columns, side);
    dataset->putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset->putAndInsertUint16(DCM_BitsStored, 16);
    dataset->putAndInsertUint16(DCM_HighBit, 15);
    dataset->putAndInsertUint16(DCM_PixelRepresentation, 1);
    dataset->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    dataset->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    dataset->putAndInsertString(DCM_RescaleIntercept, "-1024");
    dataset->putAndInsertString(DCM_RescaleSlope, "1");
    dataset->putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    return dataset;
}

// Our image over its own copy of the frame, windowed as the toolkit's.
std::shared_ptr<vemi::odicom_image> make_windowed_image()
{
    auto image = std::make_shared<vemi::odicom_image>(nullptr);
    image->set_toolkit_image(std::make_unique<DicomImage>(make_ct_frame().release(), EXS_LittleEndianExplicit, 1.0,
                                                          0.0, CIF_TakeOverExternalDataset));
    image->set_rescale(1.0, rescale_intercept);
    image->set_min_max(0, 3000, true);
    image->set_color_window(window_centre, window_width);
    return image;
}

// A 24-bit display buffer for one frame, rows padded to four bytes.
std::vector<std::uint8_t> make_display_buffer()
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(3 * side + side % 4) * side);
}

double g_ours = 0.0;
double g_toolkit = 0.0;

void ours(benchmark::State& state)
{
    const auto image = make_windowed_image();
    std::vector<std::uint8_t> buffer = make_display_buffer();
    for (auto _ : state) {
        image->render_to_buffer(24, 0, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 2);
}

void toolkit(benchmark::State& state)
{
    auto dataset = make_ct_frame();
    DicomImage image(dataset.get(), EXS_LittleEndianExplicit);
    image.setWindow(window_centre, window_width);
    for (auto _ : state) {
        const void* out = image.getOutputData(8);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 2);
}

// Alternating short rounds of each, so both see the same machine load; the
// ratio of the mean times is reported by the last benchmark.
void ratio(benchmark::State& state)
{
    const auto image = make_windowed_image();
    std::vector<std::uint8_t> buffer = make_display_buffer();
    auto dataset = make_ct_frame();
    DicomImage reference(dataset.get(), EXS_LittleEndianExplicit);
    reference.setWindow(window_centre, window_width);
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int i = 0; i < 20; ++i) {
            image->render_to_buffer(24, 0, buffer.data());
            benchmark::ClobberMemory();
        }
        const auto t1 = clock::now();
        for (int i = 0; i < 20; ++i) {
            benchmark::DoNotOptimize(reference.getOutputData(8));
            benchmark::ClobberMemory();
        }
        const auto t2 = clock::now();
        g_ours += std::chrono::duration<double>(t1 - t0).count();
        g_toolkit += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ours_ms"] = g_ours * 1000.0 / (20.0 * static_cast<double>(state.iterations()));
    state.counters["toolkit_ms"] = g_toolkit * 1000.0 / (20.0 * static_cast<double>(state.iterations()));
    state.counters["ratio"] = g_ours / g_toolkit;
}

} // namespace

BENCHMARK(ours)->Name("render_24bit_window_level")->Unit(benchmark::kMicrosecond);
BENCHMARK(toolkit)->Name("toolkit_getOutputData_8")->Unit(benchmark::kMicrosecond);
BENCHMARK(ratio)->Name("ratio_ours_to_toolkit")->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
