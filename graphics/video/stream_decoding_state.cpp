/*
 * Turns one stream's queued packets into decoded frames for its decoder thread. bind allocates the
 * packet buffer and resets all serial and timestamp tracking. decode_next then alternates between
 * pulling frames out of the codec and feeding it the next packet of the queue's current serial. A
 * packet the codec refused with EAGAIN is kept and sent again before a new one is taken. Audio
 * frames without a pts continue from the end of the previous frame, and set_start_pts seeds that
 * after each flush or serial change.
 */
#include "graphics/video/stream_decoding_state.h"

#include "graphics/video/media_packet_queue.h"
#include "graphics/video/reader_wakeup.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vemi::graphics::video {

stream_decoding_state::~stream_decoding_state()
{
    release();
}

bool stream_decoding_state::bind(AVCodecContext* codec, media_packet_queue* packets, reader_wakeup* wakeup)
{
    // Releasing first means a second bind frees the earlier packet rather than leaking it.
    release();
    m_packet = av_packet_alloc();
    m_codec = codec;
    m_packets = packets;
    m_wakeup = wakeup;
    // Serial -1 matches no queue serial, so the first decode_next takes a packet before asking the
    // codec for any frame.
    m_packet_serial = -1;
    m_finished = 0;
    m_pending = false;
    m_start_pts = m_next_pts = AV_NOPTS_VALUE;
    m_start_num = m_next_num = 0;
    m_start_den = m_next_den = 1;
    return m_packet != nullptr;
}

void stream_decoding_state::set_start_pts(std::int64_t pts, int num, int den)
{
    m_start_pts = pts;
    m_start_num = num;
    m_start_den = den;
}

void stream_decoding_state::release()
{
    av_packet_free(&m_packet);
    m_pending = false;
}

int stream_decoding_state::decode_next(AVFrame* frame)
{
    if (!m_packet || !m_packets || !m_codec)
        return -1;
    for (;;) {
        // Frames are drawn from the codec only while the last packet taken belongs to the queue's
        // current serial, so after a seek nothing stale is returned before a packet of the new
        // serial arrives.
        if (m_packets->serial() == m_packet_serial) {
            int received = 0;
            do {
                if (m_packets->aborted())
                    return -1;
                received = avcodec_receive_frame(m_codec, frame);
                if (received >= 0) {
                    if (m_codec->codec_type == AVMEDIA_TYPE_VIDEO) {
                        frame->pts = frame->best_effort_timestamp;
                    } else if (m_codec->codec_type == AVMEDIA_TYPE_AUDIO) {
                        // The output unit is 1 / sample rate; a non-positive rate falls back to 1
                        // so the unit never has a zero denominator.
                        const AVRational unit{1, frame->sample_rate > 0 ? frame->sample_rate : 1};
                        if (frame->pts != AV_NOPTS_VALUE)
                            frame->pts = av_rescale_q(frame->pts, m_codec->pkt_timebase, unit);
                        else if (m_next_pts != AV_NOPTS_VALUE && m_next_num > 0)
                            frame->pts = av_rescale_q(m_next_pts, AVRational{m_next_num, m_next_den}, unit);
                        if (frame->pts != AV_NOPTS_VALUE) {
                            // For example, a frame at pts 44100 with 1024 samples at 44100 Hz
                            // predicts the next frame at 45124 in the same units, used when that
                            // frame has no pts.
                            m_next_pts = frame->pts + frame->nb_samples;
                            m_next_num = unit.num;
                            m_next_den = unit.den;
                        }
                    }
                    return 1;
                }
                if (received == AVERROR_EOF) {
                    // Records the serial whose end marker the codec has fully drained, and flushes
                    // so a later packet of this serial can be decoded again.
                    m_finished = m_packet_serial.load();
                    avcodec_flush_buffers(m_codec);
                    return 0;
                }
            } while (received != AVERROR(EAGAIN) && received >= 0);
        }
        // The next packet of the current serial.
        for (;;) {
            // Wakes the reader when the queue has run dry so it can refill it.
            if (m_packets->empty() && m_wakeup)
                m_wakeup->signal();
            if (m_pending) {
                m_pending = false;
            } else {
                av_packet_unref(m_packet);
                int serial = 0;
                bool flush = false;
                if (m_packets->take(m_packet, &serial, &flush) < 0)
                    return -1;
                const int old_serial = m_packet_serial;
                m_packet_serial = serial;
                // A flush marker or a change of serial discards the codec's buffered state and
                // restarts audio timestamps from the start pts.
                if (flush || old_serial != serial) {
                    avcodec_flush_buffers(m_codec);
                    m_finished = 0;
                    m_next_pts = m_start_pts;
                    m_next_num = m_start_num;
                    m_next_den = m_start_den;
                }
                // The flush marker carries nothing to send, so another packet is taken.
                if (flush)
                    continue;
            }
            // A packet of a serial already overtaken by a newer one is dropped, and the loop takes
            // the next.
            if (m_packets->serial() == m_packet_serial)
                break;
            av_packet_unref(m_packet);
        }
        // An empty packet (the end marker) drains the codec.
        const int sent = avcodec_send_packet(m_codec, m_packet->data || m_packet->side_data_elems ? m_packet : nullptr);
        if (sent == AVERROR(EAGAIN))
            m_pending = true; // the codec first gives frames; sent again next round
        else
            av_packet_unref(m_packet);
    }
}

} // namespace vemi::graphics::video
