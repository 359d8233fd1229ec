/*
 * Finds a clone by locating the source pointer in `sources` and reading `clones` at that same
 * index, or empty when `clones` is shorter.
 */
#include "graphics/item_clone_map.h"

#include "graphics/item.h"

#include <algorithm>

namespace vemi::graphics {

std::shared_ptr<item> item_clone_map::find_clone(const std::shared_ptr<item>& source) const
{
    const auto it = std::find(sources.begin(), sources.end(), source);
    if (it == sources.end())
        return nullptr;
    const auto index = std::size_t(it - sources.begin());
    return index < clones.size() ? clones[index] : nullptr;
}

} // namespace vemi::graphics
