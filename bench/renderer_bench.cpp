// The 2D renderer's steady-state frame: prepare and draw of a 512 x 512 CT
// cell at 1024 x 1024, with every overlay on (20 information lines, rulers,
// a status text, the scout line) against every overlay off, measured in
// alternating rounds of the same run.  Texts come from the context's cache,
// so the overlays should cost at most half a frame more (ratio <= 1.5), in
// the thread's CPU time (the machine is shared).  Both cells' pictures are
// checked after the rounds: each drawn, and the overlays' one different from
// the bare one (the overlays were drawn).  Answers as bench/verdict.h says.

#include "tests/tools/render_session.h"

#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "bench/alternating_rounds.h"
#include "bench/picture_difference.h"
#include "platform/bitmap.h"

#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using namespace vemi;

constexpr int cell = 1024;
constexpr int side = 512;

std::filesystem::path write_ct()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "vemi_renderer_bench_ct.dcm";
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    d->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.9.77");
    d->putAndInsertString(DCM_Modality, "CT");
    d->putAndInsertString(DCM_PatientName, "Bench^Renderer");
    d->putAndInsertString(DCM_PixelSpacing, "0.7\\0.7");
    d->putAndInsertString(DCM_ImagePositionPatient, "-179\\-179\\0");
    d->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    d->putAndInsertString(DCM_RescaleIntercept, "-1024");
    d->putAndInsertString(DCM_RescaleSlope, "1");
    d->putAndInsertString(DCM_WindowCenter, "40");
    d->putAndInsertString(DCM_WindowWidth, "400");
    d->putAndInsertUint16(DCM_Columns, side);
    d->putAndInsertUint16(DCM_Rows, side);
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 12);
    d->putAndInsertUint16(DCM_HighBit, 11);
    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(std::size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - side / 2.0, y - side / 2.0);
            pixels[std::size_t(y * side + x)] = Uint16(r < 200 ? 1024 + 40 + (x ^ y) % 64 : 24);
        }
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    file.saveFile(path.c_str(), EXS_LittleEndianExplicit);
    return path;
}

// One cell drawn again and again into the same bitmap context.
struct cell_frame
{
    explicit cell_frame(bool overlays)
    {
        static const std::filesystem::path file = write_ct();
        auto set = render_tool::annotation_set::create(L"AS", L"1.0.0.0", L"bench", L"Bench");
        set->reset_modalities();
        auto layout = set->get_default_modality();
        layout->set_orientation(1);
        for (int i = 0; i < 20; ++i)
            layout->get_container(i % 8)->add_item(i % 3 == 0 ? render_tool::dynamic_line(i % 2 ? 2 : 4)
                                                              : render_tool::tag_line(0x00100010, L"Name"));
        s.use_annotation_set(set);
        s.open(file);
        graphics::renderer_2d& r = *s.renderer;
        r.set_show_dicom_info(overlays ? 1 : 0, nullptr);
        r.set_show_rulers(overlays ? 1 : 0);
        if (overlays) {
            series->set_image(s.source, 0, 1);
            study->add_series(series);
            study->add_series(other);
            const double coronal[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, -200, 20, 200, 1};
            const double size[2] = {400, 400};
            r.set_scout_line(1, study, other, coronal, size);
            r.add_status_text(status_owner, L"Bench status");
        }
        r.fit_to_view(cell, cell);
        const auto registered = s.app->manager->find_driver(L"GDIPLUS");
        d = registered->create_instance();
        graphics::render_target target;
        target.bitmap = std::make_shared<platform::bitmap>(cell, cell, platform::pixel_format::bgra32_premultiplied);
        picture = target.bitmap;
        context = d->create_context(target);
        draw(); // the first frame decodes the picture and makes the texts
    }
    void draw()
    {
        d->bind_context(context);
        d->set_viewport(0, 0, cell, cell);
        d->enable_clipping(0);
        graphics::render_request request;
        request.context = context;
        request.renderer = s.renderer;
        request.width = cell;
        request.height = cell;
        request.cursor_x = 300;
        request.cursor_y = 400;
        s.renderer->prepare(request);
        s.renderer->draw(d);
        context->present();
    }
    render_tool::session s;
    std::shared_ptr<opened_study> study = opened_study::create();
    std::shared_ptr<opened_series> series = opened_series::create();
    std::shared_ptr<opened_series> other = opened_series::create();
    std::shared_ptr<object> status_owner = std::make_shared<object>();
    std::shared_ptr<graphics::driver> d;
    std::shared_ptr<graphics::driver_context> context;
    std::shared_ptr<platform::bitmap> picture;
};

void overlays_off(benchmark::State& state)
{
    cell_frame f(false);
    for (auto _ : state)
        f.draw();
}

void overlays_on(benchmark::State& state)
{
    cell_frame f(true);
    for (auto _ : state)
        f.draw();
}

// The two drawers in alternating rounds.
void ratio(benchmark::State& state)
{
    cell_frame off(false), on(true);
    const vemi::bench::round_times t =
        vemi::bench::alternate_rounds<cell_frame, cell_frame, vemi::bench::thread_cpu_clock>(state, on, off);
    const double on_ms = t.first_seconds * 1000.0 / t.frames, off_ms = t.second_seconds * 1000.0 / t.frames;
    state.counters["off_ms"] = off_ms;
    state.counters["on_ms"] = on_ms;
    state.counters["ratio"] = t.first_seconds / t.second_seconds;
    vemi::bench::judged().at_most("overlays on / off (median of rounds)", t.median_ratio(), 1.5,
                                  vemi::bench::format("off (anchor) %.3f ms, on %.3f ms", off_ms, on_ms));
    // The bare cell is the picture; the overlays add lines and texts to it.
    const vemi::bench::picture_difference d = vemi::bench::compare_pictures(*on.picture, *off.picture);
    vemi::bench::judged().check("both cells drawn, the overlays seen", d.comparable && d.drawn && d.far_share > 0.001,
                                d.text());
}

} // namespace

BENCHMARK(overlays_off)->Name("cell_1024_overlays_off")->Unit(benchmark::kMillisecond);
BENCHMARK(overlays_on)->Name("cell_1024_overlays_on")->Unit(benchmark::kMillisecond);
BENCHMARK(ratio)->Name("ratio_overlays_on_to_off")->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return vemi::bench::run_offscreen_benchmarks(argc, argv, 1);
}
