// Writing and reading back a blob of one million mixed values: the pattern of
// a large preference file or property map.  Bytes per second are the blob's
// content size per iteration.
//
// The anchor does the same plainly: the same values appended to a byte
// vector (little-endian, the text as its UTF-8 length and bytes) and read
// back with memcpy.  The two write and read back in alternating rounds
// (the side going first changing every round, the thread's CPU time, each
// side's store freed before the other side runs); checked: both hold the
// same bytes and read back the same values.  Limit:
// ours at most the anchor's time (see ratio_limit).  Answers as
// bench/verdict.h says.

#include "bench/plain_utf8.h"
#include "bench/thread_cpu_clock.h"
#include "bench/verdict.h"
#include "core/runtime/process_heap.h"
#include "core/values/blob.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vemi::core::blob;

constexpr int value_count = 1'000'000;
// Each group of five values: int32, double, int64, int16, short wide text.
constexpr int group = 5;
const std::wstring sample_text = L"Series 12 \u00E9";

// The blob writes into chunks it keeps and converts its text once a value,
// as the plain bytes do: it should cost no more than they.  Measured with
// the heap set up as the program sets it (earlier figures, 0.72 among them,
// let the anchor's growing vector fault its pages in afresh, which the
// program's heap does not): 0.93 to 1.15 (blob 13.8 to 21.7 ms, plain bytes
// 14.4 to 21.0 ms, thread CPU time, load 4 to 6 on 8 cores), with the text
// converters filling their strings in place; converting a byte at a time
// they gave 1.10 to 1.25.  The rest is the blob's calls a value, none of
// which the compiler can inline from its library.
constexpr double ratio_limit = 1.0;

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

// The sum of the values read back, or -1 when a read failed or a text
// differed.
std::int64_t read_mixed(blob& b)
{
    int error = 0;
    std::wstring text;
    std::int64_t sum = 0;
    bool texts = true;
    for (int i = 0; i < value_count / group; ++i) {
        sum += b.read_int32(error);
        sum += static_cast<std::int64_t>(b.read_double(error));
        sum += b.read_int64(error);
        sum += b.read_int16(error);
        b.read_wstring(text, error);
        texts = texts && text == sample_text;
    }
    return error == 0 && texts ? sum : -1;
}

// ---- the anchor ----

struct plain_bytes
{
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;

    template <class T>
    void put(T value)
    {
        const std::size_t n = bytes.size();
        bytes.resize(n + sizeof value);
        std::memcpy(bytes.data() + n, &value, sizeof value);
    }
    template <class T>
    T get()
    {
        T value{};
        if (at + sizeof value <= bytes.size())
            std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    void write_mixed()
    {
        std::string utf8;
        for (int i = 0; i < value_count / group; ++i) {
            put(std::int32_t(i));
            put(double(i * 0.5));
            put(std::int64_t(i) << 20);
            put(std::int16_t(i & 0xFFFF));
            utf8.clear();
            vemi::bench::append_utf8(utf8, sample_text);
            put(std::int32_t(utf8.size()));
            bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        }
    }
    std::int64_t read_mixed()
    {
        at = 0;
        std::wstring text;
        std::int64_t sum = 0;
        bool texts = true;
        for (int i = 0; i < value_count / group; ++i) {
            sum += get<std::int32_t>();
            sum += static_cast<std::int64_t>(get<double>());
            sum += get<std::int64_t>();
            sum += get<std::int16_t>();
            const auto n = std::size_t(get<std::int32_t>());
            if (at + n > bytes.size())
                return -1;
            vemi::bench::decode_utf8(bytes.data() + at, n, text);
            at += n;
            texts = texts && text == sample_text;
        }
        return texts ? sum : -1;
    }
};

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
        if (read_mixed(*b) < 0)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * b->size());
    state.SetItemsProcessed(state.iterations() * value_count);
}

// The blob's bytes, read out from the start.
std::vector<std::uint8_t> bytes_of(blob& b)
{
    std::vector<std::uint8_t> bytes(b.size());
    int error = 0;
    b.seek_read(0);
    b.read_bytes(bytes.data(), std::uint32_t(bytes.size()), error);
    return error == 0 ? bytes : std::vector<std::uint8_t>{};
}

// Ours and the anchor, each writing a fresh store and reading it back, in
// alternating rounds.  Each side's store is freed, untimed, before the
// other side runs: each then starts on a heap the other side has just given
// back, whichever goes first (a store kept alive beside the other side's
// run made the second side fault in fresh pages, and the verdict followed
// the order of the sides).  Both sides' bytes are compared once, untimed,
// after the rounds; their sums every round.
void blob_against_plain_bytes(benchmark::State& state)
{
    using clock = vemi::bench::thread_cpu_clock;
    std::vector<double> ours_ms, plain_ms, ratios;
    std::int64_t ours_sum = 0, plain_sum = 0;
    bool same_sums = true;
    bool ours_first = true;
    for (auto _ : state) {
        double o = 0, p = 0;
        for (int side = 0; side < 2; ++side) {
            const bool ours = (side == 0) == ours_first;
            std::shared_ptr<blob> b;
            plain_bytes plain;
            const auto t0 = clock::now();
            if (ours) {
                b = blob::create();
                write_mixed(*b);
                b->seek_read(0);
                ours_sum = read_mixed(*b);
            } else {
                plain.write_mixed();
                plain_sum = plain.read_mixed();
            }
            (ours ? o : p) = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
        }
        ours_first = !ours_first;
        same_sums = same_sums && ours_sum == plain_sum && ours_sum >= 0;
        ours_ms.push_back(o);
        plain_ms.push_back(p);
        ratios.push_back(o / p);
    }
    auto b = blob::create();
    write_mixed(*b);
    plain_bytes plain;
    plain.write_mixed();
    const bool same_bytes = bytes_of(*b) == plain.bytes;
    auto& v = vemi::bench::judged();
    v.check("the same bytes and values on both sides", same_bytes && same_sums,
            vemi::bench::format("sums %lld and %lld", static_cast<long long>(ours_sum),
                                static_cast<long long>(plain_sum)));
    v.at_most("write and read back: blob / plain bytes (median of rounds)", vemi::bench::median_of(ratios),
              ratio_limit,
              vemi::bench::format("plain bytes %.1f ms, blob %.1f ms (medians of %zu, thread CPU time)",
                                  vemi::bench::median_of(plain_ms), vemi::bench::median_of(ours_ms), ratios.size()));
}

} // namespace

BENCHMARK(blob_write_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(blob_read_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(blob_against_plain_bytes)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv)
{
    // As the program sets its heap up: the stores of a round reuse the pages
    // the last round freed instead of faulting fresh ones in, however the
    // earlier blocks happened to lie.
    vemi::core::hold_large_blocks_in_heap();
    return vemi::bench::run_and_judge_benchmarks(argc, argv, 1);
}
