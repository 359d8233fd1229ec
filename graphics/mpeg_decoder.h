#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {
class dicom_file;
namespace platform {
class bitmap;
}
} // namespace vemi

namespace vemi::graphics {

// The player of an MPEG video stored in a DICOM file, as the image item and
// the movie toolbar use it.  The graphic manager makes one per video image
// (create_video_decoder); the video layer implements it.  "Running" means
// the reader thread exists.  Callbacks run on the player's threads or inside
// refresh_display, on the caller's thread.
class mpeg_decoder
{
public:
    using frame_callback = void (*)(void* user, const std::shared_ptr<platform::bitmap>* picture);
    using state_callback = void (*)(void* user);
    using open_callback = void (*)(void* user, int ok);

    virtual ~mpeg_decoder() = default;
    // 0 when accepted, 1 when a path was set already.
    virtual int open(const std::shared_ptr<dicom_file>& file) = 0;
    virtual void close() = 0;
    virtual std::wstring get_file_path() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void step_frame() = 0;
    virtual void flip_pause() = 0;
    virtual void refresh() = 0;
    virtual void set_loop_playback(int loop) = 0;
    virtual void seek_fraction(double fraction) = 0;
    virtual void seek_relative(double seconds) = 0;
    virtual void set_frame_callback(frame_callback callback, void* user) = 0;
    virtual void set_state_callback(state_callback callback, void* user) = 0;
    virtual void set_open_callback(open_callback callback, void* user) = 0;
    // One display step; lowers *remaining to the wait before the next step.
    virtual void refresh_display(double* remaining) = 0;
    virtual std::shared_ptr<platform::bitmap> get_first_picture(int ignored) = 0;
    virtual void nothing_17(int) = 0;
    virtual void nothing_18(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t) = 0;
    virtual double get_value_19() = 0;
    virtual double get_value_20() = 0;
    virtual int get_value_21() = 0;
    virtual void nothing_22() = 0;
    virtual void get_values_23(int*, double*, double*, double*, int*) = 0;
    virtual bool is_open() = 0;
    // 1 when not running, else the paused flag.
    virtual int is_paused() = 0;
    virtual int get_buffering_state(double* fill) = 0;
    virtual int get_force_refresh() = 0;
    virtual int get_loop_playback() = 0;
    virtual double get_position() = 0;
    virtual double get_duration() = 0;
    virtual int get_download_progress(std::int64_t* received, std::int64_t* total) = 0;
    virtual int get_video_bit_rate() = 0;
    virtual void nothing_33(int) = 0;
    virtual int get_value_34() = 0;
    virtual void nothing_35(int) = 0;
    virtual int get_value_36() = 0;
    virtual bool has_audio() = 0;
    virtual void stop_audio() = 0;
    virtual void start_audio() = 0;
    // True once the player knows its stream shows nothing: the stream did
    // not open, its input failed, or it yielded no picture (no sound for a
    // sound track) within a bounded time.
    virtual bool has_failed() { return false; }
};

} // namespace vemi::graphics
