// The video player on bad and unusual input, for the sanitizer build: a
// stream that is not a video, noise, a truncated stream, a file cut inside
// its pixel data, a stream file deleted while it plays, a sound track with an
// attached picture, and the live sources' clock speed.  Each must open with
// the callback's 0 or play, and close promptly, with no report from
// AddressSanitizer or UBSan.  Built from the player's own sources.

#include "graphics/video/video_clips.h"

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/text/localisation_table.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "graphics/video/os_video_state.h"
#include "graphics/video/playback_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace vemi::graphics::video {
namespace {

using namespace video::testing;

// A minimal application for the player: an empty localisation table, empty status text, and the
// DICOM manager and temporary folder that the fixture fills in after construction.
class checks_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    std::wstring get_temporary_folder() const override { return temporary; }
    std::shared_ptr<dicom_manager> dicom;
    std::wstring temporary;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

class video_player_checks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application exists before the manager, which is created from it; the temporary
        // folder comes from the fixture's temp_folder.
        app = std::make_shared<checks_application>();
        app->dicom = create_dicom_manager(app);
        app->temporary = folder.path().wstring();
    }
    // Releases the manager before the fixture's members are destroyed.
    void TearDown() override { app->dicom.reset(); }

    // Null when the manager gives no file or the load fails, so callers can ASSERT on it or skip.
    std::shared_ptr<dicom_file> load(const std::string& name)
    {
        auto f = app->dicom->create_file();
        if (!f || !f->load(folder.wide(name), 0, 0))
            return nullptr;
        return f;
    }

    // Plays `file` for `seconds` with the display step every 10 ms, then
    // closes; the pictures delivered.  Close must be prompt.
    int play_and_close(const std::shared_ptr<dicom_file>& file, double seconds,
                       const std::function<void(os_video_state&)>& during = nullptr)
    {
        auto player = std::make_shared<os_video_state>(app);
        EXPECT_EQ(player->open(file), 0);
        int pictures = 0;
        // The lambda captures nothing, so it passes as a plain callback; the count travels through
        // the user pointer to this frame's pictures, and the player is closed before they go out
        // of scope.
        player->set_frame_callback([](void* user, const std::shared_ptr<platform::bitmap>*) { ++*static_cast<int*>(user); },
                                   &pictures);
        player->play();
        const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Each pass takes at least 10 ms, so a caller's step counter in during reaches 20 about
        // 0.2 s in.
        while (std::chrono::steady_clock::now() < stop) {
            double remaining = 0.01;
            player->refresh_display(&remaining);
            if (during)
                during(*player);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Seeks to the middle just before close, so close always follows a seek.
        player->seek_fraction(0.5);
        const auto start = std::chrono::steady_clock::now();
        player->close();
        // Close must take under three seconds, and afterwards the player must report itself
        // closed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_FALSE(player->is_open());
        return pictures;
    }

    // An announced file in `syntax` without its pixel data, for a stream.
    std::shared_ptr<dicom_file> announced(const std::string& name, E_TransferSyntax syntax)
    {
        // Wraps a placeholder payload, deletes the pixel data element and saves the file back in
        // the same syntax. This leaves a file that announces a stream but holds none, for
        // write_stream to fill.
        wrap(folder.narrow(name), "xx", syntax, {});
        DcmFileFormat bare;
        EXPECT_TRUE(bare.loadFile(folder.narrow(name).c_str()).good());
        bare.getDataset()->findAndDeleteElement(DCM_PixelData);
        EXPECT_TRUE(bare.saveFile(folder.narrow(name).c_str(), syntax).good());
        return load(name);
    }

    test::temp_folder folder;
    std::shared_ptr<checks_application> app;
};

TEST_F(video_player_checks, bad_streams_open_as_nothing_and_close_promptly)
{
    encode(folder.narrow("clip.ts"), 2, true, true, "-c:v libx264 -pix_fmt yuv420p -c:a aac -f mpegts");
    const std::string clip = read_all(folder.narrow("clip.ts"));
    std::string noise(30000, '\0');
    std::uint32_t state = 11;
    for (char& c : noise) {
        // A linear congruential step seeded with 11 fills the noise from the top byte of each
        // state, so every run sees the same bytes.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    // A transport stream whose packets carry noise after their sync bytes.
    std::string garbage = clip;
    // Starting at 4 and stepping by 188 overwrites up to 100 bytes after each transport packet's
    // 4-byte header. The sync bytes stay, so the data still looks like a transport stream.
    for (std::size_t n = 4; n < garbage.size(); n += 188)
        for (std::size_t k = 0; k < 100 && n + k < garbage.size(); ++k)
            garbage[n + k] = noise[(n + k) % noise.size()];
    const struct
    {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"noise", noise},
        {"zeros", std::string(30000, '\0')},
        {"text", std::string(5000, 'a')},
        {"truncated", clip.substr(0, 3000)},
        {"garbage", garbage},
    };
    // Each row is wrapped as an MPEG-4 file that must load. The player then has to survive play
    // and close, and a second player must either give a picture or fail within 10 s.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        wrap(folder.narrow(std::string(r.name) + ".dcm"), r.bytes, EXS_MPEG4HighProfileLevel4_1, {700, 5000});
        auto file = load(std::string(r.name) + ".dcm");
        ASSERT_TRUE(file);
        play_and_close(file, 0.5);
        auto owner = std::make_shared<os_video_state>(app);
        owner->open(file);
        owner->play();
        // A stream that gives no picture says so within a bounded time.
        const bool pictured = owner->get_first_picture(0) != nullptr;
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pictured && !owner->has_failed() && std::chrono::steady_clock::now() < stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(pictured || owner->has_failed());
        EXPECT_TRUE(std::isfinite(owner->get_position()));
        // Called only to run the code path; the result is not checked.
        owner->get_video_bit_rate();
        owner->close();
    }
    // A file cut inside its pixel data: its fragments run past its end.
    wrap(folder.narrow("cut.dcm"), clip, EXS_MPEG4HighProfileLevel4_1, {3000, 50000});
    // Halves the file, so its pixel fragments run past its end; if load rejects the file, nothing
    // plays.
    std::filesystem::resize_file(folder.path() / "cut.dcm", std::filesystem::file_size(folder.path() / "cut.dcm") / 2);
    if (auto file = load("cut.dcm"))
        play_and_close(file, 0.5);
}

TEST_F(video_player_checks, plays_seeks_mutes_and_closes)
{
    encode(folder.narrow("clip.ts"), 2, true, true, "-c:v libx264 -pix_fmt yuv420p -c:a aac -f mpegts");
    wrap(folder.narrow("clip.dcm"), read_all(folder.narrow("clip.ts")), EXS_MPEG4HighProfileLevel4_1, {3000, 7000});
    auto file = load("clip.dcm");
    ASSERT_TRUE(file);
    int step = 0;
    // With one step per pass of about 10 ms, steps 20 to 110 fall near 0.2 to 1.1 s into the 1.5 s
    // run. In that order they seek to the middle, stop and restart audio, pause, step one frame,
    // call seek_relative(-1.0) and play again.
    const int pictures = play_and_close(file, 1.5, [&](os_video_state& player) {
        switch (++step) {
        case 20: player.seek_fraction(0.5); break;
        case 40: player.stop_audio(); break;
        case 60: player.start_audio(); break;
        case 80: player.pause(); break;
        case 90: player.step_frame(); break;
        case 100: player.seek_relative(-1.0); break;
        case 110: player.play(); break;
        default: break;
        }
    });
    // More than five pictures must arrive across the run despite the pauses and seeks.
    EXPECT_GT(pictures, 5);
}

TEST_F(video_player_checks, a_sound_track_with_an_attached_picture)
{
    encode(folder.narrow("cover.png"), 1, true, false, "-frames:v 1 -update 1");
    // Needs ffmpeg on the path. It makes a 2 s sine tone as MP3 with the one-frame PNG as its
    // attached picture, and a nonzero exit fails the test.
    const std::string command = "ffmpeg -nostdin -y -loglevel error -f lavfi -i sine=frequency=440:duration=2 -i '" +
                                folder.narrow("cover.png") +
                                "' -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic -id3v2_version 3 '" +
                                folder.narrow("tone.mp3") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    wrap(folder.narrow("tone.dcm"), read_all(folder.narrow("tone.mp3")), EXS_MPEG2MainProfileAtMainLevel, {});
    auto file = load("tone.dcm");
    ASSERT_TRUE(file);
    // The attached picture must arrive as at least one delivered picture, and a fresh open must
    // give a first picture without play.
    EXPECT_GE(play_and_close(file, 1.0), 1);
    auto owner = std::make_shared<os_video_state>(app);
    owner->open(file);
    EXPECT_TRUE(owner->get_first_picture(0));
    owner->close();
}

TEST_F(video_player_checks, a_stream_file_deleted_while_it_plays)
{
    encode(folder.narrow("clip.ts"), 2, true, true, "-c:v libx264 -pix_fmt yuv420p -c:a aac -f mpegts");
    const std::string clip = read_all(folder.narrow("clip.ts"));
    // Two passes. With complete false, only half the clip is written and end_stream comes after
    // playback, so the file is deleted while the stream is still open. With true, the whole clip
    // is written and ended first.
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        auto file = announced(complete ? "done.dcm" : "arriving.dcm", EXS_MPEG4HighProfileLevel4_1);
        ASSERT_TRUE(file && file->begin_stream());
        const std::size_t count = complete ? clip.size() : clip.size() / 2;
        // The third argument gives the full clip size even when only half is written.
        file->write_stream(reinterpret_cast<const std::uint8_t*>(clip.data()), static_cast<std::uint32_t>(count),
                           clip.size());
        if (complete)
            file->end_stream({0, 0, L""});
        // The stream file's path is taken before play, so the hook can delete the file at step 20,
        // about 0.2 s in.
        const std::wstring path = file->open_stream_file()->get_path();
        int step = 0;
        play_and_close(file, 0.8, [&](os_video_state&) {
            if (++step == 20)
                std::filesystem::remove(std::filesystem::path(path));
        });
        if (!complete)
            file->end_stream({1, 0, L""});
    }
}

TEST_F(video_player_checks, live_clock_speed_stays_in_its_range)
{
    double speed = 1.0;
    for (int n = 0; n < 3000; ++n) {
        // The video argument holds for 300 steps at a time, cycling through 1, 20 and 6: n = 0
        // gives 1, n = 300 gives 20, n = 600 gives 6 and n = 900 gives 1 again.
        const int video = (n / 300) % 3 == 0 ? 1 : ((n / 300) % 3 == 1 ? 20 : 6);
        // Every seventh step passes -1 instead of the video value. Each result feeds the next
        // call, so any drift accumulates over the 3000 steps.
        speed = next_external_speed(speed, video, n % 7 == 0 ? -1 : video);
        // The speed must stay within 0.900 to 1.010, with 1e-9 slack for rounding.
        ASSERT_GE(speed, 0.900 - 1e-9);
        ASSERT_LE(speed, 1.010 + 1e-9);
    }
}

} // namespace
} // namespace vemi::graphics::video
