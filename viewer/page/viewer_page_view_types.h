#pragma once

#include <memory>
#include <string>

namespace vemi {

class application;
class menu_item;
struct viewer_menu_context;

// The View Type sub-menu of the viewer page's VIEW menu: one item
// "VIEW|TYPE|<variant name>" per variant of every view type of the graphic
// manager (a type offers get_flag() variants, named by get_name with the
// variant index).  GUI thread only.

// Empties the sub-menu of `item` and fills it again, the view window's own
// type (first variant) checked; the new items take the item's context.
void refill_viewer_view_types(application& app, const std::shared_ptr<menu_item>& item,
                              const viewer_menu_context& c);
// Shows the variant named `name` in the active node's window unless it
// shows it already; nothing without node window or such a variant.
void execute_viewer_view_type(application& app, const std::wstring& name, const viewer_menu_context& c);

} // namespace vemi
