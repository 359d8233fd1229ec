#pragma once

#include <list>
#include <memory>

namespace vemi::graphics {

class item;

// Completes a set of items with what copying them needs, appending to `out`
// what it does not hold yet.  holds_annotations 1: for each input item its
// ancestors (nearest first), itself and its whole subtree (an item already
// collected through an earlier one is skipped whole), then in a second pass
// the annotations each input item refers to (collect_links) with their
// ancestors but not their subtrees.  holds_annotations 0: the complete trees
// (root first, then pre-order) holding the input items.  No duplicates
// (identity).
void collect_annotation_trees(const std::list<std::shared_ptr<item>>& in, int holds_annotations,
                              std::list<std::shared_ptr<item>>& out);

} // namespace vemi::graphics
