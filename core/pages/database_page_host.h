#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class application;
class node;
class wnd;

// What the sources ask of the database page window: its source tree's
// selection and its menu of source commands.  The page window implements it;
// find_database_host finds it.  GUI thread only.
class database_page_host
{
public:
    // Called with the page window when the user picks the item.
    using menu_callback = std::function<void(const std::shared_ptr<wnd>& page)>;

    virtual ~database_page_host();
    // Selects `n` in the source tree, shows its area and broadcasts 2552
    // with the node.
    virtual void select_node(const std::shared_ptr<node>& n) = 0;
    virtual std::shared_ptr<node> get_selected_node() = 0;
    // Rebuilds the visible rows of the source tree, keeping the selection.
    virtual void refresh_source_tree() = 0;
    // Adds an item to the menu of source commands; answers its identifier.
    virtual int add_menu_item(const std::wstring& text, menu_callback callback) = 0;
    // Removes the item; nothing when the identifier is unknown.
    virtual void remove_menu_item(int id) = 0;
    // The page window itself (the parent of the dialogs it opens), or empty.
    virtual std::shared_ptr<wnd> get_page_wnd() = 0;
    // The display scale of the page: 1.0 to 3.0 in steps of 0.25.
    virtual double get_page_scale() = 0;
    // The modality codes the page offers in its filters, in its order; none
    // by default.
    virtual std::vector<std::wstring> get_modality_list();
};

// The database page's window as a host, or empty when there is no database
// page (or its window is no host).
std::shared_ptr<database_page_host> find_database_host(const std::shared_ptr<application>& app);

} // namespace vemi
