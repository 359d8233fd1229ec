// The video branches of the 2D renderer's playback, against a scripted
// video player made by the graphic manager's factory.

#include "renderer_fixture.h"

#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/omovie_toolbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace vemi::graphics {
namespace {

using testing::drawn_box;

// A player whose state the test sets and whose commands it counts.
class scripted_player final : public mpeg_decoder
{
public:
    // Only the members the tests drive record anything. The rest answer fixed values or do
    // nothing.
    int open(const std::shared_ptr<dicom_file>&) override { return 0; }
    void close() override {}
    std::wstring get_file_path() override { return {}; }
    // play and pause count their calls and keep paused in step, so is_paused reflects the last
    // command.
    void play() override
    {
        ++plays;
        paused = 0;
    }
    void pause() override
    {
        ++pauses;
        paused = 1;
    }
    void step_frame() override { ++steps; }
    void flip_pause() override {}
    void refresh() override {}
    void set_loop_playback(int) override {}
    // Seek arguments are kept in order so the tests can compare exact vectors.
    void seek_fraction(double f) override { fractions.push_back(f); }
    void seek_relative(double s) override { relative.push_back(s); }
    void set_frame_callback(frame_callback, void*) override {}
    void set_state_callback(state_callback, void*) override {}
    void set_open_callback(open_callback, void*) override {}
    void refresh_display(double*) override {}
    std::shared_ptr<platform::bitmap> get_first_picture(int) override { return nullptr; }
    void nothing_17(int) override {}
    void nothing_18(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t) override
    {
    }
    double get_value_19() override { return 0; }
    double get_value_20() override { return 0; }
    int get_value_21() override { return 0; }
    void nothing_22() override {}
    void get_values_23(int*, double*, double*, double*, int*) override {}
    bool is_open() override { return opened; }
    int is_paused() override { return paused; }
    // Always reports a fill of 0.42 and returns the script's buffering flag; a null pointer skips
    // the write.
    int get_buffering_state(double* fill) override
    {
        if (fill)
            *fill = 0.42;
        return buffering;
    }
    int get_force_refresh() override { return 0; }
    int get_loop_playback() override { return 0; }
    // Fixed answers: 12.5 s played of 60 s, and 300 of 1000 bytes received. The movie-bar test
    // derives its pixel positions from these.
    double get_position() override { return 12.5; }
    double get_duration() override { return 60; }
    int get_download_progress(std::int64_t* received, std::int64_t* total) override
    {
        if (received)
            *received = 300;
        if (total)
            *total = 1000;
        return 1;
    }
    int get_video_bit_rate() override { return 0; }
    void nothing_33(int) override {}
    int get_value_34() override { return 0; }
    void nothing_35(int) override {}
    int get_value_36() override { return 0; }
    bool has_audio() override { return false; }
    void stop_audio() override {}
    void start_audio() override {}

    // The player starts open and paused, not buffering, with all counters at zero.
    bool opened = true;
    int paused = 1;
    int buffering = 0;
    int plays = 0, pauses = 0, steps = 0;
    std::vector<double> fractions, relative;
};

struct video_test : ::testing::Test
{
    // Swaps the graphic manager's video factory for one returning the scripted player. It then
    // opens a 4x4 file and fails setup unless the image took exactly that player.
    void SetUp() override
    {
        // The previous factory is saved so TearDown can put it back for later tests.
        saved = default_graphic_manager_factories().video_decoder;
        default_graphic_manager_factories().video_decoder = [this](const std::shared_ptr<application>&) {
            return player;
        };
        test::write_dicom_file(folder.narrow("video.dcm"), {{DCM_Columns, "4"}, {DCM_Rows, "4"}},
                               "1.2.840.10008.1.2.4.102", false);
        s = std::make_unique<render_tool::session>();
        ASSERT_TRUE(s->open(folder.path("video.dcm")));
        ASSERT_EQ(s->picture->get_mpeg_decoder(), player);
    }
    void TearDown() override
    {
        // The session is destroyed before the factory is restored, so nothing it owns outlives the
        // swap.
        s.reset();
        default_graphic_manager_factories().video_decoder = saved;
    }
    test::temp_folder folder;
    std::shared_ptr<scripted_player> player = std::make_shared<scripted_player>();
    std::function<std::shared_ptr<mpeg_decoder>(const std::shared_ptr<application>&)> saved;
    std::unique_ptr<render_tool::session> s;
};

TEST_F(video_test, a_free_player_takes_the_commands)
{
    // play(1) returns 1, sends one play to the player, turns auto play on, and asks the streaming
    // queue once from this thread. Stepping forward is refused while playing.
    renderer_2d& r = *s->renderer;
    ASSERT_EQ(r.is_video(), 1);
    EXPECT_EQ(r.is_playable(), 1);
    r.set_auto_play(0);
    EXPECT_EQ(r.play(1), 1);
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(r.get_auto_play(), 1);
    EXPECT_EQ(s->app->streaming_requests, 1);
    EXPECT_EQ(r.is_playing(), 1);
    EXPECT_EQ(r.can_step_forward(), 0); // playing
    // pause(1) sends one pause and turns auto play off, after which stepping forward is allowed.
    EXPECT_EQ(r.pause(1), 1);
    EXPECT_EQ(player->pauses, 1);
    EXPECT_EQ(r.get_auto_play(), 0);
    EXPECT_EQ(r.can_step_forward(), 1);
    // step_forward returns 0 here yet still forwards exactly one step to the player. Stepping
    // backward is never offered.
    EXPECT_EQ(r.step_forward(), 0);
    EXPECT_EQ(player->steps, 1);
    EXPECT_EQ(r.can_step_backward(), 0);
    EXPECT_EQ(r.can_seek(0), 1);
    EXPECT_EQ(r.can_seek_2(-10), 1);
    // seek passes 0.25 on as a fraction, and seek_relative passes 10 on unchanged as an offset.
    EXPECT_EQ(r.seek(0.25), 1);
    EXPECT_EQ(r.seek_relative(10), 1);
    EXPECT_EQ(player->fractions, std::vector<double>{0.25});
    EXPECT_EQ(player->relative, std::vector<double>{10});
    EXPECT_EQ(r.get_position(), 12.5);
    EXPECT_EQ(r.get_duration(), 60);
    // The renderer forwards the player's 300 of 1000 bytes through the caller's pointers.
    std::int64_t received = 0, total = 0;
    EXPECT_EQ(r.get_download_progress(&received, &total), 1);
    EXPECT_EQ(received, 300);
    EXPECT_EQ(total, 1000);
}

TEST_F(video_test, a_buffering_player_refuses_and_shows_the_toolbar)
{
    renderer_2d& r = *s->renderer;
    // While the player reports buffering, play, pause and both seeks return 0. None of them
    // reaches the player, and can_seek reports 0.
    player->buffering = 1;
    EXPECT_EQ(r.play(1), 0);
    EXPECT_EQ(player->plays, 0);
    EXPECT_EQ(r.pause(1), 0);
    EXPECT_EQ(r.seek(0.5), 0);
    EXPECT_EQ(r.seek_relative(-10), 0);
    EXPECT_EQ(r.can_seek(0), 0);
    double fill = 0;
    // The fill value the player writes, 0.42, comes back unchanged.
    EXPECT_EQ(r.get_buffering_state(&fill), 1);
    EXPECT_EQ(fill, 0.42);
    // Buffering shows the bar even with the cursor still; a still request does not.
    drawn_box(r, 500, 300, 10, 10);
    drawn_box box(r, 500, 300, 10, 10);
    ASSERT_TRUE(r.get_movie_toolbar());
    EXPECT_EQ(r.get_movie_toolbar()->visible, 1);
    EXPECT_EQ(r.get_movie_toolbar()->get_renderer(), s->renderer);
    EXPECT_EQ(r.needs_continuous_redraw(), 1);
    // The 0,0 request is the still one, after which the bar is hidden again.
    drawn_box(r, 500, 300, 0, 0);
    EXPECT_EQ(r.get_movie_toolbar()->visible, 0);
}

TEST_F(video_test, the_streaming_queue_is_asked_on_the_gui_thread_only)
{
    renderer_2d& r = *s->renderer;
    // play(0) from a worker thread still reaches the player but does not ask the streaming queue.
    // The same call on the test's own thread does ask.
    std::thread worker([&] { r.play(0); });
    worker.join();
    EXPECT_EQ(s->app->streaming_requests, 0);
    EXPECT_EQ(player->plays, 1);
    r.play(0);
    EXPECT_EQ(s->app->streaming_requests, 1);
}

TEST_F(video_test, a_playing_video_keeps_the_cell_redrawing)
{
    renderer_2d& r = *s->renderer;
    // Continuous redraw is reported after a draw: 0 while the player is paused, 1 once play has
    // been sent.
    drawn_box(r, 100, 100);
    EXPECT_EQ(r.needs_continuous_redraw(), 0);
    r.play(1);
    drawn_box(r, 100, 100);
    EXPECT_EQ(r.needs_continuous_redraw(), 1);
}

TEST_F(video_test, the_movie_bar_shows_played_and_downloaded_parts)
{
    renderer_2d& r = *s->renderer;
    // A moving cursor shows the bar; the player answers 12.5 s of 60 and 300 of 1000 bytes.
    drawn_box(r, 800, 600, 400, 300);
    drawn_box box(r, 800, 600, 401, 300);
    ASSERT_TRUE(r.get_movie_toolbar());
    ASSERT_EQ(r.get_movie_toolbar()->visible, 1);
    EXPECT_DOUBLE_EQ(r.get_movie_toolbar()->downloaded_fraction(), 0.3);
    const int row = 600 - 36; // the bar's middle row, 35.5 above the bottom
    // The bar runs 300 pixels from x = 250. Played ends at 250 + 62.5 = 312.5 and downloaded at
    // 250 + 90 = 340. So 255 is played, 330 is downloaded, and 450 and 545 are the rest; each
    // channel is allowed 2 levels of error.
    const struct
    {
        int x;
        int grey;
    } probes[] = {
        {255, 150}, // played: 300 x 12.5 / 60 = 62.5 pixels from the left end at 250
        {330, 90},  // downloaded: 90 pixels
        {450, 60},  // the rest
        {545, 60},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.x);
        const auto c = box.at(p.x, row);
        EXPECT_NEAR(c.r, p.grey, 2);
        EXPECT_NEAR(c.g, p.grey, 2);
        EXPECT_NEAR(c.b, p.grey, 2);
    }
    // Off the bar: the box's dark grey.
    EXPECT_LT(box.at(400, row - 10).g, 50);
    EXPECT_LT(box.at(240, row).g, 50);
}

TEST(movie_toolbar_values, time_texts_and_bar_fractions)
{
    const struct
    {
        double t;
        const char* text;
    } times[] = {
        {0.0, "00:00:00"}, {3725.9, "01:02:05"}, {59.999, "00:00:59"}, {359999.0, "99:59:59"},
        {360000.0, ""}, // a ninth character
        {std::nan(""), ""}, {1e300, ""}, {-1e300, ""},
    };
    for (const auto& t : times)
        EXPECT_EQ(omovie_toolbar::format_time(t.t), t.text) << t.t;
    const struct
    {
        double lx, ly;
        bool strict;
        double fraction;
    } bars[] = {
        {-150, 0, true, 0.0}, {0, 7, true, 0.5}, {150, -7, true, 1.0}, {0, 8, true, -1.0}, {151, 0, true, -1.0},
        {-400, 30, false, 0.0}, {400, 30, false, 1.0}, {-75, 30, false, 0.25},
    };
    for (const auto& b : bars)
        EXPECT_DOUBLE_EQ(omovie_toolbar::slider_fraction(b.lx, b.ly, b.strict), b.fraction) << b.lx << "," << b.ly;
    omovie_toolbar alone(L"Movie controller");
    // Without a renderer to ask for progress, the whole movie counts as downloaded.
    EXPECT_EQ(alone.downloaded_fraction(), 1.0); // no renderer
}

} // namespace
} // namespace vemi::graphics
