#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <list>
#include <memory>

namespace vemi {

class gui_tree_box;
class gui_tree_item;
class node;
class odatabase_page_type_wnd;
namespace db {
template <typename Char>
class item_base;
}

// The logic of the source bar: the tree of the node manager's nodes below
// its root, kept in step with the node tree by events 2550, 2551, 2556, 2553
// and 2852; it makes the area of every node with a connection and tells the
// page which node the user selected.  The items belong to this window (the
// top-level list owns them, each item its children).  While no tree box is
// linked (set_tree_box) the selection is kept here.  GUI thread only.
class odatabase_page_type_source_bar_wnd : public wnd
{
public:
    using item_list = std::list<gui_tree_item*>;
    using record_list = std::list<std::shared_ptr<db::item_base<wchar_t>>>;

    explicit odatabase_page_type_source_bar_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_source_bar_wnd() override;

    // Creates the window inside the page (the _mfc class); 0 here.
    virtual int create_window(const std::shared_ptr<base_wnd>& parent, bool show);

    void on_init() override;
    void on_destroy() override;

    void expand_node(const std::shared_ptr<node>& n, bool recursive);
    void collapse_node(const std::shared_ptr<node>& n);
    void refresh();
    gui_tree_item* create_item(gui_tree_item* parent, const std::shared_ptr<node>& n);
    void delete_item(gui_tree_item* item);
    void set_item_parent(gui_tree_item* item, gui_tree_item* parent);
    void reposition_item(gui_tree_item* item);
    gui_tree_item* get_item_parent(gui_tree_item* item) const;
    std::shared_ptr<node> get_item_node(gui_tree_item* item) const;
    int get_child_count(gui_tree_item* item) const;
    gui_tree_item* get_child(gui_tree_item* item, int index) const;
    gui_tree_item* find_item(const std::shared_ptr<node>& n, gui_tree_item* start) const;
    void get_selected_items(item_list& out) const;
    void select_items(const item_list& items);
    void collect_nodes(std::list<std::shared_ptr<node>>& out, gui_tree_item* item) const;
    void redraw_item(gui_tree_item* item);

    void add_node(const std::shared_ptr<node>& n, gui_tree_item* parent);
    bool remove_node(const std::shared_ptr<node>& n);
    void redraw_node(const std::shared_ptr<node>& n);
    // The tree box's selection changed.
    void on_selection_changed();
    bool can_drop(const std::shared_ptr<node>& n, const record_list& records);
    bool drop(const std::shared_ptr<node>& n, const record_list& records);

    // The kind (0 to 4) of the first indicator of `item` whose zone has a
    // positive width and holds x (both edges included); -1 when none.
    static int indicator_at(gui_tree_item* item, int x);
    // A click at x on the row of `item`: activates the indicator there.
    // False when no indicator was hit (the tree box then handles it).
    bool click_row(gui_tree_item* item, int x);

    static int on_source_bar_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                   std::intptr_t b);

    void set_page(const std::weak_ptr<odatabase_page_type_wnd>& page) { m_page = page; }
    std::shared_ptr<odatabase_page_type_wnd> get_page() const { return m_page.lock(); }
    // The page's display scale (1.0 without a page).
    double page_scale() const;
    item_list& items() { return m_items; }
    void set_tree_box(gui_tree_box* box) { m_box = box; }
    gui_tree_box* get_tree_box() const { return m_box; }

protected:
    // Rows were redrawn for `item` (the dialog repaints them); nothing here.
    virtual void repaint_item(gui_tree_item* /*item*/) {}

private:
    void handle_event(int event_id, node* n, std::intptr_t b);
    std::shared_ptr<node> shared_node(node* n) const;

    item_list m_items;
    item_list m_selection; // without a tree box
    gui_tree_box* m_box = nullptr;
    std::weak_ptr<odatabase_page_type_wnd> m_page;
};

// A new source bar window (the _mfc class).
std::shared_ptr<odatabase_page_type_source_bar_wnd> create_source_bar_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
