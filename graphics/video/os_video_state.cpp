// The player's interface: opening and closing, the controls, the seeks, the
// getters and the still picture.  The reader, the input, the decoders and the
// sound are in the other os_video_state_*.cpp files.

#include "graphics/video/os_video_state.h"

#include "core/runtime/event.h"
#include "core/runtime/file.h"
#include "dicom/data/dicom_file.h"
#include "platform/bitmap.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cmath>
#include <limits>
#include <system_error>

namespace vemi::graphics::video {

namespace {
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
// Slot counts for the picture and sound frame queues, both below media_frame_queue::max_slots
// (16).
constexpr int picture_capacity = 3;
constexpr int sample_capacity = 9;
// How long get_first_picture waits, in milliseconds, for the poster player's completion event.
constexpr unsigned first_picture_wait_ms = 3000;
} // namespace

os_video_state::os_video_state(std::shared_ptr<application> app, bool poster)
    : m_application(std::move(app)), m_poster(poster)
{
    // NaN marks the chunk end as unknown, the same state reset_state leaves.
    m_audio_clock_time = nan_value;
}

os_video_state::~os_video_state()
{
    // close stops and joins the reader first; only then are the frames held by the two frame
    // queues freed.
    close();
    m_pictures.destroy();
    m_samples.destroy();
}

// Returns 1 for a null file, a player already open or a file without a path, and 0 after storing
// the path and a weak reference; nothing is read until play.
int os_video_state::open(const std::shared_ptr<dicom_file>& file)
{
    if (!file)
        return 1;
    std::lock_guard guard(m_lock);
    if (!m_path.empty())
        return 1;
    std::wstring path = file->get_path();
    if (path.empty())
        return 1;
    m_path = std::move(path);
    m_file = file;
    return 0;
}

// Returns at once when neither a path nor a stream file is set. Otherwise m_abort and the wakeup
// make the reader leave; it is joined before the references are dropped and every field returns to
// its starting value.
void os_video_state::close()
{
    {
        std::lock_guard guard(m_lock);
        if (m_path.empty() && !m_stream_file)
            return;
    }
    m_abort = true;
    m_wakeup.signal();
    if (m_reader.joinable())
        m_reader.join();
    {
        std::lock_guard guard(m_lock);
        m_path.clear();
        m_file.reset();
        m_stream_file.reset();
    }
    reset_state();
}

// Returns the player to the state of a new one: the packet queues come back empty, aborted and at
// serial 0, and the clocks are bound again to those serials.
void os_video_state::reset_state()
{
    m_running = false;
    m_abort = false;
    m_monitor_stop = false;
    m_force_refresh = 0;
    m_paused = 0;
    m_step = 0;
    m_attached_request = false;
    m_seek_request = false;
    m_seek_bytes = false;
    m_seek_target = 0;
    m_seek_span = 0;
    m_read_pause_result = 0;
    // 0.04 s is the duration of one picture at 25 pictures a second.
    m_frame_duration = 0.04;
    m_seek_wanted = 0;
    m_skip_before = 0;
    m_skip_video_serial = -1;
    m_skip_audio_serial = -1;
    m_landing_check = false;
    m_abandoned_video_serial = -1;
    m_abandoned_audio_serial = -1;
    m_landing_backoff = 0;
    m_reseek_request = false;
    m_container_open = false;
    m_live = false;
    m_duration_us = 0;
    m_start_seconds = 0;
    m_input_size = 0;
    m_read_position = 0;
    m_demux_position = -1;
    m_failed = false;
    m_pictures_decoded = 0;
    m_sounds_decoded = 0;
    m_last_position = 0;
    m_fragments.clear();
    m_in_place.close();
    m_video_packets.reset();
    m_audio_packets.reset();
    m_pictures.destroy();
    m_samples.destroy();
    m_video_clock.init(m_video_packets.serial_reference());
    m_audio_clock.init(m_audio_packets.serial_reference());
    m_external_clock.init(nullptr);
    m_video_index = -1;
    m_audio_index = -1;
    m_last_audio_index = -1;
    m_video_attached_picture = false;
    m_device_buffer_bytes = 0;
    m_audio_source = {};
    m_audio_target = {};
    m_chunk = nullptr;
    m_chunk_size = m_chunk_index = 0;
    // av_freep also nulls the pointer, so a second reset frees nothing twice.
    av_freep(&m_resample_buffer);
    m_resample_buffer_size = 0;
    m_audio_clock_time = nan_value;
    m_audio_clock_serial = -1;
    m_frame_timer = 0;
    m_max_frame_duration = 10.0;
    m_no_video_display = false;
    m_last_display = 0;
    {
        std::lock_guard guard(m_buffering_lock);
        m_buffering = 0;
        m_fill = 1.0;
    }
    m_high_mark = 0;
    m_low_mark = 0;
    m_task_target.reset();
}

std::wstring os_video_state::get_file_path()
{
    std::lock_guard guard(m_lock);
    return m_path;
}

// A running player clears step mode, leaves its pause and sets the completion event. Otherwise the
// DICOM file's stream file is preferred, then its fragment list for reading in place; with
// neither, the completion event is set at once so a waiting poster stops waiting.
void os_video_state::play()
{
    if (m_running) {
        {
            std::lock_guard guard(m_pause_lock);
            m_step = 0;
            if (m_paused)
                switch_pause_state();
        }
        if (m_completion)
            m_completion->set();
        return;
    }
    std::shared_ptr<dicom_file> file;
    {
        std::lock_guard guard(m_lock);
        if (!m_path.empty())
            file = m_file.lock();
    }
    bool ready = false;
    if (file) {
        if (std::shared_ptr<vemi::file> stream = file->open_stream_file()) {
            std::lock_guard guard(m_lock);
            m_stream_file = std::move(stream);
            ready = true;
        } else {
            std::vector<std::pair<std::uint64_t, std::uint64_t>> listed;
            if (file->list_fragments(listed)) {
                m_fragments.clear();
                for (const auto& [offset, length] : listed)
                    m_fragments.push_back({offset, length, 0});
                ready = true;
            }
        }
    }
    if (ready)
        start_reader();
    else if (m_completion)
        m_completion->set();
}

void os_video_state::start_reader()
{
    // Both queues keep the shown frame. A failed init sets the completion event so
    // get_first_picture does not wait out its full time.
    if (m_pictures.init(&m_video_packets, picture_capacity, true) < 0 ||
        m_samples.init(&m_audio_packets, sample_capacity, true) < 0) {
        if (m_completion)
            m_completion->set();
        return;
    }
    // The audio clock serial of -1 matches no queue serial, so no chunk from before counts for the
    // clock.
    m_video_packets.reset();
    m_audio_packets.reset();
    m_video_clock.init(m_video_packets.serial_reference());
    m_audio_clock.init(m_audio_packets.serial_reference());
    m_external_clock.init(nullptr);
    m_audio_clock_serial = -1;
    m_audio_bytes_played = 0;
    // Buffering tasks reach the player through its weak self, which a player
    // outside a shared pointer (the poster player) does not have.
    std::weak_ptr<os_video_state> self = weak_from_this();
    if (!self.expired())
        m_task_target = std::make_shared<std::weak_ptr<os_video_state>>(std::move(self));
    // Set before the thread exists and cleared again when std::thread throws, so is_open is true
    // only while a reader was started.
    m_running = true;
    try {
        m_reader = std::thread([this] { reader_main(); });
    } catch (const std::system_error&) {
        m_running = false;
        if (m_completion)
            m_completion->set();
    }
}

void os_video_state::pause()
{
    std::lock_guard guard(m_pause_lock);
    // Only moves a running, unpaused player into its pause; flip_pause takes the recursive lock
    // again.
    if (m_running && !m_paused)
        flip_pause();
}

void os_video_state::step_frame()
{
    if (!m_running)
        return;
    std::lock_guard guard(m_pause_lock);
    // The step is marked before the player leaves its pause: a display step
    // in between would otherwise play on (and drop late pictures) instead
    // of showing one picture and pausing again.
    m_step = 1;
    if (m_paused)
        switch_pause_state();
}

void os_video_state::step_if_paused()
{
    // Holding the lock keeps the pause state from changing between the check and the step;
    // step_frame takes the same recursive lock again.
    std::lock_guard guard(m_pause_lock);
    if (m_paused && m_video_index >= 0)
        step_frame();
}

void os_video_state::flip_pause()
{
    if (!m_running)
        return;
    std::lock_guard guard(m_pause_lock);
    switch_pause_state();
    m_step = 0;
}

// A request arriving while one is pending is dropped, not queued. Target, span and mode are stored
// before the flag is raised, so a thread that sees the flag also sees these values.
void os_video_state::request_seek(std::int64_t target, std::int64_t span, bool bytes)
{
    if (m_seek_request)
        return; // one seek at a time
    m_seek_target = target;
    m_seek_span = span;
    m_seek_bytes = bytes;
    m_seek_request = true;
    m_wakeup.signal();
}

// By time: with a duration of 60 000 000 us, a start of 2 s and fraction 0.5, the target is 30 000
// 000 + 2 000 000 = 32 000 000 us. Without a known duration the fraction picks a byte: 0.5 of a 1
// 000 000-byte input is byte 500 000.
void os_video_state::seek_fraction(double fraction)
{
    if (!m_running || !m_container_open || !std::isfinite(fraction))
        return;
    const double duration = m_duration_us;
    if (duration > 0)
        request_seek(static_cast<std::int64_t>(fraction * duration + m_start_seconds * 1e6), 0, false);
    else
        request_seek(static_cast<std::int64_t>(fraction * static_cast<double>(m_input_size.load())), 0, true);
}

// Starts from the master clock or, while it is NaN, from the last seek target, and is clamped to
// the stream's start. At 12.5 s with start 0, seconds -20 gives -7.5, clamped to 0: target 0 us,
// span -20 000 000 us.
void os_video_state::seek_relative(double seconds)
{
    if (!m_running || !m_container_open || !std::isfinite(seconds))
        return;
    double p = master_clock_value();
    if (std::isnan(p))
        p = static_cast<double>(m_seek_target.load()) / 1e6;
    p += seconds;
    if (p < m_start_seconds)
        p = m_start_seconds;
    request_seek(static_cast<std::int64_t>(p * 1e6), static_cast<std::int64_t>(seconds * 1e6), false);
}

// Each callback is stored together with its user pointer under m_lock.
void os_video_state::set_frame_callback(frame_callback callback, void* user)
{
    std::lock_guard guard(m_lock);
    m_frame_callback = callback;
    m_frame_user = user;
}

void os_video_state::set_state_callback(state_callback callback, void* user)
{
    std::lock_guard guard(m_lock);
    m_state_callback = callback;
    m_state_user = user;
}

void os_video_state::set_open_callback(open_callback callback, void* user)
{
    std::lock_guard guard(m_lock);
    m_open_callback = callback;
    m_open_user = user;
}

// Runs a second, silent poster player on the same file and blocks on its completion event, then
// closes it and returns the picture it stored, null when none came.
std::shared_ptr<platform::bitmap> os_video_state::get_first_picture(int)
{
    std::shared_ptr<dicom_file> file;
    {
        std::lock_guard guard(m_lock);
        file = m_file.lock();
    }
    if (!file)
        return nullptr;
    // A second, silent player runs until its first picture is converted, its
    // reader gives up, or the wait ends.
    os_video_state poster(m_application, true);
    poster.m_completion = core::make_event(m_application);
    if (poster.open(file) != 0)
        return nullptr;
    poster.play();
    // Whether the wait ends on the event or on the timeout, close joins the poster's reader before
    // its picture is read.
    poster.m_completion->wait(first_picture_wait_ms);
    poster.close();
    std::lock_guard guard(poster.m_first_picture_lock);
    return poster.m_first_picture;
}

// Every non-null output is set to 0.
void os_video_state::get_values_23(int* a, double* b, double* c, double* d, int* e)
{
    if (a)
        *a = 0;
    if (b)
        *b = 0;
    if (c)
        *c = 0;
    if (d)
        *d = 0;
    if (e)
        *e = 0;
}

// A player that is not running counts as paused (1).
int os_video_state::is_paused()
{
    return m_running ? m_paused.load() : 1;
}

int os_video_state::get_buffering_state(double* fill)
{
    std::lock_guard guard(m_buffering_lock);
    if (fill)
        *fill = m_fill;
    return m_buffering;
}

// With the video clock at 14.2 and a start of 2.0 the answer is 12.2 s; a NaN clock gives the
// previous answer.
double os_video_state::get_position()
{
    if (!m_container_open)
        return 0;
    // Without pictures the sound's clock tells where playback is.
    const double t = m_video_index >= 0 ? m_video_clock.get() : master_clock_value();
    // Seconds from the stream's start, as the duration counts them.  While
    // no clock is set (before the first picture, after a seek whose picture
    // has not come) the last place known stands.
    const double position = t - m_start_seconds;
    if (!std::isfinite(position))
        return m_last_position;
    m_last_position = position;
    return position;
}

double os_video_state::get_duration()
{
    if (!m_container_open)
        return 0;
    const double us = m_duration_us;
    // Truncates to whole seconds: 95 400 000 us gives 95.0, and an unknown duration (<= 0) gives
    // 0.
    return us > 0 ? static_cast<double>(static_cast<std::int64_t>(us / 1e6)) : 0.0;
}

// Returns 0 when reading in place, when the DICOM file is gone or when the stream is complete, and
// 1 while it is still arriving; the counts are written whenever the DICOM file is still held.
int os_video_state::get_download_progress(std::int64_t* received, std::int64_t* total)
{
    std::shared_ptr<dicom_file> file;
    {
        std::lock_guard guard(m_lock);
        if (!m_stream_file)
            return 0;
        file = m_file.lock();
    }
    if (!file)
        return 0;
    if (received)
        *received = static_cast<std::int64_t>(file->get_stream_bytes());
    if (total)
        *total = static_cast<std::int64_t>(file->get_stream_total());
    return file->is_stream_complete() ? 0 : 1;
}

bool os_video_state::has_audio()
{
    return m_audio_index >= 0;
}

int os_video_state::get_queued_pictures()
{
    // 0 when not running; otherwise frames written to the picture queue and not yet shown.
    return m_running ? m_pictures.remaining() : 0;
}

double os_video_state::get_audio_position()
{
    return m_audio_clock.get();
}

double os_video_state::get_video_clock()
{
    return m_video_clock.get();
}

void os_video_state::get_download_marks(std::uint64_t* high, std::uint64_t* low)
{
    if (high)
        *high = m_high_mark;
    if (low)
        *low = m_low_mark;
}

} // namespace vemi::graphics::video
