#pragma once

#include "db/items/item_base.h"

#include <cstdint>
#include <memory>

namespace vemi::db {

// The base of the records whose fields are written in groups, one field mask
// bit a group (see record_fields.h).  Copying, writing, reading and comparing
// take the header through item_base, then the groups of `Record` in its
// writing order.  Each record's .cpp gives its groups (detail::record_groups)
// and instantiates this base for its record.
template <typename Record, std::int32_t Kind>
class grouped_record : public item_base<wchar_t>
{
public:
    // A new record linked to an empty parent.
    static std::shared_ptr<Record> create() { return linked(std::make_shared<Record>()); }
    grouped_record() : item_base<wchar_t>(Kind) {}

    bool copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const override;
    using item_base<wchar_t>::copy_to;
    void write(core::blob& blob, std::int32_t version) const override;
    bool read(core::blob& blob, std::int32_t version) override;
    bool same_content(const item_base<wchar_t>& other) const override;
    pointer new_instance() const override;
};

} // namespace vemi::db
