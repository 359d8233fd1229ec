#pragma once

#include "core/values/property_base.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vemi {

class node;

// Remembered filter values: one memo per source node, or the single memo
// bound to no node (any_node 1).
struct ostudies_series_icons_filter_memo
{
    std::int32_t any_node = 0;
    std::weak_ptr<node> bound_node;
    // Filter key -> a copy of the filter value.
    std::map<std::wstring, std::shared_ptr<property_base<wchar_t>>> values;
};

} // namespace vemi
