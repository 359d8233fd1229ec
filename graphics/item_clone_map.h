#pragma once

#include <memory>
#include <vector>

namespace vemi::graphics {

class item;

// Sources and their clones, in the same order, used while a set of items is
// copied: the copier fills both lists, then for each source sets `current`
// and asks the source's clone to relink_clones with this map.
class item_clone_map
{
public:
    // The clone of `source` (same object); empty when it is not listed or has
    // no clone.
    std::shared_ptr<item> find_clone(const std::shared_ptr<item>& source) const;

    std::shared_ptr<item> current;
    std::vector<std::shared_ptr<item>> sources;
    std::vector<std::shared_ptr<item>> clones;
};

} // namespace vemi::graphics
