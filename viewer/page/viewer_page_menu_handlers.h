#pragma once

#include <memory>

namespace vemi {

class application;
class menu;
class menu_item;
struct viewer_menu_context;

// The four menus of the viewer page, each built into the page type's root by
// build_viewer_page_menus and served by the two handlers its items carry
// (see viewer_page_menus.h).  Per menu:
// - build_viewer_<menu>_menu (root) appends the menu to the root;
// - update_ and execute_viewer_<menu>_menu_entry (application, item, record)
//   do the work on the record the two handlers gathered.
// GUI thread only.

// The File menu (menu "FILE" under the opening item "File"): next and
// previous study, the two exports and print through the container actions
// of those names, the report commands, save, close and close all.  Items
// whose need (container, action, controller) is missing are disabled.
void build_viewer_file_menu(const std::shared_ptr<menu>& root);
void update_viewer_file_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c);
void execute_viewer_file_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c);

// The VIEW menu: split, destroy, tile and zoom the page's views, change a
// view's type, the DICOM annotation set and the display switches (set
// through the page type), hanging protocols and their layouts, the toolbar,
// inspector and history bar of the page, and the DICOM font.  View Type,
// DICOM Annotation Set and Hanging Protocols are refilled at each update of
// their opening item.
void build_viewer_view_menu(const std::shared_ptr<menu>& root);
void update_viewer_view_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c);
void execute_viewer_view_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c);

// The TOOLS menu: the Mouse sub-menu (refilled from the active container's
// support set at each update: "None", then the tools offered in menus),
// Play, Play Mode and Play Speed of the active container's cine.  Without an
// active container Play and the mode and speed items are disabled.
void build_viewer_tools_menu(const std::shared_ptr<menu>& root);
void update_viewer_tools_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c);
void execute_viewer_tools_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                     const viewer_menu_context& c);

// The ANNOT menu ("Annotations"): the "2D" sub-menu (refilled at each
// update: the support set's annotation actions under "Actions", then its
// annotation kinds), the annotation container actions (propagate, copy,
// paste, font size, delete selected) and the two bulk deletions, which ask
// first and delete only when the user answers with the first button
// ("Delete").  An annotation action needs exactly one selected image: with
// none or several its item is disabled; so is an action item without its
// action or container.
void build_viewer_annot_menu(const std::shared_ptr<menu>& root);
void update_viewer_annot_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c);
void execute_viewer_annot_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                     const viewer_menu_context& c);

} // namespace vemi
