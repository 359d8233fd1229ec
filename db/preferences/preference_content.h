#pragma once

// The comparison every preference item kind builds its same_content on.

#include "db/preferences/preference_item_base.h"

namespace vemi::db::detail {

// True when the common fields match (preference_item_base::same_content),
// `other` is an `Item`, and, where both items carry the payload,
// same_payload(other as Item) holds.  `Item` is the class whose payloads
// compare: the kind itself or its interface.
template <typename Item, typename Self, typename Char, typename SamePayload>
bool same_preference_content(const Self& self, const item_base<Char>& other, SamePayload same_payload)
{
    if (!self.preference_item_base<Char>::same_content(other))
        return false;
    const auto* that = dynamic_cast<const Item*>(&other);
    if (!that)
        return false;
    if (!(self.field_mask() & that->field_mask() & preference_field::payload))
        return true;
    return same_payload(*that);
}

} // namespace vemi::db::detail
