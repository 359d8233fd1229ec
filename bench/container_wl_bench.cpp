// Window level dragged over an image container: the scroll benchmark's
// series (300 slices of the 512 x 512 CT phantom in "2D RENDERER"
// renderers) in a container window of 1600 x 1000 (offscreen), 1 x 1 and
// 4 x 4, the window level tool as the current tool.  One drag is a left
// press in box 0 and 300 moves of 1 to 3 pixels, each sent to the container
// dialog as a mouse message, then the release.  A move's latency runs from
// the message's delivery to the return of its handling, whose last step is
// the container's one paint ending with the driver's end of drawing and the
// present.
//
// The anchor does per move what the drag must do at least: the image takes
// the new window (the landed re-render of its frame), the renderer is
// prepared and drawn by the driver into the same box, and the surface is
// presented.  Target: the container's median and 99th percentile at most
// 1.3 times the anchor's, at 1 x 1 and 4 x 4, both timed in the same run in
// alternating drags (thread CPU time: the machine is shared).  Build with
// -DVEMI_BUILD_BENCH=ON (RelWithDebInfo or Release); run on one core.
// Prints the figures; answers 1 when a target is missed.

#include "tests/tools/render_session.h"
#include "tests/viewer/container/host_fixture.h"

#include "bench/alternating_rounds.h"
#include "bench/ct_phantom.h"
#include "graphics/container_tool.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/image.h"
#include "graphics/render_request.h"
#include "graphics/renderers/renderer_2d.h"
#include "platform/application.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"
#include "viewer/container/tools/container_tools.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
constexpr int rounds = 7;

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

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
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
    // One drag; the latency of each move is appended.
    void drag(std::vector<double>& latencies)
    {
        int x = int(bx + bw / 2), y = int(by + bh / 2);
        platform::send(handle, wm::left_button_down, platform::mk_left_button, platform::make_lparam(x, y));
        for (const auto& [dx, dy] : steps()) {
            x += dx;
            y += dy;
            const auto t0 = cpu_clock::now();
            platform::send(handle, wm::mouse_move, platform::mk_left_button, platform::make_lparam(x, y));
            latencies.push_back(std::chrono::duration<double>(cpu_clock::now() - t0).count());
        }
        platform::send(handle, wm::left_button_up, 0, platform::make_lparam(x, y));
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
    void drag(std::vector<double>& latencies)
    {
        if (!r || !image || !d || !context)
            return;
        double centre = 0, width = 0;
        image->get_window(centre, width);
        for (const auto& [dx, dy] : steps()) {
            const auto t0 = cpu_clock::now();
            width += 2 * width / sc.bw * dx;
            centre -= 2 * centre / sc.bh * dy;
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
            latencies.push_back(std::chrono::duration<double>(cpu_clock::now() - t0).count());
        }
    }
    scene& sc;
    std::shared_ptr<graphics::renderer> r;
    std::shared_ptr<graphics::image> image;
    std::shared_ptr<graphics::driver> d;
    std::shared_ptr<graphics::driver_context> context;
};

int run(int grid)
{
    scene sc(grid);
    anchor a(sc);
    if (!a.r || !a.image || !a.d || !a.context) {
        std::printf("%dx%d: the scene did not come up\n", grid, grid);
        return 1;
    }
    std::vector<double> container_latency, anchor_latency;
    for (int i = 0; i < rounds; ++i) {
        a.drag(anchor_latency);
        sc.drag(container_latency);
    }
    const double cm = percentile(container_latency, 0.5) * 1000, c99 = percentile(container_latency, 0.99) * 1000;
    const double am = percentile(anchor_latency, 0.5) * 1000, a99 = percentile(anchor_latency, 0.99) * 1000;
    std::printf("%dx%d  moves %zu  container median %.3f ms p99 %.3f ms  anchor median %.3f ms p99 %.3f ms  "
                "ratio median %.2f p99 %.2f  paints %d\n",
                grid, grid, container_latency.size(), cm, c99, am, a99, am > 0 ? cm / am : 0, a99 > 0 ? c99 / a99 : 0,
                sc.container->get_paint_count());
    std::fflush(stdout);
    return cm <= 1.3 * am && c99 <= 1.3 * a99 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::application gui(argc, argv);
    int missed = 0;
    for (const int grid : {1, 4})
        missed |= run(grid);
    return missed;
}
