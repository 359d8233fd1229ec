#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

struct AVFrame;

namespace vemi::platform {
class bitmap;
}

namespace vemi::graphics::video {

class media_packet_queue;

// One decoded frame waiting in a media_frame_queue.
struct media_frame_slot
{
    AVFrame* frame = nullptr;  // owned; audio samples live here
    int serial = 0;            // of the packet it came from
    double pts = 0;            // seconds; NaN when unknown
    double duration = 0;       // seconds
    std::int64_t position = -1; // byte position of its packet in the stream
    // The converted picture (video), reused while the size stays the same.
    std::shared_ptr<platform::bitmap> picture;
    bool allocated = false;
    bool reallocate = false;
    int width = 0;
    int height = 0;
    int aspect_num = 0;
    int aspect_den = 1;
};

// A ring of decoded frames between a decoder thread (the writer) and the
// display step or the audio callback (the reader).  With `keep_shown` the
// frame last shown stays in the ring (as the "last" frame) until the next one
// is shown.  Waits end when the packet queue behind it is aborted.  One
// writer thread and one reader thread.
class media_frame_queue
{
public:
    static constexpr int max_slots = 16;

    media_frame_queue() = default;
    ~media_frame_queue();
    media_frame_queue(const media_frame_queue&) = delete;
    media_frame_queue& operator=(const media_frame_queue&) = delete;

    // Frees what the slots held and allocates one frame for each of the first
    // `capacity` slots; -12 (out of memory) when that fails.
    int init(const media_packet_queue* packets, int capacity, bool keep_shown);
    // Frees every slot's frame and picture.
    void destroy();

    // The slot to write next, once there is room; null when aborted.
    media_frame_slot* wait_writable();
    // The next frame to show, once there is one; null when aborted.
    media_frame_slot* wait_readable();
    // Publishes the slot wait_writable gave.
    void push();
    // Lets the current frame go: with keep_shown the first call only marks it
    // shown; otherwise the frame at the read position is released (its
    // picture stays for reuse).
    void advance();
    // Wakes every waiter (a stream closing).
    void wake();

    // Frames written and not yet shown.
    int remaining() const;
    media_frame_slot& current() { return m_slots[(m_read + m_shown) % m_capacity]; }
    media_frame_slot& following() { return m_slots[(m_read + m_shown + 1) % m_capacity]; }
    media_frame_slot& last_shown() { return m_slots[m_read]; }
    bool shown() const { return m_shown != 0; }
    // The display step makes the kept frame current again (a forced redraw).
    void clear_shown() { m_shown = 0; }
    int capacity() const { return m_capacity; }
    // Guards the clock updates that belong with the frames shown.
    std::mutex& mutex() { return m_mutex; }

private:
    bool aborted() const;

    std::array<media_frame_slot, max_slots> m_slots;
    int m_read = 0;
    int m_write = 0;
    int m_count = 0; // under m_mutex
    int m_capacity = 1;
    bool m_keep_shown = false;
    std::atomic<int> m_shown{0}; // written by the reader, read by both
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    const media_packet_queue* m_packets = nullptr;
};

} // namespace vemi::graphics::video
