#pragma once

#include "graphics/mpeg_decoder.h"
#include "graphics/video/audio_device.h"
#include "graphics/video/fragment_reader.h"
#include "graphics/video/media_frame_queue.h"
#include "graphics/video/media_packet_queue.h"
#include "graphics/video/picture_converter.h"
#include "graphics/video/playback_clock.h"
#include "graphics/video/reader_wakeup.h"
#include "graphics/video/stream_decoding_state.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVIOContext;
struct AVFrame;
struct SwrContext;

namespace vemi {
class application;
class file;
namespace core {
class event;
}
} // namespace vemi

namespace vemi::graphics::video {

// The MPEG player.  Its threads: the reader demultiplexes the stream, read in
// place from the DICOM file (or from the stream file of a file still being
// received), into one packet queue a stream; a decoder thread a stream turns
// packets into frames (at most 3 pictures, converted once to BGR24, and 9
// sound frames); the audio device's callback plays the sound and drives the
// audio clock, which is the master clock while sound plays (else the external
// clock); refresh_display, on the caller's thread, hands each picture over
// when it is due against the master clock.  The buffer monitor pauses and
// resumes a player whose download lags, through tasks on the GUI thread.
// Every flag shared between threads is atomic; clocks and queues have their
// own locks.  The destructor closes the player (joins every thread).
class os_video_state final : public mpeg_decoder, public std::enable_shared_from_this<os_video_state>
{
public:
    // A `poster` player (the one get_first_picture runs) never opens the
    // audio device.
    explicit os_video_state(std::shared_ptr<application> app, bool poster = false);
    ~os_video_state() override;

    int open(const std::shared_ptr<dicom_file>& file) override;
    void close() override;
    std::wstring get_file_path() override;
    void play() override;
    void pause() override;
    void step_frame() override;
    void flip_pause() override;
    void refresh() override { m_force_refresh = 1; }
    void set_loop_playback(int loop) override { m_loop = loop; }
    void seek_fraction(double fraction) override;
    void seek_relative(double seconds) override;
    void set_frame_callback(frame_callback callback, void* user) override;
    void set_state_callback(state_callback callback, void* user) override;
    void set_open_callback(open_callback callback, void* user) override;
    void refresh_display(double* remaining) override;
    std::shared_ptr<platform::bitmap> get_first_picture(int ignored) override;
    void nothing_17(int) override {}
    void nothing_18(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t) override
    {
    }
    double get_value_19() override { return -1.0; }
    double get_value_20() override { return -1.0; }
    int get_value_21() override { return -1; }
    void nothing_22() override {}
    void get_values_23(int* a, double* b, double* c, double* d, int* e) override;
    bool is_open() override { return m_running; }
    int is_paused() override;
    int get_buffering_state(double* fill) override;
    int get_force_refresh() override { return m_force_refresh; }
    int get_loop_playback() override { return m_loop; }
    double get_position() override;
    double get_duration() override;
    int get_download_progress(std::int64_t* received, std::int64_t* total) override;
    int get_video_bit_rate() override;
    void nothing_33(int) override {}
    int get_value_34() override { return -1; }
    void nothing_35(int) override {}
    int get_value_36() override { return 0; }
    bool has_audio() override;
    void stop_audio() override;
    void start_audio() override;
    bool has_failed() override { return m_failed; }

    // For tests and benchmarks: pictures decoded and waiting for display,
    // the audio and video clocks (NaN while unset), the bytes of decoded sound handed
    // to the device, and the download marks.
    int get_queued_pictures();
    double get_audio_position();
    double get_video_clock();
    std::int64_t get_audio_bytes_played() const { return m_audio_bytes_played; }
    void get_download_marks(std::uint64_t* high, std::uint64_t* low);

private:
    // ---- input (os_video_state_input.cpp) ----
    static int read_in_place(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek_in_place(void* opaque, std::int64_t position, int whence);
    static int interrupt_requested(void* opaque);
    int probe_stream_file_bit_rate();
    // Received and expected bytes of the stream file and whether it is
    // complete (true when the DICOM file is gone).
    bool stream_state(std::uint64_t* received, std::uint64_t* total);
    void buffer_monitor_main();
    void post_buffering(bool started);
    // Buffering off and the fill full; resumes playback when it was on.
    void end_buffering();

    // ---- reader (os_video_state_reader.cpp) ----
    void start_reader();
    void reader_main();
    bool open_input();
    void reader_loop();
    void reader_end(bool opened);
    bool at_end_of_media();
    void request_seek(std::int64_t target, std::int64_t span, bool bytes);
    void do_seek();
    // Seeks the container (by time: a place at or before `target` first)
    // and flushes the open streams' queues; false when the seek failed.  By
    // time, pictures and sound from before `wanted` seconds are then skipped
    // and the first picture is checked (`backoff`: earlier tries so far).
    bool seek_and_flush(std::int64_t target, std::int64_t minimum, std::int64_t maximum, bool bytes, double wanted,
                        int backoff);
    // A decoded picture of a seek's serial: false when it is to be dropped
    // (before the target, or landed past it and sought again earlier).
    bool keep_after_seek(double pts);
    bool queues_full();

    // ---- decoders and output (os_video_state_decode.cpp) ----
    int attach_stream(int index);
    void detach_stream(int index);
    void video_decoding_main();
    void audio_decoding_main();
    int next_video_frame(AVFrame* frame);
    int convert_picture_into_slot(AVFrame* frame, double pts, double duration, std::int64_t position, int serial);
    void deliver_current_picture();
    // The caller holds m_pause_lock.
    void switch_pause_state();
    // A step when paused and a video stream is open (after a seek).
    void step_if_paused();
    double master_clock_value();
    bool audio_is_master();
    double duration_between(const media_frame_slot& a, const media_frame_slot& b) const;

    // ---- audio (os_video_state_audio.cpp) ----
    int open_audio(std::uint64_t layout, int channels, int rate);
    static void audio_fill_callback(void* opaque, std::uint8_t* stream, int length);
    int next_audio_chunk();
    int open_audio_stream(int index); // the audio part of attach_stream and start_audio
    void close_audio_stream();        // the audio part of detach_stream and stop_audio

    void reset_state();
    // Marks the player failed (once): pauses it and calls the open callback
    // with 0.
    void fail();
    // The reader's check that the stream yields something (a picture, or a
    // sound frame when it has no video stream): false (and the player
    // failed) when nothing was decoded by the end of the media or within the
    // bounded time since the input opened.
    bool yielded_nothing() const;
    bool yields_frames(bool at_end);

    std::shared_ptr<application> m_application;
    const bool m_poster;
    std::mutex m_lock; // the path, the file references and the callbacks
    std::weak_ptr<dicom_file> m_file;
    std::wstring m_path;
    std::shared_ptr<file> m_stream_file;
    std::vector<fragment_reader::fragment> m_fragments;
    fragment_reader m_in_place; // the reader thread's
    std::atomic<std::int64_t> m_read_position{0};   // the input's, in the stream
    std::atomic<std::int64_t> m_demux_position{-1}; // of the last packet demultiplexed
    std::atomic<bool> m_failed{false};
    std::atomic<std::int64_t> m_pictures_decoded{0}; // since the input opened
    std::atomic<std::int64_t> m_sounds_decoded{0};   // sound frames since the input opened
    double m_opened_at = 0;                         // the reader's: steady seconds the input opened
    std::atomic<double> m_last_position{0};         // the last finite position answered

    std::thread m_reader;
    std::thread m_monitor;
    std::thread m_video_thread;
    std::thread m_audio_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_monitor_stop{false};
    std::atomic<int> m_force_refresh{0};
    // Every change of the pause state and of step mode is made under
    // m_pause_lock (recursive: the state callback may step or pause): the
    // reader steps after a seek and pauses at the end, the display step ends
    // a step, and the caller plays, pauses and steps, on three threads.
    std::recursive_mutex m_pause_lock;
    std::atomic<int> m_paused{0};
    std::atomic<int> m_step{0};
    std::atomic<int> m_loop{0};
    std::atomic<bool> m_attached_request{false};
    std::atomic<bool> m_seek_request{false};
    std::atomic<bool> m_seek_bytes{false};
    std::atomic<std::int64_t> m_seek_target{0};
    std::atomic<std::int64_t> m_seek_span{0};
    std::atomic<int> m_read_pause_result{0};
    // A seek by time lands on the picture at its target: the demuxer may land
    // past it (then the reader seeks again up to 4 s earlier, and nothing of
    // the landing's serials is kept: its pictures would show a place past the
    // target until the new seek flushes them) or before it (then what comes
    // before is skipped).
    std::atomic<double> m_frame_duration{0.04};
    std::atomic<double> m_seek_wanted{0};
    std::atomic<double> m_skip_before{0};
    std::atomic<int> m_skip_video_serial{-1};
    std::atomic<int> m_skip_audio_serial{-1};
    std::atomic<bool> m_landing_check{false};
    std::atomic<int> m_abandoned_video_serial{-1};
    std::atomic<int> m_abandoned_audio_serial{-1};
    std::atomic<int> m_landing_backoff{0};
    std::atomic<bool> m_reseek_request{false};
    std::atomic<bool> m_container_open{false};
    std::atomic<bool> m_live{false};
    std::atomic<double> m_duration_us{0};   // <= 0 when unknown
    std::atomic<double> m_start_seconds{0}; // 0 when unknown
    std::atomic<std::int64_t> m_input_size{0};
    AVFormatContext* m_container = nullptr; // the reader's; streams attach under m_stream_lock
    AVIOContext* m_io = nullptr;            // the reader's custom input

    playback_clock m_audio_clock;
    playback_clock m_video_clock;
    playback_clock m_external_clock;

    media_packet_queue m_video_packets;
    media_packet_queue m_audio_packets;
    media_frame_queue m_pictures;
    media_frame_queue m_samples;
    stream_decoding_state m_video_decoder;
    stream_decoding_state m_audio_decoder;
    reader_wakeup m_wakeup;

    std::recursive_mutex m_stream_lock; // attach, detach, stop_audio, start_audio
    std::atomic<int> m_video_index{-1};
    std::atomic<int> m_audio_index{-1};
    int m_last_audio_index = -1;
    AVCodecContext* m_video_codec = nullptr;
    AVCodecContext* m_audio_codec = nullptr;
    std::atomic<bool> m_video_attached_picture{false};

    // Audio output (the device's callback thread once the device plays).
    int m_device_buffer_bytes = 0;
    audio_format_desc m_audio_source;
    audio_format_desc m_audio_target;
    SwrContext* m_resampler = nullptr;
    const std::uint8_t* m_chunk = nullptr;
    int m_chunk_size = 0;
    int m_chunk_index = 0;
    std::uint8_t* m_resample_buffer = nullptr;
    unsigned m_resample_buffer_size = 0;
    double m_audio_clock_time = 0; // end of the current chunk; NaN when unset
    int m_audio_clock_serial = -1;
    std::atomic<std::int64_t> m_audio_bytes_played{0};
    std::uint8_t m_silence[512] = {};

    // Video output.
    std::atomic<double> m_frame_timer{0}; // system time the current picture was due
    std::atomic<double> m_max_frame_duration{10.0};
    picture_converter m_converter; // the video decoder's
    std::atomic<bool> m_no_video_display{false};
    double m_last_display = 0;

    std::recursive_mutex m_buffering_lock;
    int m_buffering = 0;
    double m_fill = 1.0;
    std::atomic<std::uint64_t> m_high_mark{0};
    std::atomic<std::uint64_t> m_low_mark{0};
    std::shared_ptr<std::weak_ptr<os_video_state>> m_task_target; // what buffering tasks reach the player by

    frame_callback m_frame_callback = nullptr;
    void* m_frame_user = nullptr;
    state_callback m_state_callback = nullptr;
    void* m_state_user = nullptr;
    open_callback m_open_callback = nullptr;
    void* m_open_user = nullptr;

    std::shared_ptr<core::event> m_completion;
    std::recursive_mutex m_first_picture_lock;
    std::shared_ptr<platform::bitmap> m_first_picture;
};

// Sets the graphic manager's video player factory to make os_video_state.
void register_video_decoder();

} // namespace vemi::graphics::video
