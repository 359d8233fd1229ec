#pragma once

#include "graphics/container_toolbar_item.h"

#include <memory>

namespace vemi::viewer {

// The sync button of a container's toolbar (id "SYNC", right group, 20 x 20):
// shows whether the container takes part in a synchronization group and in
// which mode.  Clicking it only captures and releases the mouse.  GUI thread
// only.
class container_toolbar_sync_item : public graphics::container_toolbar_item
{
public:
    container_toolbar_sync_item();
    ~container_toolbar_sync_item() override;

    int get_width() override { return 20; }
    // The icon of the toolbar's container: -1 when it is in no
    // synchronization group (or a link is missing), else icon_for.
    int get_icon_index();
    // The icon of a synchronization mode (1-4) whose entry waits for its
    // offset (flag set) or not; -1 for other modes.
    static int icon_for(int mode, int waiting);
};

std::shared_ptr<container_toolbar_sync_item> make_container_toolbar_sync_item();

} // namespace vemi::viewer
