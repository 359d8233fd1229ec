#pragma once

#include <atomic>
#include <mutex>

namespace vemi::graphics::video {

// Seconds of the system's monotonic clock (the codec library's relative time).
double system_seconds();

// A playback clock: a time that runs on with the system time at `speed` from
// the last `set`.  It answers NaN while its serial differs from the serial it
// follows (the packet queue of its stream, or its own), so a clock is unset
// from a seek until the first frame of the new serial sets it.  Thread-safe.
class playback_clock
{
public:
    // Speed 1, running, time unset (serial -1); `reference` null follows the
    // clock's own serial.
    void init(const std::atomic<int>* reference);

    double get() const;
    double get_at(double now) const;
    void set(double pts, int serial);
    void set_at(double pts, int serial, double now);
    // Keeps the time where it is and runs on at `speed` from now.
    void set_speed(double speed);
    // Takes `other`'s time when it is set and this one is unset or more than
    // 10 s away from it.
    void follow(const playback_clock& other);

    double speed() const;
    int serial() const;
    bool paused() const;
    void set_paused(bool paused);
    double last_updated() const;

private:
    double time_locked(double now) const;
    void set_locked(double pts, int serial, double now);

    mutable std::mutex m_mutex;
    double m_pts = 0;
    double m_drift = 0;
    double m_last_updated = 0;
    double m_speed = 1.0;
    int m_serial = -1;
    bool m_paused = false;
    const std::atomic<int>* m_reference = nullptr;
};

// The wait before the next picture, given the nominal duration `delay` of the
// picture leaving the screen: shortened or doubled to bring the video clock
// back to the master clock when they drift by more than the threshold (0.04
// to 0.1 s); unchanged when either is unset or they are `max_frame_duration`
// or more apart.
double frame_delay_for_sync(double delay, double video_time, double master_time, double max_frame_duration);

// The external clock's next speed for a live source: slower (down to 0.900)
// when an open stream runs short (2 packets or fewer), faster (up to 1.010)
// when every open stream holds more than 10, else a step back towards 1.0.
// A packet count below 0 is a stream that is not open.
double next_external_speed(double speed, int video_packets, int audio_packets);

} // namespace vemi::graphics::video
