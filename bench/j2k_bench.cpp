// JPEG 2000 decoding of signed 16-bit CT-like frames, lossless and lossy
// (quality 2).
//  - One frame of 512, 1024, 2048 and 4096 pixels a side, on the calling
//    thread and with OpenJPEG's own threads on every core: where the library's
//    threads start to pay (the decoder's automatic choice follows it).
//  - A series of 32 frames of 512 x 512: one after another with OpenJPEG's
//    threads on every core, against one frame per worker on every core (each
//    decode on its worker's thread alone), as the image container decodes
//    ahead.
// Items per second are frames per second.

#include "core/runtime/process_heap.h"
#include "core/runtime/thread.h"
#include "dicom/codec/j2k_engine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <map>
#include <utility>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr Uint16 series_side = 512;
constexpr int series_frames = 32;

struct encoded_frame
{
    std::vector<Uint8> bytes;
};

// A CT slice: air around a body of soft tissue with some bone and noise.
std::vector<Uint16> make_ct_frame(Uint16 side)
{
    std::vector<Uint16> pixels(std::size_t{side} * side);
    std::uint32_t noise = 1;
    const double scale = side / 512.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double dx = (x / scale - 256) / 200.0, dy = (y / scale - 256) / 160.0;
            const double r = dx * dx + dy * dy;
            double hu = r < 1.0 ? 40.0 + 30.0 * std::sin(x / scale * 0.05) * std::cos(y / scale * 0.04) : -1000.0;
            if (r < 0.1)
                hu = 700.0;
            hu += static_cast<double>((noise >> 20) % 21) - 10.0;
            pixels[std::size_t{side} * y + x] = static_cast<Uint16>(static_cast<std::int16_t>(hu));
        }
    }
    return pixels;
}

const DJCodecParameter& codec_parameter()
{
    static const DJCodecParameter parameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    return parameter;
}

// The encoded frame of `side` pixels a side (kept for the process).
const encoded_frame& frame_for(int quality, Uint16 side)
{
    static std::map<std::pair<int, Uint16>, encoded_frame> frames;
    encoded_frame& frame = frames[{quality, side}];
    if (frame.bytes.empty()) {
        std::vector<Uint16> pixels = make_ct_frame(side);
        vemi::DJCompressIJG2kBit encoder(codec_parameter(), 5, static_cast<Uint8>(quality), 16, EXS_JPEG2000);
        Uint8* out = nullptr;
        Uint32 length = 0;
        if (encoder.encode(side, side, EPI_Monochrome2, 1, pixels.data(), out, length, 1, 0.0, 0.0).good())
            frame.bytes.assign(out, out + length);
        delete[] out;
    }
    return frame;
}

// Decodes `frame` into `output`; `threads` 0 lets the decoder choose.
bool decode_once(const encoded_frame& frame, Uint16 side, int threads, std::vector<Uint8>& output)
{
    vemi::DJDecompressIJG2kBit decoder(codec_parameter(), OFFalse);
    decoder.set_expected_frame(side, side, 1, 2);
    decoder.set_threads(threads);
    std::vector<Uint8> input = frame.bytes; // the decoder may write into its input
    return decoder
        .decode(input.data(), static_cast<Uint32>(input.size()), output.data(), static_cast<Uint32>(output.size()),
                OFTrue)
        .good();
}

// The cores this process may use (taskset limits them).
int all_cores()
{
    return std::max(1, vemi::core::usable_cores());
}

// One frame of `state.range(0)` pixels a side with `threads` library threads
// (0: the decoder's own choice).
void decode_frame(benchmark::State& state, int quality, int threads)
{
    const auto side = static_cast<Uint16>(state.range(0));
    const encoded_frame& frame = frame_for(quality, side);
    if (frame.bytes.empty()) {
        state.SkipWithError("encoding failed");
        return;
    }
    std::vector<Uint8> output(std::size_t{side} * side * 2);
    for (auto _ : state) {
        if (!decode_once(frame, side, threads, output)) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["compressed_bytes"] = static_cast<double>(frame.bytes.size());
    state.counters["threads"] = threads;
}

// A series of frames of 512 x 512: one after another with the library's
// threads on every core, or one frame per worker (each alone on its
// thread) on every core.
void decode_series(benchmark::State& state, int quality, bool frame_per_worker)
{
    const encoded_frame& frame = frame_for(quality, series_side);
    if (frame.bytes.empty()) {
        state.SkipWithError("encoding failed");
        return;
    }
    const int workers = frame_per_worker ? all_cores() : 1;
    std::vector<std::vector<Uint8>> outputs(std::size_t(series_frames),
                                            std::vector<Uint8>(std::size_t{series_side} * series_side * 2));
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::atomic<bool> failed{false};
        const auto work = [&] {
            for (int k = next++; k < series_frames; k = next++)
                if (!decode_once(frame, series_side, frame_per_worker ? 1 : all_cores(), outputs[std::size_t(k)]))
                    failed = true;
        };
        std::vector<std::thread> pool;
        for (int w = 1; w < workers; ++w)
            pool.emplace_back(work);
        work();
        for (auto& t : pool)
            t.join();
        if (failed) {
            state.SkipWithError("decoding failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * series_frames);
    state.counters["workers"] = workers;
}

void BM_j2k_decode_lossless_single(benchmark::State& state) { decode_frame(state, 0, 1); }
void BM_j2k_decode_lossless_all_cores(benchmark::State& state) { decode_frame(state, 0, all_cores()); }
void BM_j2k_decode_lossless_automatic(benchmark::State& state) { decode_frame(state, 0, 0); }
void BM_j2k_decode_lossy_single(benchmark::State& state) { decode_frame(state, 2, 1); }
void BM_j2k_decode_lossy_all_cores(benchmark::State& state) { decode_frame(state, 2, all_cores()); }
void BM_j2k_decode_lossy_automatic(benchmark::State& state) { decode_frame(state, 2, 0); }
void BM_j2k_series_lossless_library_threads(benchmark::State& state) { decode_series(state, 0, false); }
void BM_j2k_series_lossless_frame_per_worker(benchmark::State& state) { decode_series(state, 0, true); }
void BM_j2k_series_lossy_library_threads(benchmark::State& state) { decode_series(state, 2, false); }
void BM_j2k_series_lossy_frame_per_worker(benchmark::State& state) { decode_series(state, 2, true); }

#define VEMI_J2K_SIZES Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_j2k_decode_lossless_single)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossless_all_cores)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossless_automatic)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossy_single)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossy_all_cores)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossy_automatic)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_series_lossless_library_threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_j2k_series_lossless_frame_per_worker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_j2k_series_lossy_library_threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_j2k_series_lossy_frame_per_worker)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // As the program sets its heap up: a frame's decoding buffers, freed and
    // made again for the next frame, are not faulted in afresh each time.
    vemi::core::hold_large_blocks_in_heap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
