#pragma once

#include <memory>

namespace vemi {

class application;
class menu;
class menu_item;
struct viewer_menu_context;

// The TOOLS menu of the viewer page: the Mouse sub-menu (refilled from the
// active container's support set at each update: "None", then the tools
// offered in menus), Play, Play Mode and Play Speed of the active
// container's cine.  GUI thread only.

void build_viewer_tools_menu(const std::shared_ptr<menu>& root);
// Without an active container Play and the mode and speed items are
// disabled.
void update_viewer_tools_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_viewer_tools_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The same on the record already gathered (the handlers gather it from
// the page and call these).
void update_viewer_tools_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                  const viewer_menu_context& c);
void execute_viewer_tools_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c);

} // namespace vemi
