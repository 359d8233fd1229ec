#pragma once

#include <list>
#include <memory>

namespace vemi::graphics {
class renderer;
}

namespace vemi::viewer {

// One bulk change of the image container's selection: mode 0 deselects all
// but `kept`, 1 selects all, 2 inverts; over the visible renderers.  The
// changed renderers (controller order) and the boxes of the current page
// showing them (box order) are appended to the lists given (either may be
// null).
struct container_selection_change
{
    int mode = 0;
    int notify = 0;
    int redraw = 0;
    std::list<std::shared_ptr<graphics::renderer>>* renderers = nullptr;
    std::list<int>* boxes = nullptr;
    std::shared_ptr<graphics::renderer> kept;
};

} // namespace vemi::viewer
