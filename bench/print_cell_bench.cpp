// One DICOM print cell: the print worker's make_image_file (a 512 x 512 CT
// drawn into a 35.56 x 43.18 cm cell, 2048 x 2486 pixels, turned grey and
// saved as a hard-copy file) against, in alternating rounds of the same
// run, the baseline: the renderer drawn as render_to_bitmap draws it at that
// size, the picture turned grey by the print cell's own step and the toolkit
// saving an 8-bit data set of it.  Both sides keep their 20 MB picture and their 5 MB grey buffer from
// one draw to the next (the worker does; a fresh picture a draw costs some
// 14,000 page faults, 8 to 35 ms by the allocator's state, and would measure
// the allocator); each copies its grey pixels into its data set once a draw.
// Before the rounds both saved files are read back and checked: 2048 x 2486
// 8-bit pixels, not all one grey.  The cell should cost at most 1.3 times
// the baseline: the median of the rounds' ratios is printed beside that
// limit, with both sides' times.  Answers as bench/verdict.h says.

#include "tests/tools/render_session.h"

#include "bench/alternating_rounds.h"
#include "bench/ct_phantom.h"
#include "core/runtime/file_utils.h"
#include "platform/bitmap.h"
#include "dicom/data/dicom_pixel_data_info.h"
#include "print/oprint_process_thread.h"
#include "print/print_cell.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using namespace vemi;

const print_box_size cell_cm{35.56, 43.18};
constexpr int cell_width = 2048;
constexpr int cell_height = 2486;

class cell_application final : public render_tool::render_application
{
public:
    std::wstring make_temporary_path() override
    {
        return (std::filesystem::temp_directory_path() / "vemi_print_cell_bench.dcm").wstring();
    }
};

struct ct_renderer
{
    // Each renderer reads a file of its own: a file rewritten under an
    // opened image is read again.
    explicit ct_renderer(const char* name)
    {
        const auto path = std::filesystem::temp_directory_path() / name;
        bench::write_ct_phantom_slice(path, 0);
        s.open(path);
        s.renderer->fit_to_view(512, 512);
    }
    render_tool::session s;
};

struct print_cell
{
    print_cell()
    {
        app->dicom = create_dicom_manager(app);
        app->manager = create_graphic_manager(app);
        graphics::register_graphics_drivers(app);
        app->user_set = db::preference_set_base<wchar_t>::create();
        job.rows = job.columns = 1;
        job.renderers.push_back(source.s.renderer->clone());
        worker = std::make_shared<oprint_process_thread>(app, job, std::weak_ptr<print_response_sink>());
    }
    void draw(bool keep = false)
    {
        int delete_after = 0;
        const std::wstring path = worker->make_image_file(0, 0, delete_after, 0, cell_cm);
        if (path.empty())
            std::abort();
        if (!keep)
            delete_file(path);
    }
    std::filesystem::path saved() const { return app->make_temporary_path(); }
    ct_renderer source{"vemi_print_cell_bench_cell_ct.dcm"};
    std::shared_ptr<cell_application> app = std::make_shared<cell_application>();
    print_job job;
    std::shared_ptr<oprint_process_thread> worker;
};

struct baseline
{
    baseline()
    {
        const auto registered = source.s.app->manager->find_driver(L"GDIPLUS");
        driver = registered ? registered->create_instance() : nullptr;
        if (!driver)
            std::abort();
    }
    // render_to_bitmap's drawing, into the picture kept from the last draw.
    void render()
    {
        graphics::render_target target;
        target.bitmap = picture;
        const auto context = driver->create_context(target);
        const auto copy = source.s.renderer->clone();
        if (!context || !copy)
            std::abort();
        driver->bind_context(context);
        driver->set_viewport(0, 0, cell_width, cell_height);
        driver->set_clear_color_bytes(0, 0, 0, 255);
        driver->enable_clipping(0);
        graphics::render_request request;
        request.context = context;
        request.renderer = copy;
        request.width = cell_width;
        request.height = cell_height;
        copy->prepare(request);
        copy->draw(driver);
        context->present();
        driver->bind_context(nullptr);
    }
    void draw(bool keep = false)
    {
        render();
        // The picture turned grey as the print cell turns it, into the
        // buffer kept from the last draw.
        dicom_pixel_data_info grey;
        if (!fill_grey_pixel_data(grey, *picture, &scratch))
            std::abort();
        DcmFileFormat file;
        DcmDataset* d = file.getDataset();
        d->putAndInsertString(DCM_SOPClassUID, UID_BasicGrayscaleImageBoxSOPClass);
        d->putAndInsertUint16(DCM_Columns, cell_width);
        d->putAndInsertUint16(DCM_Rows, cell_height);
        d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        d->putAndInsertUint16(DCM_BitsAllocated, 8);
        d->putAndInsertUint16(DCM_BitsStored, 8);
        d->putAndInsertUint16(DCM_HighBit, 7);
        d->putAndInsertUint16(DCM_PixelRepresentation, 0);
        d->putAndInsertUint8Array(DCM_PixelData, grey.pixel_data.get(), grey.pixel_data_length);
        scratch.size = grey.pixel_data_length;
        scratch.grey = std::move(grey.pixel_data);
        if (file.saveFile(saved().string().c_str(), EXS_LittleEndianExplicit).bad())
            std::abort();
        if (!keep)
            std::filesystem::remove(saved());
    }
    static std::filesystem::path saved()
    {
        return std::filesystem::temp_directory_path() / "vemi_print_cell_bench_base.dcm";
    }
    ct_renderer source{"vemi_print_cell_bench_base_ct.dcm"};
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<platform::bitmap> picture =
        std::make_shared<platform::bitmap>(cell_width, cell_height, platform::pixel_format::bgra32_premultiplied);
    print_cell_scratch scratch;
};

// A saved cell read back: 2048 x 2486 8-bit pixels, not all one grey; the
// check is the verdict's.
void check_saved(const char* side, const std::filesystem::path& path)
{
    DcmFileFormat file;
    Uint16 rows = 0, columns = 0, bits = 0;
    const Uint8* grey = nullptr;
    unsigned long count = 0;
    const bool read = file.loadFile(path.string().c_str()).good();
    DcmDataset* d = file.getDataset();
    const bool shaped = read && d->findAndGetUint16(DCM_Rows, rows).good() &&
                        d->findAndGetUint16(DCM_Columns, columns).good() &&
                        d->findAndGetUint16(DCM_BitsAllocated, bits).good() &&
                        d->findAndGetUint8Array(DCM_PixelData, grey, &count).good() && rows == cell_height &&
                        columns == cell_width && bits == 8 && count == std::size_t(cell_width) * cell_height;
    const bool drawn = shaped && std::any_of(grey, grey + count, [grey](Uint8 g) { return g != grey[0]; });
    std::filesystem::remove(path);
    bench::judged().check(std::string("the ") + side + "'s saved cell", drawn,
                          "a drawn 2048 x 2486 8-bit picture read back");
}

void cell_file(benchmark::State& state)
{
    print_cell c;
    for (auto _ : state)
        c.draw();
}

void render_and_save(benchmark::State& state)
{
    baseline b;
    for (auto _ : state)
        b.draw();
}

void ratio(benchmark::State& state)
{
    print_cell c;
    baseline b;
    // Both sides draw a few frames before the rounds: the first frames of
    // a renderer fill its caches, which 20 timed frames do not amortise.
    // The first of them is kept and checked.
    c.draw(true);
    check_saved("print cell", c.saved());
    b.draw(true);
    check_saved("baseline", b.saved());
    for (int i = 0; i < 2; ++i) {
        b.draw();
        c.draw();
    }
    // The worker's CPU time: other programs on the machine do not stretch
    // one side's rounds more than the other's.  Each round draws one cell
    // of each side, the side going first alternating.
    using clock = bench::thread_cpu_clock;
    std::vector<double> cell_times, base_times, ratios;
    int round = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        if (round % 2 == 0)
            c.draw();
        else
            b.draw();
        const auto t1 = clock::now();
        if (round % 2 == 0)
            b.draw();
        else
            c.draw();
        const auto t2 = clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        cell_times.push_back(round % 2 == 0 ? first : second);
        base_times.push_back(round % 2 == 0 ? second : first);
        ratios.push_back(cell_times.back() / base_times.back());
        ++round;
    }
    const auto median = [](const std::vector<double>& v) { return bench::median_of(v); };
    const double r = median(ratios);
    state.counters["cell_ms"] = 1000 * median(cell_times);
    state.counters["baseline_ms"] = 1000 * median(base_times);
    state.counters["ratio"] = r;
    bench::judged().at_most("print cell / baseline (median of rounds)", r, 1.3,
                            bench::format("baseline %.1f ms, cell %.1f ms (medians of %zu, thread CPU time)",
                                          1000 * median(base_times), 1000 * median(cell_times), ratios.size()));
}

} // namespace

BENCHMARK(cell_file)->Name("print_cell_file_2048x2486")->Unit(benchmark::kMillisecond);
BENCHMARK(render_and_save)->Name("render_to_bitmap_and_save_2048x2486")->Unit(benchmark::kMillisecond);
BENCHMARK(ratio)->Name("ratio_cell_to_baseline")->Unit(benchmark::kMillisecond)->Iterations(16);

int main(int argc, char** argv)
{
    return vemi::bench::run_offscreen_benchmarks(argc, argv, 1);
}
