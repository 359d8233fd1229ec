#pragma once

#include <initializer_list>
#include <memory>
#include <string>

namespace vemi {

class application;
class menu;
class menu_item;
class oviewer_page_type;
class viewer_page_wnd;
namespace graphics {
class annotation_type;
class container_action;
class container_controller;
class container_support_set;
class container_tool;
class container_wnd;
class view_layout;
class view_layout_node;
class view_layout_node_wnd;
class view_wnd;
} // namespace graphics

// The machinery shared by the viewer page's File, VIEW, TOOLS and ANNOT
// menus.  Item ids are paths joined by "|" ("FILE|PRINT"); every item
// carries the two handlers below, which hand it on by the prefix of its id.
// The context of a page's menu copy is the page (a vemi::page).  The
// application of an item is that of its parent menu.  GUI thread only.

// What every handler gathers from the page, each member read from the one
// before it (see get_viewer_menu_context); lives for one handler call.
struct viewer_menu_context
{
    std::shared_ptr<oviewer_page_type> page_type;
    std::shared_ptr<viewer_page_wnd> page_window;
    std::shared_ptr<graphics::view_layout> layout;
    std::shared_ptr<graphics::view_layout_node> active_node;
    std::shared_ptr<graphics::view_layout_node_wnd> node_window;
    std::shared_ptr<graphics::view_wnd> view_window;
    std::shared_ptr<graphics::container_wnd> container;
    std::shared_ptr<graphics::container_controller> controller;
    std::shared_ptr<graphics::container_support_set> support_set;
    std::shared_ptr<graphics::container_tool> current_tool;
    // Read only when there is a current tool.
    std::shared_ptr<graphics::annotation_type> current_annotation_type;
};

// Builds File, VIEW, TOOLS and ANNOT into `root` (once, by the viewer page
// type's registration); nothing for an empty root or one without
// application.
void build_viewer_page_menus(const std::shared_ptr<menu>& root);

// A new item (command number 0, no sub-menu) with the page's two handlers,
// appended to `m`; empty when `m` is empty or the application makes none.
std::shared_ptr<menu_item> add_viewer_menu_item(application& app, const std::shared_ptr<menu>& m,
                                                const std::wstring& id, const std::wstring& text, int kind);
// A new sub-menu whose opening item (same id and text, the two handlers) is
// appended to `parent`; empty when `parent` is empty.  The sub-menu itself
// has no handlers.
std::shared_ptr<menu> add_viewer_sub_menu(application& app, const std::shared_ptr<menu>& parent,
                                          const std::wstring& id, const std::wstring& text);
// A separator "<menu id>|SEPARATOR<number>".
void add_viewer_menu_separator(application& app, const std::shared_ptr<menu>& m, const std::wstring& menu_id,
                               int number);
// Appends the opening item `id` of `m` (no handlers) to `root`.
void append_viewer_menu(application& app, const std::shared_ptr<menu>& root, const std::shared_ptr<menu>& m,
                        const std::wstring& id, const std::wstring& text);

// The handlers: "FILE|", "VIEW|", "TOOLS|" and "ANNOT|" go to their menu;
// any other id leaves the item as it is and runs nothing.
void update_viewer_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_viewer_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The record of the page that `context` holds (an object that is a
// vemi::page): page type, main window, its layout, the active node, its
// window, the view it hosts, that view's active container and, from the
// container, its controller, support set, current tool and annotation kind.
// A chain stops at its first empty member; everything is empty when the
// context is no page.
viewer_menu_context get_viewer_menu_context(const std::shared_ptr<void>& context);

// True when `id` begins with `prefix`.
bool menu_id_starts_with(const std::wstring& id, const wchar_t* prefix);
// The container action an item runs when its id is one of `items`: the part
// of the id after the menu's "|" ("FILE|PRINT" runs "PRINT"); empty for any
// other id.
std::wstring menu_action_of(const std::wstring& id, std::initializer_list<const wchar_t*> items);
// The container action `name` of the record's support set, or empty.
std::shared_ptr<graphics::container_action> find_menu_action(const viewer_menu_context& c, const std::wstring& name);
// Runs the container action `name` on the record's container (argument 0);
// nothing without either.
void run_menu_action(const viewer_menu_context& c, const std::wstring& name);
// An item that runs the container action `name`: it shows the action's
// shortcut ("IMGACTION") when the action exists and, with `enable`, is
// enabled only when the action can run on the record's container (an item
// that cannot run is shown disabled rather than left as it was).
void show_menu_action_state(application& app, const std::shared_ptr<menu_item>& item, const viewer_menu_context& c,
                            const std::wstring& name, bool enable);

// The page type "VIEWER" of the application's page-type manager, or empty.
std::shared_ptr<oviewer_page_type> find_viewer_page_type(application& app);

} // namespace vemi
