#pragma once

#include "viewer/container/actions/container_action_factory.h"

#include <string>

// The container actions that change how the boxes look at their images:
// mirroring, quarter turns, zoom and the reset of all of it.  They act on the
// renderers of collect_action_targets, hand the change to the container's
// propagation item and show every container it changed again (the acting one
// when none).  Their execute answers 0 when there was no renderer to act on.
// GUI thread only.
namespace vemi::viewer {

// Mirrors left to right: the first target with a camera negates its x scale,
// the later ones take the first one's new value.
container_action_ptr create_container_action_flip_u(container_action_app app, std::wstring id, std::wstring title);

// Mirrors top to bottom, as flip_u with the y scale.
container_action_ptr create_container_action_flip_v(container_action_app app, std::wstring id, std::wstring title);

// Turns by +90 degrees: the first target with a camera turns, the later ones
// take its new angle (wrap_angle_360).
container_action_ptr create_container_action_rotate(container_action_app app, std::wstring id, std::wstring title);

// Turns by -90 degrees, as rotate.
container_action_ptr create_container_action_rotate_inv(container_action_app app, std::wstring id, std::wstring title);

// Angles 0, scale 1 and the changed flag 0, fitted into box 0; then the
// images lose their window-level preset (own window again), colour table,
// opacity table and convolution filter; 2822 is broadcast once.
container_action_ptr create_container_action_reset(container_action_app app, std::wstring id, std::wstring title);

// Fits each target's image into a box of box 0's size, aspect kept.
container_action_ptr create_container_action_scale_fit(container_action_app app, std::wstring id, std::wstring title);

// One image pixel per screen pixel in a box of box 0's size.  Asks the base
// rule first: an empty container or one without an active renderer disables
// it, and execute answers 0 for it.
container_action_ptr create_container_action_scale_original(container_action_app app, std::wstring id,
                                                            std::wstring title);

// An angle in degrees above 360 or below 0 brought into [0, 360) by whole
// turns; 0 and 360 themselves are kept.
double wrap_angle_360(double angle);

} // namespace vemi::viewer
