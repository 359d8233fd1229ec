// vemi-render: renders one image box of a DICOM file to a PNG, the way a
// container sets up and draws its renderer.  A test tool, not part of the
// product.
//
//   vemi-render in.dcm -o out.png [--size WxH] [--frame n] [--window C/W]
//               [--zoom fit|1|f] [--rotate d] [--flip]
//               [--renderer 2D|MAMMO --label RCC] [--no-info] [--no-rulers]
//               [--prefs file.cfg] [--print-overlays] [--time T] [--cursor X,Y]
//
// --time T plays a video, seeks to T seconds and draws the still there.
// --cursor X,Y draws the box with the mouse at (X, Y) (pixels from the
// top-left corner, inside the box, not 0,0), as a container draws it while
// the mouse moves over it: a video or a multi-frame image shows its movie bar.
// --zoom fit fits the image to the box (the default), 1 shows one image
// pixel per screen pixel, a number f magnifies the fitted view f times.
// --print-overlays prints one line per information-box line:
//   box <position> <centre x> <centre y> <width> <height> <text>
// with the centre in box pixels from the top-left corner (y down).
// Exit status: 0 written, 1 the file or the frame cannot be shown, 2 a bad
// command line.  No PNG is written unless the status is 0.

#include "tools/render_session.h"

#include "dicom/codec/dicom_codecs.h"
#include "graphics/camera.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_text.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/ographic_manager.h"
#include "graphics/video/os_video_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <string>

namespace {

using namespace vemi;

struct options
{
    std::string input;
    std::string output;
    int width = 512;
    int height = 512;
    int frame = 0;
    std::optional<std::pair<double, double>> window;
    std::string zoom = "fit";
    double rotate = 0;
    bool flip = false;
    std::string kind = "2D";
    std::string label;
    bool info = true;
    bool rulers = true;
    std::string prefs;
    bool print_overlays = false;
    double time = -1;                               // a video: seek there, then a still
    std::optional<std::pair<double, double>> cursor; // the mouse over the box
};

int usage(const std::string& message)
{
    std::cerr << "vemi-render: " << message << "\n"
              << "usage: vemi-render in.dcm -o out.png [--size WxH] [--frame n] [--window C/W] [--zoom fit|1|f]\n"
              << "                   [--rotate d] [--flip] [--renderer 2D|MAMMO --label RCC] [--no-info]\n"
              << "                   [--no-rulers] [--prefs file.cfg] [--print-overlays] [--time T]\n"
              << "                   [--cursor X,Y]\n";
    return 2;
}

bool parse_number(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

bool parse_int(const std::string& text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || value < -2147483647L || value > 2147483647L)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Parses the command line; an empty answer means success.
std::string parse(int argc, char** argv, options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "-o") {
            if (!value(o.output))
                return "-o needs a file";
        } else if (a == "--size") {
            const std::size_t x = (value(v) ? v.find('x') : std::string::npos);
            if (x == std::string::npos || !parse_int(v.substr(0, x), o.width) || !parse_int(v.substr(x + 1), o.height))
                return "--size needs WxH";
            if (o.width < 1 || o.width > 8192 || o.height < 1 || o.height > 8192)
                return "--size must lie within 1x1 and 8192x8192";
        } else if (a == "--frame") {
            if (!value(v) || !parse_int(v, o.frame) || o.frame < 0)
                return "--frame needs a frame number from 0";
        } else if (a == "--window") {
            const std::size_t slash = (value(v) ? v.find('/') : std::string::npos);
            double c = 0, w = 0;
            if (slash == std::string::npos || !parse_number(v.substr(0, slash), c) ||
                !parse_number(v.substr(slash + 1), w) || w <= 0)
                return "--window needs C/W with a width above 0";
            o.window = {c, w};
        } else if (a == "--zoom") {
            double f = 0;
            if (!value(o.zoom) || (o.zoom != "fit" && (!parse_number(o.zoom, f) || f <= 0)))
                return "--zoom needs fit, 1 or a factor above 0";
        } else if (a == "--rotate") {
            if (!value(v) || !parse_number(v, o.rotate))
                return "--rotate needs degrees";
        } else if (a == "--flip") {
            o.flip = true;
        } else if (a == "--renderer") {
            if (!value(o.kind) || (o.kind != "2D" && o.kind != "MAMMO"))
                return "--renderer needs 2D or MAMMO";
        } else if (a == "--label") {
            if (!value(o.label))
                return "--label needs a text";
        } else if (a == "--no-info") {
            o.info = false;
        } else if (a == "--no-rulers") {
            o.rulers = false;
        } else if (a == "--prefs") {
            if (!value(o.prefs))
                return "--prefs needs a file";
        } else if (a == "--print-overlays") {
            o.print_overlays = true;
        } else if (a == "--time") {
            if (i + 1 >= argc || !(std::istringstream(argv[++i]) >> o.time) || !(o.time >= 0))
                return "--time needs seconds from 0";
        } else if (a == "--cursor") {
            const std::size_t comma = (value(v) ? v.find(',') : std::string::npos);
            double x = 0, y = 0;
            if (comma == std::string::npos || !parse_number(v.substr(0, comma), x) ||
                !parse_number(v.substr(comma + 1), y))
                return "--cursor needs X,Y";
            o.cursor = {x, y};
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + a;
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            return "more than one input file";
        }
    }
    if (o.cursor && (o.cursor->first < 0 || o.cursor->first >= o.width || o.cursor->second < 0 ||
                     o.cursor->second >= o.height || (o.cursor->first == 0 && o.cursor->second == 0)))
        return "--cursor must lie inside the box and not at 0,0";
    if (o.input.empty())
        return "no input file";
    if (o.output.empty())
        return "no output file (-o)";
    return {};
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Draws the renderer once into a scratch bitmap and prints where each
// information-box line went.
void print_overlays(render_tool::session& s, int width, int height)
{
    const std::shared_ptr<graphics::driver> registered = s.app->manager->find_driver(L"GDIPLUS");
    const std::shared_ptr<graphics::driver> d = registered ? registered->create_instance() : nullptr;
    if (!d)
        return;
    auto scratch = std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    graphics::render_target target;
    target.bitmap = scratch;
    const std::shared_ptr<graphics::driver_context> context = d->create_context(target);
    d->bind_context(context);
    d->set_viewport(0, 0, width, height);
    d->enable_clipping(0);
    graphics::render_request request;
    request.context = context;
    request.renderer = s.renderer;
    request.width = width;
    request.height = height;
    s.renderer->prepare(request);
    s.renderer->draw(d);
    for (const auto& line : s.renderer->layout_info_boxes(d, {0, 0, double(width), double(height)}))
        std::printf("box %d %.2f %.2f %.2f %.2f %s\n", line.position, line.x, height - line.y, line.width,
                    line.height, narrow(line.text->get_text()).c_str());
    d->bind_context(nullptr);
}

// Draws the box once with the cursor at (x, y) (pixels from the top left),
// which runs the video player's display step.
std::shared_ptr<platform::bitmap> draw_box(render_tool::session& s, int width, int height, double x, double y)
{
    const std::shared_ptr<graphics::driver> registered = s.app->manager->find_driver(L"GDIPLUS");
    const std::shared_ptr<graphics::driver> d = registered ? registered->create_instance() : nullptr;
    if (!d)
        return nullptr;
    auto out = std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    graphics::render_target target;
    target.bitmap = out;
    const std::shared_ptr<graphics::driver_context> context = d->create_context(target);
    d->bind_context(context);
    graphics::render_request request;
    request.context = context;
    request.renderer = s.renderer;
    request.width = width;
    request.height = height;
    request.cursor_x = x;
    request.cursor_y = y;
    s.renderer->prepare(request);
    d->set_viewport(0, 0, width, height);
    d->enable_clipping(0);
    s.renderer->draw(d);
    context->present();
    d->bind_context(nullptr);
    return out;
}

// Plays the video until it shows a picture, then seeks to `seconds` and waits
// (at most 30 s, less when the player reports its stream failed) for the
// still there.  False when the video does not open or
// the still does not come; `problem` then says what the player answered.
//
// The player's duration is in whole seconds (3.997 s answers 3), so the time
// divided by it is not the fraction of the video to seek to on a clip whose
// length is not whole: a second seek corrects the fraction.
bool seek_video(render_tool::session& s, int width, int height, double seconds, std::string& problem)
{
    const std::shared_ptr<graphics::mpeg_decoder> player = s.picture->get_mpeg_decoder();
    if (!player) {
        problem = "the file holds no video";
        return false;
    }
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A player that reports its stream failed ends the wait at once.
    auto pump = [&](const auto& done, std::chrono::steady_clock::time_point until) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > until || player->has_failed())
                return false;
            draw_box(s, width, height, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    player->play();
    // A picture shown sets the video clock (the position stands at the last
    // place known before it).
    const auto video = std::dynamic_pointer_cast<graphics::video::os_video_state>(player);
    auto showing = [&] { return video ? std::isfinite(video->get_video_clock()) : std::isfinite(player->get_position()); };
    if (!pump(showing, stop)) {
        problem = player->has_failed() ? "the player reports that the stream shows no picture"
                                       : "the video shows no picture";
        return false;
    }
    player->pause();
    const double duration = player->get_duration();
    if (duration <= 0) {
        problem = "the video shows pictures but has no duration to seek in";
        return false;
    }
    // At the time: the picture from a little before it (the player shows the
    // first picture from half a picture's time before the time it is asked)
    // to just after it.  Close enough that a picture from before the seek,
    // away from the time, does not pass for the still.
    auto arrived = [&] {
        const double p = player->get_position();
        return player->is_paused() == 1 && std::isfinite(p) && p <= seconds + 0.05 && p >= seconds - 0.05;
    };
    // A seek by a fraction goes to that fraction of the exact duration (not
    // of the whole seconds the player answers): where the first seek lands
    // tells the exact duration, and a second seek then goes to the time.
    // The exact duration is below the whole seconds plus one: the first
    // fraction stays short of the end, where the video would start again.
    double fraction = std::min(seconds / (duration + 1.0), 1.0);
    for (int attempt = 0; attempt < 2 && std::chrono::steady_clock::now() < stop; ++attempt) {
        const double from = player->get_position();
        player->seek_fraction(fraction);
        const auto until = std::min(stop, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        if (pump([&] {
                const double p = player->get_position();
                return arrived() || (player->is_paused() == 1 && std::isfinite(p) && std::fabs(p - from) > 0.001);
            }, until) && arrived())
            return true;
        const double landed = player->get_position();
        if (!std::isfinite(landed) || landed <= 0 || fraction <= 0)
            break;
        fraction = std::min(seconds / (landed / fraction), 1.0);
    }
    if (pump(arrived, std::min(stop, std::chrono::steady_clock::now() + std::chrono::seconds(1))))
        return true;
    std::ostringstream text;
    if (player->has_failed())
        text << "the player reports that the stream failed; ";
    text << "the seek stopped at " << player->get_position() << " s of " << duration << " s";
    problem = text.str();
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    options o;
    if (const std::string problem = parse(argc, argv, o); !problem.empty())
        return usage(problem);

    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    platform::application gui(qt_argc, qt_argv);
    graphics::video::register_video_decoder();
    // The compressed transfer syntaxes decode as in the program.
    struct codecs
    {
        codecs() { register_dicom_codecs(); }
        ~codecs() { unregister_dicom_codecs(); }
    } registered;

    render_tool::session s;
    if (!o.prefs.empty()) {
        if (!s.load_preferences(o.prefs)) {
            std::cerr << "vemi-render: cannot read the preferences " << o.prefs << "\n";
            return 1;
        }
    } else {
        s.use_annotation_set(render_tool::default_annotation_set());
    }
    const std::wstring type = o.kind == "MAMMO" ? L"MAMMO RENDERER" : L"2D RENDERER";
    if (!s.open(o.input, type, std::wstring(o.label.begin(), o.label.end()))) {
        std::cerr << "vemi-render: " << s.error << "\n";
        return 1;
    }
    if (!s.file->has_pixel_data()) {
        std::cerr << "vemi-render: " << o.input << " holds no image\n";
        return 1;
    }
    if (o.frame >= s.picture->get_frame_count() || !s.picture->set_current_frame(o.frame)) {
        std::cerr << "vemi-render: frame " << o.frame << " is past the last frame (" << s.picture->get_frame_count()
                  << " frames)\n";
        return 1;
    }
    if (!s.source->create_image(o.frame, nullptr, nullptr)) {
        std::cerr << "vemi-render: frame " << o.frame << " cannot be decoded\n";
        return 1;
    }
    if (o.window)
        s.picture->set_window_values(o.window->first, o.window->second);

    graphics::renderer_2d& r = *s.renderer;
    const std::shared_ptr<graphics::camera> camera = r.get_camera();
    camera->rotation.z = o.rotate;
    camera->scale.x = o.flip ? -1 : 1;
    camera->update_matrix();

    // What a container hands its renderer before each frame.
    r.set_auto_hide(0);
    r.set_show_dicom_info(o.info ? 1 : 0, nullptr);
    r.set_show_rulers(o.rulers ? 1 : 0);
    r.set_show_overlays(1);
    r.set_show_annotations(1);
    r.set_smoothing(0);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    r.set_scout_line(0, {}, {}, identity, nullptr);
    r.set_mode(0, 1.0);

    int fitted = 0;
    if (o.zoom == "1") {
        fitted = r.fit_pixel_to_pixel(o.width, o.height);
    } else {
        fitted = r.fit_to_view(o.width, o.height);
        if (fitted && o.zoom != "fit")
            r.set_zoom(camera->ortho_width / std::strtod(o.zoom.c_str(), nullptr), 0, 0, 0);
    }
    if (!fitted) {
        std::cerr << "vemi-render: the image has no size to fit\n";
        return 1;
    }

    if (std::string problem; o.time >= 0 && !seek_video(s, o.width, o.height, o.time, problem)) {
        std::cerr << "vemi-render: the video cannot be played to " << o.time << " s: " << problem << "\n";
        return 1;
    }
    // With a cursor the renderer itself draws (its copies draw no movie bar).
    const std::shared_ptr<platform::bitmap> picture =
        o.cursor ? draw_box(s, o.width, o.height, o.cursor->first, o.cursor->second)
                 : r.render_to_bitmap(o.width, o.height);
    if (!picture) {
        std::cerr << "vemi-render: the box cannot be drawn\n";
        return 1;
    }
    if (o.print_overlays)
        print_overlays(s, o.width, o.height);
    if (!picture->save(o.output, platform::image_file_type::png)) {
        std::cerr << "vemi-render: cannot write " << o.output << "\n";
        return 1;
    }
    return 0;
}
