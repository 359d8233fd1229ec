#pragma once

#include "viewer/container/actions/container_action_factory.h"

#include <string>

// The container actions over the selection, the presets and the image filter.
// Each factory makes one stateless action (application, id, title); the same
// object serves every container.  GUI thread only.
namespace vemi::viewer {

// Enabled with an active renderer; selects every visible renderer (notified,
// redrawn).
container_action_ptr create_container_action_select_all(container_action_app app, std::wstring id, std::wstring title);

// Enabled with a selection; the targets show their own window again
// (notified), then the page is shown again.
container_action_ptr create_container_action_reset_window_level(container_action_app app, std::wstring id,
                                                                std::wstring title);

// Enabled with a selection; the targets lose their colour table (not
// notified), then the page is shown again.
container_action_ptr create_container_action_reset_color_lut(container_action_app app, std::wstring id,
                                                             std::wstring title);

// Enabled with a selection; the targets lose their opacity table (not
// notified), then the page is shown again.
container_action_ptr create_container_action_reset_opacity_table(container_action_app app, std::wstring id,
                                                                 std::wstring title);

// Enabled with a selection; the targets lose their convolution filter (not
// notified), then the page is shown again.
container_action_ptr create_container_action_reset_convolution_filter(container_action_app app, std::wstring id,
                                                                      std::wstring title);

// Enabled with an active renderer; switches the interpolation filter off when
// it is on (redrawn, not notified); nothing otherwise.
container_action_ptr create_container_action_nearest_filter(container_action_app app, std::wstring id,
                                                            std::wstring title);

// Enabled with an active renderer; switches the interpolation filter on when
// it is off (redrawn, not notified); nothing otherwise.
container_action_ptr create_container_action_linear_filter(container_action_app app, std::wstring id,
                                                           std::wstring title);

} // namespace vemi::viewer
