// The graphic manager's video player factory; apart from the player so that
// the player builds without the graphic manager.

#include "graphics/ographic_manager.h"
#include "graphics/video/os_video_state.h"

namespace vemi::graphics::video {

void register_video_decoder()
{
    default_graphic_manager_factories().video_decoder = [](const std::shared_ptr<application>& app) {
        return std::make_shared<os_video_state>(app);
    };
}

} // namespace vemi::graphics::video
