// The 2D renderer and its image item driving the real video player: the
// pictures drawn in the box advance while the video plays.

#include "../renderers/renderer_fixture.h"
#include "video_clips.h"

#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/ographic_manager.h"
#include "graphics/renderers/renderer_2d.h"
#include "graphics/video/os_video_state.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <set>
#include <thread>

namespace vemi::graphics::video {
namespace {

using graphics::testing::drawn_box;

// Which pixels across the middle of a box are bright: the drawn blocks.
std::string drawn_row(drawn_box& box, int width, int height)
{
    std::string row(std::size_t(width), '.');
    for (int x = 0; x < width; ++x)
        if (box.at(x, height / 2).g > 128)
            row[std::size_t(x)] = '#';
    return row;
}

TEST(video_render, the_drawn_pictures_advance_while_playing)
{
    test::temp_folder folder;
    testing::make_clips(folder);
    auto& factories = default_graphic_manager_factories();
    const auto saved = factories.video_decoder;
    factories.video_decoder = [](const std::shared_ptr<application>& app) {
        return std::make_shared<os_video_state>(app);
    };
    {
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path("h264_ts_silent_cut.dcm"))) << s.error;
        ASSERT_TRUE(s.picture->get_mpeg_decoder());
        renderer_2d& r = *s.renderer;
        ASSERT_EQ(r.is_video(), 1);
        r.play(1);
        constexpr int width = 512, height = 128;
        // Every picture draws another pattern of blocks.
        std::set<std::string> distinct;
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < stop && distinct.size() < 10) {
            drawn_box box(r, width, height);
            distinct.insert(drawn_row(box, width, height));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GE(distinct.size(), 10u);
        EXPECT_EQ(r.is_playing(), 1);
        s.picture->get_mpeg_decoder()->close();
    }
    factories.video_decoder = saved;
}

// A stream that opens but yields no picture: the player reports it, the box
// shows the error text in place of the picture and the movie bar says so.
TEST(video_render, a_stream_without_pictures_is_reported_in_the_box)
{
    test::temp_folder folder;
    testing::make_clips(folder);
    const std::string stream = testing::read_all(folder.narrow("h264_ts_aac.stream"));
    testing::wrap(folder.narrow("no_pictures.dcm"), testing::without_pictures(stream), EXS_MPEG4HighProfileLevel4_1,
                  {3000});
    auto& factories = default_graphic_manager_factories();
    const auto saved = factories.video_decoder;
    factories.video_decoder = [](const std::shared_ptr<application>& app) {
        return std::make_shared<os_video_state>(app);
    };
    {
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path("no_pictures.dcm"))) << s.error;
        renderer_2d& r = *s.renderer;
        ASSERT_EQ(r.is_video(), 1);
        r.play(1);
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < stop && !r.get_playback_failed()) {
            drawn_box box(r, 256, 64);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(r.get_playback_failed(), 1);
        const loading_status status = s.picture->get_loading_status();
        EXPECT_EQ(status.code, 1);
        EXPECT_EQ(status.text, L"Error");
        EXPECT_EQ(r.is_playing(), 0);
        // Under the mouse the movie bar holds the error text in place of its
        // buttons and slider (the bar is drawn 512 wide: 256 is its middle).
        drawn_box box(r, 512, 512, 256, 300);
        int text = 0;
        for (int x = 236; x < 276; ++x)
            for (int y = 438; y < 470; ++y)
                text = std::max(text, int(box.at(x, y).g));
        EXPECT_GT(text, 100);
        for (const int x : {172, 340}) // where the outer buttons would be
            EXPECT_LT(box.at(x, 450).g, 60) << x;
        EXPECT_LT(box.at(400, 477).g, 60); // no slider
        s.picture->get_mpeg_decoder()->close();
    }
    factories.video_decoder = saved;
}

#ifdef VEMI_RENDER_TOOL
// vemi-render's exit status.
int run_tool(const std::string& arguments)
{
    const int raw = std::system(("QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy '" VEMI_RENDER_TOOL "' " +
                                 arguments + " >/dev/null 2>&1")
                                    .c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

platform::bitmap load_png(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::bitmap::decode(bytes);
}

TEST(video_render, the_tool_draws_the_still_at_a_time)
{
    test::temp_folder folder;
    testing::make_clips(folder);
    for (const char* clip : {"h264_ts_silent_cut.dcm", "h264_ts_aac_whole.dcm"}) {
        SCOPED_TRACE(clip);
        const std::string input = "'" + folder.narrow(clip) + "' --size 512x512 --no-info --no-rulers ";
        // The clip fills the width, 4 screen pixels an image pixel: 64 a block, rows 192 to 320.
        ASSERT_EQ(run_tool(input + "--time 2.0 -o '" + folder.narrow("still.png") + "'"), 0);
        platform::bitmap still = load_png(folder.narrow("still.png"));
        ASSERT_EQ(still.width(), 512);
        int n = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (graphics::testing::pixel_of(still, 64 * bit + 32, 256).g > 128)
                n |= 1 << bit;
        EXPECT_GE(n, 45);
        EXPECT_LE(n, 50);

    }
    // A stream that yields no picture is reported, not waited on.
    const std::string stream = testing::read_all(folder.narrow("h264_ts_aac.stream"));
    testing::wrap(folder.narrow("no_pictures.dcm"), testing::without_pictures(stream), EXS_MPEG4HighProfileLevel4_1,
                  {});
    const std::string input = "'" + folder.narrow("no_pictures.dcm") + "' --size 512x512 --no-info --no-rulers ";
    EXPECT_EQ(run_tool(input + "--time 1 -o '" + folder.narrow("none.png") + "'"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path("none.png")));
}
#endif

} // namespace
} // namespace vemi::graphics::video
