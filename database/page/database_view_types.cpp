/*
 * Keeps the process-wide hook that answers the registered view types.
 */
#include "database/page/database_view_types.h"

namespace vemi {

database_view_type_page_settings::~database_view_type_page_settings() = default;

std::function<view_type_list()>& view_type_source()
{
    static std::function<view_type_list()> source;
    return source;
}

view_type_list registered_view_types()
{
    const auto& source = view_type_source();
    // An unset hook answers an empty list.
    return source ? source() : view_type_list();
}

} // namespace vemi
