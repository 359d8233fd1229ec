#pragma once

#include "graphics/renderers/cine_decode_pool.h"

namespace vemi::graphics {

class image;

// Decodes the missing frames of one multi-frame image for the cine
// buffering of a 2D renderer, side by side on the workers of a decode pool
// shared with every other buffering of the process (the process's pool by
// default), the frames handed out in their order.  The renderer's pass only
// collects what is decoded: the image item is touched on the GUI thread
// alone.
//
// The GUI thread owns the decoder; the workers touch nothing but the opened
// image (whose create_image guards itself) and the decoder's job.  The
// decoder holds the opened image for the workers, so a worker never lets the
// last reference go.  Memory: a frame each worker is decoding (a copy of
// that frame's data, not of the file), and the decoded frames not collected
// yet.  Destroying the decoder drops the frames not started and waits for
// its decodes under way (at most one a worker): no decode of it outlives
// it, and the frames it drops are let go on the GUI thread.  When the pool
// has no worker (no thread could be started), collect decodes a frame on
// the caller's thread.
class cine_frame_decoder
{
public:
    // A decoded frame: its index and data (empty when it could not be
    // decoded).
    using decoded_frame = cine_decode_job::decoded_frame;

    // Starts decoding `frames` of `source`, the opened image of `target`,
    // on the workers of `pool`, which outlives the decoder.
    cine_frame_decoder(const std::shared_ptr<image>& target, std::shared_ptr<opened_image> source,
                       std::vector<int> frames, cine_decode_pool& pool = cine_decode_pool::shared());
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

private:
    std::weak_ptr<image> m_target;
    const std::shared_ptr<opened_image> m_source;
    cine_decode_pool& m_pool;
    std::shared_ptr<cine_decode_job> m_job; // none without a source
    std::vector<decoded_frame> m_undecodable; // every frame, without a source
};

} // namespace vemi::graphics
