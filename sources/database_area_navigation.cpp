/*
 * Gives the navigation interface its out-of-line destructor and finds that interface on a node's
 * area by a runtime cast.
 */
#include "sources/database_area_navigation.h"

#include "core/managers/node.h"
#include "core/managers/node_area.h"

namespace vemi {

database_area_navigation::~database_area_navigation() = default;

database_area_navigation* navigation_of(const std::shared_ptr<node>& n)
{
    if (!n)
        return nullptr;
    return dynamic_cast<database_area_navigation*>(n->get_area().get());
}

} // namespace vemi
