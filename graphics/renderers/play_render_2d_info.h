#pragma once

#include "core/object.h"

#include <memory>

namespace vemi::graphics {

class cine_frame_decoder;
class renderer;

// The cine play state of a 2D renderer: made by its first play of a
// multi-frame image and kept for the renderer's life (clones start without
// one).  While prepared_frames is below frame_total the frames missing are
// decoded side by side by the decoder, and each prepare pass collects those
// decoded (at least one); then the passes step the frames from the clock
// origin: frame = origin_frame + rate x (now - origin_time), modulo the
// frame count.  Used by the renderer's thread only.
class play_render_2d_info : public object
{
public:
    explicit play_render_2d_info(const std::shared_ptr<renderer>& owner);
    ~play_render_2d_info() override;

    // The next pass that steps frames takes a new clock origin.
    int restart_pending = 1;
    double preparation_progress = 0.0;
    // The frame count when the state was made.
    int frame_total = 0;
    int prepared_frames = 0;
    int playing = 0;
    double origin_time = 1.0;
    int origin_frame = 0;
    std::weak_ptr<graphics::renderer> renderer;
    // The buffering under way; none before it starts and once it is over.
    std::unique_ptr<cine_frame_decoder> decoder;
};

} // namespace vemi::graphics
