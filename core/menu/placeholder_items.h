#pragma once

#include <memory>

namespace vemi {

class application;
class menu;

// Before a menu is shown: every menu of the tree (`m` and its sub-menus)
// that is empty, or whose items all open sub-menus, gets a placeholder item
// "BUGMENU" (no sub-menu, no action) at position 0, made through the
// application.  Nothing without an application or a menu.
void add_placeholder_menu_items(application& app, const std::shared_ptr<menu>& m);

} // namespace vemi
