// One DICOM print cell: the print worker's make_image_file (a 512 x 512 CT
// drawn into a 35.56 x 43.18 cm cell, 2048 x 2486 pixels, turned grey and
// saved as a hard-copy file) against, in alternating rounds of the same
// run, the renderer's render_to_bitmap at that size plus the toolkit saving
// an 8-bit data set of the same size.  The cell should cost at most 1.3
// times the baseline.

#include "tests/tools/render_session.h"

#include "bench/alternating_rounds.h"
#include "bench/ct_phantom.h"
#include "core/runtime/file_utils.h"
#include "platform/bitmap.h"
#include "print/oprint_process_thread.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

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
    void draw()
    {
        int delete_after = 0;
        const std::wstring path = worker->make_image_file(0, 0, delete_after, 0, cell_cm);
        if (path.empty())
            std::abort();
        delete_file(path);
    }
    ct_renderer source{"vemi_print_cell_bench_cell_ct.dcm"};
    std::shared_ptr<cell_application> app = std::make_shared<cell_application>();
    print_job job;
    std::shared_ptr<oprint_process_thread> worker;
};

struct baseline
{
    void draw()
    {
        const auto picture = source.s.renderer->render_to_bitmap(cell_width, cell_height);
        if (!picture)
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
        d->putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
        const auto path = std::filesystem::temp_directory_path() / "vemi_print_cell_bench_base.dcm";
        if (file.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).bad())
            std::abort();
        std::filesystem::remove(path);
    }
    ct_renderer source{"vemi_print_cell_bench_base_ct.dcm"};
    std::vector<Uint8> pixels = std::vector<Uint8>(std::size_t(cell_width) * cell_height, 40);
};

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
    for (int i = 0; i < 3; ++i) {
        b.draw();
        c.draw();
    }
    // The worker's CPU time: other programs on the machine do not stretch
    // one side's rounds more than the other's.
    const bench::round_times t = bench::alternate_rounds<print_cell, baseline, bench::thread_cpu_clock>(state, c, b);
    state.counters["cell_ms"] = 1000 * t.first_seconds / t.frames;
    state.counters["baseline_ms"] = 1000 * t.second_seconds / t.frames;
    state.counters["ratio"] = t.first_seconds / t.second_seconds;
}

} // namespace

BENCHMARK(cell_file)->Name("print_cell_file_2048x2486")->Unit(benchmark::kMillisecond);
BENCHMARK(render_and_save)->Name("render_to_bitmap_and_save_2048x2486")->Unit(benchmark::kMillisecond);
BENCHMARK(ratio)->Name("ratio_cell_to_baseline")->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char** argv)
{
    return vemi::bench::run_offscreen_benchmarks(argc, argv);
}
