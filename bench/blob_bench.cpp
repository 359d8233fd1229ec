// Writing and reading back a blob of one million mixed values: the pattern of
// a large preference file or property map.  Bytes per second are the blob's
// content size per iteration.

#include "core/values/blob.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using vemi::core::blob;

constexpr int value_count = 1'000'000;
// Each group of five values: int32, double, int64, int16, short wide text.
constexpr int group = 5;
const std::wstring sample_text = L"Series 12 \u00E9";

void write_mixed(blob& b)
{
    for (int i = 0; i < value_count / group; ++i) {
        b.write_int32(i);
        b.write_double(i * 0.5);
        b.write_int64(std::int64_t(i) << 20);
        b.write_int16(i);
        b.write_wstring(sample_text);
    }
}

bool read_mixed(blob& b)
{
    int error = 0;
    std::wstring text;
    std::int64_t sum = 0;
    for (int i = 0; i < value_count / group; ++i) {
        sum += b.read_int32(error);
        sum += static_cast<std::int64_t>(b.read_double(error));
        sum += b.read_int64(error);
        sum += b.read_int16(error);
        b.read_wstring(text, error);
    }
    benchmark::DoNotOptimize(sum);
    return error == 0 && text == sample_text;
}

void blob_write_mixed(benchmark::State& state)
{
    std::uint64_t total = 0;
    for (auto _ : state) {
        auto b = blob::create();
        write_mixed(*b);
        total += b->size();
        benchmark::DoNotOptimize(b.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.SetItemsProcessed(state.iterations() * value_count);
}

void blob_read_mixed(benchmark::State& state)
{
    auto b = blob::create();
    write_mixed(*b);
    for (auto _ : state) {
        b->seek_read(0);
        if (!read_mixed(*b))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * b->size());
    state.SetItemsProcessed(state.iterations() * value_count);
}

void blob_write_and_read_back(benchmark::State& state)
{
    std::uint64_t total = 0;
    for (auto _ : state) {
        auto b = blob::create();
        write_mixed(*b);
        if (!read_mixed(*b))
            state.SkipWithError("read failed");
        total += b->size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.SetItemsProcessed(state.iterations() * value_count);
}

} // namespace

BENCHMARK(blob_write_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(blob_read_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(blob_write_and_read_back)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
