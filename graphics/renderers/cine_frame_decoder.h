#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vemi {
class application;
class dicom_image;
class opened_image;
} // namespace vemi

namespace vemi::graphics {

class cine_frame_worker;
class image;

// Decodes the missing frames of one multi-frame image for the cine
// buffering of a 2D renderer, side by side on workers of its own (one per
// core the process may use, at most one per frame), the frames handed out
// in their order.  The renderer's pass only collects what is decoded: the
// image item is touched on the GUI thread alone.
//
// The GUI thread owns the decoder; the workers touch nothing but the opened
// image (whose create_image guards itself) and the decoder's queue, under
// m_lock.  The decoder holds the opened image for the workers, so a worker
// never lets the last reference go.  Memory: a frame a worker is decoding,
// and the decoded frames not collected yet.  Destroying the decoder drops
// the frames not started and waits for the decodes under way (at most one a
// worker): no worker outlives it.
class cine_frame_decoder
{
public:
    // A decoded frame: its index and data (empty when it could not be
    // decoded).
    using decoded_frame = std::pair<int, std::shared_ptr<dicom_image>>;

    // Starts decoding `frames` of `source`, the opened image of `target`.
    cine_frame_decoder(std::shared_ptr<application> app, const std::shared_ptr<image>& target,
                       std::shared_ptr<opened_image> source, std::vector<int> frames);
    ~cine_frame_decoder();
    cine_frame_decoder(const cine_frame_decoder&) = delete;
    cine_frame_decoder& operator=(const cine_frame_decoder&) = delete;

    // The image item and opened image the frames are for.
    std::shared_ptr<image> get_target() const { return m_target.lock(); }
    const std::shared_ptr<opened_image>& get_source() const { return m_source; }

    // Moves the frames decoded so far to `out`; with `wait`, first waits
    // until one is there, unless every frame has been collected.  Answers
    // the frames still to come.
    std::size_t collect(std::vector<decoded_frame>& out, bool wait);

    // Worker: decodes the frames waiting, one at a time, until none is left
    // or the decoder is going.
    void run();

private:
    // Decodes the next frame waiting; false when none is left or the
    // decoder is going.
    bool run_one();

    std::weak_ptr<image> m_target;
    const std::shared_ptr<opened_image> m_source;
    std::vector<std::shared_ptr<cine_frame_worker>> m_workers;

    std::mutex m_lock;
    std::condition_variable m_decoded_signal;
    // All guarded by m_lock:
    std::vector<int> m_frames;            // in the order they are handed out
    std::size_t m_next = 0;               // the next frame of m_frames to hand out
    std::size_t m_outstanding = 0;        // handed out or waiting, not collected
    std::vector<decoded_frame> m_decoded; // decoded, not collected
    bool m_stopping = false;
};

} // namespace vemi::graphics
