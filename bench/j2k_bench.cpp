// JPEG 2000 decoding of one 512x512 signed 16-bit CT-like frame, lossless and
// lossy (quality 2), on the calling thread and with OpenJPEG's own threads on
// every core.  Items per second are frames per second.

#include "dicom/codec/j2k_engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr Uint16 side = 512;

struct encoded_frame
{
    std::vector<Uint8> bytes;
};

// A CT slice: air around a body of soft tissue with some bone and noise.
std::vector<Uint16> make_ct_frame()
{
    std::vector<Uint16> pixels(std::size_t{side} * side);
    std::uint32_t noise = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double dx = (x - 256) / 200.0, dy = (y - 256) / 160.0;
            const double r = dx * dx + dy * dy;
            double hu = r < 1.0 ? 40.0 + 30.0 * std::sin(x * 0.05) * std::cos(y * 0.04) : -1000.0;
            if (r < 0.1)
                hu = 700.0;
            hu += static_cast<double>((noise >> 20) % 21) - 10.0;
            pixels[std::size_t{side} * y + x] = static_cast<Uint16>(static_cast<std::int16_t>(hu));
        }
    }
    return pixels;
}

const encoded_frame& frame_for(int quality)
{
    static const DJCodecParameter parameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    static encoded_frame frames[2];
    encoded_frame& frame = frames[quality ? 1 : 0];
    if (frame.bytes.empty()) {
        std::vector<Uint16> pixels = make_ct_frame();
        vemi::DJCompressIJG2kBit encoder(parameter, 5, static_cast<Uint8>(quality), 16, EXS_JPEG2000);
        Uint8* out = nullptr;
        Uint32 length = 0;
        if (encoder.encode(side, side, EPI_Monochrome2, 1, pixels.data(), out, length, 1, 0.0, 0.0).good())
            frame.bytes.assign(out, out + length);
        delete[] out;
    }
    return frame;
}

void decode_frame(benchmark::State& state, int quality, int threads)
{
    static const DJCodecParameter parameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    const encoded_frame& frame = frame_for(quality);
    if (frame.bytes.empty()) {
        state.SkipWithError("encoding failed");
        return;
    }
    std::vector<Uint8> input = frame.bytes;
    std::vector<Uint8> output(std::size_t{side} * side * 2);
    for (auto _ : state) {
        vemi::DJDecompressIJG2kBit decoder(parameter, OFFalse);
        decoder.set_expected_frame(side, side, 1, 2);
        decoder.set_threads(threads);
        if (decoder.decode(input.data(), static_cast<Uint32>(input.size()), output.data(),
                           static_cast<Uint32>(output.size()), OFTrue)
                .bad()) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["compressed_bytes"] = static_cast<double>(input.size());
    state.counters["threads"] = threads;
}

int all_cores()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void BM_j2k_decode_lossless_single(benchmark::State& state) { decode_frame(state, 0, 1); }
void BM_j2k_decode_lossless_all_cores(benchmark::State& state) { decode_frame(state, 0, all_cores()); }
void BM_j2k_decode_lossy_single(benchmark::State& state) { decode_frame(state, 2, 1); }
void BM_j2k_decode_lossy_all_cores(benchmark::State& state) { decode_frame(state, 2, all_cores()); }

BENCHMARK(BM_j2k_decode_lossless_single)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_j2k_decode_lossless_all_cores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_j2k_decode_lossy_single)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_j2k_decode_lossy_all_cores)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
