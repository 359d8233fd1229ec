/*
 * Finds the database area behind a node's area and keeps the single maker that page types
 * register.
 */
#include "database/page/database_area.h"

#include "core/managers/node.h"
#include "core/managers/node_area.h"

namespace vemi {

database_view_window::~database_view_window() = default;
database_area::~database_area() = default;

database_area* area_of(const std::shared_ptr<node>& n)
{
    if (!n)
        return nullptr;
    // Null when the node's area is not a database area.
    return dynamic_cast<database_area*>(n->get_area().get());
}

database_area_maker& area_maker()
{
    static database_area_maker maker;
    return maker;
}

} // namespace vemi
