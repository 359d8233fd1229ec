/*
 * Supplies the base destructor and differs, which answers the opposite of equals.
 */
#include "core/values/custom_property_value.h"

namespace vemi {

custom_property_value::~custom_property_value() = default;

bool custom_property_value::differs(const custom_property_value& other) const
{
    return !equals(other);
}

} // namespace vemi
