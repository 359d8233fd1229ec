#pragma once

#include "graphics/container_toolbar_item.h"
#include "viewer/container/container_toolbar_icons.h"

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
    // "PNG" resource of icon 0; icons 1-5 follow it.
    static constexpr int first_icon_id = 1396;
    const container_toolbar_icons& get_icons() const { return m_icons; }

    // Makes the current icon ready (nothing without one); draws it.
    void prepare(const graphics::render_request& request, int recursive) override;
    void render(const std::shared_ptr<graphics::driver>& d, graphics::render_info& info) override;

private:
    int m_shown_icon = -1;
    container_toolbar_icons m_icons;
};

std::shared_ptr<container_toolbar_sync_item> make_container_toolbar_sync_item();

} // namespace vemi::viewer
