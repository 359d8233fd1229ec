#include "graphics/renderers/play_render_2d_info.h"

namespace vemi::graphics {

play_render_2d_info::~play_render_2d_info() = default;

} // namespace vemi::graphics
