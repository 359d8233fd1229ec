/*
 * Decodes one video stream from a file read over listed fragments, on two threads. A demuxer
 * thread reads packets of the chosen stream into a bounded queue. The calling thread decodes them
 * through a stream_decoding_state, converts each frame to a bitmap and hands it to the sink. The
 * end marker the demuxer queues last lets the decoder drain and finish. Shutdown keeps a fixed
 * order: stop flag and queue abort, join, then the frame, decoding state, codec and container are
 * freed.
 */
#include "graphics/video/picture_pump.h"

#include "graphics/video/fragment_container.h"
#include "graphics/video/fragment_reader.h"
#include "graphics/video/media_packet_queue.h"
#include "graphics/video/picture_converter.h"
#include "graphics/video/reader_wakeup.h"
#include "graphics/video/stream_decoding_state.h"
#include "platform/bitmap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace vemi::graphics::video {

namespace {
// Demuxing pauses while the queue holds more than 15 MiB or more than 5 packets.
constexpr int pump_byte_limit = 15728640;
constexpr int pump_packet_limit = 5;
constexpr int pump_wait_step_ms = 10;
} // namespace

int picture_pump::run(const std::string& utf8_path,
                      const std::vector<std::pair<std::uint64_t, std::uint64_t>>& fragments, int codec_threads,
                      const picture_sink& sink)
{
    fragment_reader reader;
    if (!reader.open(utf8_path, fragments))
        return -1;
    AVFormatContext* container = open_fragment_container(reader);
    if (!container)
        return -1;
    const int index = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* decoder = index >= 0 ? avcodec_find_decoder(container->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    // avcodec_free_context accepts a null context, so this one exit covers both a missing decoder
    // and a failed parameter copy.
    if (!codec || avcodec_parameters_to_context(codec, container->streams[index]->codecpar) < 0) {
        avcodec_free_context(&codec);
        close_fragment_container(container);
        return -1;
    }
    codec->pkt_timebase = container->streams[index]->time_base;
    codec->thread_count = codec_threads;
    if (avcodec_open2(codec, decoder, nullptr) < 0) {
        avcodec_free_context(&codec);
        close_fragment_container(container);
        return -1;
    }
    // Only the chosen stream keeps the default discard level. The stream_index check in the
    // demuxer still filters whatever else the container returns.
    for (unsigned i = 0; i < container->nb_streams; ++i)
        container->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    media_packet_queue packets;
    reader_wakeup wakeup;
    stream_decoding_state decoding;
    packets.start();
    decoding.bind(codec, &packets, &wakeup);
    std::atomic<bool> stop{false};
    const AVStream* stream = container->streams[index];
    // The thread captures these locals by reference. It is joined before any of them leaves scope.
    std::thread demuxer([&] {
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            // A still picture the container carries apart from its packets.
            packets.put(&stream->attached_pic);
            packets.put_end_marker(index);
            return;
        }
        AVPacket* packet = av_packet_alloc();
        while (packet && !stop) {
            // Waits up to 10 ms at a time on the wakeup bound to the decoder, then checks the
            // queue again.
            if (packets.byte_size() > pump_byte_limit || packets.packet_count() > pump_packet_limit) {
                wakeup.wait(pump_wait_step_ms);
                continue;
            }
            // Any read error, end of file included, ends demuxing. The end marker queued after the
            // loop then lets the decoder drain.
            if (av_read_frame(container, packet) < 0)
                break;
            if (packet->stream_index == index)
                packets.put(packet);
            av_packet_unref(packet);
        }
        packets.put_end_marker(index);
        av_packet_free(&packet);
    });

    const double time_base = av_q2d(container->streams[index]->time_base);
    AVFrame* frame = av_frame_alloc();
    picture_converter converter;
    std::shared_ptr<platform::bitmap> picture;
    int count = 0;
    while (frame) {
        const int got = decoding.decode_next(frame);
        if (got < 0)
            break;
        // A zero result with the decoder finished at the queue's current serial means every packet
        // up to the end marker was decoded. Otherwise the loop asks again.
        if (got == 0) {
            if (decoding.finished() == packets.serial())
                break;
            continue;
        }
        if (converter.convert(frame, &picture)) {
            ++count;
            if (sink)
                sink(*picture, frame->pts == AV_NOPTS_VALUE ? NAN : static_cast<double>(frame->pts) * time_base);
        }
        av_frame_unref(frame);
    }
    // Both are set before the join, so the demuxer leaves its loop even when decoding ended early
    // on an error.
    stop = true;
    packets.abort();
    demuxer.join();
    av_frame_free(&frame);
    decoding.release();
    avcodec_free_context(&codec);
    close_fragment_container(container);
    return count;
}

} // namespace vemi::graphics::video
