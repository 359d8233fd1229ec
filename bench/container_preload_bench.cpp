// Opening a study in a 2D image container: 300 slices of a 512 x 512 signed
// 16-bit CT phantom in a folder, written with the toolkit uncompressed and,
// when gdcmconv is installed, turned into JPEG 2000 lossless (gdcmconv
// --j2k).
//
// Open to first image, in the program's own order: the folder is a folder
// source scanned beforehand (as the database page shows it) and its files
// are read once (cache warm).  The clock starts at the double click's
// request (the application opens the study's records from the source) and
// the series is shown at once in a 1 x 1 container drawing offscreen into a
// bitmap, as the viewer page does; the GUI loop then runs until the first
// image's pixels are in the container's back buffer.  Stages printed per
// run:
//  - retrieve: the request until the first image's file is received;
//  - first decode: until the image's renderer holds its decoded frame;
//  - first paint: until the frame is drawn into the back buffer.
// Then the whole series: until every image's file is in (last image
// received: the folder source hands the files over one per transfer turn,
// so this paces the rest), until every image's renderer holds its decoded
// frame 0 (every frame decoded), and until every image is received and
// prepared ahead with nothing left in flight.
// Every run is printed (no best-of); the target is the median of the open to
// first image under 300 ms.
//
// Anchor for the whole series: the same files, a loop on one thread calling
// create_image(0) on each image; dcmj2pnm over the files for comparison.
// Build in Release (-DVEMI_BUILD_BENCH=ON).  Arguments: the number of runs
// (default 5); "raw" or "j2k" measures that series alone.  Checked: every
// run drew its first image, decoded and prepared every slice, and the
// anchor decoded every slice.  Answers as bench/verdict.h says.

#include "bench/ct_phantom.h"
#include "bench/served_series.h"
#include "bench/verdict.h"

#include "core/runtime/thread.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/graphic_manager.h"
#include "graphics/image.h"
#include "graphics/container_controller_type.h"
#include "graphics/drivers/register_graphics_drivers.h"
#include "graphics/render_target.h"
#include "graphics/renderer.h"
#include "graphics/renderers/renderer_2d_type.h"
#include "graphics/client_window.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "viewer/container/controllers/container_controller_2d.h"
#include "viewer/container/controllers/register_container_controllers.h"
#include "viewer/container/ocontainer_wnd.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A container whose posted job messages the bench's loop handles, as the
// window's message loop would.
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
    // Waits up to `wait` for a posted job, then handles every job posted.
    void run_posted_jobs(std::chrono::microseconds wait)
    {
        int posted = 0;
        {
            std::unique_lock lock(m_mutex);
            m_posted_changed.wait_for(lock, wait, [&] { return m_posted > 0; });
            posted = m_posted;
            m_posted = 0;
        }
        while (posted-- > 0)
            on_controller_job_message();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted_changed;
    int m_posted = 0;
};

// The run being measured: the image-added callback of the controller (no
// captures allowed) notes the first image's arrival there.
struct figures;
figures* g_current = nullptr;

// The moments of one open, in seconds from the request.
struct figures
{
    double received = -1; // the first image's file is in
    double ready = -1;    // its renderer holds the decoded frame
    double drawn = -1;    // the frame is in the back buffer
    double decoded = -1;  // every image's frame 0 decoded and held
    double all_received = -1; // every image's file is in
    double whole = -1;    // every image received and prepared
    int prepared = 0;
    clock_type::time_point start;
};

// The renderers of `renderers` whose current image holds frame 0.
template <class list_type>
int count_decoded(const list_type& renderers)
{
    int n = 0;
    for (const auto& r : renderers) {
        const auto i = r ? r->get_current_image() : nullptr;
        std::shared_ptr<dicom_image> data;
        if (i)
            i->get_frame_data(0, data, nullptr);
        n += data ? 1 : 0;
    }
    return n;
}

std::vector<std::shared_ptr<opened_image>> images_of(const std::shared_ptr<opened_series>& series)
{
    int count = 0;
    const auto* slots = series->get_images(&count);
    return {slots, slots + count};
}

// The images of `series` whose file is completely received.
int count_received(const std::shared_ptr<opened_series>& series)
{
    int n = 0;
    for (const auto& i : images_of(series)) {
        int complete = 0;
        n += i && i->get_file(&complete) && complete ? 1 : 0;
    }
    return n;
}

// A folder source over `folder` in `app`, scanned once, as the database page
// shows it: the scan's patient records are what a double click opens.
struct folder_study
{
    folder_study(const std::shared_ptr<oapplication>& app, const fs::path& folder)
    {
        const auto nodes = app->get_node_manager();
        type = std::make_shared<folder_connection_type>(app);
        node_kind = std::make_shared<folder_node_type>(app);
        nodes->set_node_type(node_kind, 1);
        connection = std::static_pointer_cast<folder_connection>(type->create_connection(folder.wstring()));
        connection->set_parent_node(nodes->get_root());
        connection->set_in_tree(1);
        source = connection->get_node();
        if (!source)
            return;
        folder_scan scanner(app->get_dicom_manager(), source->get_source_uid());
        std::atomic<bool> cancel{false};
        patients = scanner.run(folder.wstring(), cancel).patients;
        source->set_session(std::make_shared<folder_session_info>(source->get_source_uid(), patients), 0);
    }
    ~folder_study()
    {
        if (connection) {
            connection->stop_all_requests();
            connection->set_in_tree(0);
        }
    }

    std::shared_ptr<folder_connection_type> type;
    std::shared_ptr<folder_node_type> node_kind;
    std::shared_ptr<folder_connection> connection;
    std::shared_ptr<node> source;
    std::vector<std::shared_ptr<db::patient_base>> patients;
};

// Reads every file once, as a user's earlier look at the folder leaves the
// page cache.
void warm(const std::vector<fs::path>& files)
{
    std::vector<char> buffer(1 << 20);
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size())))
            ;
    }
}

// One open of the folder's study into a 1 x 1 container (see the head of
// the file).
figures run_open(platform::application& gui, const fs::path& program_folder, const fs::path& folder)
{
    oapplication_options options;
    options.executable_folder = program_folder.wstring();
    const auto app = create_application(std::move(options));
    figures f;
    {
        folder_study study(app, folder);
        if (!study.source || study.patients.empty()) {
            std::printf("  the folder source made no study\n");
            app->shutdown();
            return f;
        }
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

        const auto start = clock_type::now();
        f.start = start;
        g_current = &f;
        controller->set_image_added_callback(
            [](graphics::container_controller&, const std::shared_ptr<graphics::renderer>&,
               const std::shared_ptr<object>&, const void*) {
                if (g_current && g_current->received < 0)
                    g_current->received = seconds_since(g_current->start);
            },
            std::weak_ptr<object>());
        std::shared_ptr<opened_series> series;
        // The drawing of box 0: ready after its preparation, drawn once the
        // boxes are painted (the back buffer is presented right after).
        bool box0_ready = false;
        container->set_box_callback(
            17,
            [&](viewer::ocontainer_wnd& w, std::intptr_t box, const std::shared_ptr<object>&) {
                std::shared_ptr<graphics::renderer> r;
                if (box == 0 && f.ready < 0 && (w.get_box_renderer(r, 0), r) && r->is_first_frame_ready()) {
                    f.ready = seconds_since(start);
                    box0_ready = true;
                }
                return 0;
            },
            std::weak_ptr<object>());
        container->set_box_callback(
            20,
            [&](viewer::ocontainer_wnd&, std::intptr_t, const std::shared_ptr<object>&) {
                if (box0_ready && f.drawn < 0)
                    f.drawn = seconds_since(start);
                return 0;
            },
            std::weak_ptr<object>());

        // The double click: the study's records opened from the source, the
        // series shown in the container and queued for loading.
        entities_to_open what;
        what.source = study.source;
        what.patients = {study.patients.begin(), study.patients.end()};
        app->open_entities(what);
        std::list<std::shared_ptr<opened_patient>> opened;
        app->get_opened_patients(opened);
        std::list<std::shared_ptr<opened_study>> studies;
        if (!opened.empty())
            opened.front()->get_studies(studies, -1, true);
        std::list<std::shared_ptr<opened_series>> series_list;
        if (!studies.empty())
            studies.front()->get_series_list(series_list, -1, true);
        if (series_list.empty()) {
            std::printf("  nothing was opened\n");
        } else {
            series = series_list.front();
            controller->add_series(series, 1, nullptr, 0);
            app->add_series_loading_queue(series, 1);
            // The GUI thread's loop: the window messages, then the
            // container's own (waiting for them a little while idle).
            while (f.drawn < 0 || series->get_status().state == 8 || controller->is_preload_busy()) {
                gui.process_pending_messages();
                container->run_posted_jobs(std::chrono::microseconds(200));
                if (f.all_received < 0 && count_received(series) == slice_count)
                    f.all_received = seconds_since(start);
                if (f.decoded < 0 && count_decoded(*controller->get_renderers()) == slice_count)
                    f.decoded = seconds_since(start);
                if (seconds_since(start) > 120)
                    break;
            }
            f.whole = seconds_since(start);
            for (const auto& r : *controller->get_renderers())
                f.prepared += controller->is_prepared(r) || r->is_first_frame_ready() ? 1 : 0;
        }
        g_current = nullptr;
        container->on_destroy();
        container->set_host(nullptr);
        series.reset();
        app->broadcast(52, 0, 0);
    }
    app->shutdown();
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

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// `runs` opens of the study in `data` (every one printed), then the anchor.
void measure(bench::verdict& v, platform::application& gui, const char* name, const fs::path& root, const fs::path& data,
            const std::vector<fs::path>& files, int runs)
{
    std::printf("%s: %zu slices of %d x %d in a folder source\n", name, files.size(), side, side);
    warm(files);
    int failed = 0;
    std::vector<double> first_images, wholes, decodes;
    const std::string what = name;
    for (int run = 1; run <= runs; ++run) {
        const figures f = run_open(gui, root, data);
        if (f.drawn < 0 || f.received < 0 || f.ready < 0) {
            std::printf("  run %d: the first image was not drawn (received %.1f ms, ready %.1f ms)\n", run,
                        f.received * 1e3, f.ready * 1e3);
            failed = 1;
            continue;
        }
        first_images.push_back(f.drawn);
        wholes.push_back(f.whole);
        decodes.push_back(f.decoded);
        std::printf("  run %d: open to first image %.1f ms = retrieve %.1f + first decode %.1f + first paint %.1f; "
                    "last image received %.1f ms; every frame decoded %.1f ms; whole series %.1f ms, %d of %zu "
                    "prepared\n",
                    run, f.drawn * 1e3, f.received * 1e3, (f.ready - f.received) * 1e3, (f.drawn - f.ready) * 1e3,
                    f.all_received * 1e3, f.decoded * 1e3, f.whole * 1e3, f.prepared, files.size());
        if (f.decoded < 0) {
            std::printf("  FAILED: not every frame was decoded\n");
            failed = 1;
        }
        if (f.prepared != int(files.size())) {
            std::printf("  FAILED: not every slice was prepared\n");
            failed = 1;
        }
    }
    const double first = median(first_images);
    std::printf("  median of %zu runs: open to first image %.1f ms (target under 300 ms), every frame decoded "
                "%.1f ms, whole series %.1f ms\n",
                first_images.size(), first * 1e3, median(decodes) * 1e3, median(wholes) * 1e3);
    v.check(what + ": every run drew its first image, decoded and prepared every slice", failed == 0,
            bench::format("%d runs", runs));

    const anchor_figures a = run_anchor(gui, root, files);
    std::printf("  anchor loop (one thread, create_image on each received image): %d decoded, first %.2f ms, "
                "total %.1f ms\n",
                a.decoded, a.first * 1e3, a.total * 1e3);
    const double dcmj2pnm = run_dcmj2pnm(files, root / "out.png");
    if (dcmj2pnm >= 0)
        std::printf("  dcmj2pnm over the files: %.1f ms\n", dcmj2pnm * 1e3);
    v.check(what + ": the anchor decoded every slice", a.decoded == int(files.size()),
            bench::format("%d of %zu", a.decoded, files.size()));
    v.at_most(what + ": open to first image, median ms", first * 1e3, 300,
              bench::format("anchor's first decode %.2f ms, its whole series %.1f ms (%zu runs)", a.first * 1e3,
                            a.total * 1e3, first_images.size()));
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int runs = 5;
    bool run_raw = true, run_j2k = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "raw"))
            run_j2k = false;
        else if (!std::strcmp(argv[i], "j2k"))
            run_raw = false;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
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
    if (!run_j2k) {
    } else if (std::system("command -v gdcmconv >/dev/null 2>&1") == 0) {
        fs::create_directories(folder / "j2k");
        for (const auto& f : raw) {
            j2k.push_back(folder / "j2k" / f.filename());
            const std::string command = "gdcmconv --j2k \"" + f.string() + "\" \"" + j2k.back().string() + "\"";
            if (std::system(command.c_str()) != 0) {
                std::printf("gdcmconv failed on %s\n", f.string().c_str());
                j2k.clear();
                break;
            }
        }
    }

    std::printf("cores this process may use: %d\n", core::usable_cores());
    // The codecs, as start-up registers them.
    register_dicom_codecs();
    bench::verdict v;
    {
        platform::application gui(argc, argv);
        if (run_raw)
            measure(v, gui, "uncompressed", folder, folder / "raw", raw, runs);
        if (!j2k.empty())
            measure(v, gui, "JPEG 2000 lossless", folder, folder / "j2k", j2k, runs);
        else if (run_j2k)
            v.not_measured("JPEG 2000 lossless: no series (gdcmconv, package libgdcm-tools, made none)");
    }
    unregister_dicom_codecs();
    std::error_code error;
    fs::remove_all(folder, error);
    return v.finish((run_raw ? 1 : 0) + (run_j2k ? 1 : 0));
}
