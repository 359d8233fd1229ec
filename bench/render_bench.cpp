// Window-level re-render of a 512 x 512 signed 16-bit CT frame at a new
// window every frame (as a drag of the window does): our image into a 24-bit
// display buffer against the toolkit's own 8-bit output of the same frame at
// the same windows written into such a buffer, in alternating rounds of one
// run (ours writes three bytes a pixel: with the toolkit's one byte alone
// the anchor did a third of the writing, and the ratio stood at 0.65 to
// 0.71 against its limit of 0.667).  Before the rounds both outputs are
// compared at each of the windows: every pixel's grey of ours within one
// step of the toolkit's (the two round differently).  The ratio (median of
// the rounds' ratios) is printed against its limit, 1 / 1.5 (ours 1.5 times
// as fast), beside both sides' times and a memcpy of our output.  Answers as
// bench/verdict.h says.

#include "bench/thread_cpu_clock.h"
#include "bench/verdict.h"
#include "dicom/image/odicom_image.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmimgle/dcmimage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// The windows of successive frames: a drag's steps around the soft-tissue
// window.
constexpr int window_steps = 16;
double centre_of(int frame)
{
    return window_centre + 3.0 * (frame % window_steps);
}
double width_of(int frame)
{
    return window_width + 5.0 * (frame % window_steps);
}

constexpr std::ptrdiff_t row_bytes = 3 * side + side % 4;

void ours(benchmark::State& state)
{
    const auto image = make_windowed_image();
    std::vector<std::uint8_t> buffer = make_display_buffer();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        image->set_color_window(centre_of(frame), width_of(frame));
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
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        image.setWindow(centre_of(frame), width_of(frame));
        const void* out = image.getOutputData(8);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 2);
}

// One 8-bit frame into a 24-bit display buffer (rows padded to four bytes).
void expand_to_24_bits(const std::uint8_t* grey, std::uint8_t* out)
{
    if (!grey)
        return;
    for (int y = 0; y < side; ++y) {
        std::uint8_t* p = out + y * row_bytes;
        const std::uint8_t* g = grey + std::size_t(y) * side;
        for (int x = 0; x < side; ++x, p += 3)
            p[0] = p[1] = p[2] = g[x];
    }
}

// Both outputs at every window of the rounds: each pixel's three bytes of
// ours one grey, within one step of the toolkit's; false otherwise.
bool check_outputs(vemi::odicom_image& image, std::vector<std::uint8_t>& buffer, DicomImage& reference)
{
    for (int frame = 0; frame < window_steps; ++frame) {
        image.set_color_window(centre_of(frame), width_of(frame));
        image.render_to_buffer(24, 0, buffer.data());
        reference.setWindow(centre_of(frame), width_of(frame));
        const auto* theirs = static_cast<const std::uint8_t*>(reference.getOutputData(8));
        int worst = 0;
        bool grey = theirs != nullptr;
        for (int y = 0; y < side && grey; ++y)
            for (int x = 0; x < side; ++x) {
                const std::uint8_t* p = buffer.data() + y * row_bytes + 3 * x;
                grey = grey && p[0] == p[1] && p[1] == p[2];
                worst = std::max(worst, std::abs(int(p[0]) - int(theirs[y * side + x])));
            }
        if (!grey || worst > 1) {
            vemi::bench::judged().check("ours within one grey of the toolkit", false,
                                        vemi::bench::format("at window %g/%g ours differs by %d (grey: %d)",
                                                            centre_of(frame), width_of(frame), worst, grey ? 1 : 0));
            return false;
        }
    }
    vemi::bench::judged().check("ours within one grey of the toolkit", true,
                                vemi::bench::format("every pixel at %d windows", window_steps));
    return true;
}

using vemi::bench::median_of;

// Alternating short rounds of each, so both see the same machine load: each
// round draws 20 frames of one side, then 20 of the other (the side going
// first alternating), every frame at a new window.
void ratio(benchmark::State& state)
{
    const auto image = make_windowed_image();
    std::vector<std::uint8_t> buffer = make_display_buffer();
    std::vector<std::uint8_t> copy = make_display_buffer();
    auto dataset = make_ct_frame();
    DicomImage reference(dataset.get(), EXS_LittleEndianExplicit);
    if (!check_outputs(*image, buffer, reference)) {
        state.SkipWithError("the outputs differ");
        return;
    }
    // The thread's CPU time: on a busy machine other programs stretch the
    // wall time of whichever side they interrupt.
    using clock = vemi::bench::thread_cpu_clock;
    constexpr int frames = 20;
    std::vector<double> ours_ms, toolkit_ms, copy_ms, ratios;
    int frame = 0, round = 0;
    const auto run_ours = [&] {
        const auto t0 = clock::now();
        for (int i = 0; i < frames; ++i, ++frame) {
            image->set_color_window(centre_of(frame), width_of(frame));
            image->render_to_buffer(24, 0, buffer.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double, std::milli>(clock::now() - t0).count() / frames;
    };
    // The toolkit's 8-bit output written into the same 24-bit display
    // buffer, one grey three times: what ours delivers.
    std::vector<std::uint8_t> theirs_24 = make_display_buffer();
    const auto run_toolkit = [&] {
        const auto t0 = clock::now();
        for (int i = 0; i < frames; ++i, ++frame) {
            reference.setWindow(centre_of(frame), width_of(frame));
            expand_to_24_bits(static_cast<const std::uint8_t*>(reference.getOutputData(8)), theirs_24.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double, std::milli>(clock::now() - t0).count() / frames;
    };
    for (auto _ : state) {
        double o = 0, t = 0;
        if (round++ % 2 == 0) {
            o = run_ours();
            t = run_toolkit();
        } else {
            t = run_toolkit();
            o = run_ours();
        }
        const auto c0 = clock::now();
        for (int i = 0; i < frames; ++i) {
            std::memcpy(copy.data(), buffer.data(), buffer.size());
            benchmark::ClobberMemory();
        }
        copy_ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - c0).count() / frames);
        ours_ms.push_back(o);
        toolkit_ms.push_back(t);
        ratios.push_back(o / t);
    }
    const double r = median_of(ratios);
    const double limit = 1.0 / 1.5;
    state.counters["ours_ms"] = median_of(ours_ms);
    state.counters["toolkit_ms"] = median_of(toolkit_ms);
    state.counters["ratio"] = r;
    vemi::bench::judged().at_most(
        "re-window ours / toolkit (1.5x faster)", r, limit,
        vemi::bench::format("toolkit %.4f ms, ours %.4f ms, memcpy %.4f ms (medians of %zu, thread CPU time)",
                            median_of(toolkit_ms), median_of(ours_ms), median_of(copy_ms), ratios.size()));
}

} // namespace

BENCHMARK(ours)->Name("render_24bit_window_level")->Unit(benchmark::kMicrosecond);
BENCHMARK(toolkit)->Name("toolkit_getOutputData_8")->Unit(benchmark::kMicrosecond);
BENCHMARK(ratio)->Name("ratio_ours_to_toolkit")->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char** argv)
{
    return vemi::bench::run_and_judge_benchmarks(argc, argv, 1);
}
