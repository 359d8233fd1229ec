// Decoding ahead in a 2D image container: 300 slices of a 512 x 512 signed
// 16-bit CT phantom, written with the toolkit uncompressed and, when
// gdcmconv is installed, turned into JPEG 2000 lossless (gdcmconv --j2k).
// Each set is opened as a received series through the download path
// (bench/served_series.h) and added to a 2D controller on a 1 x 1 container
// drawing offscreen into a bitmap; the container's job messages are handled
// as soon as they are posted, as the window's message loop would.
//
// Figures per set:
//  - first image: add_series until it returns with box 0 drawn with its
//    frame;
//  - whole preload: add_series until every renderer is prepared;
//  - anchor: the same files opened the same way, a loop on one thread
//    calling create_image(0) on each image (its first decode, its total);
//  - one 1 x 1 paint of the container with the frame decoded, timed alone;
//  - dcmj2pnm over the files (one process per file), for comparison.
// Targets: whole preload at most 1.15 x the anchor's total; first image at
// most 1.5 x (the anchor's first decode + one paint).  Build in Release
// (-DVEMI_BUILD_BENCH=ON); run on a quiet machine.  Prints the figures and
// answers 1 when a target is missed.

#include "bench/ct_phantom.h"
#include "bench/served_series.h"

#include "dicom/codec/dicom_codecs.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/graphic_manager.h"
#include "graphics/container_controller_type.h"
#include "graphics/drivers/register_graphics_drivers.h"
#include "graphics/render_target.h"
#include "graphics/renderers/renderer_2d_type.h"
#include "graphics/client_window.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "viewer/container/controllers/container_controller_2d.h"
#include "viewer/container/controllers/register_container_controllers.h"
#include "viewer/container/ocontainer_wnd.h"


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vemi;
using clock_type = std::chrono::steady_clock;

constexpr int slice_count = 300;
constexpr int side = 512;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

class fixed_window final : public graphics::client_window
{
public:
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0;
        w = h = side;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
};

// A container whose posted job messages wake the bench's loop.
class bench_container final : public viewer::ocontainer_wnd
{
public:
    using ocontainer_wnd::ocontainer_wnd;

    int post_job_message() override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_posted;
        }
        m_posted_changed.notify_one();
        return 1;
    }
    // Handles posted jobs until `done` answers true.
    template <typename Done>
    void run_jobs_until(Done done)
    {
        while (!done()) {
            {
                std::unique_lock lock(m_mutex);
                m_posted_changed.wait(lock, [&] { return m_posted > 0; });
                --m_posted;
            }
            on_controller_job_message();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted_changed;
    int m_posted = 0;
};

struct figures
{
    double first_image = 0;
    double whole = 0;
    double paint = 0;
    int prepared = 0;
};

std::vector<std::shared_ptr<opened_image>> images_of(const std::shared_ptr<opened_series>& series)
{
    int count = 0;
    const auto* slots = series->get_images(&count);
    return {slots, slots + count};
}

// add_series on a 1 x 1 container, then every result handled.
figures run_container(platform::application& gui, const fs::path& folder, const std::vector<fs::path>& files)
{
    bench::served_series served(folder, files);
    served.download(gui);
    auto& app = served.app;
    const auto manager = app->get_graphic_manager();
    if (!manager->find_driver(L"GDIPLUS"))
        graphics::register_graphics_drivers(app);
    if (!manager->find_renderer_type(L"2D RENDERER"))
        graphics::register_renderer_types(app);
    if (!manager->find_container_controller_type(L"2D CONTROLLER"))
        viewer::register_container_controller_types(app);
    auto controller = std::dynamic_pointer_cast<viewer::container_controller_2d>(
        manager->find_container_controller_type(L"2D CONTROLLER")->create_controller());
    fixed_window window;
    auto container = std::make_shared<bench_container>(app, controller, std::weak_ptr<object>());
    container->set_self(container);
    container->set_host(&window);
    container->page_slider_enabled = 0;
    const auto d = manager->find_driver(L"GDIPLUS")->create_instance();
    graphics::render_target target;
    target.bitmap = std::make_shared<platform::bitmap>(side, side, platform::pixel_format::bgra32_premultiplied);
    const auto context = d->create_context(target);
    container->set_driver(d, context);
    container->on_init();

    figures f;
    const auto start = clock_type::now();
    controller->add_series(served.series, 0, nullptr, 0);
    f.first_image = seconds_since(start);
    container->run_jobs_until([&] { return !controller->is_preload_busy(); });
    f.whole = seconds_since(start);
    for (const auto& r : *controller->get_renderers())
        f.prepared += controller->is_prepared(r);
    // The box's renderer was drawn in add_series; the others were prepared.
    f.prepared += 1;

    // One paint of the 1 x 1 container, its frame decoded already.
    container->show_page(0, 1);
    const auto paint_start = clock_type::now();
    container->show_page(0, 1);
    f.paint = seconds_since(paint_start);
    container->on_destroy();
    container->set_host(nullptr);
    return f;
}

struct anchor_figures
{
    double first = 0;
    double total = 0;
    int decoded = 0;
};

anchor_figures run_anchor(platform::application& gui, const fs::path& folder, const std::vector<fs::path>& files)
{
    bench::served_series served(folder, files);
    served.download(gui);
    const auto list = images_of(served.series);
    std::vector<std::shared_ptr<dicom_image>> kept;
    anchor_figures a;
    const auto start = clock_type::now();
    for (const auto& i : list) {
        operation_result result;
        auto data = i ? i->create_image(0, nullptr, &result) : nullptr;
        if (kept.empty())
            a.first = seconds_since(start);
        a.decoded += data ? 1 : 0;
        kept.push_back(std::move(data));
    }
    a.total = seconds_since(start);
    return a;
}

double run_dcmj2pnm(const std::vector<fs::path>& files, const fs::path& out)
{
    const auto start = clock_type::now();
    for (const auto& f : files) {
        const std::string command =
            "dcmj2pnm --write-png \"" + f.string() + "\" \"" + out.string() + "\" >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(out)) {
            std::printf("  dcmj2pnm cannot convert %s\n", f.filename().string().c_str());
            return -1;
        }
        fs::remove(out);
    }
    return seconds_since(start);
}

// Both measures twice, alternating; the better of each.
int measure(platform::application& gui, const char* name, const fs::path& folder, const std::vector<fs::path>& files)
{
    anchor_figures a1 = run_anchor(gui, folder, files);
    figures c1 = run_container(gui, folder, files);
    anchor_figures a2 = run_anchor(gui, folder, files);
    figures c2 = run_container(gui, folder, files);
    const anchor_figures a = a1.total <= a2.total ? a1 : a2;
    const figures c = c1.whole <= c2.whole ? c1 : c2;
    const double anchor_first = std::min(a1.first, a2.first);
    const double paint = std::min(c1.paint, c2.paint);
    const double first_image = std::min(c1.first_image, c2.first_image);
    const double dcmj2pnm = run_dcmj2pnm(files, folder / "out.png");

    const double total_ratio = c.whole / a.total;
    const double first_limit = 1.5 * (anchor_first + paint);
    std::printf("%s: %zu slices\n", name, files.size());
    std::printf("  anchor loop: %d decoded, first %.2f ms, total %.1f ms (runs %.1f, %.1f)\n", a.decoded,
                anchor_first * 1e3, a.total * 1e3, a1.total * 1e3, a2.total * 1e3);
    std::printf("  one 1 x 1 paint alone: %.2f ms\n", paint * 1e3);
    std::printf("  container: first image %.2f ms (limit %.2f ms), whole preload %.1f ms (runs %.1f, %.1f), "
                "%d of %zu prepared\n",
                first_image * 1e3, first_limit * 1e3, c.whole * 1e3, c1.whole * 1e3, c2.whole * 1e3, c.prepared,
                files.size());
    std::printf("  whole preload / anchor total = %.3f (limit 1.15); first image / (first decode + paint) = %.3f "
                "(limit 1.5)\n",
                total_ratio, first_image / (anchor_first + paint));
    if (dcmj2pnm >= 0)
        std::printf("  dcmj2pnm over the files: %.1f ms\n", dcmj2pnm * 1e3);
    int failed = 0;
    if (c.prepared != int(files.size()) || a.decoded != int(files.size())) {
        std::printf("  FAILED: not every slice was decoded\n");
        failed = 1;
    }
    if (total_ratio > 1.15) {
        std::printf("  MISSED: whole preload over 1.15 x the anchor\n");
        failed = 1;
    }
    if (first_image > first_limit) {
        std::printf("  MISSED: first image over 1.5 x (first decode + paint)\n");
        failed = 1;
    }
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder_pattern[] = "/tmp/vemi_preload_bench_XXXXXX";
    if (!::mkdtemp(folder_pattern))
        return 2;
    const fs::path folder(folder_pattern);
    fs::create_directories(folder / "raw");
    std::vector<fs::path> raw;
    for (int z = 0; z < slice_count; ++z) {
        raw.push_back(folder / "raw" / ("slice" + std::to_string(1000 + z) + ".dcm"));
        if (!bench::write_ct_phantom_slice(raw.back(), z, side)) {
            std::fprintf(stderr, "cannot write %s\n", raw.back().string().c_str());
            return 2;
        }
    }
    std::vector<fs::path> j2k;
    if (std::system("command -v gdcmconv >/dev/null 2>&1") == 0) {
        fs::create_directories(folder / "j2k");
        for (const auto& f : raw) {
            j2k.push_back(folder / "j2k" / f.filename());
            const std::string command = "gdcmconv --j2k \"" + f.string() + "\" \"" + j2k.back().string() + "\"";
            if (std::system(command.c_str()) != 0) {
                std::printf("gdcmconv failed on %s: JPEG 2000 skipped\n", f.string().c_str());
                j2k.clear();
                break;
            }
        }
    } else {
        std::printf("gdcmconv is not installed (package libgdcm-tools): JPEG 2000 skipped\n");
    }

    // The codecs, as start-up registers them.
    register_dicom_codecs();
    int failed = 0;
    {
        platform::application gui(argc, argv);
        failed |= measure(gui, "uncompressed", folder, raw);
        if (!j2k.empty())
            failed |= measure(gui, "JPEG 2000 lossless", folder, j2k);
    }
    unregister_dicom_codecs();
    std::error_code error;
    fs::remove_all(folder, error);
    return failed;
}
