// The movie bar on its own against a scripted renderer: its box, buttons,
// position bar and texts read back from an offscreen bitmap, the button and
// seek rules of the mouse, and vemi-render drawing it under a cursor.

#include "../fake_container.h"
#include "../video/video_clips.h"
#include "renderer_fixture.h"

#include "core/text/localisation_table.h"
#include "graphics/driver_context.h"
#include "graphics/driver_text.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace vemi::graphics {
namespace {

using testing::canvas;
using testing::rgba;

// A renderer whose playback answers the test sets and whose commands it logs.
class scripted_renderer final : public renderer
{
public:
    using renderer::renderer;
    int play(int by_user) override
    {
        log.push_back("play " + std::to_string(by_user));
        return 1;
    }
    int pause(int by_user) override
    {
        log.push_back("pause " + std::to_string(by_user));
        return 1;
    }
    int is_playing() override { return playing; }
    int can_step_forward() override { return steps; }
    int can_step_backward() override { return steps; }
    int can_seek_2(double) override { return seeks; }
    int seek(double fraction) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "seek %.3f", fraction);
        log.push_back(text);
        return 1;
    }
    int seek_relative(double seconds) override
    {
        log.push_back("relative " + std::to_string(int(seconds)));
        return 1;
    }
    double get_position() override { return position; }
    double get_duration() override { return duration; }
    int step_forward() override
    {
        log.push_back("next");
        return 1;
    }
    int step_backward() override
    {
        log.push_back("previous");
        return 1;
    }
    int get_buffering_state(double* fill) override
    {
        if (fill)
            *fill = buffer_fill;
        return buffering;
    }
    int get_download_progress(std::int64_t* r, std::int64_t* t) override
    {
        if (r)
            *r = received;
        if (t)
            *t = total;
        return total ? 1 : 0;
    }

    int playing = 0, steps = 1, seeks = 1, buffering = 0;
    double buffer_fill = 0;
    double position = 12.5, duration = 60;
    std::int64_t received = 0, total = 0;
    std::vector<std::string> log;
};

// A container whose image box 0 is an 800 x 600 viewport.
class bar_container final : public container_wnd
{
public:
    using container_wnd::container_wnd;
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0, w = 800, h = 600;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return ++releases; }
    void get_view_viewport(int, double& x, double& y, double& width, double& height) override
    {
        x = y = 0, width = 800, height = 600;
    }
    int releases = 0;
};

// Where pictures of the tests are kept to be looked at.
std::filesystem::path shot(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(VEMI_BINARY_DIR) / "test_output" / "renderers";
    std::filesystem::create_directories(folder);
    return folder / name;
}

struct movie_bar : ::testing::Test
{
    void SetUp() override
    {
        app->table = localisation_table{localisation_table::map_type{{"MOVIE_TOOLBAR_INFO_BUFFERING", L"Buffering"}}};
        bar->set_renderer(r);
    }
    // The bar prepared and drawn on an 800 x 600 bitmap cleared to `ground`,
    // kept as test_output/renderers/<picture> when named.
    std::unique_ptr<canvas> draw(int ground = 0, const std::string& picture = {})
    {
        auto c = std::make_unique<canvas>(800, 600);
        c->d->set_clear_color_bytes(ground, ground, ground, 255);
        c->d->clear();
        render_request request;
        request.context = c->context;
        request.width = 800;
        request.height = 600;
        bar->prepare(request, 1);
        c->use_pixel_projection();
        bar->render(c->d, c->info);
        c->present();
        if (!picture.empty())
            c->target->save(shot(picture).string(), platform::image_file_type::png);
        return c;
    }
    // Window pixels (y down) of a point given from the box centre (y up).
    static double wx(double lx) { return 400 + lx; }
    static double wy(double ly) { return 600 - 1 - (20 + 32.5 + ly); }
    // The middle one of the position bar's three rows.
    static constexpr int bar_row = 565;
    void click(double x1, double y1, double x2, double y2)
    {
        bar->on_left_button_down(target, 0, x1, y1, 0, 0);
        bar->on_left_button_up(target, 0, x2, y2, 0, 0);
    }

    std::shared_ptr<testing::fake_application> app = std::make_shared<testing::fake_application>();
    std::shared_ptr<scripted_renderer> r = std::make_shared<scripted_renderer>(app);
    std::shared_ptr<omovie_toolbar> bar = omovie_toolbar::create(L"Movie controller");
    std::shared_ptr<bar_container> target = std::make_shared<bar_container>(app);
};

int grey(const rgba& c) { return (c.r + c.g + c.b) / 3; }


// The columns of row band [top, bottom] between x0 and x1 holding a pixel
// brighter than `threshold`, grouped into runs ({first, last} each) that
// bridge gaps of up to `join` columns (the thin tips of an icon's shapes).
std::vector<std::pair<int, int>> bright_runs(canvas& c, int x0, int x1, int top, int bottom, int threshold,
                                             int join = 6)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x <= x1; ++x) {
        bool bright = false;
        for (int y = top; y <= bottom && !bright; ++y)
            bright = grey(c.at(x, y)) > threshold;
        if (!bright)
            continue;
        if (!runs.empty() && x - runs.back().second - 1 <= join)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

TEST_F(movie_bar, the_box_is_dark_grey_and_nearly_opaque_above_the_bottom)
{
    auto black = draw(0);
    auto white = draw(255);
    // Inside the box near its corners: 41, 41, 41 at alpha 235 over both grounds.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{185, 518}, {614, 518}, {185, 577}, {614, 577}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const int over_black = black->at(x, y).g, over_white = white->at(x, y).g;
        const double alpha = 255.0 - (over_white - over_black);
        EXPECT_NEAR(alpha, 235, 2);
        EXPECT_NEAR(over_black * 255.0 / alpha, 41, 2);
    }
    // Outside: the grounds.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{180, 540}, {620, 540}, {400, 512}, {400, 583}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(black->at(x, y).g, 0);
        EXPECT_EQ(white->at(x, y).g, 255);
    }
}

TEST_F(movie_bar, hit_test_and_button_places_at_800_by_600)
{
    const struct
    {
        double x, y;
        int inside;
    } hits[] = {{400, 560, 1}, {400, 579, 0}, {400, 580, 0}, {400, 515, 1}, {400, 514, 0},
                {182.5, 560, 1}, {182.4, 560, 0}, {617.4, 560, 1}, {617.5, 560, 0}};
    for (const auto& h : hits)
        EXPECT_EQ(bar->hit_test(0, 0, 800, 600, h.x, h.y), h.inside) << h.x << "," << h.y;
    const struct
    {
        double lx, ly;
        int button;
    } buttons[] = {
        {0, 10, 0},   {11, 21, 0},  {-11, -1, 0}, {11.5, 10, -1}, {42, 10, 4},  {-42, 10, 6}, {84, 10, 8},
        {-84, 10, 10}, {95, 10, 8}, {96, 10, -1}, {0, 22, -1},    {0, -17, -1}, {63, 10, -1},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(bar->button_at(target, 0, wx(b.lx), wy(b.ly)), b.button) << b.lx << "," << b.ly;
    EXPECT_EQ(bar->button_at(nullptr, 0, wx(0), wy(10)), -1);
}

TEST_F(movie_bar, five_icons_sit_at_their_places_light_or_dimmed)
{
    // The icon row: 10 above the box centre, 22 high.
    const int top = int(wy(21)) + 1, bottom = int(wy(-1));
    const double centres[] = {-84, -42, 0, 42, 84};
    {
        auto c = draw();
        const auto runs = bright_runs(*c, 190, 610, top, bottom, 180);
        ASSERT_EQ(runs.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(runs[i].first, wx(centres[i]) - 11);
            EXPECT_LE(runs[i].second, wx(centres[i]) + 11);
            EXPECT_NEAR((runs[i].first + runs[i].second) / 2.0, wx(centres[i]), 3);
        }
        // Playing shows pause: two bars with a gap at the centre.
        r->playing = 1;
        auto playing = draw();
        const auto centre = bright_runs(*playing, 389, 411, top, bottom, 180, 0);
        EXPECT_EQ(centre.size(), 2u);
    }
    // Nothing to step or seek: the outer four dimmed, play still light.
    r->steps = 0;
    r->seeks = 0;
    r->playing = 0;
    auto c = draw();
    const auto light = bright_runs(*c, 190, 610, top, bottom, 180);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_NEAR((light[0].first + light[0].second) / 2.0, 400, 3);
    const auto dimmed = bright_runs(*c, 190, 610, top, bottom, 70);
    EXPECT_EQ(dimmed.size(), 5u);
    for (int x = 300; x < 500; ++x)
        for (int y = top; y <= bottom; ++y)
            if (std::abs(x - 400) > 11) {
                ASSERT_LT(grey(c->at(x, y)), 140) << x << "," << y;
            }
}

TEST_F(movie_bar, the_times_stand_beside_the_bar_in_the_bar_font)
{
    r->position = 3725.4;
    r->duration = 7322;
    auto c = draw(90, "movie_bar_times.png");
    EXPECT_EQ(bar->get_elapsed_text(), L"01:02:05");
    EXPECT_EQ(bar->get_total_text(), L"02:02:02");
    EXPECT_EQ(bar->get_font_family(), L"Tahoma");
    EXPECT_EQ(bar->get_font_size(), 10);
    const std::shared_ptr<void> owner = bar;
    for (const wchar_t* text : {L"01:02:05", L"02:02:02"}) {
        const auto t = c->context->find_cached_text(owner, text, L"Tahoma", 10);
        ASSERT_TRUE(t) << text;
        int red = 0, green = 0, blue = 0;
        t->get_color_bytes(red, green, blue);
        EXPECT_EQ(red, 180);
    }
    // Text pixels left of the bar's start and right of its end, on the bar's row band.
    const int top = int(wy(-17 + 8)), bottom = int(wy(-17 - 8));
    const auto left = bright_runs(*c, 184, 249, top, bottom, 120);
    const auto right = bright_runs(*c, 551, 615, top, bottom, 120);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_LE(left.back().second, 245);  // 5 pixels of gap before the bar
    EXPECT_GE(right.front().first, 554); // and after it
    // The bar: played part 300 x 3725.4 / 7322 = 152.6 pixels in grey 150.
    EXPECT_NEAR(grey(c->at(int(wx(-150 + 150)), bar_row)), 150, 2);
    EXPECT_NEAR(grey(c->at(int(wx(-150 + 156)), bar_row)), 80, 2);
}

TEST_F(movie_bar, a_time_that_is_not_a_number_or_huge_shows_no_text)
{
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12,
                            360000};
    for (const double t : cases) {
        SCOPED_TRACE(t);
        r->position = t;
        r->duration = 60;
        auto c = draw();
        EXPECT_EQ(bar->get_elapsed_text(), L"");
        EXPECT_EQ(bar->get_total_text(), L"00:01:00");
        const int top = int(wy(-17 + 8)), bottom = int(wy(-17 - 8));
        EXPECT_TRUE(bright_runs(*c, 184, 249, top, bottom, 120).empty());
        EXPECT_FALSE(bright_runs(*c, 551, 615, top, bottom, 120).empty());
        // Not a number: no played part either, the bar keeps its full grey.
        if (std::isnan(t)) {
            EXPECT_NEAR(grey(c->at(int(wx(-149)), bar_row)), 80, 2);
        }
    }
}

TEST_F(movie_bar, buffering_shows_its_text_with_the_percent_and_nothing_else)
{
    r->buffering = 1;
    r->buffer_fill = 0.426;
    auto c = draw(90, "movie_bar_buffering.png");
    EXPECT_EQ(bar->get_buffering_text(), L"Buffering 42%");
    EXPECT_EQ(bar->is_buffering_display(), 1);
    EXPECT_EQ(bar->is_input_blocked(), 1);
    const std::shared_ptr<void> owner = bar;
    EXPECT_TRUE(c->context->find_cached_text(owner, L"Buffering 42%", L"Tahoma", 10));
    // The text across the box centre, no icons above it, no bar below.
    const auto text = bright_runs(*c, 190, 610, int(wy(8)), int(wy(-8)), 120);
    ASSERT_FALSE(text.empty());
    EXPECT_NEAR((text.front().first + text.back().second) / 2.0, 400, 6);
    EXPECT_GT(text.back().second - text.front().first, 60);
    EXPECT_TRUE(bright_runs(*c, 190, 610, int(wy(21)), int(wy(12)), 120).empty());
    EXPECT_TRUE(bright_runs(*c, 190, 610, int(wy(-15)), int(wy(-19)), 50).empty());
    // Back to normal at the next prepare.
    r->buffering = 0;
    auto normal = draw();
    EXPECT_EQ(bar->is_buffering_display(), 0);
    EXPECT_EQ(bright_runs(*normal, 190, 610, int(wy(21)), int(wy(-1)), 180).size(), 5u);
}

TEST_F(movie_bar, a_button_acts_only_when_released_over_the_pressed_button)
{
    const struct
    {
        double press_lx, release_lx;
        int playing;
        const char* expected; // empty: nothing
    } cases[] = {
        {0, 0, 0, "play 1"},    {0, 0, 1, "pause 1"},   {0, 42, 0, ""},        {42, 42, 0, "next"},
        {-42, -42, 0, "previous"}, {84, 84, 0, "relative 10"}, {-84, -84, 0, "relative -10"}, {42, 0, 0, ""},
        {63, 63, 0, ""}, {0, 8, 0, "play 1"},
    };
    draw();
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.press_lx) + " -> " + std::to_string(k.release_lx));
        r->log.clear();
        r->playing = k.playing;
        const int before = target->releases;
        click(wx(k.press_lx), wy(10), wx(k.release_lx), wy(10));
        EXPECT_EQ(r->log, std::string(k.expected).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{k.expected});
        EXPECT_EQ(target->releases, before + 1); // the capture always ends
    }
    // A double click only ends the capture.
    r->log.clear();
    bar->on_left_double_click(target, 0, wx(0), wy(10), 0, 0);
    EXPECT_TRUE(r->log.empty());
    // Without a renderer a press arms nothing.
    bar->set_renderer({});
    bar->on_left_button_down(target, 0, wx(0), wy(10), 0, 0);
    EXPECT_EQ(bar->get_pressed_button(), -1);
}

TEST_F(movie_bar, input_stays_blocked_from_buffering_until_a_press_made_while_not_buffering)
{
    r->buffering = 1;
    draw();
    click(wx(0), wy(10), wx(0), wy(10)); // a press while buffering arms nothing
    EXPECT_EQ(bar->get_pressed_button(), -1);
    r->buffering = 0;
    draw();
    EXPECT_EQ(bar->is_input_blocked(), 1);
    bar->on_left_button_up(target, 0, wx(0), wy(10), 0, 0);
    EXPECT_TRUE(r->log.empty());
    click(wx(0), wy(10), wx(0), wy(10));
    EXPECT_EQ(bar->is_input_blocked(), 0);
    EXPECT_EQ(r->log, std::vector<std::string>{"play 1"});
}

TEST_F(movie_bar, seeking_on_the_bar_never_passes_the_downloaded_part)
{
    r->received = 300; // 30 % arrived
    r->total = 1000;
    const double row = wy(-17);
    // A press on the bar at 10 %, drags to 50 % (ignored) and 20 %, a release at 25 %.
    bar->on_left_button_down(target, 0, wx(-150 + 30), row, 0, 0);
    EXPECT_DOUBLE_EQ(bar->get_slider_press(), 0.1);
    bar->on_mouse_move(target, 0, wx(0), row, 0, 0);
    bar->on_mouse_move(target, 0, wx(-150 + 60), row + 40, 0, 0); // off the bar's height still seeks
    bar->on_mouse_move(target, 0, wx(-150 + 90), row, 0, 0);      // exactly the downloaded end: no
    bar->on_left_button_up(target, 0, wx(-150 + 75), row, 0, 0);
    EXPECT_EQ(r->log, (std::vector<std::string>{"seek 0.200", "seek 0.250"}));
    // A release far right of the bar (1.0) does not seek; far left seeks to 0.
    r->log.clear();
    click(wx(-150 + 30), row, wx(400), row);
    click(wx(-150 + 30), row, wx(-400), row);
    EXPECT_EQ(r->log, (std::vector<std::string>{"seek 0.000"}));
    // Complete: the left end seeks to 0, the right end (1.0) does not seek.
    r->total = 0;
    r->log.clear();
    click(wx(-150), row, wx(-150), row);
    click(wx(150), row, wx(150), row);
    EXPECT_EQ(r->log, (std::vector<std::string>{"seek 0.000"}));
    // A press beside the bar arms no seeking.
    r->log.clear();
    bar->on_left_button_down(target, 0, wx(0), row - 8, 0, 0);
    EXPECT_EQ(bar->get_slider_press(), -1.0);
    bar->on_mouse_move(target, 0, wx(0), row, 0, 0);
    bar->on_left_button_up(target, 0, wx(0), row, 0, 0);
    EXPECT_TRUE(r->log.empty());
}

TEST_F(movie_bar, without_its_renderer_it_draws_dimmed_buttons_and_the_full_bar)
{
    r->received = 300;
    r->total = 1000;
    draw(); // loads the icons
    bar->set_renderer({});
    auto c = draw();
    const int top = int(wy(21)) + 1, bottom = int(wy(-1));
    EXPECT_TRUE(bright_runs(*c, 190, 610, top, bottom, 180).empty());
    EXPECT_EQ(bright_runs(*c, 190, 610, top, bottom, 70).size(), 5u);
    // The whole bar in grey 80, no texts.
    for (const int lx : {-149, 0, 149})
        EXPECT_NEAR(grey(c->at(int(wx(lx)), bar_row)), 80, 2) << lx;
    EXPECT_TRUE(bright_runs(*c, 184, 249, int(wy(-9)), int(wy(-25)), 120).empty());
}

TEST_F(movie_bar, over_the_bar_the_cursor_is_the_default_one)
{
    EXPECT_EQ(bar->on_set_cursor(target, 0, wx(0), wy(0), 0, 0), 0); // no cursor manager
    auto platform = std::make_shared<testing::recording_cursor_platform>();
    set_cursor_platform(platform);
    app->cursors = std::make_shared<ocursor_manager>(app);
    int shape = 0;
    app->cursors->set(app->cursors->create_cursor(L"DEFAULT", &shape, 0), 1);
    EXPECT_EQ(bar->on_set_cursor(target, 0, wx(0), wy(0), 0, 0), 1);
    EXPECT_EQ(platform->current, &shape);
    set_cursor_platform(nullptr);
    app->cursors.reset(); // the manager keeps the application alive
}

#ifdef VEMI_RENDER_TOOL
int run_tool(const std::string& arguments, std::string* output = nullptr)
{
    std::FILE* pipe = ::popen(("QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy '" VEMI_RENDER_TOOL "' " +
                               arguments + " 2>&1")
                                  .c_str(),
                              "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (output)
            *output += buffer;
    const int raw = ::pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

platform::bitmap load_png(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::bitmap::decode(bytes);
}

// The bar of a 512 x 512 box over a dark picture: its centre 52.5 above the
// bottom, the icons' rows 438 to 460, the position bar's middle row 477.
void expect_movie_bar(platform::bitmap& png)
{
    ASSERT_EQ(png.width(), 512);
    // The box's dark grey left and right of the buttons, above the bar.
    EXPECT_NEAR(testing::pixel_of(png, 60, 440).g, 41 * 235 / 255, 3);
    EXPECT_NEAR(testing::pixel_of(png, 452, 440).g, 41 * 235 / 255, 3);
    // The five buttons: bright pixels in each icon's square.
    for (const int lx : {-84, -42, 0, 42, 84}) {
        int brightest = 0;
        for (int x = 256 + lx - 11; x < 256 + lx + 11; ++x)
            for (int y = 438; y < 460; ++y)
                brightest = std::max(brightest, int(testing::pixel_of(png, x, y).g));
        EXPECT_GT(brightest, 80) << lx;
    }
    // The bar's row, 17 below the centre.
    EXPECT_GT(testing::pixel_of(png, 256, 477).g, 50);
}

TEST(movie_bar_tool, vemi_render_draws_the_bar_of_a_cine_loop_under_the_cursor)
{
    test::temp_folder folder;
    test::write_dicom_file(folder.narrow("cine.dcm"), {{DCM_WindowCenter, "128"}, {DCM_WindowWidth, "256"}}, {},
                           true, testing::grey_pixels(64, 64, 4, [](int x, int, int f) { return (x + f * 8) % 32; }));
    const std::string input = "'" + folder.narrow("cine.dcm") + "' --size 512x512 --no-info --no-rulers ";
    const std::string out = shot("movie_bar_cine.png").string();
    std::string output;
    ASSERT_EQ(run_tool(input + "--cursor 256,300 -o '" + out + "'", &output), 0) << output;
    platform::bitmap png = load_png(out);
    expect_movie_bar(png);
    // Without the cursor there is no bar.
    const std::string still = shot("movie_bar_cine_still.png").string();
    ASSERT_EQ(run_tool(input + "-o '" + still + "'"), 0);
    platform::bitmap plain = load_png(still);
    EXPECT_NE(testing::pixel_of(plain, 60, 440).g, testing::pixel_of(png, 60, 440).g);
    // Bad cursors are refused.
    for (const char* bad : {"--cursor 10", "--cursor 0,0", "--cursor 512,10", "--cursor -1,5", "--cursor a,b"}) {
        std::string message;
        EXPECT_EQ(run_tool(input + bad + " -o '" + folder.narrow("bad.png") + "'", &message), 2) << bad;
        EXPECT_FALSE(message.empty()) << bad;
        EXPECT_FALSE(folder.exists("bad.png")) << bad;
    }
}

TEST(movie_bar_tool, vemi_render_draws_the_bar_of_a_video_at_a_time)
{
    test::temp_folder folder;
    video::testing::make_clips(folder);
    const std::string input = "'" + folder.narrow("h264_ts_silent_cut.dcm") + "' --size 512x512 --no-info --no-rulers ";
    const std::string out = shot("movie_bar_video.png").string();
    std::string output;
    ASSERT_EQ(run_tool(input + "--time 2.0 --cursor 256,300 -o '" + out + "'", &output), 0) << output;
    platform::bitmap png = load_png(out);
    expect_movie_bar(png);
    // The played part of the bar, about half of it in grey 150 from its left end at 106.
    EXPECT_NEAR(testing::pixel_of(png, 130, 477).g, 150, 3);
    EXPECT_NEAR(testing::pixel_of(png, 400, 477).g, 80, 3);
}
// The MPEG-2 program stream (3.997 s, its timestamps starting at 0.529 s)
// gives the still at the time: the seek does not go by its duration, which
// the player answers in whole seconds.
TEST(movie_bar_tool, vemi_render_at_a_time_of_a_program_stream_shows_the_picture_there)
{
    test::temp_folder folder;
    video::testing::make_clips(folder);
    for (const auto& [seconds, first] : {std::pair{"1.0", 24}, std::pair{"2.0", 49}, std::pair{"3.5", 86}}) {
        const std::string out = folder.narrow(std::string("still_") + seconds + ".png");
        std::string output;
        ASSERT_EQ(run_tool("'" + folder.narrow("mpeg2_ps_mp2_whole.dcm") +
                               "' --size 512x512 --no-info --no-rulers --time " + seconds + " -o '" + out + "'",
                           &output),
                  0)
            << seconds << ": " << output;
        platform::bitmap still = load_png(out);
        int n = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (testing::pixel_of(still, 64 * bit + 32, 256).g > 128)
                n |= 1 << bit;
        // The picture shown at the time: frame 25 t, or the one before it.
        EXPECT_GE(n, first) << seconds;
        EXPECT_LE(n, first + 1) << seconds;
    }
}
#endif

} // namespace
} // namespace vemi::graphics
