/*
 * A fixed ring of frame slots shared by one writer and one reader. The writer waits for a free
 * slot, fills it and pushes; the reader waits for a filled slot, uses it and advances. Abort comes
 * from the packet queue, and wake makes waiters recheck it.
 */
#include "graphics/video/media_frame_queue.h"

#include "graphics/video/media_packet_queue.h"
#include "platform/bitmap.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace vemi::graphics::video {

media_frame_queue::~media_frame_queue()
{
    destroy();
}

void media_frame_queue::destroy()
{
    for (media_frame_slot& slot : m_slots) {
        av_frame_free(&slot.frame);
        slot = media_frame_slot{};
    }
}

int media_frame_queue::init(const media_packet_queue* packets, int capacity, bool keep_shown)
{
    destroy();
    std::lock_guard guard(m_mutex);
    m_packets = packets;
    // Capacity is clamped to 1 .. max_slots.
    m_capacity = capacity < 1 ? 1 : (capacity > max_slots ? max_slots : capacity);
    m_keep_shown = keep_shown;
    m_read = m_write = m_count = 0;
    m_shown = 0;
    for (int n = 0; n < m_capacity; ++n) {
        m_slots[n].frame = av_frame_alloc();
        if (!m_slots[n].frame)
            return -12;
    }
    return 0;
}

bool media_frame_queue::aborted() const
{
    return !m_packets || m_packets->aborted();
}

media_frame_slot* media_frame_queue::wait_writable()
{
    std::unique_lock guard(m_mutex);
    m_condition.wait(guard, [&] { return m_count < m_capacity || aborted(); });
    if (aborted())
        return nullptr;
    return &m_slots[m_write];
}

media_frame_slot* media_frame_queue::wait_readable()
{
    std::unique_lock guard(m_mutex);
    // With keep_shown, the slot already shown stays counted, so the next readable slot is one past
    // it.
    m_condition.wait(guard, [&] { return m_count - m_shown > 0 || aborted(); });
    if (aborted())
        return nullptr;
    return &m_slots[(m_read + m_shown) % m_capacity];
}

void media_frame_queue::push()
{
    m_write = (m_write + 1) % m_capacity;
    std::lock_guard guard(m_mutex);
    ++m_count;
    m_condition.notify_all();
}

void media_frame_queue::advance()
{
    // With keep_shown, the first advance only marks the oldest slot shown and keeps its frame.
    // With a full ring of 3, count stays 3 and remaining drops to 2.
    if (m_keep_shown && !m_shown) {
        m_shown = 1;
        return;
    }
    av_frame_unref(m_slots[m_read].frame);
    m_read = (m_read + 1) % m_capacity;
    std::lock_guard guard(m_mutex);
    --m_count;
    m_condition.notify_all();
}

void media_frame_queue::wake()
{
    std::lock_guard guard(m_mutex);
    m_condition.notify_all();
}

int media_frame_queue::remaining() const
{
    std::lock_guard guard(m_mutex);
    return m_count - m_shown;
}

} // namespace vemi::graphics::video
