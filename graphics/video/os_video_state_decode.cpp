// The player's streams and pictures: attaching and detaching a stream, the
// video decoder thread and its conversion to BGR24, the display step and the
// pause switch.

#include "graphics/video/os_video_state.h"

#include "core/runtime/event.h"
#include "platform/bitmap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

namespace vemi::graphics::video {

namespace {
// Attaches audio or video streams by opening a decoder for them. Audio goes on to the audio path,
// while video gets its own thread that decodes, drops late or pre-seek pictures, converts each
// into a slot of m_pictures and signals the first picture. refresh_display is called repeatedly
// with a pointer to the remaining wait time. It picks the picture that is due by comparing the
// video clock with the master clock: the audio clock while an audio stream is open, else the
// external clock. It then hands that picture to the frame callback. switch_pause_state toggles all
// three clocks and notifies the state callback; detach_stream undoes attach_stream and joins the
// video thread.
constexpr double no_pts = std::numeric_limits<double>::quiet_NaN();
// Interval in seconds between picture deliveries when only sound plays and there is no video
// display.
constexpr double no_video_refresh = 0.02;
// Lateness in seconds beyond which the frame timer jumps to now instead of catching up.
constexpr double frame_timer_reset = 0.1;
// Clock differences of this many seconds or more are not treated as a picture running late.
constexpr double early_drop_range = 10.0;
} // namespace

// Returns 0, -1 for an unusable index or type, or a negative libav error. A failed audio open
// keeps m_audio_codec and m_last_audio_index, so start_audio can try again later.
int os_video_state::attach_stream(int index)
{
    if (!m_container || index < 0 || index >= static_cast<int>(m_container->nb_streams))
        return -1;
    AVStream* stream = m_container->streams[index];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO && m_poster)
        return -1; // the poster player stays silent
    if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO)
        return -1;
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return -1;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (!codec)
        return AVERROR(ENOMEM);
    int result = avcodec_parameters_to_context(codec, stream->codecpar);
    if (result >= 0) {
        // Lets the decoder read packet timestamps in the stream's time base.
        codec->pkt_timebase = stream->time_base;
        codec->lowres = 0;
        result = avcodec_open2(codec, decoder, nullptr);
    }
    if (result < 0) {
        avcodec_free_context(&codec);
        return result;
    }
    // The demuxer delivers packets only for streams that are not discarded; detach_stream sets
    // this back to AVDISCARD_ALL.
    stream->discard = AVDISCARD_DEFAULT;
    if (type == AVMEDIA_TYPE_AUDIO) {
        m_audio_codec = codec;
        m_last_audio_index = index;
        return open_audio_stream(index);
    }
    m_video_codec = codec;
    m_video_attached_picture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    m_video_packets.start();
    if (!m_video_decoder.bind(codec, &m_video_packets, &m_wakeup)) {
        m_video_packets.abort();
        avcodec_free_context(&m_video_codec);
        return AVERROR(ENOMEM);
    }
    m_video_index = index;
    const AVRational rate = av_guess_frame_rate(m_container, stream, nullptr);
    // Frame duration is the inverse of the guessed rate, or 0.04 s when unknown; 30000/1001 fps
    // gives 0.0334 s.
    m_frame_duration = rate.num > 0 && rate.den > 0 ? av_q2d(AVRational{rate.den, rate.num}) : 0.04;
    try {
        m_video_thread = std::thread([this] { video_decoding_main(); });
    } catch (const std::system_error&) {
        // Undoes the binding and the codec so the state matches a stream that was never attached.
        m_video_index = -1;
        m_video_packets.abort();
        m_video_decoder.release();
        avcodec_free_context(&m_video_codec);
        return -1;
    }
    m_attached_request = true;
    return 0;
}

// Audio loses its codec and its remembered index, so start_audio will not reopen it. Video aborts
// its queue and wakes m_pictures so the thread leaves any wait, and is joined before the decoder
// and converter it uses are released.
void os_video_state::detach_stream(int index)
{
    if (!m_container || index < 0 || index >= static_cast<int>(m_container->nb_streams))
        return;
    AVStream* stream = m_container->streams[index];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
        close_audio_stream();
        avcodec_free_context(&m_audio_codec);
        m_last_audio_index = -1;
    } else if (index == m_video_index) {
        m_video_packets.abort();
        m_pictures.wake();
        if (m_video_thread.joinable())
            m_video_thread.join();
        m_video_decoder.release();
        m_video_packets.flush();
        m_converter.reset();
        avcodec_free_context(&m_video_codec);
        m_video_index = -1;
    }
    stream->discard = AVDISCARD_ALL;
}

// Stops when the decoder reports below 0 or a picture cannot be queued. Pictures before a seek's
// target are dropped by keep_after_seek.
void os_video_state::video_decoding_main()
{
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return;
    AVStream* stream = m_container->streams[m_video_index];
    const AVRational time_base = stream->time_base;
    const AVRational rate = av_guess_frame_rate(m_container, stream, nullptr);
    for (;;) {
        const int got = next_video_frame(frame);
        if (got < 0)
            break;
        if (got == 0)
            continue;
        const double duration = rate.num && rate.den ? av_q2d(AVRational{rate.den, rate.num}) : 0.0;
        const double pts = frame->pts == AV_NOPTS_VALUE ? no_pts : static_cast<double>(frame->pts) * av_q2d(time_base);
        if (!keep_after_seek(pts)) {
            av_frame_unref(frame);
            continue;
        }
        const int queued = convert_picture_into_slot(frame, pts, duration, frame->pkt_pos,
                                                     m_video_decoder.packet_serial());
        av_frame_unref(frame);
        if (queued < 0)
            break;
    }
    av_frame_free(&frame);
}

// Returns 1 for a picture to show, 0 for none, or the decoder's negative result.
int os_video_state::next_video_frame(AVFrame* frame)
{
    const int got = m_video_decoder.decode_next(frame);
    if (got <= 0)
        return got;
    AVStream* stream = m_container->streams[m_video_index];
    frame->sample_aspect_ratio = av_guess_sample_aspect_ratio(m_container, stream, frame);
    if (frame->pts != AV_NOPTS_VALUE) {
        // A picture already behind the master clock is dropped while more
        // are coming.
        const double diff = static_cast<double>(frame->pts) * av_q2d(stream->time_base) - master_clock_value();
        // A picture is dropped only when it is behind the master clock by less than 10 s, the
        // decoder's serial matches the video clock (so not just after a seek) and more packets are
        // waiting. Example: pts 5.00 s against a master of 5.08 s gives diff -0.08 and is dropped.
        if (!std::isnan(diff) && std::fabs(diff) < early_drop_range && diff < 0 &&
            m_video_decoder.packet_serial() == m_video_clock.serial() && !m_video_packets.empty()) {
            av_frame_unref(frame);
            return 0;
        }
    }
    return 1;
}

// Returns -1 when no slot is available or the video queue was aborted, which ends the thread, and
// 0 otherwise, including for a dropped picture.
int os_video_state::convert_picture_into_slot(AVFrame* frame, double pts, double duration, std::int64_t position,
                                              int serial)
{
    media_frame_slot* slot = m_pictures.wait_writable();
    if (!slot)
        return -1;
    slot->aspect_num = frame->sample_aspect_ratio.num;
    slot->aspect_den = frame->sample_aspect_ratio.den;
    // A flagged or never-used slot starts with an empty bitmap, so the converter makes a new one.
    if (slot->reallocate || !slot->allocated) {
        slot->picture.reset();
        slot->allocated = true;
        slot->reallocate = false;
    }
    // Converted once, at the picture's own size, straight into the slot's
    // bitmap (made anew only when the size changes); a picture whose bitmap
    // cannot be written is dropped.
    const bool written = m_converter.convert(frame, &slot->picture);
    slot->width = frame->width;
    slot->height = frame->height;
    if (m_video_packets.aborted())
        return -1;
    if (!written)
        return 0;
    // Only the first picture is cloned and kept, under its lock, but the completion is set for
    // every queued picture.
    if (m_completion) {
        {
            std::lock_guard guard(m_first_picture_lock);
            if (!m_first_picture)
                m_first_picture = std::make_shared<platform::bitmap>(slot->picture->clone());
        }
        m_completion->set();
    }
    slot->position = position;
    slot->pts = pts;
    slot->duration = duration;
    slot->serial = serial;
    m_pictures.push();
    ++m_pictures_decoded;
    return 0;
}

bool os_video_state::audio_is_master()
{
    // Sound is the master clock whenever an audio stream is open.
    return m_audio_index >= 0;
}

double os_video_state::master_clock_value()
{
    return audio_is_master() ? m_audio_clock.get() : m_external_clock.get();
}

// Pictures of different serials are 0 apart. Otherwise the pts gap is used, falling back to the
// first picture's own duration when it is NaN, not positive or above m_max_frame_duration.
// Example: 1.00 and 1.04 give 0.04, while 1.00 and 12.0 with a maximum of 10 give a.duration.
double os_video_state::duration_between(const media_frame_slot& a, const media_frame_slot& b) const
{
    if (a.serial != b.serial)
        return 0.0;
    const double d = b.pts - a.pts;
    if (std::isnan(d) || d <= 0 || d > m_max_frame_duration)
        return a.duration;
    return d;
}

// Lowers *remaining to the time until something next falls due; a null pointer writes to a local
// instead.
void os_video_state::refresh_display(double* remaining)
{
    double local = 0.01;
    if (!remaining)
        remaining = &local;
    if (!m_running)
        return;
    if (!m_paused && !audio_is_master() && m_live) {
        const int video = m_video_index >= 0 ? m_video_packets.packet_count() : -1;
        const int audio = m_audio_index >= 0 ? m_audio_packets.packet_count() : -1;
        // Only live sources without an audio master adjust the external clock's speed from the
        // packet counts, with -1 for an absent stream.
        m_external_clock.set_speed(next_external_speed(m_external_clock.speed(), video, audio));
    }
    const bool forced = m_force_refresh != 0;
    if (m_no_video_display && m_audio_index >= 0) {
        const double t = system_seconds();
        if (forced || t > m_last_display + no_video_refresh) {
            deliver_current_picture();
            m_last_display = t;
        }
        *remaining = std::min(*remaining, m_last_display + no_video_refresh - t);
    }
    if (m_video_index >= 0) {
        bool redisplay = false;
        // A forced refresh shows the last shown picture again, when there is one.
        if (forced) {
            redisplay = m_pictures.shown();
            m_pictures.clear_shown(); // the kept picture is current again
        }
        while (m_pictures.remaining() > 0) {
            media_frame_slot& last = m_pictures.last_shown();
            media_frame_slot& current = m_pictures.current();
            // Pictures from before a flush are skipped.
            if (current.serial != m_video_packets.serial()) {
                m_pictures.advance();
                redisplay = false;
                continue;
            }
            // The first picture of a new serial restarts the frame timer from now.
            if (last.serial != current.serial && !redisplay)
                m_frame_timer = system_seconds();
            if (m_paused) {
                // A paused player shows nothing new unless asked to redraw.
                if (!redisplay && !forced)
                    break;
            } else {
                const double last_duration = duration_between(last, current);
                const double delay =
                    redisplay ? 0.0
                              : frame_delay_for_sync(last_duration, m_video_clock.get(), master_clock_value(),
                                                     m_max_frame_duration);
                const double t = system_seconds();
                // When not yet due, it returns early and leaves m_force_refresh set for the next
                // call.
                if (t < m_frame_timer + delay && !redisplay) {
                    *remaining = std::min(*remaining, m_frame_timer + delay - t);
                    return; // force refresh stays set
                }
                m_frame_timer = m_frame_timer + delay;
                // Example: a timer of 10.00 with delay 0.04 becomes 10.04; if now is 10.20 it is
                // 0.16 behind, so it jumps to 10.20 instead of rushing through pictures.
                if (delay > 0 && t - m_frame_timer > frame_timer_reset)
                    m_frame_timer = t;
                {
                    std::lock_guard guard(m_pictures.mutex());
                    if (!redisplay && !std::isnan(current.pts)) {
                        m_video_clock.set(current.pts, current.serial);
                        m_external_clock.follow(m_video_clock);
                    }
                }
                // A picture is skipped when the next one is already due, unless it is the last one
                // queued or a step is running.
                if (m_pictures.remaining() > 1 && !m_step &&
                    t > m_frame_timer + duration_between(current, m_pictures.following())) {
                    m_pictures.advance(); // too late: the next one is due already
                    redisplay = false;
                    continue;
                }
            }
            const int shown_serial = current.serial;
            if (!m_no_video_display)
                deliver_current_picture();
            m_pictures.advance();
            if (m_step && !m_paused) {
                // A step ends paused, unless a seek flushed the picture's
                // serial meanwhile: the step then goes on to the first
                // picture at the new place (the reader saw the step still
                // running and asked for none).
                std::lock_guard guard(m_pause_lock);
                if (m_step && !m_paused && shown_serial == m_video_packets.serial())
                    switch_pause_state();
            }
            break;
        }
    }
    // Cleared only after a picture was handled or none was waiting.
    m_force_refresh = 0;
}

void os_video_state::deliver_current_picture()
{
    frame_callback callback = nullptr;
    void* user = nullptr;
    {
        // The callback and its user pointer are copied under m_lock and called without it.
        std::lock_guard guard(m_lock);
        callback = m_frame_callback;
        user = m_frame_user;
    }
    if (m_video_index < 0 || m_pictures.remaining() <= 0)
        return;
    const media_frame_slot& slot = m_pictures.current();
    if (slot.picture && callback)
        callback(user, &slot.picture);
}

// On resuming, the frame timer moves forward by the time spent paused so the next picture is not
// judged late. Each clock is re-set to its own value so that its reference time restarts now.
// m_wakeup is signalled so a waiting reader notices the change.
void os_video_state::switch_pause_state()
{
    if (m_paused) {
        m_frame_timer = m_frame_timer + system_seconds() - m_video_clock.last_updated();
        if (m_read_pause_result != AVERROR(ENOSYS))
            m_video_clock.set_paused(false);
        m_video_clock.set(m_video_clock.get(), m_video_clock.serial());
    }
    m_external_clock.set(m_external_clock.get(), m_external_clock.serial());
    const int paused = m_paused ? 0 : 1;
    m_paused = paused;
    m_audio_clock.set_paused(paused != 0);
    m_video_clock.set_paused(paused != 0);
    m_external_clock.set_paused(paused != 0);
    state_callback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard guard(m_lock);
        callback = m_state_callback;
        user = m_state_user;
    }
    m_wakeup.signal();
    if (callback)
        callback(user);
}

} // namespace vemi::graphics::video
