/*
 * Builds the cine play state; its destructor is defined here, where cine_frame_decoder is complete
 * for the unique_ptr.
 */
#include "graphics/renderers/play_render_2d_info.h"

#include "graphics/renderers/cine_frame_decoder.h"

namespace vemi::graphics {

play_render_2d_info::play_render_2d_info(const std::shared_ptr<graphics::renderer>& owner) : renderer(owner) {}

play_render_2d_info::~play_render_2d_info() = default;

} // namespace vemi::graphics
