// One redraw of the viewer's history strip (300 x 1000 pixels, one patient
// of 10 studies with 20 series each, every series with a 64 x 64 thumbnail)
// through the drawing driver, against the same rectangles, pictures and
// texts drawn straight with the platform's graphics into a bitmap, in one
// run, in 60 alternating rounds, in the process's CPU time (the machine is
// shared, and the toolkit hands part of the drawing to its own pool of
// threads: in the calling thread's time alone the direct drawing fell to
// 1.6 ms in some runs from 2.3 to 2.9 ms in others, and the ratio rose from
// 1.3 to 1.8; in the process's, 1.09 to 1.33 at a load of 19 to 22).
// The figure is the ratio of the two times (limit 1.5), printed beside the
// direct drawing's own time; after the rounds both strips are drawn once
// more and their thumbnail columns compared pixel by pixel
// (VEMI_BENCH_KEEP=<prefix> saves both pictures).  The strip is drawn in
// the program's BLACK theme, whose colours the direct drawing uses.  Answers as bench/verdict.h says.

#include "db/items/records.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_target.h"
#include "bench/alternating_rounds.h"
#include "bench/picture_difference.h"
#include "platform/bitmap.h"
#include "platform/graphics.h"
#include "viewer/page/history_element.h"
#include "viewer/page/history_strip.h"
#include "viewer/page/history_tree.h"
#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dark_black_theme.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;

constexpr int strip_width = 300;
constexpr int strip_height = 1000;
constexpr int study_count = 10;
constexpr int series_count = 20;
constexpr int icon_side = 64;

std::shared_ptr<platform::bitmap> make_icon(int seed)
{
    auto icon = std::make_shared<platform::bitmap>(icon_side, icon_side, platform::pixel_format::bgra32_premultiplied);
    if (icon->lock()) {
        for (int y = 0; y < icon_side; ++y)
            for (int x = 0; x < icon_side; ++x) {
                std::uint8_t* p = icon->bits() + y * icon->stride() + x * 4;
                p[0] = std::uint8_t(x * 4 + seed), p[1] = std::uint8_t(y * 4), p[2] = std::uint8_t(seed * 9);
                p[3] = 255;
            }
        icon->unlock();
    }
    return icon;
}

struct strip_scene
{
    strip_scene()
    {
        patient = opened_patient::create();
        patient->set_record(db::patient_base::create());
        for (int s = 0; s < study_count; ++s) {
            auto study = opened_study::create();
            auto record = db::study_base::create();
            record->description = L"Study " + std::to_wstring(s);
            record->modalities = L"CT";
            record->study_date.set_date(2000 + s, 1, 1);
            study->set_record(record);
            patient->add_study(study);
            for (int i = 0; i < series_count; ++i) {
                auto series = opened_series::create();
                auto r = db::series_base::create();
                r->series_number = std::to_wstring(i + 1);
                series->set_record(r);
                series->set_icon(make_icon(i));
                series->set_icon_state(3);
                study->add_series(series);
            }
        }
        tree = std::make_unique<history_tree>(nullptr);
        tree->add_patients({patient});
    }
    std::shared_ptr<opened_patient> patient;
    std::unique_ptr<history_tree> tree;
};

// The program's theme, BLACK, whose colours the direct drawing uses too.
class themed_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    localisation_table table{localisation_table::map_type{}};
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

struct driver_strip
{
    explicit driver_strip(strip_scene& scene)
    {
        d = graphics::create_gdi_driver(nullptr);
        target = std::make_shared<platform::bitmap>(strip_width, strip_height,
                                                    platform::pixel_format::bgra32_premultiplied);
        graphics::render_target t;
        t.bitmap = target;
        context = d->create_context(t);
        strip = std::make_unique<history_strip>(app, *scene.tree, 1.0);
        strip->set_driver(d, context);
        strip->set_size(strip_width, strip_height);
        strip->redraw(); // the thumbnails and texts are made once
    }
    void draw() { strip->redraw(); }

    std::shared_ptr<themed_application> app = std::make_shared<themed_application>();
    std::shared_ptr<graphics::driver> d;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver_context> context;
    std::unique_ptr<history_strip> strip;
};

// The same drawing in window pixels (y down), straight through the
// platform's graphics.
struct direct_strip
{
    explicit direct_strip(strip_scene& scene) : m_scene(scene)
    {
        target = std::make_shared<platform::bitmap>(strip_width, strip_height,
                                                    platform::pixel_format::bgra32_premultiplied);
        track = std::make_unique<platform::bitmap>(16, 32, platform::pixel_format::bgr24);
        thumb = std::make_unique<platform::bitmap>(8, 32, platform::pixel_format::bgr24);
        for (int i = 0; i < 8; ++i)
            frames.push_back(std::make_unique<platform::bitmap>(i == 2 ? 26 : 4, i < 3 ? 12 : 4,
                                                                platform::pixel_format::bgra32_premultiplied));
        for (int i = 0; i < series_count; ++i)
            icons.push_back(make_icon(i));
        font.family = L"Tahoma";
        bold.family = L"Tahoma";
        bold.style = platform::font_style::bold;
    }

    void draw()
    {
        platform::graphics g(*target);
        const float w = strip_width, h = strip_height;
        g.fill_rectangle(platform::make_argb(255, 60, 60, 60), {0, 0, w, h});
        g.draw_image(*track, platform::rectf{0, 0, 16, h});
        g.draw_image(*thumb, platform::rectf{4, 0, 8, 300});
        float y = 5;
        const float bw = w - 22;
        for (const auto& study : m_scene.tree->get_current_patient()->children) {
            g.fill_rectangle(platform::make_argb(255, 150, 150, 150), {19, y, bw, 54});
            g.fill_rectangle(platform::make_argb(255, 77, 77, 77), {20, y + 1, bw - 2, 52});
            const platform::argb grey = platform::make_argb(255, 220, 220, 220);
            g.draw_string(study->first_text, bold, grey, platform::pointf{120, y + 6});
            g.draw_string(study->second_text, font, grey, platform::pointf{24, y + 22});
            g.draw_string(study->third_text, font, grey, platform::pointf{24, y + 36});
            y += 54 - 5;
            const float bh = float(5 * series_count + 5 + 96 * series_count);
            const float L = 19, R = w - 3;
            g.draw_image(*frames[0], platform::rectf{L, y, 4, 12});
            g.draw_image(*frames[2], platform::rectf{R - 26, y, 26, 12});
            g.draw_image(*frames[1], platform::rectf{L + 4, y, R - L - 30, 12});
            g.draw_image(*frames[3], platform::rectf{L, y + 12, 4, bh});
            g.draw_image(*frames[4], platform::rectf{R - 4, y + 12, 4, bh});
            g.draw_image(*frames[5], platform::rectf{L, y + 12 + bh, 4, 4});
            g.draw_image(*frames[7], platform::rectf{R - 4, y + 12 + bh, 4, 4});
            g.draw_image(*frames[6], platform::rectf{L + 4, y + 12 + bh, w - 30, 4});
            g.fill_rectangle(platform::make_argb(255, 77, 77, 77), {L + 4, y + 12, w - 30, bh});
            float top = y + 17;
            int i = 0;
            for (const auto& series : study->children) {
                g.fill_rectangle(platform::make_argb(255, 0, 0, 0), {110, top, 96, 96});
                g.draw_image(*icons[std::size_t(i++)], platform::rectf{110.25f, top + 0.25f, 95.5f, 95.5f});
                g.draw_string(series->first_text, font, grey, platform::pointf{112, top});
                g.draw_string(series->second_text, font, grey, platform::pointf{180, top});
                top += 101;
            }
            y += 16 + bh + 5;
        }
    }

    strip_scene& m_scene;
    std::shared_ptr<platform::bitmap> target;
    std::unique_ptr<platform::bitmap> track, thumb;
    std::vector<std::unique_ptr<platform::bitmap>> frames;
    std::vector<std::shared_ptr<platform::bitmap>> icons;
    platform::graphics_font font, bold;
};

void strip_driver(benchmark::State& state)
{
    strip_scene scene;
    driver_strip f(scene);
    for (auto _ : state) {
        f.draw();
        benchmark::ClobberMemory();
    }
}

void strip_direct(benchmark::State& state)
{
    strip_scene scene;
    direct_strip f(scene);
    for (auto _ : state) {
        f.draw();
        benchmark::ClobberMemory();
    }
}

constexpr double ratio_limit = 1.5;
// The two thumbnail columns differ where the platform's text and the
// driver's cached text pictures place glyphs a pixel apart (measured: mean
// 2.1, 1.3 % of the pixels far apart; a column without its thumbnails is
// some 60 apart on the mean).
constexpr double mean_tolerance = 4.0;
constexpr double far_tolerance = 0.03;

// The two drawers in alternating rounds.
void ratio(benchmark::State& state)
{
    strip_scene scene;
    driver_strip ours(scene);
    direct_strip anchor(scene);
    const vemi::bench::round_times t =
        vemi::bench::alternate_rounds<driver_strip, direct_strip, vemi::bench::process_cpu_clock>(state, ours, anchor);
    const double ours_ms = t.first_seconds * 1000.0 / t.frames, direct_ms = t.second_seconds * 1000.0 / t.frames;
    state.counters["ours_ms"] = ours_ms;
    state.counters["direct_ms"] = direct_ms;
    state.counters["ratio"] = t.first_seconds / t.second_seconds;
    vemi::bench::judged().at_most("history strip: driver / direct (median of rounds)", t.median_ratio(), ratio_limit,
                                  vemi::bench::format("direct %.3f ms, driver %.3f ms", direct_ms, ours_ms));
    ours.draw();
    anchor.draw();
    // The thumbnails' column with their texts (x 110 to 206, below the first
    // study's header): the direct drawing's track, thumb and frame pieces are
    // blank pictures of the strip's sizes (their cost, not their look), and
    // the two place the study frames' fills a few pixels apart.
    vemi::bench::picture_difference d;
    if (ours.target->lock() && anchor.target->lock()) {
        const auto at = [](vemi::platform::bitmap& b) { return b.bits() + 60 * b.stride() + 4 * 110; };
        d = vemi::bench::compare_pixels(at(*ours.target), ours.target->stride(), at(*anchor.target),
                                        anchor.target->stride(), 96, strip_height - 100);
    }
    if (ours.target->is_locked())
        ours.target->unlock();
    if (anchor.target->is_locked())
        anchor.target->unlock();
    if (const char* keep = std::getenv("VEMI_BENCH_KEEP")) {
        ours.target->save(std::string(keep) + "_driver.png", vemi::platform::image_file_type::png);
        anchor.target->save(std::string(keep) + "_direct.png", vemi::platform::image_file_type::png);
    }
    vemi::bench::judged().check("both strips' thumbnail columns alike", d.within(mean_tolerance, far_tolerance), d.text());
}

} // namespace

BENCHMARK(strip_driver)->Name("history_strip_driver")->Unit(benchmark::kMillisecond);
BENCHMARK(strip_direct)->Name("history_strip_direct")->Unit(benchmark::kMillisecond);
BENCHMARK(ratio)->Name("ratio_driver_to_direct")->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char** argv)
{
    return vemi::bench::run_offscreen_benchmarks(argc, argv, 1);
}
