#pragma once

#include <memory>

namespace vemi {

class application;
class menu;
class menu_item;
struct viewer_menu_context;

// The File menu of the viewer page (menu "FILE" under the opening item
// "File"): next and previous study, the two exports and print through the
// container actions of those names, save, close and close all.  GUI thread
// only.

// Appends the menu to the page type's root.
void build_viewer_file_menu(const std::shared_ptr<menu>& root);
// Items whose need (container, action, controller) is missing are disabled.
void update_viewer_file_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_viewer_file_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The same on the record already gathered (the handlers gather it from
// the page and call these).
void update_viewer_file_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                  const viewer_menu_context& c);
void execute_viewer_file_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c);

} // namespace vemi
