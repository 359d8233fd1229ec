#pragma once

#include "core/custom_property_value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vemi {

// An opaque run of bytes (property type 22).  Its owner reads and replaces
// the bytes directly through bytes().
//
// Binary form: int32 count, then the count bytes.
class binary_property_value : public custom_property_value
{
public:
    static std::shared_ptr<binary_property_value> create();

    std::uint32_t count() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    std::shared_ptr<custom_property_value> clone() const override;
    bool equals(const custom_property_value& other) const override;
    bool copy_to(const std::shared_ptr<custom_property_value>& target) const override;
    void write(core::blob& blob, std::int32_t version) const override;
    // The count is checked against the bytes left before anything is taken: a
    // count beyond them fails and leaves the value as it was.  A count of 0
    // reads nothing more, also at the very end of the content.
    bool read(core::blob& blob, std::int32_t version) override;

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace vemi
