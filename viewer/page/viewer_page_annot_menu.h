#pragma once

#include <memory>

namespace vemi {

class application;
class menu;
class menu_item;
struct viewer_menu_context;

// The ANNOT menu of the viewer page ("Annotations"): the "2D" sub-menu
// (refilled at each update: the support set's annotation actions under
// "Actions", then its annotation kinds), the annotation container actions
// (propagate, copy, paste, font size, delete selected) and the two bulk
// deletions, which ask first.  GUI thread only.

void build_viewer_annot_menu(const std::shared_ptr<menu>& root);
// An annotation action needs exactly one selected image: with none or
// several its item is disabled; so is an action item without its action or
// container.
void update_viewer_annot_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
// The bulk deletions delete only when the user answers with the first
// button ("Delete").
void execute_viewer_annot_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The same on the record already gathered (the handlers gather it from
// the page and call these).
void update_viewer_annot_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                  const viewer_menu_context& c);
void execute_viewer_annot_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c);

} // namespace vemi
