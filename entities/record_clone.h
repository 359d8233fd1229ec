#pragma once

// How every opened entity takes its record: a private clone, never the
// source's object.  Internal to the entities layer.

#include <memory>

namespace vemi {

// Replaces `stored` by a clone of `record`; nothing when `record` is empty or
// is the object already stored.
template <typename Record>
void store_record_clone(const std::shared_ptr<Record>& record, std::shared_ptr<Record>& stored)
{
    if (!record || record == stored)
        return;
    stored = std::dynamic_pointer_cast<Record>(record->clone_tree(false, false));
}

} // namespace vemi
