#pragma once

#include "graphics/video/fragment_reader.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace vemi::platform {
class bitmap;
}

namespace vemi::graphics::video {

// One opened MPEG stream read in place: the container over a fragment_reader,
// its best video stream and that stream's decoder.  Used by one thread.
class demux_session
{
public:
    enum class step_result
    {
        picture,  // *out holds the next decoded picture
        again,    // a packet was read, no picture yet
        finished, // the decoder delivered its last picture
        failed,   // input error
    };

    demux_session();
    ~demux_session();
    demux_session(const demux_session&) = delete;
    demux_session& operator=(const demux_session&) = delete;

    // False when the file, the container or a video decoder cannot be opened.
    bool open(const std::string& utf8_path, std::uint64_t first, std::uint64_t end);
    void close();

    // Reads until one picture is decoded or nothing more comes.
    step_result next(std::shared_ptr<platform::bitmap>* out, double* pts);
    // Seeks to `target` (microseconds, or bytes when `bytes`), flushing the
    // decoder on success.
    bool seek(std::int64_t target, bool bytes);

    double duration_us() const;     // <= 0 when unknown
    double start_seconds() const;   // 0 when unknown
    double frame_duration() const;  // seconds a picture
    std::int64_t stream_size() const { return m_reader.size(); }
    int video_bit_rate() const;

private:
    static int read_packet(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek_packet(void* opaque, std::int64_t offset, int whence);
    std::shared_ptr<platform::bitmap> convert(const AVFrame* frame);

    fragment_reader m_reader;
    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_video_index = -1;
    bool m_input_ended = false;
};

} // namespace vemi::graphics::video
