#pragma once

#include <memory>

namespace vemi::graphics {

class image;
class item_clone_map;

// Clones every source of `map` into its clone list, in the same order; a
// source that gives no clone leaves an empty entry, so positions keep
// matching.
void clone_sources(item_clone_map& map);

// Hangs the clones of `map` on `target` the way their sources hang, source
// by source in order: an annotation clone whose source has no parent goes to
// the top level of `target`, one whose source's parent has a clone goes
// under that clone, and one whose source's parent has none stays unattached;
// another item goes under its parent's clone when there is one.  Then the
// clone re-points its references through the map (`current` set to the
// source); a clone that cannot is taken back out (an annotation clone is
// removed from `target` and its entry emptied, another item is detached).
void attach_clones(item_clone_map& map, const std::shared_ptr<image>& target);

} // namespace vemi::graphics
