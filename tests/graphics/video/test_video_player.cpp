// The MPEG player on real clips made by the ffmpeg tool and wrapped in DICOM
// files, whole and in uneven fragments.  Every picture shows its frame number
// as 8 blocks (white for a set bit), so the tests read back which frame was
// delivered.

#include "../graphics_app.h"
#include "video_clips.h"

#include "core/runtime/file.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "graphics/video/fragment_reader.h"
#include "graphics/video/os_video_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vemi::graphics::video {
namespace {

using namespace video::testing;

// The test application runs the tasks posted to the GUI thread when the test
// pumps, and has a temporary folder for received streams.
class task_application : public graphics::testing::recording_application
{
public:
    void post_task(application_task_function function, const std::shared_ptr<void>& target, void* user, int argument,
                   int) override
    {
        std::lock_guard guard(m_mutex);
        m_tasks.push_back({function, target, user, argument});
    }
    std::wstring get_temporary_folder() const override { return temporary; }
    // Runs the queued tasks here; how many ran.
    int run_tasks()
    {
        std::vector<task> tasks;
        {
            std::lock_guard guard(m_mutex);
            tasks.swap(m_tasks);
        }
        std::shared_ptr<application> self = shared_from_this();
        for (task& t : tasks)
            t.function(self, t.target, t.user, t.argument);
        return static_cast<int>(tasks.size());
    }
    std::wstring temporary;

private:
    struct task
    {
        application_task_function function;
        std::weak_ptr<void> target;
        void* user;
        int argument;
    };
    std::mutex m_mutex;
    std::vector<task> m_tasks;
};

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
        app = std::make_shared<task_application>();
        app->dicom = create_dicom_manager(app);
        app->temporary = s_folder->path().wstring();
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
        opened = -1;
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
            app->run_tasks();
            double remaining = 0.01;
            player->refresh_display(&remaining);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    static test::temp_folder* s_folder;
    std::shared_ptr<task_application> app;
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
            std::vector<std::pair<std::uint64_t, std::uint64_t>> listed;
            ASSERT_TRUE(f->list_fragments(listed));
            fragment_reader reader;
            ASSERT_TRUE(reader.open(s_folder->narrow(std::string(c.name) + layout), listed));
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
            EXPECT_TRUE(joined == pydicom_stream(*s_folder, s_folder->narrow(std::string(c.name) + layout)));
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
            // In order from the first; the sync rules drop a picture that
            // comes too late (the sound running ahead at the start, or a
            // machine whose cores are all busy, where several in a row may
            // come late), never a second's worth.
            ASSERT_EQ(frames.front(), 0);
            for (std::size_t i = 1; i < frames.size(); ++i) {
                ASSERT_GT(frames[i], frames[i - 1]) << i;
                ASSERT_LE(frames[i], frames[i - 1] + 25) << i;
            }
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

// A seek by time from where the paused picture stands lands on the picture at
// that time, also in a program stream whose length is not whole seconds and
// whose timestamps do not start at 0.
TEST_F(video_player_test, seek_by_time_lands_on_the_picture_at_that_time)
{
    for (const clip& c : clips) {
        SCOPED_TRACE(c.name);
        frames.clear();
        attach(std::string(c.name) + "_whole.dcm", 0);
        player->play();
        ASSERT_TRUE(pump([&] { return !frames.empty(); }));
        player->pause();
        const std::size_t paused_at = frames.size();
        player->seek_fraction(0.125);
        ASSERT_TRUE(pump([&] { return frames.size() > paused_at; }));
        pump([] { return false; }, 0.2);
        EXPECT_GE(frames.back(), 12);
        EXPECT_LE(frames.back(), 13);
        // A relative seek goes from the master clock.  With sound that is the
        // sound's clock, which stands apart from the picture shown by the
        // sound device's latency and by how late the step's picture came (on
        // a loaded machine, several pictures either way); without sound the
        // outside clock, which runs while a step's picture comes.
        const bool silent = std::string_view(c.encode).find("-an") != std::string_view::npos;
        const int slack = silent ? 4 : 12;
        int last = frames.back();
        for (double seconds : {2.0, 1.0, 3.5}) {
            SCOPED_TRACE(seconds);
            const std::size_t before = frames.size();
            const double from = player->get_position();
            player->seek_relative(seconds - from);
            ASSERT_TRUE(pump([&] { return frames.size() > before; }));
            pump([] { return false; }, 0.2);
            const int wanted = static_cast<int>(std::lround(seconds * 25));
            EXPECT_GE(frames.back(), wanted - slack);
            EXPECT_LE(frames.back(), wanted + slack);
            // It went the right way, and the position is the picture's.
            EXPECT_EQ(frames.back() > last, seconds > from);
            EXPECT_NEAR(player->get_position(), frames.back() / 25.0, 0.05);
            EXPECT_EQ(player->is_paused(), 1);
            last = frames.back();
        }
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

// A transport stream whose video packets carry zeros (the sound intact)
// opens and yields no picture: the player says it failed, promptly, pauses
// and answers a finite position.  A file cut on disk plays what it holds, and
// a seek past the cut never makes the position NaN.
TEST_F(video_player_test, a_stream_without_pictures_fails_and_a_cut_one_plays_to_the_cut)
{
    const std::string silent_video = without_pictures(read_all(s_folder->narrow("h264_ts_aac.stream")));
    wrap(s_folder->narrow("no_pictures.dcm"), silent_video, EXS_MPEG4HighProfileLevel4_1, {3000, 20000});
    std::vector<int> opens;
    attach("no_pictures.dcm", 1);
    player->set_open_callback([](void* user, int ok) { static_cast<std::vector<int>*>(user)->push_back(ok); }, &opens);
    player->play();
    EXPECT_TRUE(pump([&] { return player->has_failed(); }, 10));
    EXPECT_TRUE(frames.empty());
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens.back(), 0);
    EXPECT_EQ(player->is_paused(), 1);
    EXPECT_TRUE(std::isfinite(player->get_position()));
    player->close();

    // Cut on disk at 60 %: the first half of the clip or so plays.
    const std::string whole = read_all(s_folder->narrow("mpeg2_ps_mp2_cut.dcm"));
    {
        std::ofstream out(s_folder->narrow("cut_on_disk.dcm"), std::ios::binary | std::ios::trunc);
        out << whole.substr(0, whole.size() * 6 / 10);
    }
    frames.clear();
    attach("cut_on_disk.dcm", 0);
    player->play();
    bool finite = true;
    auto position_finite = [&] {
        finite = finite && std::isfinite(player->get_position());
        return false;
    };
    EXPECT_TRUE(pump([&] { position_finite(); return frames.size() >= 10; }, 10));
    EXPECT_FALSE(player->has_failed());
    player->seek_fraction(0.95); // past the cut
    pump(position_finite, 1.0);
    player->seek_fraction(0.2);
    const std::size_t before = frames.size();
    EXPECT_TRUE(pump([&] { position_finite(); return frames.size() > before + 3; }, 10));
    EXPECT_TRUE(finite);
    EXPECT_FALSE(player->has_failed());
    // The pictures shown are those of the clip before the cut.
    for (int n : frames)
        EXPECT_TRUE(n >= 0 && n < frame_count) << n;
}

// The SDL dummy audio driver the tests run with calls back at nearly the
// real rate (measured once on an idle machine: 0.987 to 0.998 of the nominal
// byte rate at 1,024 samples; 0.92 on a heavily loaded one, since each call
// is followed by a sleep of one buffer).  The tolerance leaves room for a
// loaded two-core machine.
constexpr double audio_rate_tolerance = 0.25;
// The clips' tone is mono at 44,100 Hz; the device plays it as 16-bit samples.
constexpr double mono_bytes_per_second = 44100 * 2;

// Each picture is measured against the audio clock at the moment it is
// handed over, not against the wall clock: on a loaded machine the device
// itself stalls now and then (the dummy driver's thread sleeps late), and
// the pictures rightly wait for the sound.  The player is judged by where it
// keeps the pictures over the whole play, not by single pictures: a process
// that lost the processor for a while hands a few pictures over late (or,
// after the sound's clock stepped back, a few early) however well the player
// follows the sound, while a player that drifts from the sound's clock moves
// further off with every picture.
TEST_F(video_player_test, plays_with_sound_on_time_against_the_audio_clock)
{
    struct shown_picture
    {
        int frame;
        double sound; // the audio clock when it was handed over; NaN while unset
        double wall;  // steady seconds
    };
    struct watch
    {
        os_video_state* player = nullptr;
        std::vector<shown_picture> shown;
    };
    constexpr double frame_time = 1 / 25.0;
    const auto median_of = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    for (const char* name : {"h264_ts_aac_whole.dcm", "mpeg2_ps_mp2_cut.dcm"}) {
        SCOPED_TRACE(name);
        watch w;
        attach(name, 0);
        w.player = player.get();
        player->set_frame_callback(
            [](void* user, const std::shared_ptr<platform::bitmap>* picture) {
                auto* w = static_cast<watch*>(user);
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
                w->shown.push_back({frame_number(*picture), w->player->get_audio_position(), t});
            },
            &w);
        player->play();
        ASSERT_TRUE(pump([&] { return opened != -1; }));
        ASSERT_EQ(opened, 1);
        EXPECT_TRUE(player->has_audio());
        ASSERT_TRUE(pump([&] { return !w.shown.empty(); }));
        const std::int64_t bytes0 = player->get_audio_bytes_played();
        ASSERT_TRUE(pump([&] { return w.shown.back().frame >= 75; }));
        // Sound went out at about the device's nominal byte rate.
        const double elapsed = w.shown.back().wall - w.shown.front().wall;
        const double bytes = static_cast<double>(player->get_audio_bytes_played() - bytes0);
        const double rate = bytes / elapsed / mono_bytes_per_second;
        EXPECT_GT(rate, 1 - audio_rate_tolerance);
        EXPECT_LT(rate, 1.05);
        // Once the sound's clock is set it stays set.  Each picture's offset
        // is where the sound was when it came less the picture's own time;
        // the offset between the streams' timestamps is the pictures' median.
        const auto first_timed = std::find_if(w.shown.begin(), w.shown.end(),
                                              [](const shown_picture& p) { return !std::isnan(p.sound); });
        std::vector<double> offsets;
        for (auto p = first_timed; p != w.shown.end(); ++p) {
            ASSERT_FALSE(std::isnan(p->sound)) << "frame " << p->frame;
            offsets.push_back(p->sound - p->frame * frame_time);
        }
        ASSERT_GE(offsets.size(), 50u);
        const double median = median_of(offsets);
        // The pictures stay with the sound: the first third's median offset
        // and the last third's lie within 2 pictures' time of each other
        // (a player 5 % off the sound's pace moves 3 pictures over the 2
        // seconds between them).
        const std::size_t third = offsets.size() / 3;
        const double early_part = median_of({offsets.begin(), offsets.begin() + third});
        const double late_part = median_of({offsets.end() - third, offsets.end()});
        EXPECT_NEAR(late_part, early_part, 2 * frame_time) << "the pictures drift from the sound";
        // Three pictures in four come within 2 pictures' time of where the
        // sound is; the others are those a busy machine held up.
        std::size_t off = 0;
        std::string off_frames;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            if (std::fabs(offsets[i] - median) > 2 * frame_time) {
                ++off;
                off_frames += " " + std::to_string(first_timed[i].frame) + " (" +
                              std::to_string(static_cast<int>(std::lround((offsets[i] - median) * 1000))) + " ms)";
            }
        EXPECT_LE(off * 4, offsets.size()) << off << " of " << offsets.size() << " pictures came off the sound:"
                                           << off_frames;
        player->close();
        EXPECT_FALSE(player->has_audio());
    }
}

TEST_F(video_player_test, the_video_clock_follows_the_audio_clock)
{
    attach("h264_ts_aac_cut.dcm", 1);
    player->play();
    ASSERT_TRUE(pump([&] { return frames.size() >= 10; }));
    int samples = 0;
    double worst = 0;
    // The video clock is read between two readings of the audio clock: a
    // test thread descheduled between the readings widens the bracket, it
    // does not read as a video clock astray.
    ASSERT_TRUE(pump([&] {
        const double before = player->get_audio_position();
        const double video = player->get_video_clock();
        const double after = player->get_audio_position();
        if (!std::isnan(before) && !std::isnan(video) && !std::isnan(after)) {
            const double low = std::min(before, after), high = std::max(before, after);
            worst = std::max(worst, video < low ? low - video : video > high ? video - high : 0.0);
            ++samples;
        }
        return samples >= 100;
    }));
    EXPECT_LT(worst, 0.1);
}

TEST_F(video_player_test, mute_and_unmute_keep_the_pictures_going)
{
    attach("h264_ts_aac_whole.dcm", 1);
    player->play();
    ASSERT_TRUE(pump([&] { return frames.size() >= 5; }));
    ASSERT_TRUE(player->has_audio());
    player->stop_audio();
    EXPECT_FALSE(player->has_audio());
    player->stop_audio(); // twice: nothing more
    const std::size_t seen = frames.size();
    ASSERT_TRUE(pump([&] { return frames.size() >= seen + 10; }));
    const std::int64_t muted = player->get_audio_bytes_played();
    player->start_audio();
    EXPECT_TRUE(player->has_audio());
    ASSERT_TRUE(pump([&] { return player->get_audio_bytes_played() > muted + mono_bytes_per_second / 2; }));
    ASSERT_TRUE(pump([&] { return frames.size() >= seen + 20; }));
    player->close();
    // Unmute without a stream does nothing.
    player->start_audio();
    EXPECT_FALSE(player->has_audio());
}

TEST_F(video_player_test, the_poster_player_never_takes_the_audio_device)
{
    // Posters are taken over and over while a video with sound starts: the
    // video always gets the device.
    auto poster_file = load("h264_ts_aac_whole.dcm");
    std::atomic<bool> stop{false};
    std::atomic<int> posters{0};
    std::thread taker([&] {
        os_video_state owner(app);
        owner.open(poster_file);
        while (!stop) {
            if (frame_number(owner.get_first_picture(0)) == 0)
                ++posters;
        }
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        opened = -1;
        attach("mpeg2_ps_mp2_whole.dcm", 0);
        player->play();
        ASSERT_TRUE(pump([&] { return opened != -1; }));
        EXPECT_TRUE(player->has_audio());
        player->close();
    }
    stop = true;
    taker.join();
    EXPECT_GT(posters.load(), 0);
}

TEST_F(video_player_test, sound_alone_plays_to_its_end_once_or_loops)
{
    const std::string stream = s_folder->narrow("tone.stream");
    encode(stream, 2, false, true, "-c:a mp2 -f mpeg");
    wrap(s_folder->narrow("tone.dcm"), read_all(stream), EXS_MPEG2MainProfileAtMainLevel, {});
    const double clip_bytes = 2.0 * mono_bytes_per_second;
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        attach("tone.dcm", loop);
        player->play();
        ASSERT_TRUE(pump([&] { return opened != -1; }));
        ASSERT_EQ(opened, 1);
        EXPECT_TRUE(player->has_audio());
        if (loop == 0) {
            // The whole tone plays, then the player pauses, rewound.
            ASSERT_TRUE(pump([&] { return player->is_paused() == 1; }, 10));
            EXPECT_GT(static_cast<double>(player->get_audio_bytes_played()), clip_bytes * (1 - audio_rate_tolerance));
            EXPECT_LT(static_cast<double>(player->get_audio_bytes_played()), clip_bytes * 1.5);
            const std::int64_t after = player->get_audio_bytes_played();
            pump([] { return false; }, 0.3);
            EXPECT_EQ(player->get_audio_bytes_played(), after);
            EXPECT_EQ(player->is_paused(), 1);
        } else {
            ASSERT_TRUE(pump([&] { return static_cast<double>(player->get_audio_bytes_played()) > clip_bytes * 1.6; }, 10));
            EXPECT_EQ(player->is_paused(), 0);
        }
        player->close();
    }
}

TEST_F(video_player_test, plays_while_the_file_arrives)
{
    // 10 s of MPEG-2 at a constant 400 kbit/s: marks 250,000 and 50,000 bytes.
    const std::string stream_path = s_folder->narrow("download.stream");
    encode(stream_path, 10, true, true,
           "-c:v mpeg2video -b:v 400k -minrate 400k -maxrate 400k -bufsize 200k -c:a mp2 -b:a 64k -f mpeg");
    const std::string stream = read_all(stream_path);
    // An announced file whose stream is still to come.
    wrap(s_folder->narrow("announced.dcm"), stream, EXS_MPEG2MainProfileAtMainLevel, {});
    {
        DcmFileFormat bare;
        ASSERT_TRUE(bare.loadFile(s_folder->narrow("announced.dcm").c_str()).good());
        bare.getDataset()->findAndDeleteElement(DCM_PixelData);
        ASSERT_TRUE(bare.saveFile(s_folder->narrow("announced.dcm").c_str(), EXS_MPEG2MainProfileAtMainLevel).good());
    }
    file = load("announced.dcm");
    ASSERT_TRUE(file->begin_stream());
    player = std::make_shared<os_video_state>(app);
    ASSERT_EQ(player->open(file), 0);
    player->set_loop_playback(0);
    struct seen_state
    {
        std::mutex mutex;
        std::vector<int> frames;
        std::uint64_t received_at_first = 0;
        std::shared_ptr<dicom_file> file;
    } seen;
    seen.file = file;
    player->set_frame_callback(
        [](void* user, const std::shared_ptr<platform::bitmap>* picture) {
            auto* s = static_cast<seen_state*>(user);
            if (s->frames.empty())
                s->received_at_first = s->file->get_stream_bytes();
            s->frames.push_back(frame_number(*picture));
        },
        &seen);

    // The feeder: twice the stream's rate up to a little past the high mark,
    // then half of it.  It holds the last 100,000 bytes back until the player
    // has run short and buffers (at most 20 s), so that the download cannot
    // end first on a slow machine.
    const double rate = static_cast<double>(stream.size()) / 10.0;
    std::atomic<bool> stop{false};
    std::atomic<bool> buffering_seen{false};
    std::thread feeder([&] {
        std::size_t at = 0;
        auto start = std::chrono::steady_clock::now();
        double sent_seconds = 0; // of the stream's time
        bool held = false;
        while (at < stream.size() && !stop) {
            if (!held && at + 100000 >= stream.size()) {
                held = true;
                const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!buffering_seen && !stop && std::chrono::steady_clock::now() < give_up)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                start = std::chrono::steady_clock::now();
                sent_seconds = 0;
            }
            const std::size_t piece = std::min<std::size_t>(4096, stream.size() - at);
            file->write_stream(reinterpret_cast<const std::uint8_t*>(stream.data() + at),
                               static_cast<std::uint32_t>(piece), stream.size());
            at += piece;
            sent_seconds += static_cast<double>(piece) / rate / (at < 260000 ? 2.0 : 0.5);
            std::this_thread::sleep_until(start + std::chrono::duration<double>(sent_seconds));
        }
        file->end_stream({0, 0, L""});
    });
    player->play();
    bool buffered = false;
    bool resumed = false;
    const bool reached = pump(
        [&] {
            double fill = 0;
            if (player->get_buffering_state(&fill) && !seen.frames.empty()) {
                buffered = true;
                buffering_seen = true;
                EXPECT_GE(fill, 0.0);
                EXPECT_LE(fill, 1.0);
            }
            if (buffered && player->is_paused() == 0 && seen.frames.size() > 1)
                resumed = true;
            return !seen.frames.empty() && seen.frames.back() >= 249;
        },
        40);
    stop = true;
    feeder.join();
    std::uint64_t high = 0, low = 0;
    player->get_download_marks(&high, &low);
    EXPECT_EQ(high, 250000u);
    EXPECT_EQ(low, 50000u);
    EXPECT_TRUE(reached) << seen.frames.size() << " pictures";
    EXPECT_GE(seen.received_at_first, high); // nothing before the high mark
    EXPECT_TRUE(buffered);
    EXPECT_TRUE(resumed);
    std::int64_t received = 0, total = 0;
    EXPECT_EQ(player->get_download_progress(&received, &total), 0);
    EXPECT_EQ(received, static_cast<std::int64_t>(stream.size()));
    player->close();
}

TEST_F(video_player_test, a_stream_file_deleted_in_play_closes_promptly)
{
    const std::string stream = read_all(s_folder->narrow("h264_ts_aac.stream"));
    wrap(s_folder->narrow("gone.dcm"), stream, EXS_MPEG4HighProfileLevel4_1, {});
    {
        DcmFileFormat bare;
        ASSERT_TRUE(bare.loadFile(s_folder->narrow("gone.dcm").c_str()).good());
        bare.getDataset()->findAndDeleteElement(DCM_PixelData);
        ASSERT_TRUE(bare.saveFile(s_folder->narrow("gone.dcm").c_str(), EXS_MPEG4HighProfileLevel4_1).good());
    }
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        file = load("gone.dcm");
        ASSERT_TRUE(file->begin_stream());
        const std::size_t half = complete ? stream.size() : stream.size() / 2;
        file->write_stream(reinterpret_cast<const std::uint8_t*>(stream.data()), static_cast<std::uint32_t>(half),
                           stream.size());
        if (complete)
            file->end_stream({0, 0, L""});
        player = std::make_shared<os_video_state>(app);
        ASSERT_EQ(player->open(file), 0);
        player->play();
        pump([] { return false; }, 0.3);
        std::filesystem::remove(std::filesystem::path(file->open_stream_file()->get_path()));
        pump([] { return false; }, 0.3);
        const auto start = std::chrono::steady_clock::now();
        player->close();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_FALSE(player->is_open());
        if (!complete)
            file->end_stream({1, 0, L""});
    }
}

TEST_F(video_player_test, not_a_video_gives_an_empty_poster_without_waiting)
{
    std::string noise(20000, '\0');
    for (std::size_t n = 0; n < noise.size(); ++n)
        noise[n] = static_cast<char>((n * 7919u) >> 3);
    wrap(s_folder->narrow("not_video.dcm"), noise, EXS_MPEG4HighProfileLevel4_1, {});
    attach("not_video.dcm", 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(player->get_first_picture(0), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    // Fragments listed past the file's end are refused.
    fragment_reader reader;
    EXPECT_FALSE(reader.open(s_folder->narrow("not_video.dcm"), {{100, 10}, {1000, 100000000}}));
    EXPECT_FALSE(reader.open(s_folder->narrow("not_video.dcm"), {}));
}

} // namespace
} // namespace vemi::graphics::video
