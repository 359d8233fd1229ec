// The 2D renderer and its image item driving the real video player: the
// pictures drawn in the box advance while the video plays.

#include "../renderers/renderer_fixture.h"
#include "video_clips.h"

#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/ographic_manager.h"
#include "graphics/renderers/renderer_2d.h"
#include "graphics/video/os_video_state.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace
} // namespace vemi::graphics::video
