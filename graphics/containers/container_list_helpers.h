#pragma once
// Helpers over the lists of containers that the synchronisation and
// propagation items keep.

#include "graphics/container_wnd.h"

#include <algorithm>
#include <list>
#include <memory>

namespace vemi::graphics::container_lists {

// Appends c unless it is empty or listed already.
inline void add_once(std::list<std::shared_ptr<container_wnd>>& list, const std::shared_ptr<container_wnd>& c)
{
    if (c && std::find(list.begin(), list.end(), c) == list.end())
        list.push_back(c);
}

// The container's controller, or empty.
inline std::shared_ptr<container_controller> controller_of(const std::shared_ptr<container_wnd>& c)
{
    std::shared_ptr<container_controller> out;
    if (c)
        c->get_controller(out);
    return out;
}

} // namespace vemi::graphics::container_lists
