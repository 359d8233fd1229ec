// The player's sound: the audio decoder thread, the device (the process's one
// legacy audio device), its fill callback with the resampling, mute and unmute.

#include "graphics/video/os_video_state.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace vemi::graphics::video {

namespace {

// Plays the player's sound through the process's single SDL legacy audio device. open_audio_stream
// opens the device and starts a thread that decodes frames into the m_samples queue. The device's
// fill callback then pulls those frames through next_audio_chunk, resamples them to the granted
// device format and copies them out, using silence whenever no frame is ready. close_audio_stream
// aborts the packet queue and wakes the sample queue before joining the thread, so a blocked
// decoder can exit, and then resets all chunk and clock state. Each fill also moves the audio
// clock back from the end time of the last chunk by the bytes still queued.
constexpr double audio_nan = std::numeric_limits<double>::quiet_NaN();
// Extra output samples allowed per conversion beyond the rate-scaled count, so swr_convert has
// room for samples it buffered earlier; 1024 input samples at 44100 to 48000 Hz gives 1114 + 256 =
// 1370.
constexpr int resample_margin = 256;

// Native-order layouts give their own mask. Any other order, or zero channels, falls back to the
// default layout for the channel count, and yields 0 if that default is not native either.
std::uint64_t layout_mask(const AVChannelLayout& layout)
{
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && layout.nb_channels > 0)
        return layout.u.mask;
    AVChannelLayout fallback{};
    av_channel_layout_default(&fallback, layout.nb_channels);
    const std::uint64_t mask = fallback.order == AV_CHANNEL_ORDER_NATIVE ? fallback.u.mask : 0;
    av_channel_layout_uninit(&fallback);
    return mask;
}

} // namespace

// Returns the granted device buffer size in bytes, or -1. m_audio_target is cleared on any
// failure, and a zero size counts as failure too.
int os_video_state::open_audio(std::uint64_t layout, int channels, int rate)
{
    bool opened = false;
    // `opened` records whether SDL really opened the device. open_audio_device can still reject
    // what SDL granted, and the device must then be closed here.
    audio_device_opener opener = [this, &opened](const audio_device_spec& wanted, audio_device_spec* granted,
                                        std::string* error) {
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = wanted.rate;
        want.format = wanted.format;
        want.channels = static_cast<Uint8>(wanted.channels);
        want.silence = 0;
        want.samples = static_cast<Uint16>(wanted.samples);
        want.callback = &audio_fill_callback;
        // The static fill callback gets this instance back through userdata.
        want.userdata = this;
        // SDL may grant a different rate, format, channel count or buffer size than asked; all of
        // them go back through `granted` for open_audio_device to judge.
        if (SDL_OpenAudio(&want, &have) < 0) {
            *error = SDL_GetError();
            return -1;
        }
        granted->rate = have.freq;
        granted->channels = have.channels;
        granted->samples = have.samples;
        granted->format = have.format;
        granted->buffer_bytes = static_cast<int>(have.size);
        opened = true;
        return 0;
    };
    const int bytes = open_audio_device(layout, channels, rate, &m_audio_target, opener);
    if (bytes < 0 && opened) {
        // Opened in a format this player cannot feed.
        std::lock_guard guard(global_audio_lock());
        SDL_CloseAudio();
    }
    if (bytes <= 0)
        m_audio_target = {};
    return bytes <= 0 ? -1 : bytes;
}

// Needs m_audio_codec and m_container to be set. Returns 0 once the decoder thread runs and the
// device is unpaused, or a negative value.
int os_video_state::open_audio_stream(int index)
{
    if (!m_audio_codec || !m_container)
        return -1;
    const int bytes = open_audio(layout_mask(m_audio_codec->ch_layout), m_audio_codec->ch_layout.nb_channels,
                                 m_audio_codec->sample_rate);
    if (bytes < 0)
        return bytes;
    m_device_buffer_bytes = bytes;
    // The source format starts equal to the target, so next_audio_chunk builds a resampler only
    // for frames that differ from the device format.
    m_audio_source = m_audio_target;
    m_chunk = nullptr;
    m_chunk_size = 0;
    m_chunk_index = 0;
    // A NaN clock time keeps the fill callback from touching the audio clock until the first real
    // chunk is handed out.
    m_audio_clock_time = audio_nan;
    m_audio_clock_serial = -1;
    m_audio_packets.start();
    m_audio_decoder.bind(m_audio_codec, &m_audio_packets, &m_wakeup);
    const AVInputFormat* format = m_container->iformat;
    AVStream* stream = m_container->streams[index];
    // Applies when the container lacks at least one of the generic seek methods and has no
    // read_seek of its own.
    if ((format->flags & (AVFMT_NOBINSEARCH | AVFMT_NOGENSEARCH | AVFMT_NO_BYTE_SEEK)) && !format->read_seek)
        m_audio_decoder.set_start_pts(stream->start_time, stream->time_base.num, stream->time_base.den);
    // Set before the thread starts, because audio_is_master depends on it; close_audio_stream
    // resets it to -1 if the thread cannot start.
    m_audio_index = index;
    try {
        m_audio_thread = std::thread([this] { audio_decoding_main(); });
    } catch (const std::system_error&) {
        // The device is already open here, so close_audio_stream also closes it and clears every
        // field set above.
        close_audio_stream();
        return -1;
    }
    std::lock_guard guard(global_audio_lock());
    // SDL opens the legacy device paused; fill callbacks start only here, once the decoder thread
    // exists.
    SDL_PauseAudio(0);
    return 0;
}

// The order matters. Aborting the packets ends decode_next, and waking m_samples releases a thread
// blocked in wait_writable. Closing the device ends the fill callbacks before the chunk and
// resampler state they use is reset below.
void os_video_state::close_audio_stream()
{
    m_audio_packets.abort();
    m_samples.wake();
    // A positive buffer size shows that open_audio_stream opened the device.
    if (m_device_buffer_bytes > 0) {
        std::lock_guard guard(global_audio_lock());
        SDL_CloseAudio();
    }
    if (m_audio_thread.joinable())
        m_audio_thread.join();
    m_device_buffer_bytes = 0;
    m_audio_source = {};
    m_audio_target = {};
    m_chunk = nullptr;
    m_chunk_size = 0;
    m_chunk_index = 0;
    m_audio_clock_time = audio_nan;
    m_audio_clock_serial = -1;
    m_audio_decoder.release();
    m_audio_packets.flush();
    swr_free(&m_resampler);
    av_freep(&m_resample_buffer);
    m_resample_buffer_size = 0;
    m_audio_index = -1;
}

// Holds m_stream_lock and does nothing when no audio stream is open.
void os_video_state::stop_audio()
{
    std::lock_guard guard(m_stream_lock);
    if (m_audio_index < 0)
        return;
    close_audio_stream();
}

// Reopens the last attached audio stream with the codec context that close_audio_stream leaves in
// place. The index is checked against the current container first.
void os_video_state::start_audio()
{
    std::lock_guard guard(m_stream_lock);
    if (m_audio_index >= 0 || m_last_audio_index < 0 || !m_container || !m_audio_codec ||
        m_last_audio_index >= static_cast<int>(m_container->nb_streams))
        return;
    open_audio_stream(m_last_audio_index);
}

// Runs until decode_next reports an error or end (below 0), or wait_writable returns null because
// the queue was woken for closing; a 0 from the decoder only means no frame yet.
void os_video_state::audio_decoding_main()
{
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return;
    for (;;) {
        const int got = m_audio_decoder.decode_next(frame);
        if (got < 0)
            break;
        if (got == 0)
            continue;
        // Timestamps are treated as counts of samples, so seconds = pts / rate (96000 at 48000 Hz
        // is 2.0 s). A rate of 1 stands in for a missing rate so nothing divides by zero.
        const double rate = frame->sample_rate > 0 ? frame->sample_rate : 1;
        const int serial = m_audio_decoder.packet_serial();
        // For the skip serial a frame is kept only if it ends at or after m_skip_before. Example:
        // pts 48000 with 1024 samples at 48000 Hz ends at 1.0213 s and is dropped when
        // m_skip_before is 1.5.
        if (serial == m_abandoned_audio_serial ||
            (serial == m_skip_audio_serial && frame->pts != AV_NOPTS_VALUE &&
             static_cast<double>(frame->pts + frame->nb_samples) / rate < m_skip_before)) {
            av_frame_unref(frame); // sound from before a seek's target, or of a landing sought again
            continue;
        }
        media_frame_slot* slot = m_samples.wait_writable();
        if (!slot)
            break;
        slot->pts = frame->pts == AV_NOPTS_VALUE ? audio_nan : static_cast<double>(frame->pts) / rate;
        slot->position = frame->pkt_pos;
        slot->serial = m_audio_decoder.packet_serial();
        slot->duration = frame->nb_samples / rate;
        // The slot may still hold an earlier frame, which is released before this one's data moves
        // in.
        av_frame_unref(slot->frame);
        av_frame_move_ref(slot->frame, frame);
        m_samples.push();
        ++m_sounds_decoded;
    }
    av_frame_free(&frame);
}

// Runs on SDL's audio thread and fills exactly `length` bytes, mixing chunk tails, new chunks and
// silence as needed.
void os_video_state::audio_fill_callback(void* opaque, std::uint8_t* stream, int length)
{
    auto* self = static_cast<os_video_state*>(opaque);
    const double callback_time = system_seconds();
    while (length > 0) {
        if (self->m_chunk_index >= self->m_chunk_size) {
            const int size = self->next_audio_chunk();
            if (size < 0) {
                // Silence is cut to whole sample frames. For example, a 1000-byte silence buffer
                // with 6-byte frames gives 996 bytes.
                const int frame = std::max(1, self->m_audio_target.frame_size);
                self->m_chunk = self->m_silence;
                self->m_chunk_size = static_cast<int>(sizeof self->m_silence) / frame * frame;
            } else {
                self->m_chunk_size = size;
                // Only decoded bytes are counted; silence is not.
                self->m_audio_bytes_played += size;
            }
            self->m_chunk_index = 0;
        }
        const int n = std::min(length, self->m_chunk_size - self->m_chunk_index);
        if (n > 0)
            std::memcpy(stream, self->m_chunk + self->m_chunk_index, static_cast<std::size_t>(n));
        length -= n;
        stream += n;
        self->m_chunk_index += n;
    }
    // Bytes of the current chunk not yet copied are still ahead of the listener.
    const int unwritten = self->m_chunk_size - self->m_chunk_index;
    if (!std::isnan(self->m_audio_clock_time) && self->m_audio_target.bytes_per_second > 0) {
        // The clock is set to the end time of the last chunk, less two device buffers and the
        // unwritten remainder. Example: a 4096-byte buffer, 1000 unwritten bytes and 192000 B/s
        // put it (8192 + 1000) / 192000 = 0.0479 s earlier, stamped at the callback's start.
        self->m_audio_clock.set_at(self->m_audio_clock_time -
                                       static_cast<double>(2 * self->m_device_buffer_bytes + unwritten) /
                                           self->m_audio_target.bytes_per_second,
                                   self->m_audio_clock_serial, callback_time);
        self->m_external_clock.follow(self->m_audio_clock);
    }
}

// Returns the byte size of the chunk now in m_chunk, or a negative value, which makes the callback
// play silence. While paused it always returns -1.
int os_video_state::next_audio_chunk()
{
    if (m_paused)
        return -1;
    media_frame_slot* slot = nullptr;
    // Slots whose serial no longer matches the packet queue come from before a flush and are
    // skipped. A null slot means the queue was woken for closing.
    do {
        slot = m_samples.wait_readable();
        if (!slot)
            return -1;
        m_samples.advance();
    } while (slot->serial != m_audio_packets.serial());
    AVFrame* frame = slot->frame;
    const int channels = frame->ch_layout.nb_channels;
    const std::uint64_t layout = layout_mask(frame->ch_layout);
    if (channels <= 0 || frame->sample_rate <= 0)
        return -1;
    // The resampler is rebuilt only when the frame's format, layout or rate changes, and is kept
    // for every later frame that matches.
    if (frame->format != m_audio_source.sample_format || layout != m_audio_source.layout ||
        frame->sample_rate != m_audio_source.rate) {
        swr_free(&m_resampler);
        AVChannelLayout in{};
        AVChannelLayout out{};
        av_channel_layout_from_mask(&in, layout);
        av_channel_layout_from_mask(&out, m_audio_target.layout);
        const bool made =
            swr_alloc_set_opts2(&m_resampler, &out, static_cast<AVSampleFormat>(m_audio_target.sample_format),
                                m_audio_target.rate, &in, static_cast<AVSampleFormat>(frame->format),
                                frame->sample_rate, 0, nullptr) >= 0 &&
            swr_init(m_resampler) >= 0;
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        // m_audio_source is left as it was, so the next frame tries to build the resampler again.
        if (!made) {
            const char* from = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format));
            const char* to = av_get_sample_fmt_name(static_cast<AVSampleFormat>(m_audio_target.sample_format));
            av_log(nullptr, AV_LOG_ERROR,
                   "Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d "
                   "channels!\n",
                   frame->sample_rate, from ? from : "?", channels, m_audio_target.rate, to ? to : "?",
                   m_audio_target.channels);
            swr_free(&m_resampler);
            return -1;
        }
        m_audio_source.layout = layout;
        m_audio_source.channels = channels;
        m_audio_source.rate = frame->sample_rate;
        m_audio_source.sample_format = frame->format;
    }
    int size = 0;
    if (m_resampler) {
        // Output room is the input count scaled by the rate ratio plus the margin. It is computed
        // in 64 bits so that nb_samples × rate cannot overflow; 1152 samples at 44100 to 48000 Hz
        // gives 1253 + 256 = 1509.
        const int out_count = static_cast<int>(static_cast<std::int64_t>(frame->nb_samples) * m_audio_target.rate /
                                                   frame->sample_rate +
                                               resample_margin);
        const int out_size = av_samples_get_buffer_size(nullptr, m_audio_target.channels, out_count,
                                                        static_cast<AVSampleFormat>(m_audio_target.sample_format), 0);
        if (out_size < 0) {
            av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size() failed\n");
            return -1;
        }
        // The buffer only grows and is kept across chunks; close_audio_stream frees it.
        av_fast_malloc(&m_resample_buffer, &m_resample_buffer_size, static_cast<std::size_t>(out_size));
        if (!m_resample_buffer)
            return AVERROR(ENOMEM);
        std::uint8_t* out = m_resample_buffer;
        const int produced = swr_convert(m_resampler, &out, out_count,
                                         const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (produced < 0) {
            av_log(nullptr, AV_LOG_ERROR, "swr_convert() failed\n");
            return -1;
        }
        // A completely filled output suggests samples were left behind. Re-initialising drops the
        // resampler's buffered state, and it is freed if that fails.
        if (produced == out_count) {
            av_log(nullptr, AV_LOG_WARNING, "audio buffer is probably too small\n");
            if (swr_init(m_resampler) < 0)
                swr_free(&m_resampler);
        }
        m_chunk = m_resample_buffer;
        // The output is packed, so its size is samples × channels × bytes per sample.
        size = produced * m_audio_target.channels *
               av_get_bytes_per_sample(static_cast<AVSampleFormat>(m_audio_target.sample_format));
    } else {
        m_chunk = frame->data[0];
        size = av_samples_get_buffer_size(nullptr, channels, frame->nb_samples, static_cast<AVSampleFormat>(frame->format),
                                          1);
    }
    // The clock time is the end of this frame; pts 2.0 with 1024 samples at 48000 Hz gives 2.0213
    // s.
    m_audio_clock_time = std::isnan(slot->pts) ? audio_nan
                                               : slot->pts + static_cast<double>(frame->nb_samples) / frame->sample_rate;
    m_audio_clock_serial = slot->serial;
    return size;
}

} // namespace vemi::graphics::video
