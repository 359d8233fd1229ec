/*
 * Implements the packet queue as a deque of nodes guarded by m_mutex: each node is an owned packet
 * (null for the flush marker) tagged with the serial in force when it was queued. Every put path
 * goes through append_locked, which refuses work while aborted, raises the serial on a marker,
 * adds to the byte count and wakes one taker. take blocks until a node arrives or the queue
 * aborts. flush empties the deque under the lock but frees the packets after releasing it.
 */
#include "graphics/video/media_packet_queue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace vemi::graphics::video {

namespace {
// Every node counts 16 bytes on top of its payload, so flush markers and empty end markers still
// add to byte_size; a 1000-byte packet adds 1016.
constexpr int node_size = 16; // what one list node costs besides the payload
}

media_packet_queue::~media_packet_queue()
{
    flush();
}

// The caller holds m_mutex. On 0 the queue owns the packet; on -1 the caller still owns it and
// must free it, as put and put_end_marker do.
int media_packet_queue::append_locked(AVPacket* packet)
{
    if (m_abort)
        return -1;
    if (!packet)
        ++m_serial; // the flush marker
    m_nodes.push_back({packet, m_serial});
    m_bytes += (packet ? packet->size : 0) + node_size;
    m_condition.notify_one();
    return 0;
}

int media_packet_queue::put(const AVPacket* packet)
{
    AVPacket* own = av_packet_alloc();
    if (!own)
        return -1;
    if (av_packet_ref(own, packet) < 0) {
        av_packet_free(&own);
        return -1;
    }
    int result = 0;
    {
        std::lock_guard guard(m_mutex);
        result = append_locked(own);
    }
    if (result < 0)
        av_packet_free(&own);
    return result;
}

int media_packet_queue::put_flush()
{
    std::lock_guard guard(m_mutex);
    return append_locked(nullptr);
}

int media_packet_queue::put_end_marker(int stream_index)
{
    AVPacket* empty = av_packet_alloc();
    if (!empty)
        return -1;
    empty->stream_index = stream_index;
    int result = 0;
    {
        std::lock_guard guard(m_mutex);
        result = append_locked(empty);
    }
    if (result < 0)
        av_packet_free(&empty);
    return result;
}

int media_packet_queue::take(AVPacket* out, int* serial, bool* flush)
{
    std::unique_lock guard(m_mutex);
    m_condition.wait(guard, [&] { return m_abort || !m_nodes.empty(); });
    if (m_abort)
        return -1;
    node first = m_nodes.front();
    m_nodes.pop_front();
    // Subtracts exactly what append_locked added for this node, so m_bytes returns to 0 when the
    // deque empties.
    m_bytes -= (first.packet ? first.packet->size : 0) + node_size;
    // The lock is dropped before the payload moves into out, so puts on other threads are not held
    // up by it.
    guard.unlock();
    if (serial)
        *serial = first.serial;
    if (flush)
        *flush = first.packet == nullptr;
    if (first.packet) {
        av_packet_move_ref(out, first.packet);
        av_packet_free(&first.packet);
    }
    return 1;
}

void media_packet_queue::flush()
{
    std::deque<node> dropped;
    {
        std::lock_guard guard(m_mutex);
        // Swapping leaves the deque empty under the lock; the packets are freed after unlocking,
        // and av_packet_free on a marker's null pointer does nothing.
        dropped.swap(m_nodes);
        m_bytes = 0;
    }
    for (node& n : dropped)
        av_packet_free(&n.packet);
}

void media_packet_queue::abort()
{
    std::lock_guard guard(m_mutex);
    m_abort = true;
    m_condition.notify_all();
}

void media_packet_queue::start()
{
    std::lock_guard guard(m_mutex);
    m_abort = false;
    // The marker raises the serial, so packets queued from here on differ in serial from any
    // queued before.
    append_locked(nullptr);
}

void media_packet_queue::reset()
{
    // The packets are dropped first; then the serial returns to 0 and every waiter in take wakes
    // to find the queue aborted.
    flush();
    std::lock_guard guard(m_mutex);
    m_abort = true;
    m_serial = 0;
    m_condition.notify_all();
}

int media_packet_queue::packet_count() const
{
    std::lock_guard guard(m_mutex);
    return static_cast<int>(m_nodes.size());
}

int media_packet_queue::byte_size() const
{
    std::lock_guard guard(m_mutex);
    return m_bytes;
}

} // namespace vemi::graphics::video
