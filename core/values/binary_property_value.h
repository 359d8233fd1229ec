#pragma once

#include "core/values/custom_property_value_of.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vemi {

// An opaque run of bytes (property type 22).  Its owner reads and replaces
// the bytes directly through bytes().  Two are equal when their bytes are.
//
// Binary form: int32 count, then the count bytes.
class binary_property_value : public custom_property_value_of<binary_property_value>
{
public:
    std::uint32_t count() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    void write(core::blob& blob, std::int32_t version) const override;
    // The count is checked against the bytes left before anything is taken: a
    // count beyond them fails and leaves the value as it was.  A count of 0
    // reads nothing more, also at the very end of the content.
    bool read(core::blob& blob, std::int32_t version) override;

private:
    friend class custom_property_value_of<binary_property_value>;
    bool same_content(const binary_property_value& other) const { return other.m_bytes == m_bytes; }
    void copy_content_to(binary_property_value& target) const { target.m_bytes = m_bytes; }

    std::vector<std::uint8_t> m_bytes;
};

} // namespace vemi
