#pragma once

#include <memory>

namespace vemi {

class application;
class menu;
class menu_item;
struct viewer_menu_context;

// The VIEW menu of the viewer page: split, destroy, tile and zoom the
// page's views, change a view's type, the DICOM annotation set and the
// display switches (set through the page type), hanging protocols and their
// layouts, the toolbar, inspector and history bar of the page, and the
// DICOM font.  View Type, DICOM Annotation Set and Hanging Protocols are
// refilled at each update of their opening item.  GUI thread only.

void build_viewer_view_menu(const std::shared_ptr<menu>& root);
void update_viewer_view_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_viewer_view_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The same on the record already gathered (the handlers gather it from
// the page and call these).
void update_viewer_view_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                  const viewer_menu_context& c);
void execute_viewer_view_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c);

} // namespace vemi
