#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace vemi::graphics::video {

// A sound format: what a stream delivers or what the device plays.
struct audio_format_desc
{
    int rate = 0;              // Hz
    int channels = 0;
    std::uint64_t layout = 0;  // channel mask
    int sample_format = -1;    // the codec library's sample format
    int frame_size = 0;        // bytes of one sample of every channel
    int bytes_per_second = 0;
};

// What is asked of the audio device, and what it grants.
struct audio_device_spec
{
    int rate = 0;
    int channels = 0;
    int samples = 0;            // sample frames a device buffer
    std::uint16_t format = 0;   // the device library's sample format
    int buffer_bytes = 0;       // granted: bytes a device buffer
};

// Opens the device: 0 and `granted` filled, or negative with `error` set.
using audio_device_opener =
    std::function<int(const audio_device_spec& wanted, audio_device_spec* granted, std::string* error)>;

// The lock every open, close and pause of the process's one audio device takes.
std::recursive_mutex& global_audio_lock();

// Opens the audio device for `layout` (0: the default of `channels`),
// `channels` and `rate`, signed 16-bit in the machine's order, 1,024 sample
// frames a buffer.  A refused format is retried with fewer channels (the
// table 0, 0, 1, 6, 2, 6, 4, 6) and then with the table rates below the wanted
// one (192000 ... 44100).  Each refusal and the final failure go to the codec
// library's log.  The device buffer's size in bytes, with `out` the format the
// device plays; -1 when every combination was refused.
int open_audio_device(std::uint64_t layout, int channels, int rate, audio_format_desc* out,
                      const audio_device_opener& open);

// The 16-bit sample format code the device must grant (AUDIO_S16SYS).
std::uint16_t device_sample_format();

} // namespace vemi::graphics::video
