// Region statistics with the cache cleared before every measurement: a
// polygon of 1000 x 1000 pixels on a 2048 x 2048 signed 16-bit frame and a
// small turned ellipse on a 4096 x 4096 frame, each against a plain loop
// that takes the same statistics (the samples' sum, their squares, the
// smallest and the largest) over the region's bounding box with no region,
// timed in alternating rounds of the same run (the thread's CPU time).  The
// mask, its scan and the counting together should cost at most four plain
// loops: after the benchmarks each case's ratio is printed beside that limit
// and the plain loop's own time.  The heap is set up as the program sets
// it: the mask of each measurement reuses the pages of the last one.
// Answers as bench/verdict.h says.

#include "tests/graphics/annotations/surface_region_kind.h"
#include "tests/graphics/containers/container_test_app.h"

#include "bench/alternating_rounds.h"
#include "bench/ct_phantom.h"
#include "core/runtime/process_heap.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace vemi;
using namespace vemi::graphics;
using vemi::graphics::testing::region_type;
using vemi::graphics::testing::test_region;

class frame_renderer final : public renderer
{
public:
    explicit frame_renderer(std::shared_ptr<application> app) : renderer(std::move(app)) {}
    image_list get_images() override { return {picture}; }
    std::shared_ptr<image> get_current_image() override { return picture; }
    std::shared_ptr<camera> get_camera() override { return cam; }

    std::shared_ptr<camera> cam = camera::create(L"camera");
    std::shared_ptr<image> picture = image::create(L"picture");
};

// One frame of `side` x `side` shown on a renderer, with a region on it.
struct region_on_frame
{
    region_on_frame(int side, bool ellipse) : side(side)
    {
        app->dicom = create_dicom_manager(app);
        const auto path =
            std::filesystem::temp_directory_path() / ("vemi_region_stats_bench_" + std::to_string(side) + ".dcm");
        if (!std::filesystem::exists(path))
            bench::write_ct_phantom_slice(path, 0, side);
        auto file = app->dicom->create_file();
        if (!file || !file->load(path.wstring(), 0, 0))
            return;
        source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        r->picture->set_opened_image(source);
        r->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));
        region = std::static_pointer_cast<test_region>(type->create_annotation(L"2D", L"m1", nullptr));
        region->on = r;
        if (ellipse) {
            // 160 x 100 pixels turned by 30 degrees near the middle.
            region->ellipse = true;
            region->centre = to_image(2100.5, 1990.25);
            region->a = 80;
            region->b = 50;
            region->cos = 0.8660254037844387;
            region->sin = 0.5;
        } else {
            // An octagon inside a 1000 x 1000 box.
            const double p[][2] = {{524, 224}, {1224, 224}, {1524, 524}, {1524, 1224},
                                   {1224, 1524}, {524, 1524}, {524, 1224}, {224, 824}};
            const int n = int(std::size(p));
            for (int i = 0; i < n; ++i)
                region->add_line_element(to_image(p[i][0], p[i][1]),
                                         to_image(p[(i + 1) % n][0], p[(i + 1) % n][1]));
        }
        r->picture->add_annotation(region, nullptr);
        ok = region->compute_statistics(r) != nullptr;
        double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
        region->get_bounds(x_min, x_max, y_min, y_max);
        c0 = int((x_min + 0.5) * side);
        c1 = int((x_max + 0.5) * side);
        top = side - int((y_max + 0.5) * side) - 1;
        bottom = side - int((y_min + 0.5) * side) - 1;
    }

    point3 to_image(double x, double y) const { return {x / side - 0.5, (side - y) / side - 0.5, 0}; }

    int side;
    std::shared_ptr<graphics::testing::container_test_app> app =
        std::make_shared<graphics::testing::container_test_app>();
    std::shared_ptr<region_type> type = graphics::testing::make_region_type(app);
    std::shared_ptr<frame_renderer> r = std::make_shared<frame_renderer>(app);
    std::shared_ptr<opened_image> source;
    std::shared_ptr<test_region> region;
    bool ok = false;
    int c0 = 0, c1 = 0, top = 0, bottom = 0;
};

struct measured
{
    region_on_frame& f;
    void draw()
    {
        f.region->invalidate_statistics();
        benchmark::DoNotOptimize(f.region->compute_statistics(f.r)->count);
    }
};

// The box's statistics straight from the frame buffer: the samples, their
// squares, the smallest and the largest, as the region's statistics give
// them (count, mean, deviation, minimum, maximum), with no region.
struct plain_loop
{
    region_on_frame& f;
    void draw()
    {
        std::shared_ptr<dicom_image> data;
        f.r->picture->get_frame_data(0, data, nullptr);
        const auto* samples = static_cast<const std::int16_t*>(data->get_pixel_data(nullptr));
        std::int64_t sum = 0;
        std::uint64_t squares = 0;
        std::int16_t low = std::numeric_limits<std::int16_t>::max();
        std::int16_t high = std::numeric_limits<std::int16_t>::min();
        for (int row = f.top; row <= f.bottom; ++row) {
            const std::int16_t* p = samples + std::size_t(row) * std::size_t(f.side);
            for (int c = f.c0; c <= f.c1; ++c) {
                sum += p[c];
                squares += std::uint64_t(std::int64_t(p[c]) * p[c]);
                low = std::min(low, p[c]);
                high = std::max(high, p[c]);
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(squares);
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
};

// Measured on this code (thread CPU time, medians of the rounds, the side
// going first changing every round, the heap held as the program holds it):
// the polygon 2.1 to 2.3 and the ellipse 1.6 to 1.7 at loads of 2 to 5 on
// 8 cores.  The plain loop once summed the samples and their squares only,
// while the statistics also take the least and the greatest; against it the
// polygon gave 2.7 to 4.6, the part above 4 on a machine whose memory was
// slow in that process.  What remains is the mask: made zeroed, its spans
// written and read back, four bytes a pixel, against the plain loop's two.
constexpr double ratio_limit = 4.0;

void run(benchmark::State& state, const char* name, int side, bool ellipse)
{
    region_on_frame f(side, ellipse);
    if (!f.ok) {
        state.SkipWithError("the frame or the region could not be made");
        return;
    }
    measured m{f};
    plain_loop p{f};
    const bench::round_times t = bench::alternate_rounds<measured, plain_loop, bench::thread_cpu_clock>(state, m, p);
    const double statistics_ms = 1000.0 * t.first_seconds / t.frames, plain_ms = 1000.0 * t.second_seconds / t.frames;
    state.counters["statistics_ms"] = statistics_ms;
    state.counters["plain_loop_ms"] = plain_ms;
    state.counters["ratio"] = t.second_seconds > 0 ? t.first_seconds / t.second_seconds : 0;
    state.counters["pixels"] = double(f.region->compute_statistics(f.r)->count);
    bench::judged().at_most(std::string(name) + ": statistics / plain loop (median of rounds)", t.median_ratio(),
                            ratio_limit,
                            bench::format("plain loop %.4f ms, statistics %.4f ms", plain_ms, statistics_ms));
}

void polygon_1000_on_2048(benchmark::State& state)
{
    run(state, "polygon_1000_on_2048", 2048, false);
}

void small_ellipse_on_4096(benchmark::State& state)
{
    run(state, "small_ellipse_on_4096", 4096, true);
}

BENCHMARK(polygon_1000_on_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(small_ellipse_on_4096)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As the program sets its heap up: a mask of a few megabytes made after
    // the last one was freed reuses its pages instead of faulting in fresh
    // ones.
    vemi::core::hold_large_blocks_in_heap();
    return vemi::bench::run_offscreen_benchmarks(argc, argv, 2);
}
