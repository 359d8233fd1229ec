// One frame of an image box through the drawing driver against the toolkit
// doing the same directly, in one run: bind, clear, a 512 x 512 picture
// scaled into a 1024 x 1024 viewport with bilinear filtering, 100 line
// annotations (2 pixels, round ends, every fourth dashed 5, 5, 5, 4 pen
// widths with flat dash ends, aliased) and the copy of the frame into a
// 32-bit bitmap.  The figure is the ratio of the two times in alternating
// rounds (the process's CPU time: the machine is shared, and the toolkit
// hands part of the drawing to its pool of threads), limit below;
// bytes moved per second are reported beside memcpy's bandwidth measured in
// the same run.  After the rounds both frames are compared pixel by pixel.
// Answers as bench/verdict.h says.

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_image.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_info.h"
#include "graphics/render_target.h"
#include "bench/alternating_rounds.h"
#include "bench/picture_difference.h"
#include "platform/bitmap.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int picture_side = 512;
constexpr int frame_side = 1024;
constexpr int line_count = 100;
// Bytes written or read per frame: clear (write), picture (write), final copy
// (read and write), all 32-bit frames; the picture's own reads are not counted.
constexpr double frame_bytes = 4.0 * frame_side * frame_side * 4;

struct segment
{
    double x1, y1, x2, y2;
};

std::vector<segment> make_lines()
{
    std::vector<segment> lines;
    for (int i = 0; i < line_count; ++i) {
        const double a = 20 + (i * 37) % 980, b = 20 + (i * 61) % 980;
        lines.push_back({a, b, 1000 - b, a * 0.5 + 200});
    }
    return lines;
}

std::vector<std::uint8_t> make_picture_pixels()
{
    std::vector<std::uint8_t> pixels(std::size_t(picture_side) * picture_side * 4);
    for (int y = 0; y < picture_side; ++y)
        for (int x = 0; x < picture_side; ++x) {
            std::uint8_t* p = &pixels[std::size_t(y * picture_side + x) * 4];
            const std::uint8_t v = std::uint8_t((x ^ y) & 0xFF);
            p[0] = v, p[1] = std::uint8_t(x / 2), p[2] = std::uint8_t(y / 2), p[3] = 255;
        }
    return pixels;
}

// ---- ours ----

struct driver_frame
{
    driver_frame()
    {
        d = vemi::graphics::create_gdi_driver(nullptr);
        target = std::make_shared<vemi::platform::bitmap>(frame_side, frame_side,
                                                          vemi::platform::pixel_format::bgra32_premultiplied);
        vemi::graphics::render_target t;
        t.bitmap = target;
        context = d->create_context(t);
        const auto pixels = make_picture_pixels();
        picture = d->create_image();
        picture->create(picture_side, picture_side, vemi::graphics::driver_image::format_premultiplied,
                        pixels.data());
        picture->set_smooth(1);
        lines = make_lines();
    }

    void draw()
    {
        using namespace vemi::graphics;
        d->bind_context(context);
        d->set_viewport(0, 0, frame_side, frame_side);
        d->set_clear_color_bytes(0, 0, 0, 255);
        d->clear();
        render_info info(nullptr);
        // The picture fills the viewport: unit square x 2 in normalised coordinates.
        info.model[0] = info.model[5] = 2.0;
        picture->draw(d, info, 0);
        // The annotations in pixels, y up.
        info.reset();
        make_ortho_matrix(info.projection, 0, frame_side, 0, frame_side, -1, 1);
        d->set_line_width(2);
        d->set_color_bytes(255, 255, 0, 255);
        for (int i = 0; i < line_count; ++i) {
            d->set_line_dashed(i % 4 == 3);
            const segment& s = lines[std::size_t(i)];
            d->draw_line(info, s.x1, s.y1, s.x2, s.y2);
        }
        context->present();
    }

    std::shared_ptr<vemi::graphics::driver> d;
    std::shared_ptr<vemi::platform::bitmap> target;
    std::shared_ptr<vemi::graphics::driver_context> context;
    std::shared_ptr<vemi::graphics::driver_image> picture;
    std::vector<segment> lines;
};

// ---- the toolkit directly ----

struct toolkit_frame
{
    toolkit_frame()
        : frame(frame_side, frame_side, QImage::Format_ARGB32_Premultiplied),
          target(frame_side, frame_side, QImage::Format_ARGB32_Premultiplied)
    {
        pixels = make_picture_pixels();
        picture = QImage(pixels.data(), picture_side, picture_side, picture_side * 4,
                         QImage::Format_ARGB32_Premultiplied);
        lines = make_lines();
        solid = QPen(QColor(255, 255, 0), 2, Qt::SolidLine, Qt::RoundCap);
        dashed = QPen(QColor(255, 255, 0), 2, Qt::SolidLine, Qt::FlatCap);
        dashed.setDashPattern({5, 5, 5, 4});
    }

    void draw()
    {
        {
            QPainter p(&frame);
            p.fillRect(QRect(0, 0, frame_side, frame_side), Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(0, 0, frame_side, frame_side), picture);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.translate(0.5, 0.5); // integer coordinates at pixel centres, as the driver's lines
            for (int i = 0; i < line_count; ++i) {
                const segment& s = lines[std::size_t(i)];
                const QPointF a(s.x1, frame_side - s.y1), b(s.x2, frame_side - s.y2);
                if (i % 4 == 3) {
                    p.setPen(dashed);
                    p.setBrush(Qt::NoBrush);
                    p.drawLine(a, b);
                    p.setPen(Qt::NoPen); // round ends drawn as the driver does
                    p.setBrush(QColor(255, 255, 0));
                    p.drawEllipse(a, 1, 1);
                } else {
                    p.setPen(solid);
                    p.drawLine(a, b);
                }
            }
        }
        for (int y = 0; y < frame_side; ++y)
            std::memcpy(target.scanLine(y), frame.constScanLine(y), std::size_t(frame_side) * 4);
    }

    std::vector<std::uint8_t> pixels;
    QImage frame, target, picture;
    std::vector<segment> lines;
    QPen solid, dashed;
};

void driver_gdiplus(benchmark::State& state)
{
    driver_frame f;
    for (auto _ : state) {
        f.draw();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(double(state.iterations()) * frame_bytes));
}

void toolkit_direct(benchmark::State& state)
{
    toolkit_frame f;
    for (auto _ : state) {
        f.draw();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(double(state.iterations()) * frame_bytes));
}

void memcpy_bandwidth(benchmark::State& state)
{
    const std::size_t size = std::size_t(frame_side) * frame_side * 4;
    std::vector<std::uint8_t> from(size, 1), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size) * 2); // read and write
}

// The driver draws what the toolkit draws plus its own state and matrices
// per call: half again the toolkit's time at most, the limit of the other
// drawing benchmarks (this one had none).  Measured: 1.02 to 1.34 in the
// thread's CPU time, 1.13 to 1.17 in the process's (medians of the rounds,
// load 19 to 24 on 8 cores).
constexpr double ratio_limit = 1.5;
// The two frames differ along the lines' edges (the driver's round ends and
// dash phase are its own) and by the scaling's rounding.
constexpr double mean_tolerance = 2.0;
constexpr double far_tolerance = 0.01;

// The two drawers in alternating rounds.
void ratio(benchmark::State& state)
{
    driver_frame ours;
    toolkit_frame anchor;
    const vemi::bench::round_times t =
        vemi::bench::alternate_rounds<driver_frame, toolkit_frame, vemi::bench::process_cpu_clock>(state, ours, anchor);
    const double ours_ms = t.first_seconds * 1000.0 / t.frames, toolkit_ms = t.second_seconds * 1000.0 / t.frames;
    state.counters["ours_ms"] = ours_ms;
    state.counters["toolkit_ms"] = toolkit_ms;
    state.counters["ratio"] = t.first_seconds / t.second_seconds;
    state.counters["ours_GBps"] = frame_bytes * t.frames / t.first_seconds / 1e9;
    vemi::bench::judged().at_most("driver / toolkit (median of rounds)", t.median_ratio(), ratio_limit,
                                  vemi::bench::format("toolkit %.3f ms, driver %.3f ms", toolkit_ms, ours_ms));
    ours.draw();
    anchor.draw();
    const bool locked = ours.target->lock();
    const vemi::bench::picture_difference d =
        locked ? vemi::bench::compare_pixels(ours.target->bits(), ours.target->stride(), anchor.target.constBits(),
                                             int(anchor.target.bytesPerLine()), frame_side, frame_side)
               : vemi::bench::picture_difference{};
    if (locked)
        ours.target->unlock();
    vemi::bench::judged().check("both frames drawn alike", d.within(mean_tolerance, far_tolerance), d.text());
}

} // namespace

BENCHMARK(driver_gdiplus)->Name("driver_frame_gdiplus")->Unit(benchmark::kMillisecond);
BENCHMARK(toolkit_direct)->Name("toolkit_frame_direct")->Unit(benchmark::kMillisecond);
BENCHMARK(memcpy_bandwidth)->Name("memcpy_4MiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(ratio)->Name("ratio_driver_to_toolkit")->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return vemi::bench::run_offscreen_benchmarks(argc, argv, 1);
}
