#pragma once

#include "gui/controls/gui_tree_item.h"

#include <array>
#include <memory>

namespace vemi {

class node;

// Where one indicator of a source bar row was last drawn (row pixels).
struct indicator_zone
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A row of the source bar: one node of the node tree.  Its display tests
// ask the node; an item without a node answers yes to all three.  Rows are
// 30 x scale high for a child of the root other than the root's first
// child, 24 x scale otherwise.  GUI thread only.
class database_page_type_source_bar_tree_item_mfc : public gui_tree_item
{
public:
    database_page_type_source_bar_tree_item_mfc(std::shared_ptr<node> n, double scale);
    ~database_page_type_source_bar_tree_item_mfc() override;

    int is_leaf() override;
    int can_expand() override;
    int can_collapse() override;
    int row_height() override;
    // The node has a connection.
    bool has_connection() const;

    const std::shared_ptr<node>& get_node() const { return m_node; }
    // The node of `item` when it is a source bar row; empty otherwise.
    static std::shared_ptr<node> node_of(gui_tree_item* item)
    {
        auto* row = dynamic_cast<database_page_type_source_bar_tree_item_mfc*>(item);
        return row ? row->get_node() : nullptr;
    }
    double get_scale() const { return m_scale; }

    std::array<indicator_zone, 5> zones{};

private:
    std::shared_ptr<node> m_node;
    double m_scale;
};

} // namespace vemi
