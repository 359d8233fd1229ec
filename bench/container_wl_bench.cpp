// Window level dragged over an image container: the scroll benchmark's
// series (300 slices of the 512 x 512 CT phantom in "2D RENDERER"
// renderers) in a container window of 1600 x 1000 (offscreen), 1 x 1 and
// 4 x 4, the window level tool as the current tool.  One drag is a left
// press in box 0 and 300 moves of 1 to 3 pixels, each sent to the container
// dialog as a mouse message, then the release.  A move's latency runs from
// the message's delivery to the return of its handling, whose last step is
// the container's paint of what changed, ending with the driver's end of
// drawing and the present.
//
// The anchor does per move what the drag must do at least: the image takes
// the new window (the landed re-render of its frame), the renderer is
// prepared and drawn by the driver into the same box, and the surface is
// presented.  The two take turns move by move within each drag (the side
// going first changing every drag), so both see the same load; thread CPU
// time.  Target: the container's median and 99th percentile at most 1.3
// times the anchor's, at 1 x 1 and 4 x 4.  After the last drag the box as
// the container painted it is compared with the anchor's drawing of it at
// the same window, pixel by pixel.  Build with -DVEMI_BUILD_BENCH=ON
// (RelWithDebInfo or Release).  "grid=N" measures that grid alone.
// Answers as bench/verdict.h says.

#include "tests/tools/render_session.h"
#include "tests/viewer/container/host_fixture.h"

#include "bench/ct_phantom.h"
#include "bench/picture_difference.h"
#include "bench/thread_cpu_clock.h"
#include "bench/verdict.h"
#include "graphics/container_tool.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/ocontext_gdi.h"
#include "graphics/image.h"
#include "graphics/render_request.h"
#include "graphics/renderers/renderer_2d.h"
#include "platform/application.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "platform/memory_dc.h"
#include "platform/window.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"
#include "viewer/container/tools/container_tools.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vemi;
namespace wm = platform::wm;
using cpu_clock = bench::thread_cpu_clock;

constexpr int slices = 300;
constexpr int side = 512;
constexpr int surface_width = 1600;
constexpr int surface_height = 1000;
constexpr int moves = 300;
constexpr int rounds = 8; // drags, half of them led by each side
constexpr double ratio_limit = 1.3;

// The scroll benchmark's slices, in its folder.
const std::vector<std::filesystem::path>& phantom()
{
    static const std::vector<std::filesystem::path> files =
        bench::ct_phantom_series(std::filesystem::temp_directory_path() / "vemi_container_scroll_bench", slices, side);
    return files;
}

// The 1 to 3 pixel steps of one drag, the same for every drag: right and
// down, then back, so the window stays in a sensible range.
const std::vector<std::pair<int, int>>& steps()
{
    static const std::vector<std::pair<int, int>> out = [] {
        std::vector<std::pair<int, int>> s;
        for (int i = 0; i < moves; ++i) {
            const int dx = 1 + (i * 7) % 3;
            const int dy = 1 + (i * 5) % 3;
            const int sign = i < moves / 2 ? 1 : -1;
            s.push_back({sign * dx, sign * dy});
        }
        return s;
    }();
    return out;
}

struct scene
{
    explicit scene(int grid)
    {
        for (const auto& path : phantom()) {
            if (!s.open(path))
                continue;
            kept.push_back({s.file, s.source, s.picture});
            controller->renderers.push_back(s.renderer);
        }
        parent = std::make_shared<viewer::testing::top_wnd>(s.app);
        parent->make(surface_width, surface_height);
        container = viewer::ocontainer_wnd_mfc::create(s.app, controller, parent);
        container->page_slider_enabled = 0;
        container->create_window(parent, true);
        if (auto* dialog = container->get_container_dialog())
            dialog->set_position(0, 0, surface_width, surface_height, platform::swp_no_zorder);
        container->set_page_mode(1);
        container->set_grid(grid, grid, 0);
        container->get_box_rect(0, bx, by, bw, bh);
        for (const auto& r : controller->renderers)
            if (const auto r2d = std::dynamic_pointer_cast<graphics::renderer_2d>(r))
                r2d->fit_to_view(bw, bh);
        for (int i = 0; i < container->get_page_count(); ++i)
            container->show_page(i, 1);
        container->show_page(0, 1);
        tool = viewer::create_container_tool_window_level(s.app, L"IMGTOOL_WINDOW_LEVEL", L"Window level");
        container->set_current_tool(tool, 0);
        handle = container->get_container_dialog()->handle();
    }
    ~scene()
    {
        container->destroy_window();
        parent->destroy_window();
    }
    std::shared_ptr<graphics::renderer> box_renderer()
    {
        std::shared_ptr<graphics::renderer> r;
        container->get_box_renderer(r, 0);
        return r;
    }
    // The drag's press in the middle of box 0 and its release.
    void press()
    {
        x = int(bx + bw / 2);
        y = int(by + bh / 2);
        platform::send(handle, wm::left_button_down, platform::mk_left_button, platform::make_lparam(x, y));
    }
    void release() { platform::send(handle, wm::left_button_up, 0, platform::make_lparam(x, y)); }
    // One move of the drag; its latency.
    double move(int dx, int dy)
    {
        x += dx;
        y += dy;
        const auto t0 = cpu_clock::now();
        platform::send(handle, wm::mouse_move, platform::mk_left_button, platform::make_lparam(x, y));
        return std::chrono::duration<double>(cpu_clock::now() - t0).count();
    }
    // Box 0 in the back buffer the container paints into; null without one.
    platform::bitmap* back_buffer()
    {
        auto* gdi = dynamic_cast<graphics::ocontext_gdi*>(container->get_context().get());
        auto* buffer = gdi ? gdi->back_buffer() : nullptr;
        return buffer ? &buffer->target() : nullptr;
    }

    render_tool::session s;
    struct opened
    {
        std::shared_ptr<dicom_file> file;
        std::shared_ptr<opened_image> source;
        std::shared_ptr<graphics::image> picture;
    };
    std::vector<opened> kept;
    std::shared_ptr<viewer::testing::fake_controller> controller = std::make_shared<viewer::testing::fake_controller>();
    std::shared_ptr<viewer::testing::top_wnd> parent;
    std::shared_ptr<viewer::ocontainer_wnd_mfc> container;
    std::shared_ptr<graphics::container_tool> tool;
    platform::window_handle handle{};
    double bx = 0, by = 0, bw = 0, bh = 0;
    int x = 0, y = 0;
};

// Per move: the new window on the box's image, its renderer prepared and
// drawn by the driver into the box, one present.
struct anchor
{
    explicit anchor(scene& sc) : sc(sc)
    {
        r = sc.box_renderer();
        image = r ? r->get_current_image() : nullptr;
        d = sc.container->get_box_driver(0);
        context = sc.container->get_context();
    }
    // One move's work as the tool computes it from the image's window;
    // its latency.
    double move(int dx, int dy)
    {
        const auto t0 = cpu_clock::now();
        double centre = 0, width = 0;
        image->get_window(centre, width);
        width += std::max(0.001, std::fabs(2 * width / sc.bw)) * dx;
        centre -= std::max(0.001, std::fabs(2 * centre / sc.bh)) * dy;
        image->set_window_values(centre, width);
        graphics::render_request request;
        request.context = context;
        request.renderer = r;
        request.x = sc.bx;
        request.y = sc.by;
        request.width = sc.bw;
        request.height = sc.bh;
        request.cursor_x = request.cursor_y = std::numeric_limits<double>::max();
        r->prepare(request);
        d->bind_context(context);
        d->set_viewport(sc.bx, sc.by, sc.bw, sc.bh);
        d->set_clip_rect(sc.bx, sc.by, sc.bw, sc.bh);
        d->enable_clipping(1);
        r->draw(d);
        d->enable_clipping(0);
        context->present();
        return std::chrono::duration<double>(cpu_clock::now() - t0).count();
    }
    scene& sc;
    std::shared_ptr<graphics::renderer> r;
    std::shared_ptr<graphics::image> image;
    std::shared_ptr<graphics::driver> d;
    std::shared_ptr<graphics::driver_context> context;
};

// Box 0's pixels in `buffer`, copied.
std::vector<std::uint8_t> box_pixels(platform::bitmap& buffer, const scene& sc, int& width, int& height)
{
    std::vector<std::uint8_t> out;
    width = int(sc.bw);
    height = int(sc.bh);
    if (!buffer.lock())
        return out;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* p = buffer.bits() + std::ptrdiff_t(int(sc.by) + row) * buffer.stride() + 4 * int(sc.bx);
        out.insert(out.end(), p, p + 4 * width);
    }
    buffer.unlock();
    return out;
}

void run(int grid, bench::verdict& v)
{
    const std::string name = std::to_string(grid) + " x " + std::to_string(grid);
    scene sc(grid);
    anchor a(sc);
    platform::bitmap* buffer = sc.back_buffer();
    if (!a.r || !a.image || !a.d || !a.context || !buffer) {
        v.not_measured(name + ": the scene did not come up");
        return;
    }
    std::vector<double> container_latency, anchor_latency;
    for (int round = 0; round < rounds; ++round) {
        const bool container_first = round % 2 == 0;
        sc.press();
        for (const auto& [dx, dy] : steps()) {
            if (container_first) {
                container_latency.push_back(sc.move(dx, dy));
                anchor_latency.push_back(a.move(dx, dy));
            } else {
                anchor_latency.push_back(a.move(dx, dy));
                container_latency.push_back(sc.move(dx, dy));
            }
        }
        if (round + 1 == rounds) {
            // The container moved last: its box against the anchor's drawing
            // at the same window.
            int w = 0, h = 0;
            const std::vector<std::uint8_t> ours = box_pixels(*buffer, sc, w, h);
            a.move(0, 0);
            const std::vector<std::uint8_t> theirs = box_pixels(*buffer, sc, w, h);
            const bench::picture_difference d =
                ours.empty() || theirs.empty() ? bench::picture_difference{}
                                               : bench::compare_pixels(ours.data(), 4 * w, theirs.data(), 4 * w, w, h);
            v.check(name + ": the dragged box as the anchor draws it", d.within(0.05, 0.0), d.text());
        }
        sc.release();
    }
    const double cm = bench::percentile(container_latency, 0.5) * 1000;
    const double c99 = bench::percentile(container_latency, 0.99) * 1000;
    const double am = bench::percentile(anchor_latency, 0.5) * 1000;
    const double a99 = bench::percentile(anchor_latency, 0.99) * 1000;
    v.at_most(name + " move median, container / anchor", am > 0 ? cm / am : 0, ratio_limit,
              bench::format("anchor %.3f ms, container %.3f ms", am, cm));
    v.at_most(name + " move p99, container / anchor", a99 > 0 ? c99 / a99 : 0, ratio_limit,
              bench::format("anchor %.3f ms, container %.3f ms (%zu moves, %d paints)", a99, c99,
                            container_latency.size(), sc.container->get_paint_count()));
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::application gui(argc, argv);
    std::vector<int> grids;
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "grid=", 5))
            grids.push_back(std::atoi(argv[i] + 5));
    if (grids.empty())
        grids = {1, 4};
    bench::verdict v;
    for (const int grid : grids)
        run(grid, v);
    return v.finish(2 * grids.size());
}
