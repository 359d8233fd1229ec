#pragma once

#include "viewer/container/actions/container_action_factory.h"

#include <string>

// The container actions that switch a display state on and off.  Every
// execute answers 1.  GUI thread only.
namespace vemi::viewer {

// "KEY_IMAGE": every selected renderer takes the opposite of the first
// one's key-image mark; the page is shown again.  Enabled by the selection
// rule.
container_action_ptr create_container_action_key(container_action_app app, std::wstring id, std::wstring title);
// "SYNCHRO": the container leaves its synchronization group when it is a
// member, else stops its cine and joins it with no offset set; every
// container the group changed shows its page again.  Enabled by the
// selection rule.
container_action_ptr create_container_action_sync(container_action_app app, std::wstring id, std::wstring title);
// "SCOUT": the container's scout item between mode 0 and 1.  Enabled with
// an active renderer and a scout item.
container_action_ptr create_container_action_scout(container_action_app app, std::wstring id, std::wstring title);
// "ZOOM_VIEW": on the current monitor's current page, when it is a "VIEWER"
// page, the view layout shows every view again when one is maximized, else
// its current view alone.  Always enabled; the container is not used.
container_action_ptr create_container_action_view_zoom(container_action_app app, std::wstring id, std::wstring title);

} // namespace vemi::viewer
