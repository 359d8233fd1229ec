// The player's reader thread: the download start, the container's opening,
// the demultiplexing loop with its pauses, seeks and end of the media, and
// the end that detaches the streams.

#include "graphics/video/os_video_state.h"

#include "core/runtime/event.h"
#include "core/runtime/file.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace vemi::graphics::video {

namespace {

constexpr int reader_buffer_size = 32768;
constexpr int reader_buffer_spare = 32;
constexpr std::uint64_t default_high_mark = 2097152;
constexpr std::uint64_t default_low_mark = 1048576;
constexpr int queue_byte_limit = 15728640;
constexpr int queue_packet_limit = 5;
constexpr int reader_wait_step_ms = 10;
constexpr int idle_step_ms = 100;
constexpr long rewind_budget = 9999999;
constexpr int max_seek_backoff = 4;
// Seconds a stream read in place may take to yield its first picture (or
// sound frame) after its input opened before the player reports it failed.
constexpr double first_frame_limit = 3.0;

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool is_live_source(const AVFormatContext* container)
{
    const char* name = container->iformat ? container->iformat->name : nullptr;
    if (name && (!std::strcmp(name, "rtp") || !std::strcmp(name, "rtsp") || !std::strcmp(name, "sdp")))
        return true;
    const char* url = container->url;
    return container->pb && url && (!std::strncmp(url, "rtp:", 4) || !std::strncmp(url, "udp:", 4));
}

} // namespace

void os_video_state::reader_main()
{
    m_video_index = -1;
    m_audio_index = -1;
    m_last_audio_index = -1;

    if (m_stream_file) {
        // Playback starts once five seconds of the stream (or 2 MiB when its
        // bit rate is unknown) are on disk, or the download ended.
        {
            std::lock_guard guard(m_buffering_lock);
            m_buffering = 1;
            m_fill = 0.0;
        }
        const int rate = probe_stream_file_bit_rate();
        m_high_mark = rate > 0 ? static_cast<std::uint64_t>(rate) * 5 / 8 : default_high_mark;
        m_low_mark = rate > 0 ? static_cast<std::uint64_t>(rate) / 8 : default_low_mark;
        for (;;) {
            std::uint64_t received = 0;
            const bool complete = stream_state(&received, nullptr);
            {
                std::lock_guard guard(m_buffering_lock);
                m_fill = std::clamp(static_cast<double>(received) / static_cast<double>(m_high_mark), 0.0, 1.0);
            }
            if (received >= m_high_mark || complete || m_abort)
                break;
            for (int n = 0; n < idle_step_ms / reader_wait_step_ms && !m_abort; ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(reader_wait_step_ms));
        }
    }
    try {
        m_monitor = std::thread([this] { buffer_monitor_main(); });
    } catch (const std::system_error&) {
        // Playback goes on without buffering pauses.
    }
    {
        std::lock_guard guard(m_buffering_lock);
        m_buffering = 0;
        m_fill = 1.0;
    }
    m_video_clock.init(m_video_packets.serial_reference());
    m_audio_clock.init(m_audio_packets.serial_reference());
    m_external_clock.init(nullptr);
    m_audio_clock_serial = -1;

    const bool opened = !m_abort && open_input();
    if (opened) {
        open_callback on_open = nullptr;
        state_callback on_state = nullptr;
        void* open_user = nullptr;
        void* state_user = nullptr;
        {
            std::lock_guard guard(m_lock);
            on_open = m_open_callback;
            open_user = m_open_user;
            on_state = m_state_callback;
            state_user = m_state_user;
        }
        if (on_open)
            on_open(open_user, 1);
        if (on_state)
            on_state(state_user);
        reader_loop();
    }
    reader_end(opened);
}

bool os_video_state::open_input()
{
    if (!m_stream_file) {
        std::wstring path;
        {
            std::lock_guard guard(m_lock);
            path = m_path;
        }
        std::vector<std::pair<std::uint64_t, std::uint64_t>> listed;
        for (const fragment_reader::fragment& f : m_fragments)
            listed.emplace_back(f.file_offset, f.length);
        if (!m_in_place.open(to_utf8(path), listed))
            return false;
    } else {
        m_stream_file->seek_to_begin();
    }
    m_read_position = 0;
    m_demux_position = -1;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(reader_buffer_size + reader_buffer_spare));
    if (!buffer)
        return false;
    m_io = avio_alloc_context(buffer, reader_buffer_size, 0, this, &read_in_place, nullptr, &seek_in_place);
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    AVFormatContext* container = avformat_alloc_context();
    if (!container)
        return false;
    container->pb = m_io;
    container->flags |= AVFMT_FLAG_CUSTOM_IO;
    container->interrupt_callback.callback = &interrupt_requested;
    container->interrupt_callback.opaque = this;
    if (avformat_open_input(&container, "dummyFileName", nullptr, nullptr) < 0)
        return false; // the failed open freed the container
    {
        std::lock_guard guard(m_stream_lock);
        m_container = container;
    }
    av_format_inject_global_side_data(container);
    // A stream still arriving is probed over its first second only: the
    // probe reads ahead, and would wait for bytes playback does not need.
    if (m_stream_file)
        container->max_analyze_duration = AV_TIME_BASE;
    if (avformat_find_stream_info(container, nullptr) < 0)
        return false;
    container->pb->eof_reached = 0;
    // The packets the probe read ahead come first, from the stream's start.
    m_demux_position = 0;
    m_max_frame_duration = (container->iformat->flags & AVFMT_TS_DISCONT) ? 10.0 : 3600.0;
    m_live = is_live_source(container);
    m_duration_us = container->duration != AV_NOPTS_VALUE ? static_cast<double>(container->duration) : 0.0;
    m_start_seconds = container->start_time != AV_NOPTS_VALUE ? static_cast<double>(container->start_time) / 1e6 : 0.0;
    m_input_size = std::max<std::int64_t>(0, avio_size(container->pb));

    for (unsigned i = 0; i < container->nb_streams; ++i)
        container->streams[i]->discard = AVDISCARD_ALL;
    const int video = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    {
        std::lock_guard guard(m_stream_lock);
        if (audio >= 0)
            attach_stream(audio);
        if (video >= 0)
            attach_stream(video);
    }
    m_no_video_display = m_video_index < 0;
    if (m_video_index < 0 && m_audio_index < 0)
        return false;
    m_container_open = true;
    m_pictures_decoded = 0;
    m_sounds_decoded = 0;
    m_opened_at = steady_seconds();
    return true;
}

void os_video_state::fail()
{
    if (m_failed.exchange(true))
        return;
    pause();
    m_force_refresh = 1;
    if (m_completion)
        m_completion->set(); // a poster player waits no longer
    open_callback on_open = nullptr;
    void* open_user = nullptr;
    {
        std::lock_guard guard(m_lock);
        on_open = m_open_callback;
        open_user = m_open_user;
    }
    if (on_open)
        on_open(open_user, 0);
}

bool os_video_state::yielded_nothing() const
{
    return m_video_index >= 0 ? m_pictures_decoded == 0 : m_sounds_decoded == 0;
}

bool os_video_state::yields_frames(bool at_end)
{
    if (!yielded_nothing())
        return true;
    // A stream still arriving may wait for its bytes; once at its end, or
    // read in place past the bounded time, a stream that gave nothing failed.
    if (at_end || (!m_stream_file && steady_seconds() - m_opened_at > first_frame_limit)) {
        fail();
        return false;
    }
    return true;
}

bool os_video_state::queues_full()
{
    if (m_video_packets.byte_size() + m_audio_packets.byte_size() > queue_byte_limit)
        return true;
    auto enough = [](int index, const media_packet_queue& q, bool attached) {
        return index < 0 || q.aborted() || attached || q.packet_count() > queue_packet_limit;
    };
    return enough(m_video_index, m_video_packets, m_video_attached_picture) &&
           enough(m_audio_index, m_audio_packets, false);
}

bool os_video_state::at_end_of_media()
{
    const int video = m_video_index;
    const int audio = m_audio_index;
    if (video < 0 && audio < 0)
        return false;
    // Every open stream's decoder delivered its last frame of the current
    // serial and nothing of it is left to show or play.
    const bool video_done = video < 0 || (m_video_decoder.finished() == m_video_packets.serial() &&
                                          m_pictures.remaining() == 0);
    const bool audio_done = audio < 0 || (m_audio_decoder.finished() == m_audio_packets.serial() &&
                                          m_samples.remaining() == 0);
    return video_done && audio_done;
}

bool os_video_state::seek_and_flush(std::int64_t target, std::int64_t minimum, std::int64_t maximum, bool bytes,
                                    double wanted, int backoff)
{
    bool done = false;
    if (!bytes && maximum > target)
        done = avformat_seek_file(m_container, -1, minimum, target, target, 0) >= 0;
    if (!done)
        done = avformat_seek_file(m_container, -1, minimum, target, maximum, bytes ? AVSEEK_FLAG_BYTE : 0) >= 0;
    if (!done)
        return false;
    // Armed before the flush markers go out, for the serials they bring, so
    // that the decoders check the very first frames after them.
    m_landing_check = false;
    if (bytes) {
        m_skip_video_serial = -1;
        m_skip_audio_serial = -1;
    } else {
        m_seek_wanted = wanted;
        m_skip_before = wanted - m_frame_duration / 2;
        m_skip_video_serial = m_video_packets.serial() + 1;
        m_skip_audio_serial = m_audio_packets.serial() + 1;
        m_landing_backoff = backoff;
        m_landing_check = true;
    }
    if (m_audio_index >= 0) {
        m_audio_packets.flush();
        m_audio_packets.put_flush();
    }
    if (m_video_index >= 0) {
        m_video_packets.flush();
        m_video_packets.put_flush();
    }
    return true;
}

bool os_video_state::keep_after_seek(double pts)
{
    const int serial = m_video_decoder.packet_serial();
    if (serial == m_abandoned_video_serial)
        return false; // the landing is sought again: its serial is flushed soon
    if (serial != m_skip_video_serial || std::isnan(pts))
        return true;
    const double wanted = m_seek_wanted;
    const int backoff = m_landing_backoff;
    if (m_landing_check.exchange(false) && pts > wanted + m_frame_duration / 2 && backoff < max_seek_backoff &&
        wanted > m_start_seconds + m_frame_duration / 2) {
        // Landed past the target: again, earlier.  The pictures after this
        // one would pass the skip below and could be shown (a paused
        // player's step would end on one of them) before the reader flushes
        // them, so the whole landing is dropped, its sound too.
        m_abandoned_video_serial = serial;
        m_abandoned_audio_serial = m_skip_audio_serial.load();
        m_reseek_request = true;
        m_wakeup.signal();
        return false;
    }
    return pts >= m_skip_before;
}

void os_video_state::do_seek()
{
    const std::int64_t target = m_seek_target;
    const std::int64_t span = m_seek_span;
    const bool bytes = m_seek_bytes;
    const std::int64_t minimum = span > 0 ? target - span + 2 : std::numeric_limits<std::int64_t>::min();
    const std::int64_t maximum = span < 0 ? target - span - 2 : std::numeric_limits<std::int64_t>::max();
    m_reseek_request = false;
    if (seek_and_flush(target, minimum, maximum, bytes, static_cast<double>(target) / 1e6, 0))
        m_external_clock.set(bytes ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(target) / 1e6,
                             0);
    m_seek_request = false;
    m_attached_request = true;
    step_if_paused(); // shows the picture at the new place (sound alone stays paused)
}

void os_video_state::reader_loop()
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    int last_paused = 0;
    bool input_ended = false;
    bool input_failed = false;
    long rewinds = rewind_budget;
    while (!m_abort) {
        if (!yields_frames(false)) {
            input_failed = true;
            break;
        }
        const int paused = m_paused;
        if (paused != last_paused) {
            last_paused = paused;
            if (paused)
                m_read_pause_result = av_read_pause(m_container);
            else
                av_read_play(m_container);
        }
        if (m_seek_request) {
            do_seek();
            input_ended = false;
        } else if (m_reseek_request.exchange(false)) {
            const double wanted = m_seek_wanted;
            const int backoff = m_landing_backoff + 1;
            const auto earlier = static_cast<std::int64_t>((wanted - backoff) * 1e6);
            if (seek_and_flush(earlier, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                               false, wanted, backoff)) {
                step_if_paused(); // the picture at the target, also when the first step ended already
            } else {
                // The landing plays on after all.
                m_abandoned_video_serial = -1;
                m_abandoned_audio_serial = -1;
            }
            input_ended = false;
        }
        if (m_attached_request) {
            const int video = m_video_index;
            if (video >= 0 && (m_container->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                if (m_video_packets.put(&m_container->streams[video]->attached_pic) < 0)
                    break;
                m_video_packets.put_end_marker(video);
            }
            m_attached_request = false;
        }
        if (!m_live && queues_full()) {
            m_wakeup.wait(reader_wait_step_ms);
            continue;
        }
        if (yielded_nothing() && at_end_of_media() && !yields_frames(true)) {
            input_failed = true;
            break;
        }
        if (!m_paused && at_end_of_media()) {
            if (rewinds != 1 && (rewinds == 0 || --rewinds != 0)) {
                if (!m_loop)
                    pause();
                // The stream's first byte: its first picture, also where the
                // timestamps do not start at 0.
                request_seek(0, 0, true);
            }
        }
        const int read = av_read_frame(m_container, packet);
        if (read < 0) {
            if ((read == AVERROR_EOF || avio_feof(m_container->pb)) && !input_ended) {
                if (m_video_index >= 0)
                    m_video_packets.put_end_marker(m_video_index);
                if (m_audio_index >= 0)
                    m_audio_packets.put_end_marker(m_audio_index);
                input_ended = true;
            }
            if (m_container->pb && m_container->pb->error && m_container->pb->error != AVERROR_EOF &&
                !m_seek_request) {
                input_failed = true;
                fail();
                break;
            }
            m_wakeup.wait(reader_wait_step_ms);
            continue;
        }
        if (packet->pos >= 0)
            m_demux_position = packet->pos;
        const int audio = m_audio_index;
        const int video = m_video_index;
        if (packet->stream_index == audio && audio >= 0)
            m_audio_packets.put(packet);
        else if (packet->stream_index == video && video >= 0 && !m_video_attached_picture)
            m_video_packets.put(packet);
        av_packet_unref(packet);
        input_ended = false;
    }
    av_packet_free(&packet);
    // After an input error the reader only waits to be closed.
    while (input_failed && !m_abort)
        m_wakeup.wait(idle_step_ms);
}

void os_video_state::reader_end(bool opened)
{
    m_monitor_stop = true;
    if (m_monitor.joinable())
        m_monitor.join();
    {
        std::lock_guard guard(m_buffering_lock);
        m_buffering = 0;
    }
    if (!opened)
        fail();
    {
        std::lock_guard guard(m_stream_lock);
        if (m_audio_index >= 0 || m_audio_codec)
            detach_stream(m_last_audio_index);
        if (m_video_index >= 0)
            detach_stream(m_video_index);
        m_container_open = false;
        if (m_container)
            avformat_close_input(&m_container);
        m_container = nullptr;
    }
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_in_place.close();
    if (m_completion)
        m_completion->set();
}

} // namespace vemi::graphics::video
