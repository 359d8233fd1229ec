#include "graphics/video/os_video_state.h"

#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "graphics/ographic_manager.h"
#include "graphics/video/demux_session.h"
#include "platform/bitmap.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace vemi::graphics::video {

namespace {

constexpr std::size_t picture_capacity = 3;
constexpr double sync_threshold_max = 0.1;
constexpr double max_frame_duration = 10.0;

double system_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

os_video_state::os_video_state(std::shared_ptr<application> app)
    : m_application(std::move(app))
{
}

os_video_state::~os_video_state()
{
    close();
}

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

void os_video_state::close()
{
    m_abort = true;
    m_wakeup.notify_all();
    if (m_reader.joinable())
        m_reader.join();
    std::lock_guard guard(m_lock);
    m_path.clear();
    m_file.reset();
    m_running = false;
    m_abort = false;
    m_paused = 0;
    m_step = 0;
    m_force_refresh = 0;
    m_container_open = false;
    m_duration = 0;
    m_start_time = 0;
    m_stream_size = 0;
    m_seek_pending = false;
    m_seek_target = m_last_seek_target = 0;
    m_serial = 0;
    m_queue.clear();
    m_shown.reset();
    m_shown_serial = -1;
    m_timer_set = false;
}

std::wstring os_video_state::get_file_path()
{
    std::lock_guard guard(m_lock);
    return m_path;
}

bool os_video_state::locate(std::string& path, std::uint64_t& first, std::uint64_t& end)
{
    std::shared_ptr<dicom_file> file = m_file.lock();
    if (!file)
        return false;
    path = to_utf8(m_path);
    return file->locate_pixel_data(&first, &end) && first != end;
}

void os_video_state::play()
{
    if (!m_running) {
        std::string path;
        std::uint64_t first = 0, end = 0;
        {
            std::lock_guard guard(m_lock);
            if (m_path.empty() || !locate(path, first, end))
                return;
        }
        m_running = true;
        m_reader = std::thread([this] { reader_main(); });
        return;
    }
    m_step = 0;
    if (m_paused)
        switch_pause_state();
}

void os_video_state::pause()
{
    if (m_running && !m_paused)
        flip_pause();
}

void os_video_state::step_frame()
{
    if (!m_running)
        return;
    if (m_paused)
        switch_pause_state();
    m_step = 1;
}

void os_video_state::flip_pause()
{
    if (!m_running)
        return;
    switch_pause_state();
    m_step = 0;
}

void os_video_state::switch_pause_state()
{
    state_callback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard guard(m_lock);
        const double now = system_seconds();
        if (m_paused)
            m_frame_timer += now - m_pause_started;
        else
            m_pause_started = now;
        m_paused = m_paused ? 0 : 1;
        callback = m_state_callback;
        user = m_state_user;
    }
    m_wakeup.notify_all();
    if (callback)
        callback(user);
}

void os_video_state::request_seek(std::int64_t target, bool bytes)
{
    {
        std::lock_guard guard(m_lock);
        if (m_seek_pending)
            return; // one seek at a time
        m_seek_pending = true;
        m_seek_bytes = bytes;
        m_seek_target = target;
        if (!bytes)
            m_last_seek_target = target;
    }
    m_wakeup.notify_all();
}

void os_video_state::seek_fraction(double fraction)
{
    if (!m_running || !m_container_open || !std::isfinite(fraction))
        return;
    const double duration = m_duration;
    if (duration > 0)
        request_seek(static_cast<std::int64_t>(fraction * duration + m_start_time * 1e6), false);
    else
        request_seek(static_cast<std::int64_t>(fraction * static_cast<double>(m_stream_size.load())), true);
}

void os_video_state::seek_relative(double seconds)
{
    if (!m_running || !m_container_open || !std::isfinite(seconds))
        return;
    double p = get_position();
    if (std::isnan(p)) {
        std::lock_guard guard(m_lock);
        p = static_cast<double>(m_last_seek_target) / 1e6 - m_start_time;
    }
    p = std::max(p + seconds, 0.0) + m_start_time;
    request_seek(static_cast<std::int64_t>(p * 1e6), false);
}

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

bool os_video_state::push_picture(picture p)
{
    std::unique_lock guard(m_lock);
    m_wakeup.wait(guard, [&] { return m_abort || m_seek_pending || m_queue.size() < picture_capacity; });
    if (m_abort || m_seek_pending)
        return false;
    p.serial = m_serial;
    m_queue.push_back(std::move(p));
    return true;
}

void os_video_state::reader_main()
{
    demux_session session;
    std::string path;
    std::uint64_t first = 0, end = 0;
    bool opened = false;
    {
        std::lock_guard guard(m_lock);
        opened = locate(path, first, end);
    }
    opened = opened && session.open(path, first, end);
    open_callback on_open = nullptr;
    state_callback on_state = nullptr;
    void* open_user = nullptr;
    void* state_user = nullptr;
    {
        std::lock_guard guard(m_lock);
        on_open = m_open_callback;
        open_user = m_open_user;
        on_state = m_state_callback;
        state_user = m_state_user;
        if (opened) {
            m_frame_duration = session.frame_duration();
            m_duration = session.duration_us();
            m_start_time = session.start_seconds();
            m_stream_size = session.stream_size();
        }
    }
    if (on_open)
        on_open(open_user, opened ? 1 : 0);
    if (!opened)
        return; // idle until close
    m_container_open = true;
    if (on_state)
        on_state(state_user);

    bool finished = false;
    bool failed = false;
    // After a seek by time, the pictures decoded from the key picture up to
    // the target are not shown.
    double skip_before = std::numeric_limits<double>::quiet_NaN();
    // A seek by time whose first picture lies behind the target (the demuxer
    // found a place past the last key picture before it) is redone from
    // earlier, one second more each time.
    double wanted = std::numeric_limits<double>::quiet_NaN();
    int backoff = 0;
    while (!m_abort) {
        bool seek = false, bytes = false;
        std::int64_t target = 0;
        {
            std::lock_guard guard(m_lock);
            seek = m_seek_pending;
            bytes = m_seek_bytes;
            target = m_seek_target;
        }
        if (seek) {
            if (session.seek(target, bytes)) {
                std::lock_guard guard(m_lock);
                m_queue.clear();
                ++m_serial;
                m_timer_set = false;
                finished = false;
                failed = false;
                wanted = bytes ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(target) / 1e6;
                skip_before = wanted - m_frame_duration / 2;
                backoff = 0;
            }
            {
                std::lock_guard guard(m_lock);
                m_seek_pending = false;
            }
            m_wakeup.notify_all();
            if (m_paused)
                step_frame(); // show the picture at the new place
            continue;
        }
        if (failed || finished) {
            bool at_end = false;
            {
                std::lock_guard guard(m_lock);
                at_end = finished && m_queue.empty() && !m_paused;
            }
            if (at_end) {
                if (!m_loop)
                    flip_pause();
                request_seek(0, true); // the stream's first byte: its first picture
                continue;
            }
            std::unique_lock guard(m_lock);
            m_wakeup.wait_for(guard, std::chrono::milliseconds(10));
            continue;
        }
        std::shared_ptr<platform::bitmap> bitmap;
        double pts = 0;
        switch (session.next(&bitmap, &pts)) {
        case demux_session::step_result::picture:
            if (std::isfinite(pts) && std::isfinite(wanted) && pts > wanted + m_frame_duration / 2 &&
                backoff < 4 && wanted > m_start_time) {
                ++backoff;
                if (session.seek(static_cast<std::int64_t>((wanted - backoff) * 1e6), false))
                    break;
            }
            wanted = std::numeric_limits<double>::quiet_NaN();
            if (std::isfinite(pts) && pts < skip_before)
                break;
            skip_before = std::numeric_limits<double>::quiet_NaN();
            push_picture({std::move(bitmap), pts, 0});
            break;
        case demux_session::step_result::again: break;
        case demux_session::step_result::finished: finished = true; break;
        case demux_session::step_result::failed: failed = true; break;
        }
    }
    m_container_open = false;
}

void os_video_state::refresh_display(double* remaining)
{
    double local = 0.01;
    if (!remaining)
        remaining = &local;
    std::shared_ptr<platform::bitmap> shown;
    frame_callback callback = nullptr;
    void* user = nullptr;
    bool stepped = false;
    {
        std::lock_guard guard(m_lock);
        if (!m_running)
            return;
        const bool forced = m_force_refresh.exchange(0) != 0;
        if (m_paused) {
            if (!forced || !m_shown)
                return;
            shown = m_shown;
        } else {
            while (!m_queue.empty() && m_queue.front().serial != m_serial)
                m_queue.pop_front();
            if (m_queue.empty()) {
                *remaining = std::min(*remaining, 0.01);
                return;
            }
            picture& next = m_queue.front();
            const double now = system_seconds();
            if (!m_timer_set || m_shown_serial != m_serial) {
                m_timer_set = true;
                m_frame_timer = now;
            } else {
                double delay = next.pts - m_shown_pts;
                if (!(std::isfinite(delay) && delay > 0 && delay < max_frame_duration))
                    delay = m_frame_duration;
                if (now < m_frame_timer + delay) {
                    *remaining = std::min(*remaining, m_frame_timer + delay - now);
                    return;
                }
                m_frame_timer += delay;
                if (now - m_frame_timer > sync_threshold_max)
                    m_frame_timer = now;
            }
            m_shown = std::move(next.bitmap);
            m_shown_pts = std::isfinite(next.pts) ? next.pts : m_shown_pts + m_frame_duration;
            m_shown_serial = next.serial;
            m_queue.pop_front();
            shown = m_shown;
            if (m_step) {
                m_step = 0;
                m_paused = 1;
                m_pause_started = now;
                stepped = true;
            }
        }
        callback = m_frame_callback;
        user = m_frame_user;
    }
    m_wakeup.notify_all();
    if (callback)
        callback(user, &shown);
    if (stepped) {
        state_callback on_state = nullptr;
        void* state_user = nullptr;
        {
            std::lock_guard guard(m_lock);
            on_state = m_state_callback;
            state_user = m_state_user;
        }
        if (on_state)
            on_state(state_user);
    }
}

std::shared_ptr<platform::bitmap> os_video_state::get_first_picture(int)
{
    std::string path;
    std::uint64_t first = 0, end = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_path.empty() || !locate(path, first, end))
            return nullptr;
    }
    demux_session session;
    if (!session.open(path, first, end))
        return nullptr;
    for (;;) {
        std::shared_ptr<platform::bitmap> bitmap;
        double pts = 0;
        const auto result = session.next(&bitmap, &pts);
        if (result == demux_session::step_result::picture)
            return bitmap;
        if (result != demux_session::step_result::again)
            return nullptr;
    }
}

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

bool os_video_state::is_open()
{
    return m_running;
}

int os_video_state::is_paused()
{
    return m_running ? m_paused.load() : 1;
}

int os_video_state::get_buffering_state(double* fill)
{
    if (fill)
        *fill = 1.0;
    return 0;
}

double os_video_state::get_position()
{
    if (!m_container_open)
        return 0;
    std::lock_guard guard(m_lock);
    if (m_shown_serial != m_serial)
        return std::numeric_limits<double>::quiet_NaN();
    // Seconds from the stream's start, as the duration counts them.
    return m_shown_pts - m_start_time;
}

double os_video_state::get_duration()
{
    if (!m_container_open)
        return 0;
    const double us = m_duration;
    return us > 0 ? static_cast<double>(static_cast<std::int64_t>(us / 1e6)) : 0.0;
}

int os_video_state::get_download_progress(std::int64_t* received, std::int64_t* total)
{
    (void)received;
    (void)total;
    return 0;
}

int os_video_state::get_video_bit_rate()
{
    std::string path;
    std::uint64_t first = 0, end = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_path.empty() || !locate(path, first, end))
            return 0;
    }
    demux_session session;
    return session.open(path, first, end) ? session.video_bit_rate() : 0;
}

int os_video_state::get_queued_pictures()
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_queue.size());
}

void register_video_decoder()
{
    default_graphic_manager_factories().video_decoder = [](const std::shared_ptr<application>& app) {
        return std::make_shared<os_video_state>(app);
    };
}

} // namespace vemi::graphics::video
