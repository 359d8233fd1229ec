/*
 * Stores key and item pairs in a vector in insertion order; every lookup is a linear scan that
 * answers the first matching record, so a repeated key or item resolves to its earliest record.
 */
#include "graphics/indexed_item_list.h"

#include "graphics/item.h"

#include <algorithm>

namespace vemi::graphics {

void indexed_item_list::add(int key, const std::shared_ptr<item>& entry) { m_records.push_back({key, entry}); }

void indexed_item_list::remove(const std::shared_ptr<item>& entry)
{
    const auto it = std::find_if(m_records.begin(), m_records.end(), [&](const record& r) { return r.entry == entry; });
    if (it != m_records.end())
        m_records.erase(it);
}

std::shared_ptr<item> indexed_item_list::find(int key) const
{
    for (const record& r : m_records)
        if (r.key == key)
            return r.entry;
    return nullptr;
}

int indexed_item_list::find_key(const std::shared_ptr<item>& entry) const
{
    // An empty entry answers -1 at once, even when a record holds an empty item.
    if (!entry)
        return -1;
    for (const record& r : m_records)
        if (r.entry == entry)
            return r.key;
    return -1;
}

} // namespace vemi::graphics
