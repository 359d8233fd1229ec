/*
 * Keeps a tree of nodes joined both ways: each item points to its parent, and the parent's
 * children list owns it. The constructor links a new item into its parent, and the destructor
 * deletes the whole subtree below. set_parent unlinks an item from its old list before relinking
 * it, and refuses any move that would create a cycle. level and has_ancestor_or_self both walk the
 * parent chain up to the root.
 */
#include "gui/controls/gui_tree_item.h"

#include <algorithm>
#include <iterator>

namespace vemi {

gui_tree_item::gui_tree_item(gui_tree_item* parent_item, void* data) : user_data(data), parent(parent_item)
{
    if (parent)
        parent->children.push_back(this);
}

gui_tree_item::~gui_tree_item()
{
    // Each child's destructor deletes its own children in turn, but it never touches this list, so
    // iterating while deleting stays valid.
    for (gui_tree_item* child : children)
        delete child;
    children.clear();
}

void gui_tree_item::expand() { expanded = 1; }
void gui_tree_item::collapse() { expanded = 0; }
int gui_tree_item::is_expanded() { return expanded; }
int gui_tree_item::is_leaf() { return leaf; }
int gui_tree_item::can_expand() { return !is_leaf(); }
int gui_tree_item::can_collapse() { return !is_leaf(); }
int gui_tree_item::is_selectable() { return 1; }
int gui_tree_item::row_height() { return -1; }

void gui_tree_item::set_parent(gui_tree_item* new_parent, int index)
{
    if (parent && parent == new_parent)
        return;
    // Under itself or its own subtree the item would become its own
    // ancestor, and walking the tree would never end.
    if (new_parent && new_parent->has_ancestor_or_self(this))
        return;
    if (parent) {
        // The item is looked up rather than assumed present, so an inconsistent list is tolerated.
        const auto it = std::find(parent->children.begin(), parent->children.end(), this);
        if (it != parent->children.end())
            parent->children.erase(it);
    }
    parent = new_parent;
    if (!parent)
        return;
    // For example, with three children, an index of -1 or 3 appends, while an index of 1 inserts
    // before the second child.
    if (index < 0 || index >= int(parent->children.size()))
        parent->children.push_back(this);
    else
        parent->children.insert(std::next(parent->children.begin(), index), this);
}

bool gui_tree_item::shows_expander()
{
    return !is_leaf() && can_collapse() && can_expand();
}

int gui_tree_item::level() const
{
    int n = 0;
    // A root counts 0, and a grandchild of a root counts 2.
    for (const gui_tree_item* p = parent; p; p = p->parent)
        ++n;
    return n;
}

bool gui_tree_item::has_ancestor_or_self(const gui_tree_item* other) const
{
    for (const gui_tree_item* p = this; p; p = p->parent)
        if (p == other)
            return true;
    return false;
}

} // namespace vemi
