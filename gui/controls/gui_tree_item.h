#pragma once

#include <list>

namespace vemi {

// One node of a tree shown by a gui_tree_box.  The owner allocates items on
// the heap, keeps them and answers the questions below (subclasses override
// them from their user data); the tree box only reads them.  Destroying an
// item destroys its whole subtree but does not unlink it from its parent:
// detach it first (set_parent(nullptr, -1)).  GUI thread.
class gui_tree_item
{
public:
    // Appended at the end of the parent's children when a parent is given.
    // `user_data` is the owner's and never touched here.
    gui_tree_item(gui_tree_item* parent, void* user_data);
    virtual ~gui_tree_item();
    gui_tree_item(const gui_tree_item&) = delete;
    gui_tree_item& operator=(const gui_tree_item&) = delete;

    virtual void expand();
    virtual void collapse();
    virtual int is_expanded();
    // A leaf shows no expander and is never a drop target.
    virtual int is_leaf();
    virtual int can_expand();
    virtual int can_collapse();
    // 0: left clicks and context-menu clicks on the row are ignored.
    virtual int is_selectable();
    // Pixels; 0 or less takes the tree box's default row height.
    virtual int row_height();

    // Moves the item under `new_parent` before the child at `index` (at the
    // end for a negative index or one past the children); null detaches.
    // Nothing changes when the new parent is already the parent (whatever
    // the index), nor when it is the item itself or one of its descendants:
    // the tree must stay a tree.
    void set_parent(gui_tree_item* new_parent, int index);

    // Whether the expander glyph is shown: not a leaf, and both expanding
    // and collapsing allowed.
    bool shows_expander();
    // Number of ancestors (0 for a root item).
    int level() const;
    // True when `other` is this item or one of its ancestors.
    bool has_ancestor_or_self(const gui_tree_item* other) const;

    int expanded = 0;
    void* user_data = nullptr;
    // Owned (deleted with this item), in display order.
    std::list<gui_tree_item*> children;
    gui_tree_item* parent = nullptr;
    int leaf = 0;
};

} // namespace vemi
