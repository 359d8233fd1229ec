#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct AVPacket;

namespace vemi::graphics::video {

// The packets the reader demultiplexed for one stream, waiting for its
// decoder.  Each packet carries the queue's serial at the time it was queued;
// the flush marker (queued by `start` and after every seek) raises the serial,
// so that a decoder recognises the packets from before a seek.  A new queue
// is aborted: puts are refused and takes fail until `start`.  Thread-safe.
class media_packet_queue
{
public:
    media_packet_queue() = default;
    ~media_packet_queue();
    media_packet_queue(const media_packet_queue&) = delete;
    media_packet_queue& operator=(const media_packet_queue&) = delete;

    // Queues a new reference to `packet` (left as it was); -1 when aborted or
    // out of memory.
    int put(const AVPacket* packet);
    // Queues the flush marker (the serial rises); -1 when aborted.
    int put_flush();
    // Queues an empty packet of `stream_index`: the decoder drains on it.
    int put_end_marker(int stream_index);
    // Blocks for the first packet and moves it into `out` (unreferenced
    // before), with its serial and whether it is the flush marker (then `out`
    // stays empty); 1, or -1 as soon as the queue is aborted.
    int take(AVPacket* out, int* serial, bool* flush);
    // Drops every packet.
    void flush();
    // Refuses puts and ends every wait in take.
    void abort();
    // Accepts packets again and queues the flush marker.
    void start();
    // Empty, aborted, serial 0.
    void reset();

    int packet_count() const;
    // Payload bytes plus one node a packet.
    int byte_size() const;
    bool empty() const { return packet_count() == 0; }
    bool aborted() const { return m_abort; }
    int serial() const { return m_serial; }
    // The serial for a clock to follow; lives as long as the queue.
    const std::atomic<int>* serial_reference() const { return &m_serial; }

private:
    struct node
    {
        AVPacket* packet = nullptr; // null for the flush marker
        int serial = 0;
    };
    int append_locked(AVPacket* packet);

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<node> m_nodes;
    int m_bytes = 0;
    std::atomic<bool> m_abort{true};
    std::atomic<int> m_serial{0};
};

} // namespace vemi::graphics::video
