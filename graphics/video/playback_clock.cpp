/*
 * Keeps the clocks the player syncs to, and the rules that pace pictures against them. Each
 * playback_clock stores its time as drift from a monotonic system clock, guarded by its own mutex.
 * A clock reads NaN whenever its serial differs from the referenced queue serial, so a time set
 * before a seek goes invalid once the serial moves on. frame_delay_for_sync lengthens or shortens
 * a picture's delay toward the master clock. next_external_speed nudges a speed by how full the
 * packet queues are.
 */
#include "graphics/video/playback_clock.h"

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

namespace vemi::graphics::video {

namespace {
constexpr double clock_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double sync_threshold_min = 0.04;
constexpr double sync_threshold_max = 0.1;
constexpr double frame_duplication_threshold = 0.1;
constexpr double follow_threshold = 10.0;
constexpr double speed_min = 0.900;
constexpr double speed_max = 1.010;
constexpr double speed_step = 0.001;
constexpr int packets_short = 2;
constexpr int packets_long = 10;
} // namespace

// Converts av_gettime_relative's monotonic microseconds to seconds. Every clock reading and update
// shares this base.
double system_seconds()
{
    return static_cast<double>(av_gettime_relative()) / 1000000.0;
}

void playback_clock::init(const std::atomic<int>* reference)
{
    std::lock_guard guard(m_mutex);
    m_speed = 1.0;
    m_paused = false;
    m_reference = reference;
    // With a NaN time the clock reads NaN until its first set, whatever the serials.
    set_locked(clock_nan, -1, system_seconds());
}

double playback_clock::time_locked(double now) const
{
    const int wanted = m_reference ? m_reference->load() : m_serial;
    if (wanted != m_serial)
        return clock_nan;
    if (m_paused)
        return m_pts;
    // Elapsed time scales by speed. For example, at speed 0.9, a clock set to 10.0 s and read 2 s
    // later gives 10 + 2 - 2 * 0.1 = 11.8 s.
    return m_drift + now - (now - m_last_updated) * (1.0 - m_speed);
}

void playback_clock::set_locked(double pts, int serial, double now)
{
    m_pts = pts;
    m_last_updated = now;
    m_drift = pts - now;
    m_serial = serial;
}

double playback_clock::get() const
{
    return get_at(system_seconds());
}

double playback_clock::get_at(double now) const
{
    std::lock_guard guard(m_mutex);
    return time_locked(now);
}

void playback_clock::set(double pts, int serial)
{
    set_at(pts, serial, system_seconds());
}

void playback_clock::set_at(double pts, int serial, double now)
{
    std::lock_guard guard(m_mutex);
    set_locked(pts, serial, now);
}

void playback_clock::set_speed(double speed)
{
    std::lock_guard guard(m_mutex);
    const double now = system_seconds();
    // The current reading is folded into a fresh base before the speed changes, so the new speed
    // only affects time from now on and the clock does not jump.
    set_locked(time_locked(now), m_serial, now);
    m_speed = speed;
}

void playback_clock::follow(const playback_clock& other)
{
    const double now = system_seconds();
    double other_time = 0;
    int other_serial = 0;
    {
        // The other clock is read under its own lock, which is released before this one is taken,
        // so the two mutexes are never held together.
        std::lock_guard guard(other.m_mutex);
        other_time = other.time_locked(now);
        other_serial = other.m_serial;
    }
    std::lock_guard guard(m_mutex);
    const double own = time_locked(now);
    // Jumps to the other clock only when this one is invalid or more than 10 s away. Smaller
    // differences are left alone.
    if (!std::isnan(other_time) && (std::isnan(own) || std::fabs(own - other_time) > follow_threshold))
        set_locked(other_time, other_serial, now);
}

double playback_clock::speed() const
{
    std::lock_guard guard(m_mutex);
    return m_speed;
}

int playback_clock::serial() const
{
    std::lock_guard guard(m_mutex);
    return m_serial;
}

bool playback_clock::paused() const
{
    std::lock_guard guard(m_mutex);
    return m_paused;
}

void playback_clock::set_paused(bool paused)
{
    std::lock_guard guard(m_mutex);
    m_paused = paused;
}

double playback_clock::last_updated() const
{
    std::lock_guard guard(m_mutex);
    return m_last_updated;
}

double frame_delay_for_sync(double delay, double video_time, double master_time, double max_frame_duration)
{
    const double diff = video_time - master_time;
    // The threshold is the delay clamped to [0.04, 0.1] s. For example, with delay 0.04 and video
    // 0.05 s behind the master, diff -0.05 gives max(0, -0.01) = 0, so the picture shows at once.
    // With video 0.05 s ahead it gives 2 * 0.04 = 0.08.
    const double threshold = std::max(sync_threshold_min, std::min(sync_threshold_max, delay));
    // A NaN difference, or one of at least max_frame_duration, is taken as a timestamp jump and
    // leaves the delay unchanged.
    if (!std::isnan(diff) && std::fabs(diff) < max_frame_duration) {
        if (diff <= -threshold)
            return std::max(0.0, delay + diff);
        if (diff >= threshold && delay > frame_duplication_threshold)
            return delay + diff;
        if (diff >= threshold)
            return 2 * delay;
    }
    return delay;
}

double next_external_speed(double speed, int video_packets, int audio_packets)
{
    // A negative packet count marks an absent stream, which is ignored.
    const bool video = video_packets >= 0;
    const bool audio = audio_packets >= 0;
    // Any present stream at 2 packets or fewer slows the clock by 0.001, to no less than 0.900.
    // All present streams above 10 packets speed it up to at most 1.010.
    if ((video && video_packets <= packets_short) || (audio && audio_packets <= packets_short))
        return std::max(speed_min, speed - speed_step);
    if ((!video || video_packets > packets_long) && (!audio || audio_packets > packets_long))
        return std::min(speed_max, speed + speed_step);
    // Between those marks the speed steps 0.001 back toward 1.0, taking its sign from 1 - speed.
    // For example, 0.95 becomes 0.951.
    if (speed != 1.0)
        return speed + speed_step * (1.0 - speed) / std::fabs(1.0 - speed);
    return speed;
}

} // namespace vemi::graphics::video
