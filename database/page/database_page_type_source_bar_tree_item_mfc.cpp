/*
 * Adapts a node to a source-bar tree row. The three display tests forward to the node's query
 * methods and turn any non-zero answer into 1. The row height depends on where the node sits under
 * the root.
 */
#include "database/page/database_page_type_source_bar_tree_item_mfc.h"

#include "core/managers/node.h"

namespace vemi {

database_page_type_source_bar_tree_item_mfc::database_page_type_source_bar_tree_item_mfc(std::shared_ptr<node> n,
                                                                                         double scale)
    : gui_tree_item(nullptr, n.get()), m_node(std::move(n)), m_scale(scale)
{
}

database_page_type_source_bar_tree_item_mfc::~database_page_type_source_bar_tree_item_mfc() = default;

int database_page_type_source_bar_tree_item_mfc::is_leaf()
{
    return m_node ? (m_node->query_h() != 0 ? 1 : 0) : 1;
}

int database_page_type_source_bar_tree_item_mfc::can_expand()
{
    return m_node ? (m_node->query_f() != 0 ? 1 : 0) : 1;
}

int database_page_type_source_bar_tree_item_mfc::can_collapse()
{
    return m_node ? (m_node->query_g() != 0 ? 1 : 0) : 1;
}

bool database_page_type_source_bar_tree_item_mfc::has_connection() const
{
    return m_node && m_node->get_connection() != nullptr;
}

int database_page_type_source_bar_tree_item_mfc::row_height()
{
    // Example: root R with children A and B. A gets 24 x scale and B gets 30 x scale;
    // grandchildren of R, and R itself, get 24 x scale.
    bool tall = false;
    if (m_node) {
        const auto parent = m_node->get_parent();
        if (parent && !parent->get_parent()) { // a child of the root
            const auto siblings = parent->get_children();
            tall = !siblings.empty() && siblings.front() != m_node;
        }
    }
    // int() truncates: with scale 1.25 a tall row is 37.5, giving 37, and a short row is exactly
    // 30.
    return int((tall ? 30 : 24) * m_scale);
}

} // namespace vemi
