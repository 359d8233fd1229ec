#pragma once

#include <memory>
#include <vector>

namespace vemi::graphics {

class item;

// Items under integer keys, for persisting references between items as
// numbers (view states and the annotation records).  Keys may repeat.
class indexed_item_list
{
public:
    void add(int key, const std::shared_ptr<item>& entry);
    // Removes the first record holding this very item; nothing when absent.
    void remove(const std::shared_ptr<item>& entry);
    // The item of the first record with that key, or empty.
    std::shared_ptr<item> find(int key) const;
    // The key of the first record holding this very item; -1 when absent.
    int find_key(const std::shared_ptr<item>& entry) const;
    std::size_t size() const { return m_records.size(); }

private:
    struct record
    {
        int key;
        std::shared_ptr<item> entry;
    };
    std::vector<record> m_records;
};

} // namespace vemi::graphics
