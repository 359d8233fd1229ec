// Paging through an image container: a 300-slice 512 x 512 signed 16-bit CT
// phantom in 300 "2D RENDERER" renderers on a 1600 x 1000 surface, next page
// through every page and back, each page a full paint ending in one present,
// at 1 x 1 and 4 x 4.  The anchor draws a second set of the same renderers
// with the same requests straight through the driver into a surface of its
// own; the container should cost at most 1.15
// times the anchor (the two turning page by page in turn, in the process's
// CPU time; see ratio).  The anchor does per page what the
// container's paint does: the leaving renderers give up their drawing
// resources, the whole surface is cleared once in the background colour and
// the strips outside the boxes filled black, each box's renderer is drawn
// in its viewport and clip.  Each grid's ratio
// is printed beside its limit and both sides' times; after the rounds page
// 3 as the container paints it is compared with the anchor's drawing of it,
// pixel by pixel.  Answers as bench/verdict.h says.  The cold run pages once
// through renderers whose frames are not decoded yet (not judged).  Build in Release; run on one core (taskset -c N).  With
// VEMI_BENCH_DUMP=<prefix> the paging benchmark first saves page 3 as drawn
// by the container and by the anchor (<prefix>_container.png,
// <prefix>_anchor.png) to compare them.

#include "tests/tools/render_session.h"
#include "tests/viewer/container/container_fixture.h"

#include "bench/alternating_rounds.h"
#include "bench/ct_phantom.h"
#include "bench/picture_difference.h"
#include "core/runtime/process_heap.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/geometry.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"
#include "viewer/container/ocontainer_wnd.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vemi;

constexpr int slices = 300;
constexpr int side = 512;
constexpr int surface_width = 1600;
constexpr int surface_height = 1000;

// The phantom: a water disc with a bone ring and a slice-dependent insert,
// signed 16-bit, one file per slice in a temporary folder.
const std::vector<std::filesystem::path>& phantom()
{
    static const std::vector<std::filesystem::path> files =
        bench::ct_phantom_series(std::filesystem::temp_directory_path() / "vemi_container_scroll_bench", slices, side);
    return files;
}

// 300 renderers of one application, the container over a bitmap surface,
// and the anchor drawing the same renderers into the same context.
struct scroll_scene
{
    explicit scroll_scene(int grid, bool decode_first) : grid(grid)
    {
        for (const auto& path : phantom()) {
            if (!s.open(path))
                continue;
            kept.push_back({s.file, s.source, s.picture});
            controller->renderers.push_back(s.renderer);
        }
        d = s.app->manager->find_driver(L"GDIPLUS")->create_instance();
        graphics::render_target target;
        target.bitmap =
            std::make_shared<platform::bitmap>(surface_width, surface_height, platform::pixel_format::bgra32_premultiplied);
        surface = target.bitmap;
        context = d->create_context(target);
        container = viewer::ocontainer_wnd::create(s.app, controller, std::weak_ptr<object>());
        container->set_host(&window);
        container->set_driver(d, context);
        container->page_slider_enabled = 0;
        container->on_init();
        container->set_page_mode(1);
        container->set_grid(grid, grid, 0);
        // The images fill their boxes, as the controller's fit mode has them.
        double bx = 0, by = 0, bw = 0, bh = 0;
        container->get_box_rect(0, bx, by, bw, bh);
        for (const auto& r : controller->renderers)
            if (const auto r2d = std::dynamic_pointer_cast<graphics::renderer_2d>(r))
                r2d->fit_to_view(bw, bh);
        if (decode_first)
            for (int i = 0; i < container->get_page_count(); ++i)
                container->show_page(i, 1);
        container->show_page(0, 1);
    }
    ~scroll_scene() { container->on_destroy(); }

    // Next page through all and back: one full paint per page.
    void draw()
    {
        const int pages = container->get_page_count();
        for (int i = 1; i < pages; ++i)
            container->next_page();
        for (int i = 1; i < pages; ++i)
            container->previous_page();
    }
    int pages_per_draw() { return 2 * (container->get_page_count() - 1); }

    render_tool::session s;
    struct opened
    {
        std::shared_ptr<dicom_file> file;
        std::shared_ptr<opened_image> source;
        std::shared_ptr<graphics::image> picture;
    };
    std::vector<opened> kept;
    std::shared_ptr<viewer::testing::fake_controller> controller = std::make_shared<viewer::testing::fake_controller>();
    viewer::testing::fixed_window window{double(surface_width), double(surface_height)};
    std::shared_ptr<graphics::driver> d;
    std::shared_ptr<graphics::driver_context> context;
    std::shared_ptr<platform::bitmap> surface;
    std::shared_ptr<viewer::ocontainer_wnd> container;
    int grid;
};

// The same pages drawn straight through the driver: per page, every box's
// renderer prepared with the container's request, then cleared, drawn in
// its viewport and clip, and one present.
struct anchor
{
    explicit anchor(scroll_scene& scene) : scene(scene)
    {
        for (int b = 0; b < scene.container->get_box_count(); ++b) {
            box rect;
            scene.container->get_box_rect(b, rect.x, rect.y, rect.w, rect.h);
            boxes.push_back(rect);
        }
    }
    void page(int p)
    {
        auto& d = *scene.d;
        const auto& renderers = scene.controller->renderers;
        const int n = int(boxes.size());
        auto it = renderers.begin();
        std::advance(it, std::min<std::size_t>(renderers.size(), std::size_t(p) * std::size_t(n)));
        // The container keeps the texts of 20 boxes' worth for each box.
        scene.context->set_text_cache_limit(unsigned(20 * std::max(1, n)));
        std::vector<std::shared_ptr<graphics::renderer>> shown;
        for (int b = 0; b < n && it != renderers.end(); ++b, ++it)
            shown.push_back(*it);
        // The renderers leaving the surface give up their drawing resources
        // before the page is prepared, as the container's leavers do when it
        // turns a page.
        for (const auto& r : on_surface)
            if (std::find(shown.begin(), shown.end(), r) == shown.end())
                r->release_resources(0);
        on_surface = shown;
        for (std::size_t b = 0; b < shown.size(); ++b) {
            graphics::render_request request;
            request.context = scene.context;
            request.renderer = shown[b];
            request.x = boxes[b].x;
            request.y = boxes[b].y;
            request.width = boxes[b].w;
            request.height = boxes[b].h;
            request.cursor_x = request.cursor_y = std::numeric_limits<double>::max();
            shown[b]->prepare(request);
        }
        // The container's paint clears the whole surface once, in its
        // background colour, before it draws the boxes: so does the anchor.
        d.bind_context(scene.context);
        d.set_viewport(0, 0, surface_width, surface_height);
        d.enable_clipping(0);
        d.set_clear_color_bytes(0x40, 0x40, 0x40, 255);
        d.clear();
        // The strips outside the boxes (the 1-pixel margin, what the grid
        // leaves at the right and the bottom) filled black, as the
        // container's paint fills them.
        const box& f = boxes.front();
        const box& l = boxes.back();
        d.set_color_bytes(0, 0, 0, 255);
        fill(0, 0, f.x - 1, surface_height);
        fill(l.x + l.w + 1, 0, surface_width - (l.x + l.w + 1), surface_height);
        fill(0, l.y + l.h + 1, surface_width, surface_height - (l.y + l.h + 1));
        fill(0, 0, surface_width, f.y - 1);
        for (std::size_t b = 0; b < shown.size(); ++b) {
            const box& r = boxes[b];
            d.set_viewport(r.x, r.y, r.w, r.h);
            d.set_clip_rect(r.x, r.y, r.w, r.h);
            d.enable_clipping(1);
            shown[b]->draw(scene.d);
            d.enable_clipping(0);
        }
        scene.context->present();
    }
    // A rectangle in surface pixels (y down) filled in the current colour.
    void fill(double x, double y, double width, double height)
    {
        if (width <= 0 || height <= 0)
            return;
        graphics::render_info info{nullptr};
        graphics::make_ortho_matrix(info.projection, 0, surface_width, 0, surface_height, -1, 1);
        graphics::matrix4 local = graphics::identity_matrix4();
        graphics::translate_matrix4(local, {x + width * 0.5 - 0.5, surface_height - (y + height * 0.5) + 0.5, 0});
        info.multiply_model_matrix(local);
        scene.d->fill_rect(info, width, height);
    }
    void draw()
    {
        const int pages = scene.container->get_page_count();
        for (int i = 1; i < pages; ++i)
            page(i);
        for (int i = pages - 2; i >= 0; --i)
            page(i);
    }
    struct box
    {
        double x = 0, y = 0, w = 0, h = 0;
    };
    scroll_scene& scene;
    std::vector<box> boxes;
    std::vector<std::shared_ptr<graphics::renderer>> on_surface; // the page drawn last
};

void report(benchmark::State& state, double seconds, double pages)
{
    state.counters["ms_per_page"] = seconds * 1000.0 / pages;
    state.counters["pages_per_second"] = pages / seconds;
}

void container_paging(benchmark::State& state)
{
    scroll_scene scene(int(state.range(0)), true);
    if (const char* dump = std::getenv("VEMI_BENCH_DUMP")) {
        const int before = scene.container->get_paint_count();
        scene.draw();
        std::printf("paints per cycle %d\n", scene.container->get_paint_count() - before);
        scene.container->show_page(3, 1);
        scene.surface->save(std::string(dump) + "_container.png", platform::image_file_type::png);
        anchor a(scene);
        a.page(3);
        scene.surface->save(std::string(dump) + "_anchor.png", platform::image_file_type::png);
    }
    for (auto _ : state)
        scene.draw();
    state.counters["pages"] = scene.pages_per_draw();
}

void anchor_paging(benchmark::State& state)
{
    scroll_scene scene(int(state.range(0)), true);
    anchor a(scene);
    for (auto _ : state)
        a.draw();
}

constexpr double ratio_limit = 1.15;

// Container and anchor page by page: each over its own 300 renderers and
// surface, both turning to the same page one after the other, the side going
// first changing every page, each page's ratio taken in the process's CPU
// time; the figure is the median of the pages' ratios.  A whole cycle a side
// (some 36 pages at 4 x 4) let the neighbours' load on the memory and the
// caches change between the two sides' cycles: cycle by cycle the ratios ran
// from 0.75 to 1.5 in CPU time, and the median of six moved past the limit
// from run to run.  Then page 3 as each drew it is compared.
void ratio(benchmark::State& state)
{
    using clock = bench::process_cpu_clock; // the machine these run on is shared
    const int grid = int(state.range(0));
    scroll_scene scene(grid, true);
    scroll_scene anchor_scene(grid, true);
    anchor a(anchor_scene);
    std::vector<double> ratios;
    double container_seconds = 0, anchor_seconds = 0;
    bool container_leads = true;
    const int pages = scene.container->get_page_count();
    for (auto _ : state) {
        // Next page through all and back, as scroll_scene::draw and
        // anchor::draw page.
        for (int step = 0; step < 2 * (pages - 1); ++step) {
            const bool forward = step < pages - 1;
            const int page = forward ? step + 1 : 2 * (pages - 1) - step - 1;
            double c = 0, n = 0;
            for (int side = 0; side < 2; ++side) {
                const bool container_side = (side == 0) == container_leads;
                const auto t0 = clock::now();
                if (!container_side)
                    a.page(page);
                else if (forward)
                    scene.container->next_page();
                else
                    scene.container->previous_page();
                (container_side ? c : n) = std::chrono::duration<double>(clock::now() - t0).count();
            }
            container_leads = !container_leads;
            container_seconds += c;
            anchor_seconds += n;
            ratios.push_back(c / n);
        }
    }
    const double drawn = double(ratios.size());
    state.counters["container_pages_per_second"] = drawn / container_seconds;
    state.counters["anchor_pages_per_second"] = drawn / anchor_seconds;
    state.counters["ratio"] = container_seconds / anchor_seconds;
    const std::string name = "paging " + std::to_string(grid) + " x " + std::to_string(grid);
    bench::judged().at_most(name + ": container / anchor (median of pages)", bench::median_of(ratios), ratio_limit,
                            bench::format("anchor %.3f ms, container %.3f ms a page (process CPU time, %.0f pages)",
                                          anchor_seconds * 1000.0 / drawn, container_seconds * 1000.0 / drawn, drawn));
    scene.container->show_page(3, 1);
    a.page(3);
    const bench::picture_difference d = bench::compare_pictures(*scene.surface, *anchor_scene.surface);
    bench::judged().check(name + ": page 3 drawn alike", d.within(0.05, 0.0), d.text());
}

// One pass through renderers whose frames were never decoded.
void cold(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto scene = std::make_unique<scroll_scene>(int(state.range(0)), false);
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            const int pages = scene->container->get_page_count();
            for (int i = 1; i < pages; ++i)
                scene->container->next_page();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            report(state, seconds, pages);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(container_paging)->Name("container_paging")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(anchor_paging)->Name("anchor_paging")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ratio)->Name("ratio_container_to_anchor")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(cold)->Name("cold_first_pass")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // As the program sets its heap up: the pictures a page's renderers make
    // after the leaving ones freed theirs are not faulted in afresh.
    vemi::core::hold_large_blocks_in_heap();
    return vemi::bench::run_offscreen_benchmarks(argc, argv, 2);
}
