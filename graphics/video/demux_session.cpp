/*
 * Decodes the video of an MPEG stream exposed by a fragment_reader. The container library reads
 * through two static callbacks that forward to the reader. open picks the best video stream and
 * discards the rest. next alternates between taking decoded pictures and feeding one packet,
 * converting each picture to a BGR24 bitmap. seek flushes the decoder so that next continues from
 * the new place; close frees everything, and because open calls it first, a session can be
 * reopened.
 */
#include "graphics/video/demux_session.h"

#include "platform/bitmap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace vemi::graphics::video {

namespace {
constexpr int input_buffer_size = 32768;
}

demux_session::demux_session() = default;

demux_session::~demux_session()
{
    close();
}

int demux_session::read_packet(void* opaque, std::uint8_t* buffer, int size)
{
    // opaque is the session given to avio_alloc_context in open; an empty read is reported as end
    // of file so the library does not see a zero-byte read.
    auto* self = static_cast<demux_session*>(opaque);
    const std::size_t got = self->m_reader.read(buffer, static_cast<std::size_t>(size));
    return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
}

std::int64_t demux_session::seek_packet(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<demux_session*>(opaque);
    // AVSEEK_SIZE only asks for the stream's size, with no move; AVSEEK_FORCE is masked off
    // because the reader seeks the same way either way.
    if (whence & AVSEEK_SIZE)
        return self->m_reader.size();
    std::int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target += self->m_reader.position(); break;
    case SEEK_END: target += self->m_reader.size(); break;
    default: return -1;
    }
    return self->m_reader.seek(target) ? target : -1;
}

bool demux_session::open(const std::string& utf8_path, std::uint64_t first, std::uint64_t end)
{
    close();
    if (!m_reader.open(utf8_path, first, end))
        return false;
    // The decoder library needs AV_INPUT_BUFFER_PADDING_SIZE spare bytes past the input buffer;
    // the IO context may later replace this buffer, which is why close frees m_io->buffer instead
    // of this pointer.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(input_buffer_size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!buffer)
        return false;
    m_io = avio_alloc_context(buffer, input_buffer_size, 0, this, &read_packet, nullptr, &seek_packet);
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    m_format = avformat_alloc_context();
    if (!m_format)
        return false;
    m_format->pb = m_io;
    // With custom IO, avformat_close_input leaves m_io alone, so close frees it separately.
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&m_format, "dummyFileName", nullptr, nullptr) < 0) {
        m_format = nullptr; // freed by the failed open
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0)
        return false;
    m_video_index = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_video_index < 0)
        return false;
    // Every other stream is marked discard-all, so the demuxer drops its packets.
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        m_format->streams[i]->discard = static_cast<int>(i) == m_video_index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = m_format->streams[m_video_index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0)
        return false;
    // Decoded timestamps are then in the stream's time base, which next converts to seconds.
    m_codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return false;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_frame && m_packet;
}

void demux_session::close()
{
    // Members are freed in reverse order of creation, with the reader last because the container's
    // callbacks read through it; after a failed open, any of them may still be null.
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    if (m_format)
        avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_reader.close();
    m_video_index = -1;
    m_input_ended = false;
}

std::shared_ptr<platform::bitmap> demux_session::convert(const AVFrame* frame)
{
    if (frame->width <= 0 || frame->height <= 0)
        return nullptr;
    // The cached context is reused while the size and pixel format stay the same; the output keeps
    // the frame's size.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    if (!m_scaler)
        return nullptr;
    auto out = std::make_shared<platform::bitmap>(frame->width, frame->height, platform::pixel_format::bgr24);
    if (!out->lock())
        return nullptr; // the picture is dropped
    std::uint8_t* planes[4] = {out->bits(), nullptr, nullptr, nullptr};
    int strides[4] = {out->stride(), 0, 0, 0};
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out->unlock();
    return out;
}

demux_session::step_result demux_session::next(std::shared_ptr<platform::bitmap>* out, double* pts)
{
    if (!m_codec)
        return step_result::failed;
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        // Timestamps convert to seconds: 3600 in a 1/90000 time base gives 0.04. A picture that
        // cannot be converted is dropped, and the loop asks again.
        if (received == 0) {
            const AVStream* stream = m_format->streams[m_video_index];
            const std::int64_t t = m_frame->best_effort_timestamp;
            *pts = t == AV_NOPTS_VALUE ? NAN : static_cast<double>(t) * av_q2d(stream->time_base);
            *out = convert(m_frame);
            av_frame_unref(m_frame);
            if (*out)
                return step_result::picture;
            continue;
        }
        if (received == AVERROR_EOF)
            return step_result::finished;
        // EAGAIN means the decoder wants input; once the draining packet has been sent, no more
        // will come.
        if (received != AVERROR(EAGAIN))
            return step_result::failed;
        if (m_input_ended)
            return step_result::finished;
        const int read = av_read_frame(m_format, m_packet);
        if (read < 0) {
            // At the input's end, a null packet puts the decoder into draining, so the loop keeps
            // collecting held pictures until EOF.
            if (read == AVERROR_EOF || avio_feof(m_format->pb)) {
                m_input_ended = true;
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            return step_result::failed;
        }
        // Only one packet is read per call, and the call returns `again` so the caller decides
        // whether to continue.
        if (m_packet->stream_index == m_video_index)
            avcodec_send_packet(m_codec, m_packet); // a damaged packet is skipped
        av_packet_unref(m_packet);
        return step_result::again;
    }
}

bool demux_session::seek(std::int64_t target, bool bytes)
{
    if (!m_format)
        return false;
    // By time, the key picture at or before the target first (some demuxers
    // land behind it when left free); any place when there is none.
    const bool done = bytes ? avformat_seek_file(m_format, -1, INT64_MIN, target, INT64_MAX, AVSEEK_FLAG_BYTE) >= 0
                            : avformat_seek_file(m_format, -1, INT64_MIN, target, target, 0) >= 0 ||
                                  avformat_seek_file(m_format, -1, INT64_MIN, target, INT64_MAX, 0) >= 0;
    if (!done)
        return false;
    // Pictures held from before the seek are dropped, and clearing the end flag lets reading
    // resume after a finished drain.
    avcodec_flush_buffers(m_codec);
    m_input_ended = false;
    return true;
}

double demux_session::duration_us() const
{
    // The container's duration is in microseconds (AV_TIME_BASE).
    return m_format && m_format->duration != AV_NOPTS_VALUE ? static_cast<double>(m_format->duration) : 0.0;
}

double demux_session::start_seconds() const
{
    return m_format && m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time / 1e6 : 0.0;
}

double demux_session::frame_duration() const
{
    if (!m_format || m_video_index < 0)
        return 0.04;
    const AVRational rate = av_guess_frame_rate(m_format, m_format->streams[m_video_index], nullptr);
    // 0.04 s is the fallback; a guessed rate of 30000/1001 gives 1001/30000, about 0.0334 s.
    return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.04;
}

int demux_session::video_bit_rate() const
{
    if (!m_format)
        return 0;
    // Takes the highest bit rate of any video stream, not only the chosen one; 0 when none is
    // known.
    std::int64_t best = 0;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters* p = m_format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->bit_rate > best)
            best = p->bit_rate;
    }
    return static_cast<int>(best);
}

} // namespace vemi::graphics::video
