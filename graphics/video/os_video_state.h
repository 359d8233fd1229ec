#pragma once

#include "graphics/mpeg_decoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vemi {
class application;
}

namespace vemi::graphics::video {

class demux_session;

// The MPEG player: one reader thread demuxes the stream in place from the
// DICOM file and decodes its video into BGR24 pictures (at most 3 waiting);
// refresh_display, on the caller's thread, hands each picture over when it is
// due.  Every shared flag is atomic or guarded by m_lock.  The destructor
// closes the player (joins the reader).
class os_video_state final : public mpeg_decoder
{
public:
    explicit os_video_state(std::shared_ptr<application> app);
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
    bool is_open() override;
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
    bool has_audio() override { return false; }
    void stop_audio() override {}
    void start_audio() override {}

    // The number of pictures decoded and waiting for display (tests).
    int get_queued_pictures();

private:
    struct picture
    {
        std::shared_ptr<platform::bitmap> bitmap;
        double pts = 0;
        int serial = 0;
    };

    bool locate(std::string& path, std::uint64_t& first, std::uint64_t& end);
    void reader_main();
    // Queues a seek unless one is pending; `bytes` for a target in bytes.
    void request_seek(std::int64_t target, bool bytes);
    void switch_pause_state();
    // Waits until the picture queue has room; false when the reader must
    // leave the decode (abort or seek).
    bool push_picture(picture p);

    std::shared_ptr<application> m_application;
    std::weak_ptr<dicom_file> m_file;
    std::wstring m_path;

    std::thread m_reader;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_paused{0};
    std::atomic<int> m_step{0};
    std::atomic<int> m_loop{0};
    std::atomic<int> m_force_refresh{0};
    std::atomic<bool> m_container_open{false};
    std::atomic<double> m_duration{0};   // microseconds, <= 0 when unknown
    std::atomic<double> m_start_time{0}; // seconds
    std::atomic<std::int64_t> m_stream_size{0};

    std::mutex m_lock; // guards what follows
    std::condition_variable m_wakeup;
    bool m_seek_pending = false;
    bool m_seek_bytes = false;
    std::int64_t m_seek_target = 0;
    std::int64_t m_last_seek_target = 0;
    int m_serial = 0;
    std::deque<picture> m_queue;
    std::shared_ptr<platform::bitmap> m_shown;
    int m_shown_serial = -1;
    double m_shown_pts = 0;
    double m_frame_duration = 0.04;
    bool m_timer_set = false;
    double m_frame_timer = 0;
    double m_pause_started = 0;

    frame_callback m_frame_callback = nullptr;
    void* m_frame_user = nullptr;
    state_callback m_state_callback = nullptr;
    void* m_state_user = nullptr;
    open_callback m_open_callback = nullptr;
    void* m_open_user = nullptr;
};

// Sets the graphic manager's video player factory to make os_video_state.
void register_video_decoder();

} // namespace vemi::graphics::video
