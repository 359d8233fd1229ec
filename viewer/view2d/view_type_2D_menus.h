#pragma once

#include <memory>
#include <string>

namespace vemi {

class application;
class menu;
class menu_item;
struct preference_window_request;
namespace graphics {
class container_support_set;
class container_wnd;
} // namespace graphics

// The machinery shared by the EDIT, IMAGE and SYNCHRO menus of the 2D view.
// Item ids are paths joined by "|" ("EDIT|SELECT_ALL"); every item carries
// the two handlers below, which hand it on by the prefix of its id.  The
// context of a menu copy is the view layout it was handed out for.  The
// application of an item is that of its parent menu.  GUI thread only.

// Builds EDIT, IMAGE and SYNCHRO into `root` (once, by the view type); the
// menus are made by the root's application, nothing without one.
void build_view_menus(const std::shared_ptr<menu>& root);

// A new item (command number 0, no sub-menu) with the view's two handlers,
// appended to `m`; empty when the application makes none.
std::shared_ptr<menu_item> add_view_menu_item(application& app, const std::shared_ptr<menu>& m,
                                              const std::wstring& id, const std::wstring& text, int kind);
// A new sub-menu whose opening item (same id and text, the two handlers) is
// appended to `parent`; the sub-menu itself has no handlers.
std::shared_ptr<menu> add_view_sub_menu(application& app, const std::shared_ptr<menu>& parent,
                                        const std::wstring& id, const std::wstring& text);
// A separator "<id of the menu's opening item>|SEPARATOR<number>".
void add_view_menu_separator(application& app, const std::shared_ptr<menu>& m, const std::wstring& menu_id,
                             int number);

// The handlers: "EDIT|", "IMAGE|" and "SYNCHRO|" go to their menu; any
// other id leaves the item as it is.
void update_view_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_view_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The application that made the item's parent menu (empty without one).
std::shared_ptr<application> get_menu_item_application(const std::shared_ptr<menu_item>& item);

// The container the menus act on: the layout's active node, its window, the
// 2D view window it hosts, that view's active container; empty at the
// first missing step (or when the context is no layout).
std::shared_ptr<graphics::container_wnd> get_menu_active_container(const std::shared_ptr<void>& context);
// That container's support set, or empty.
std::shared_ptr<graphics::container_support_set> get_menu_support_set(const std::shared_ptr<void>& context);

// Shows on the item the shortcut of its command (the part of its id after
// the last "|") from the user set's "PS_SHORTCUTS": in the group
// `category`, or with an empty category in "IMGACTION" then
// "ANNOTACTION".  None found: key -1, no modifiers.
void set_menu_item_shortcut(application& app, const std::shared_ptr<menu_item>& item, const std::wstring& category);
// The same for the command `name` (items whose ids are no paths).
void set_command_shortcut(application& app, const std::shared_ptr<menu_item>& item, const std::wstring& name,
                          const std::wstring& category);

// Hands the request to the application's user preference window; nothing
// when there is none.
void open_preference_window(application& app, const preference_window_request& request);

} // namespace vemi
