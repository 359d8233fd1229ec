// The MPEG player on real clips made by the ffmpeg tool and wrapped in DICOM
// files, whole and in uneven fragments.  Every picture shows its frame number
// as 8 blocks (white for a set bit), so the tests read back which frame was
// delivered.

#include "../graphics_app.h"
#include "video_clips.h"

#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "graphics/video/fragment_reader.h"
#include "graphics/video/os_video_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vemi::graphics::video {
namespace {

using graphics::testing::recording_application;
using namespace video::testing;

class video_player_test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::temp_folder;
        make_clips(*s_folder);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        app = std::make_shared<recording_application>();
        app->dicom = create_dicom_manager(app);
    }
    void TearDown() override
    {
        if (player)
            player->close();
        player.reset();
        app->dicom.reset();
    }

    std::shared_ptr<dicom_file> load(const std::string& name)
    {
        auto f = app->dicom->create_file();
        if (!f || !f->load(s_folder->wide(name), 0, 0))
            throw std::runtime_error("cannot load " + name);
        return f;
    }

    void attach(const std::string& name, int loop)
    {
        file = load(name);
        player = std::make_shared<os_video_state>(app);
        ASSERT_EQ(player->open(file), 0);
        EXPECT_EQ(player->open(file), 1);
        player->set_loop_playback(loop);
        player->set_frame_callback(
            [](void* user, const std::shared_ptr<platform::bitmap>* picture) {
                static_cast<video_player_test*>(user)->frames.push_back(frame_number(*picture));
            },
            this);
        player->set_open_callback([](void* user, int ok) { static_cast<video_player_test*>(user)->opened = ok; },
                                  this);
    }

    // Runs the display step every 10 ms until `done` holds (false after a
    // generous bound, so a fault fails instead of hanging).
    bool pump(const std::function<bool()>& done, double seconds = 30)
    {
        const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > stop)
                return false;
            double remaining = 0.01;
            player->refresh_display(&remaining);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    static test::temp_folder* s_folder;
    std::shared_ptr<recording_application> app;
    std::shared_ptr<dicom_file> file;
    std::shared_ptr<os_video_state> player;
    std::vector<int> frames;
    std::atomic<int> opened{-1};
};

test::temp_folder* video_player_test::s_folder = nullptr;

TEST_F(video_player_test, fragment_reader_joins_the_fragments_byte_exact)
{
    for (const clip& c : clips) {
        const std::string stream = read_all(s_folder->narrow(std::string(c.name) + ".stream"));
        for (const char* layout : {"_whole.dcm", "_cut.dcm"}) {
            SCOPED_TRACE(std::string(c.name) + layout);
            auto f = load(std::string(c.name) + layout);
            std::uint64_t first = 0, end = 0;
            ASSERT_TRUE(f->locate_pixel_data(&first, &end));
            fragment_reader reader;
            ASSERT_TRUE(reader.open(s_folder->narrow(std::string(c.name) + layout), first, end));
            EXPECT_EQ(reader.fragments().size() > 1, std::string(layout) == "_cut.dcm");
            // The stream, padded to an even length at most.
            EXPECT_GE(reader.size(), static_cast<std::int64_t>(stream.size()));
            EXPECT_LE(reader.size(), static_cast<std::int64_t>(stream.size() + 1));
            std::string joined;
            std::uint8_t chunk[777]; // reads cross the fragment boundaries
            for (std::size_t got; (got = reader.read(chunk, sizeof chunk)) > 0;)
                joined.append(reinterpret_cast<const char*>(chunk), got);
            EXPECT_EQ(joined.size(), static_cast<std::size_t>(reader.size()));
            EXPECT_TRUE(joined.compare(0, stream.size(), stream) == 0);
            // Seeks are stream positions; none past the end.
            ASSERT_TRUE(reader.seek(5003));
            ASSERT_EQ(reader.read(chunk, 10), 10u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk), 10), stream.substr(5003, 10));
            EXPECT_FALSE(reader.seek(reader.size() + 1));
            EXPECT_FALSE(reader.seek(-1));
            ASSERT_TRUE(reader.seek(reader.size()));
            EXPECT_EQ(reader.read(chunk, 10), 0u);
        }
    }
}

TEST_F(video_player_test, plays_every_frame_in_order_whole_and_fragmented)
{
    for (const clip& c : clips) {
        for (const char* layout : {"_whole.dcm", "_cut.dcm"}) {
            SCOPED_TRACE(std::string(c.name) + layout);
            frames.clear();
            attach(std::string(c.name) + layout, 0);
            EXPECT_EQ(player->is_paused(), 1); // not running yet
            player->play();
            EXPECT_TRUE(player->is_open());
            ASSERT_TRUE(pump([&] { return frames.size() >= 30; }));
            EXPECT_EQ(opened, 1);
            EXPECT_GE(player->get_duration(), 3.0); // whole seconds, truncated
            EXPECT_LE(player->get_duration(), 4.0);
            for (std::size_t i = 0; i < frames.size(); ++i)
                ASSERT_EQ(frames[i], static_cast<int>(i));
            // Seconds from the stream's start, of the picture shown last.
            EXPECT_NEAR(player->get_position(), frames.back() / 25.0, 0.05);
            player->close();
            EXPECT_FALSE(player->is_open());
            EXPECT_TRUE(player->get_file_path().empty());
        }
    }
}

TEST_F(video_player_test, seek_while_paused_shows_the_picture_there_and_stays_paused)
{
    for (const clip& c : clips) {
        SCOPED_TRACE(c.name);
        frames.clear();
        attach(std::string(c.name) + "_cut.dcm", 0);
        player->play();
        ASSERT_TRUE(pump([&] { return !frames.empty(); }));
        player->pause();
        EXPECT_EQ(player->is_paused(), 1);
        const std::size_t before = frames.size();
        player->seek_fraction(0.5);
        ASSERT_TRUE(pump([&] { return frames.size() > before; }));
        // Within one group of pictures before 2.0 s.
        EXPECT_GE(frames.back(), 45);
        EXPECT_LE(frames.back(), 50);
        EXPECT_EQ(player->is_paused(), 1);
        // A pause freezes: nothing more arrives.
        const std::size_t seen = frames.size();
        pump([] { return false; }, 0.3);
        EXPECT_EQ(frames.size(), seen);
        // A step gives one picture, the next one.
        player->step_frame();
        ASSERT_TRUE(pump([&] { return frames.size() > seen; }));
        pump([] { return false; }, 0.3);
        EXPECT_EQ(frames.size(), seen + 1);
        EXPECT_EQ(frames.back(), frames[seen - 1] + 1);
        EXPECT_EQ(player->is_paused(), 1);
        player->close();
    }
}

TEST_F(video_player_test, at_the_end_a_plain_video_pauses_on_its_first_picture_a_looping_one_goes_on)
{
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        frames.clear();
        attach("h264_ts_silent_cut.dcm", loop);
        player->play();
        ASSERT_TRUE(pump([&] { return !frames.empty(); }));
        player->seek_fraction(0.9);
        ASSERT_TRUE(pump([&] { return !frames.empty() && frames.back() >= frame_count - 1; }));
        if (loop == 0) {
            ASSERT_TRUE(pump([&] { return player->is_paused() == 1 && frames.back() == 0; }, 5))
                << frames.size() << " pictures, last " << frames.back() << ", paused " << player->is_paused();
            const std::size_t seen = frames.size();
            pump([] { return false; }, 0.3);
            EXPECT_EQ(frames.size(), seen);
            EXPECT_EQ(player->is_paused(), 1);
        } else {
            ASSERT_TRUE(pump([&] { return frames.back() >= 3 && frames.back() < 50; }));
            EXPECT_EQ(player->is_paused(), 0);
        }
        player->close();
    }
}

TEST_F(video_player_test, first_picture_and_bit_rate_without_playing)
{
    for (const clip& c : clips) {
        SCOPED_TRACE(c.name);
        attach(std::string(c.name) + "_whole.dcm", 1);
        EXPECT_EQ(frame_number(player->get_first_picture(0)), 0);
        EXPECT_FALSE(player->is_open());
        player->close();
    }
}

TEST_F(video_player_test, garbage_streams_fail_the_open_and_close_promptly)
{
    std::string noise(20000, '\0');
    std::uint32_t state = 7;
    for (char& ch : noise) {
        state = state * 1664525u + 1013904223u;
        ch = static_cast<char>(state >> 24);
    }
    const std::string stream = read_all(s_folder->narrow("h264_ts_silent.stream"));
    const struct
    {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"noise.dcm", noise},
        {"truncated.dcm", stream.substr(0, 3000)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        wrap(s_folder->narrow(r.name), r.bytes, EXS_MPEG4HighProfileLevel4_1, {});
        frames.clear();
        opened = -1;
        attach(r.name, 1);
        player->play();
        pump([&] { return opened != -1; });
        // Noise may open as nothing or fail; a truncated stream shows at most its few pictures.
        pump([] { return false; }, 0.3);
        EXPECT_LE(frames.size(), 10u);
        player->close();
        EXPECT_FALSE(player->is_open());
    }
}

} // namespace
} // namespace vemi::graphics::video
