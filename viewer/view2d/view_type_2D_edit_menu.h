#pragma once

#include <memory>

namespace vemi {

class application;
class menu;
class menu_item;
namespace graphics {
class container_wnd;
}

// The EDIT menu of the 2D view: select, unselect, invert, hide and show the
// images of the active container, show only the key images.  Items "EDIT|
// SELECT_ALL", "EDIT|UNSELECT_ALL", "EDIT|INVERSE_SELECTION", separator 1,
// "EDIT|HIDE_SELECTION", "EDIT|SHOW_SELECTION", "EDIT|SHOW_HIDDEN",
// separator 2, "EDIT|SHOW_KEY_IMAGES".  GUI thread only.

// Builds the menu and appends its opening item "EDIT" to `root`.
void build_edit_menu(const std::shared_ptr<menu>& root);

// The handlers (the container is found from the context).
void update_edit_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_edit_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The same for a container already found (may be empty).  Without a
// container, or without the support set's "SELECT_ALL" action for "Select
// All", every item is disabled and nothing runs.
void update_edit_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                            const std::shared_ptr<graphics::container_wnd>& container);
void execute_edit_menu_entry(const std::shared_ptr<menu_item>& item,
                             const std::shared_ptr<graphics::container_wnd>& container);

} // namespace vemi
