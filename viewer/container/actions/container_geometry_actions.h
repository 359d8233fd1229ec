#pragma once

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {
class container_action;
}

// The container actions that change how the boxes look at their images:
// mirroring, quarter turns, zoom and the reset of all of it.  They act on the
// renderers of collect_action_targets, hand the change to the container's
// propagation item and show every container it changed again (the acting one
// when none).  Their execute answers 0 when there was no renderer to act on.
// GUI thread only.
namespace vemi::viewer {

// Mirrors left to right: the first target with a camera negates its x scale,
// the later ones take the first one's new value.
std::shared_ptr<graphics::container_action> create_container_action_flip_u(std::shared_ptr<application> app,
                                                                           std::wstring id, std::wstring title);

// Mirrors top to bottom, as flip_u with the y scale.
std::shared_ptr<graphics::container_action> create_container_action_flip_v(std::shared_ptr<application> app,
                                                                           std::wstring id, std::wstring title);

// Turns by +90 degrees: the first target with a camera turns, the later ones
// take its new angle (wrap_angle_360).
std::shared_ptr<graphics::container_action> create_container_action_rotate(std::shared_ptr<application> app,
                                                                           std::wstring id, std::wstring title);

// Turns by -90 degrees, as rotate.
std::shared_ptr<graphics::container_action> create_container_action_rotate_inv(std::shared_ptr<application> app,
                                                                               std::wstring id, std::wstring title);

// Angles 0, scale 1 and the changed flag 0, fitted into box 0; then the
// images lose their window-level preset (own window again), colour table,
// opacity table and convolution filter; 2822 is broadcast once.
std::shared_ptr<graphics::container_action> create_container_action_reset(std::shared_ptr<application> app,
                                                                          std::wstring id, std::wstring title);

// Fits each target's image into a box of box 0's size, aspect kept.
std::shared_ptr<graphics::container_action> create_container_action_scale_fit(std::shared_ptr<application> app,
                                                                              std::wstring id, std::wstring title);

// One image pixel per screen pixel in a box of box 0's size.  Asks the base
// rule first: an empty container or one without an active renderer disables
// it, and execute answers 0 for it.
std::shared_ptr<graphics::container_action> create_container_action_scale_original(std::shared_ptr<application> app,
                                                                                   std::wstring id, std::wstring title);

// An angle in degrees above 360 or below 0 brought into [0, 360) by whole
// turns; 0 and 360 themselves are kept.
double wrap_angle_360(double angle);

} // namespace vemi::viewer
