#pragma once

#include <atomic>
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace vemi::graphics::video {

class media_packet_queue;
struct reader_wakeup;

// One stream's decoder: takes packets from its queue and turns them into
// frames.  Packets of an older serial than the queue's are skipped; the flush
// marker flushes the codec; an end marker drains it, and once the codec has
// delivered its last frame `finished` holds the serial of that marker.  Used
// by the stream's decoder thread; `finished` may be read anywhere.
class stream_decoding_state
{
public:
    stream_decoding_state() = default;
    ~stream_decoding_state();
    stream_decoding_state(const stream_decoding_state&) = delete;
    stream_decoding_state& operator=(const stream_decoding_state&) = delete;

    // Binds the codec (owned by the caller), the queue and the reader's
    // wake-up; `start_pts` (in `start_num`/`start_den` units, the codec
    // library's no-value marker when unset) seeds audio timestamps.
    bool bind(AVCodecContext* codec, media_packet_queue* packets, reader_wakeup* wakeup);
    void set_start_pts(std::int64_t pts, int num, int den);
    // Frees the current packet.
    void release();

    // 1 a frame was produced, 0 none (finished at this serial), -1 the queue
    // was aborted.  Video frames get their best-effort timestamp as pts;
    // audio frames a pts in 1 / sample rate units.
    int decode_next(AVFrame* frame);

    int packet_serial() const { return m_packet_serial; }
    int finished() const { return m_finished; }
    AVCodecContext* codec() const { return m_codec; }

private:
    AVPacket* m_packet = nullptr;
    media_packet_queue* m_packets = nullptr;
    AVCodecContext* m_codec = nullptr;
    reader_wakeup* m_wakeup = nullptr;
    std::atomic<int> m_packet_serial{-1};
    std::atomic<int> m_finished{0};
    bool m_pending = false;
    std::int64_t m_start_pts = 0;
    int m_start_num = 0;
    int m_start_den = 1;
    std::int64_t m_next_pts = 0;
    int m_next_num = 0;
    int m_next_den = 1;
};

} // namespace vemi::graphics::video
