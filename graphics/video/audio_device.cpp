/*
 * Opens the process's audio device through a caller-supplied opener under the global audio lock.
 * Refused requests are retried first with fewer channels, then at lower table rates. The granted
 * format is reported in the codec library's terms, and the device buffer size is returned.
 */
#include "graphics/video/audio_device.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
}

#include <SDL_audio.h>

#include <algorithm>

namespace vemi::graphics::video {

namespace {

// Indexed by the channel count just refused, it gives the next count to try, and 0 ends the
// channel retries; 6 refused tries 4, then 2, then 1.
constexpr int next_channel_count[] = {0, 0, 1, 6, 2, 6, 4, 6};
constexpr int next_sample_rate[] = {0, 44100, 48000, 96000, 192000};
constexpr int device_samples = 1024;
constexpr std::uint64_t downmix_bits = AV_CH_STEREO_LEFT | AV_CH_STEREO_RIGHT;

std::uint64_t default_layout(int channels)
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    // A default that is not a native-order mask yields 0.
    const std::uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

int layout_channels(std::uint64_t mask)
{
    return static_cast<int>(__builtin_popcountll(mask));
}

} // namespace

std::recursive_mutex& global_audio_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::uint16_t device_sample_format()
{
    return AUDIO_S16SYS;
}

int open_audio_device(std::uint64_t layout, int channels, int rate, audio_format_desc* out,
                      const audio_device_opener& open)
{
    // A missing or mismatched mask becomes the default for `channels` without the two
    // stereo-downmix bits, and the count is recounted from it; a count with no native default
    // becomes 0 and fails below.
    if (!layout || layout_channels(layout) != channels) {
        layout = default_layout(channels) & ~downmix_bits;
        channels = layout_channels(layout);
    }
    if (rate <= 0 || channels == 0) {
        av_log(nullptr, AV_LOG_ERROR, "Invalid sample rate or channel count!\n");
        return -1;
    }
    // Starts at the last entry and steps down past every rate at or above the wanted one; for
    // 48000 it stops at index 1, so 44100 is the only lower rate tried before the 0 entry ends the
    // search.
    int rate_index = static_cast<int>(std::size(next_sample_rate)) - 1;
    while (rate_index > 0 && next_sample_rate[rate_index] >= rate)
        --rate_index;
    const int wanted_channels = channels;
    audio_device_spec wanted{rate, channels, device_samples, AUDIO_S16SYS, 0};
    audio_device_spec granted;
    std::lock_guard guard(global_audio_lock());
    for (;;) {
        std::string error;
        if (open(wanted, &granted, &error) >= 0)
            break;
        av_log(nullptr, AV_LOG_WARNING, "SDL_OpenAudio (%d channels, %d Hz): %s\n", wanted.channels, wanted.rate,
               error.c_str());
        // Counts above 7 are looked up as 7, so 8 refused tries 6; once the channel table runs
        // out, the next lower rate is tried with the original count.
        wanted.channels = next_channel_count[std::min(7, wanted.channels)];
        if (!wanted.channels) {
            wanted.rate = next_sample_rate[rate_index--];
            wanted.channels = wanted_channels;
            if (!wanted.rate) {
                av_log(nullptr, AV_LOG_ERROR, "No more combinations to try, audio open failed\n");
                return -1;
            }
        }
        layout = default_layout(wanted.channels);
    }
    if (granted.format != AUDIO_S16SYS) {
        av_log(nullptr, AV_LOG_ERROR, "SDL advised audio format %d is not supported!\n", granted.format);
        return -1;
    }
    // When the device grants another count, the mask becomes that count's default; a count with
    // none is rejected.
    if (granted.channels != wanted.channels) {
        layout = default_layout(granted.channels);
        if (!layout) {
            av_log(nullptr, AV_LOG_ERROR, "SDL advised channel count %d is not supported!\n", granted.channels);
            return -1;
        }
    }
    out->rate = granted.rate;
    out->channels = granted.channels;
    out->layout = layout;
    out->sample_format = AV_SAMPLE_FMT_S16;
    // For 2 channels at 48000 Hz, frame_size is 4 bytes and bytes_per_second is 192,000.
    out->frame_size = av_samples_get_buffer_size(nullptr, out->channels, 1, AV_SAMPLE_FMT_S16, 1);
    out->bytes_per_second = av_samples_get_buffer_size(nullptr, out->channels, out->rate, AV_SAMPLE_FMT_S16, 1);
    if (out->frame_size <= 0 || out->bytes_per_second <= 0) {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size failed\n");
        return -1;
    }
    return granted.buffer_bytes;
}

} // namespace vemi::graphics::video
