#pragma once

#include <memory>

namespace vemi {

class application;
class menu;
class menu_item;
namespace graphics {
class container_propagate_item;
class container_wnd;
} // namespace graphics

// The IMAGE menu of the 2D view: clipboard, image tiling ("IMAGE|
// IMAGETILING|<rows><columns>", "1 X 1" to "4 X 4"), the four preset
// sub-menus ("IMAGE|WINDOW_LEVELS", "IMAGE|COLOR_LUT", "IMAGE|
// OPACITY_TABLES", "IMAGE|CONVOLUTION_FILTERS", refilled at each update of
// their opening item), the interpolation filter, reset and scale, flips and
// rotations, key image, cine commands, scout lines, overlays, propagation
// ("IMAGE|PROPAGATE|<key or ALL>|<mode>", one sub-menu per propagated
// property added at the first update), calibration and image information.
// Other commands run the support set's container action named by the last
// part of the id.  GUI thread only.

// Builds the menu and appends its opening item "IMAGE" to `root`.
void build_image_menu(const std::shared_ptr<menu>& root);

// The handlers (container and propagation setting found from the context).
void update_image_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_image_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The same with the container and the page's propagation setting already
// found (either may be empty).  Without a container every item that needs
// one is disabled and does nothing; the editor items and the propagation
// modes work without.
void update_image_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                             const std::shared_ptr<graphics::container_wnd>& container,
                             const std::shared_ptr<graphics::container_propagate_item>& propagate);
void execute_image_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                              const std::shared_ptr<graphics::container_wnd>& container,
                              const std::shared_ptr<graphics::container_propagate_item>& propagate);

// The 2D views' propagation setting of the context's layout ("VIEWTYPE_2D"),
// or empty.
std::shared_ptr<graphics::container_propagate_item> get_menu_propagate_item(const std::shared_ptr<void>& context);

} // namespace vemi
