// The player's parts on their own: packet and frame queues, clocks, the
// synchronisation rules, the external clock's speed and the audio device's
// retries against a device that refuses.

#include "graphics/video/audio_device.h"
#include "graphics/video/media_frame_queue.h"
#include "graphics/video/media_packet_queue.h"
#include "graphics/video/playback_clock.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vemi::graphics::video {
namespace {

// Returns a packet with a payload of size bytes and the given stream index, owned by the caller,
// who frees it with av_packet_free; a failed payload allocation throws.
AVPacket* packet_of(int size, int stream)
{
    AVPacket* p = av_packet_alloc();
    if (av_new_packet(p, size) < 0)
        throw std::bad_alloc();
    p->stream_index = stream;
    return p;
}

TEST(media_packet_queue_test, serials_rise_with_every_flush_marker_and_stamp_the_packets)
{
    media_packet_queue queue;
    AVPacket* p = packet_of(100, 0);
    // Until start the queue is aborted, so put returns -1 and nothing is counted.
    EXPECT_TRUE(queue.aborted()); // a new queue refuses
    EXPECT_EQ(queue.put(p), -1);
    EXPECT_EQ(queue.packet_count(), 0);

    queue.start(); // the flush marker: serial 1
    EXPECT_EQ(queue.serial(), 1);
    ASSERT_EQ(queue.put(p), 0);
    // An end marker is an empty packet for the given stream, read back below as size 0, stream 3.
    ASSERT_EQ(queue.put_end_marker(3), 0);
    EXPECT_EQ(queue.put_flush(), 0); // a seek: serial 2
    ASSERT_EQ(queue.put(p), 0);
    EXPECT_EQ(queue.serial(), 2);
    // Five entries: the flush marker from start, a packet, the end marker, the seek's flush marker
    // and a packet; the same p is put twice and stays the test's to free.
    EXPECT_EQ(queue.packet_count(), 5);
    // The two payloads total 200 bytes, so more than 200 means each entry counts something besides
    // its payload.
    EXPECT_GT(queue.byte_size(), 200);

    struct expected
    {
        int serial;
        bool flush;
        int size;
        int stream;
    };
    const expected rows[] = {{1, true, 0, -1}, {1, false, 100, 0}, {1, false, 0, 3}, {2, true, 0, -1},
                             {2, false, 100, 0}};
    AVPacket* out = av_packet_alloc();
    for (const expected& e : rows) {
        int serial = -1;
        bool flush = false;
        // take returns 1 per entry in put order, with the serial the entry was stamped with and
        // whether it is a flush marker; size and stream are checked only for packets.
        ASSERT_EQ(queue.take(out, &serial, &flush), 1);
        EXPECT_EQ(serial, e.serial);
        EXPECT_EQ(flush, e.flush);
        if (!flush) {
            EXPECT_EQ(out->size, e.size);
            EXPECT_EQ(out->stream_index, e.stream);
        }
        av_packet_unref(out);
    }
    // Taking every entry brings the byte count back to 0.
    EXPECT_EQ(queue.byte_size(), 0);

    // A taker waiting on an empty queue is released by abort.
    auto waiting = std::async(std::launch::async, [&] { return queue.take(out, nullptr, nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.abort();
    EXPECT_EQ(waiting.get(), -1);
    // After abort, put refuses again, as it does on a new queue.
    EXPECT_EQ(queue.put(p), -1);

    // Flush drops; reset empties and restarts the serials.
    queue.start();
    queue.put(p);
    queue.flush();
    EXPECT_EQ(queue.packet_count(), 0);
    queue.reset();
    EXPECT_EQ(queue.serial(), 0);
    EXPECT_TRUE(queue.aborted());
    av_packet_free(&out);
    av_packet_free(&p);
}

TEST(media_frame_queue_test, keeps_the_shown_frame_and_holds_at_most_its_capacity)
{
    for (int capacity : {3, 9}) {
        SCOPED_TRACE(capacity);
        media_packet_queue packets;
        packets.start();
        media_frame_queue frames;
        // The frame queue is tied to the started packet queue, whose abort later ends the frame
        // queue's waits.
        ASSERT_EQ(frames.init(&packets, capacity, true), 0);
        for (int n = 0; n < capacity; ++n) {
            media_frame_slot* slot = frames.wait_writable();
            ASSERT_NE(slot, nullptr);
            slot->pts = n;
            frames.push();
        }
        EXPECT_EQ(frames.remaining(), capacity);
        // Full: a writer waits until a frame is let go.
        auto writer = std::async(std::launch::async, [&] { return frames.wait_writable() != nullptr; });
        // wait_writable blocks while all capacity slots hold frames; no answer within 30 ms counts
        // as blocked.
        EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
        // The first advance only marks the frame shown: it stays as the last.
        EXPECT_EQ(frames.current().pts, 0);
        frames.advance();
        EXPECT_TRUE(frames.shown());
        // remaining leaves out the frame marked shown, so capacity 3 gives 2.
        EXPECT_EQ(frames.remaining(), capacity - 1);
        EXPECT_EQ(frames.last_shown().pts, 0);
        EXPECT_EQ(frames.current().pts, 1);
        // Still blocked: frame 0 keeps its slot as the last shown frame.
        EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
        frames.advance(); // now frame 0 goes
        // Removing frame 0 frees a slot, so the writer's wait returns one; that slot is never
        // pushed.
        EXPECT_TRUE(writer.get());
        EXPECT_EQ(frames.last_shown().pts, 1);
        EXPECT_EQ(frames.current().pts, 2);
        // A forced redraw makes the kept frame current again.
        frames.clear_shown();
        EXPECT_EQ(frames.current().pts, 1);
        // After two advances, frames 1 to capacity - 1 remain, and with none marked shown all of
        // them count: 2 for capacity 3.
        EXPECT_EQ(frames.remaining(), capacity - 1);
        // An aborted packet queue ends the waits.
        packets.abort();
        // wake rouses the waiters so they see the abort; both waits then return nullptr instead of
        // blocking.
        frames.wake();
        EXPECT_EQ(frames.wait_writable(), nullptr);
        EXPECT_EQ(frames.wait_readable(), nullptr);
    }
}

TEST(playback_clock_test, answers_nan_while_its_serial_is_stale_and_runs_at_its_speed)
{
    std::atomic<int> queue_serial{1};
    playback_clock clock;
    clock.init(&queue_serial);
    EXPECT_TRUE(std::isnan(clock.get()));
    // set_at takes a pts, its serial and the time it was read; at speed 1 the clock reads 5 at
    // time 100 and 5 + (102 - 100) = 7 at 102.
    clock.set_at(5.0, 1, 100.0);
    EXPECT_DOUBLE_EQ(clock.get_at(100.0), 5.0);
    EXPECT_DOUBLE_EQ(clock.get_at(102.0), 7.0);
    queue_serial = 2; // a seek
    // The clock's serial 1 no longer matches the queue's 2, so it reads NaN until it is set with
    // serial 2.
    EXPECT_TRUE(std::isnan(clock.get_at(102.0)));
    clock.set_at(9.0, 2, 102.0);
    EXPECT_DOUBLE_EQ(clock.get_at(103.0), 10.0);
    clock.set_paused(true);
    // Paused, it reads the pts last set, 9, even at time 200, instead of running on.
    EXPECT_DOUBLE_EQ(clock.get_at(200.0), 9.0);

    // Speed: 0.9 s of media a second.
    playback_clock external;
    external.init(nullptr);
    EXPECT_TRUE(std::isnan(external.get()));
    external.set(1.0, 0);
    external.set_speed(0.9);
    const double before = external.get();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double after = external.get();
    EXPECT_GT(after, before);
    EXPECT_DOUBLE_EQ(external.speed(), 0.9);

    // Follow: only an unset clock or one more than 10 s away takes the other's time.
    playback_clock leader;
    leader.init(nullptr);
    leader.set(50.0, 0);
    playback_clock follower;
    follower.init(nullptr);
    follower.follow(leader);
    // Unset, the follower takes the leader's 50.
    EXPECT_NEAR(follower.get(), 50.0, 0.5);
    follower.set(45.0, 0);
    follower.follow(leader);
    // 45 is 5 s from 50, within 10 s, so the follower keeps 45.
    EXPECT_NEAR(follower.get(), 45.0, 0.5);
    follower.set(30.0, 0);
    follower.follow(leader);
    // 30 is 20 s away, so the follower takes 50.
    EXPECT_NEAR(follower.get(), 50.0, 0.5);
}

TEST(sync_rules_test, frame_delay_for_sync)
{
    const double nan = std::nan("");
    struct row
    {
        double delay, video, master, expected;
    };
    // The threshold is 0.04 for a 0.04 delay and 0.1 for a 0.2 delay. Being 0.05 behind is past
    // 0.04, so 0.04 - 0.05 is raised to 0. Being 0.15 behind with a 0.2 delay gives 0.2 - 0.15 =
    // 0.05. Being 0.15 ahead with a delay longer than 0.1 adds the gap: 0.35. A 20 s gap, beyond
    // the 10.0 passed last, returns the delay unchanged.
    const row rows[] = {
        {0.04, 10.00, 10.00, 0.04},   // in step
        {0.04, 10.00, 10.03, 0.04},   // within the 0.04 threshold
        {0.04, 10.00, 10.05, 0.00},   // video behind: shown at once
        {0.20, 10.00, 10.15, 0.05},   // behind by more than the 0.1 threshold
        {0.04, 10.05, 10.00, 0.08},   // video ahead: doubled
        {0.20, 10.15, 10.00, 0.35},   // ahead with a long picture: lengthened by the gap
        {0.04, nan, 10.00, 0.04},     // a clock unset
        {0.04, 10.00, nan, 0.04},
        {0.04, 30.00, 10.00, 0.04},   // too far apart (a jump): left alone
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.delay);
        SCOPED_TRACE(r.video - r.master);
        EXPECT_NEAR(frame_delay_for_sync(r.delay, r.video, r.master, 10.0), r.expected, 1e-9);
    }
}

TEST(sync_rules_test, external_speed_stays_between_0_900_and_1_010)
{
    struct row
    {
        double speed;
        int video, audio;
        double expected;
    };
    // A video or audio value of 2 or less lowers the speed by 0.001. Values of 11 or more, where
    // -1 stands aside, raise it by 0.001. Anything else steps 0.001 toward 1.0. The result stays
    // within 0.900 and 1.010, so 0.900 holds with video 0 and 1.010 holds with 30.
    const row rows[] = {
        {1.000, 2, 20, 0.999},  {1.000, 20, 1, 0.999},  {0.900, 0, -1, 0.900}, {1.000, 11, 11, 1.001},
        {1.010, 30, -1, 1.010}, {1.000, -1, 11, 1.001}, {0.950, 5, 20, 0.951}, {1.005, 5, 20, 1.004},
        {1.000, 5, 5, 1.000},
    };
    for (const row& r : rows)
        EXPECT_NEAR(next_external_speed(r.speed, r.video, r.audio), r.expected, 1e-9) << r.speed << " " << r.video;
    // Long runs never leave the range and come back to 1.0 in 0.001 steps.
    double speed = 1.0;
    for (int n = 0; n < 500; ++n) {
        speed = next_external_speed(speed, 1, 1);
        ASSERT_GE(speed, 0.900 - 1e-9);
    }
    // From 1.0, 100 steps of 0.001 reach 0.900; the other 400 stay there.
    EXPECT_NEAR(speed, 0.900, 1e-9);
    for (int n = 0; n < 500; ++n) {
        speed = next_external_speed(speed, 50, 50);
        ASSERT_LE(speed, 1.010 + 1e-9);
    }
    // Going from 0.900 to 1.010 takes 110 steps, so 500 end at the upper limit.
    EXPECT_NEAR(speed, 1.010, 1e-9);
    const double next = next_external_speed(speed, 5, 5);
    // Values of 5 are neither low nor high, so the speed steps back toward 1.0.
    EXPECT_NEAR(next, 1.009, 1e-9);
}

// The codec library's log, captured.
std::mutex log_mutex;
std::vector<std::pair<int, std::string>> log_lines;

// Formats each library log line into 512 bytes, truncating longer ones, and appends it with its
// level under log_mutex, which the test also holds while reading log_lines.
void capture_log(void*, int level, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard guard(log_mutex);
    log_lines.emplace_back(level, text);
}

TEST(audio_device_test, retries_fewer_channels_then_lower_rates_against_a_refusing_device)
{
    av_log_set_callback(&capture_log);
    struct row
    {
        int channels, rate;
        std::vector<std::pair<int, int>> tries; // channels, rate
    };
    // Each channel count leads to a fixed next one (6 to 4, 5 to 6, 4 to 2, 2 to 1) until 1 has
    // been tried. Then the rate drops to the next lower of 96000, 48000 and 44100, and the asked
    // count starts again. 22050 has no lower rate, so its row ends after two tries.
    const row rows[] = {
        {6, 48000, {{6, 48000}, {4, 48000}, {2, 48000}, {1, 48000}, {6, 44100}, {4, 44100}, {2, 44100}, {1, 44100}}},
        {2, 22050, {{2, 22050}, {1, 22050}}},
        {5, 96000, {{5, 96000}, {6, 96000}, {4, 96000}, {2, 96000}, {1, 96000}, {5, 48000}, {6, 48000},
                    {4, 48000}, {2, 48000}, {1, 48000}, {5, 44100}, {6, 44100}, {4, 44100}, {2, 44100},
                    {1, 44100}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.channels);
        log_lines.clear();
        std::vector<std::pair<int, int>> tries;
        audio_format_desc out;
        const int result = open_audio_device(
            0, r.channels, r.rate, &out,
            [&](const audio_device_spec& wanted, audio_device_spec*, std::string* error) {
                // Every try asks for 1024 samples in the device's own sample format.
                EXPECT_EQ(wanted.samples, 1024);
                EXPECT_EQ(wanted.format, device_sample_format());
                tries.emplace_back(wanted.channels, wanted.rate);
                *error = "refused";
                // Returning -1 with an error text refuses the try, and the text ends that try's
                // warning.
                return -1;
            });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(tries, r.tries);
        std::lock_guard guard(log_mutex);
        // One warning per refused try, then one error once nothing is left: 9 lines for the 8
        // tries of the first row.
        ASSERT_EQ(log_lines.size(), r.tries.size() + 1);
        for (std::size_t n = 0; n < r.tries.size(); ++n) {
            EXPECT_EQ(log_lines[n].first, AV_LOG_WARNING);
            EXPECT_EQ(log_lines[n].second, "SDL_OpenAudio (" + std::to_string(r.tries[n].first) + " channels, " +
                                               std::to_string(r.tries[n].second) + " Hz): refused\n");
        }
        EXPECT_EQ(log_lines.back().first, AV_LOG_ERROR);
        EXPECT_EQ(log_lines.back().second, "No more combinations to try, audio open failed\n");
    }

    // A device that takes the third try, in fewer channels than asked.
    log_lines.clear();
    int calls = 0;
    audio_format_desc out;
    const int bytes = open_audio_device(0, 6, 48000, &out,
                                        [&](const audio_device_spec& wanted, audio_device_spec* granted, std::string*) {
                                            // Refuses (6, 48000) and (4, 48000), then grants the
                                            // third try, (2, 48000), as asked.
                                            if (++calls < 3)
                                                return -1;
                                            *granted = wanted;
                                            granted->buffer_bytes = wanted.samples * wanted.channels * 2;
                                            return 0;
                                        });
    // The result is the granted buffer size, 1024 samples x 2 channels x 2 bytes = 4096. out holds
    // 2 x 2 = 4 bytes a frame and 48000 x 4 = 192000 bytes a second.
    EXPECT_EQ(bytes, 1024 * 2 * 2);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 48000);
    EXPECT_EQ(out.frame_size, 4);
    EXPECT_EQ(out.bytes_per_second, 192000);
    // Formats the device must not grant, and nonsense asked.
    struct refusal
    {
        int channels, rate;
        std::uint16_t granted_format;
        const char* text;
    };
    // A zero rate or channel count fails with its own error. A grant in a format other than
    // device_sample_format also fails, though the callback returns 0.
    const refusal refusals[] = {
        {2, 0, device_sample_format(), "Invalid sample rate or channel count!\n"},
        {0, 44100, device_sample_format(), "Invalid sample rate or channel count!\n"},
        {2, 44100, 0x8120, "SDL advised audio format 33056 is not supported!\n"},
    };
    for (const refusal& r : refusals) {
        log_lines.clear();
        EXPECT_EQ(open_audio_device(0, r.channels, r.rate, &out,
                                    [&](const audio_device_spec& wanted, audio_device_spec* granted, std::string*) {
                                        *granted = wanted;
                                        granted->format = r.granted_format;
                                        return 0;
                                    }),
                  -1);
        std::lock_guard guard(log_mutex);
        ASSERT_FALSE(log_lines.empty());
        EXPECT_EQ(log_lines.back().second, r.text);
    }
    // Restores the library's default log callback so later tests do not write into log_lines.
    av_log_set_callback(&av_log_default_callback);
}

} // namespace
} // namespace vemi::graphics::video
