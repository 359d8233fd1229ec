#pragma once

// Builds expected binary forms by hand from the layout tables: integers
// little-endian, or big-endian when `swapped`; texts as an int32 byte count
// and the UTF-8 bytes.

#include "core/values/blob.h"
#include "support/blob_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vemi::test {

class byte_builder
{
public:
    explicit byte_builder(bool swapped = false) : m_swapped(swapped) {}

    byte_builder& u8(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    byte_builder& i32(std::int32_t value) { return integer(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)), 4); }
    byte_builder& i64(std::int64_t value) { return integer(static_cast<std::uint64_t>(value), 8); }
    byte_builder& text(const std::string& utf8)
    {
        i32(static_cast<std::int32_t>(utf8.size()));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        return *this;
    }
    byte_builder& append(const std::vector<std::uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // An int32 byte count, then the bytes: a preference item's payload.
    byte_builder& sized(const std::vector<std::uint8_t>& more)
    {
        return i32(static_cast<std::int32_t>(more.size())).append(more);
    }
    // The item header: kind, value, id, type, version, two (text, int64)
    // pairs, field mask.
    byte_builder& header(std::int32_t kind, const std::string& id, const std::string& type, const std::string& version,
                         std::int32_t mask, std::int64_t value = -1)
    {
        return i32(kind).i64(value).text(id).text(type).text(version).text("").i64(-1).text("").i64(-1).i32(mask);
    }
    // A new preference item of `type` (kind 6, version "1.0.0.0", mask -1) up
    // to its payload: header, empty name, active 1, empty description,
    // shortcut key -1 without modifiers.
    byte_builder& new_preference_item(const std::string& type, const std::string& id = "")
    {
        return header(6, id, type, "1.0.0.0", -1).text("").i32(1).text("").i32(-1).u8(0);
    }
    // An unset date: eight int32 zeros.
    byte_builder& unset_date()
    {
        for (int i = 0; i < 8; ++i)
            i32(0);
        return *this;
    }

    std::vector<std::uint8_t> bytes;

private:
    byte_builder& integer(std::uint64_t value, int size)
    {
        std::vector<std::uint8_t> little;
        for (int i = 0; i < size; ++i)
            little.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        if (m_swapped)
            bytes.insert(bytes.end(), little.rbegin(), little.rend());
        else
            bytes.insert(bytes.end(), little.begin(), little.end());
        return *this;
    }

    bool m_swapped;
};

// The bytes an item writes into a new blob of that byte order.
template <typename Item>
std::vector<std::uint8_t> written(const Item& item, bool swapped = false, std::int32_t version = -1)
{
    auto blob = core::blob::create(swapped ? 1 : 0, core::blob::default_chunk_size);
    item.write(*blob, version);
    return content_of(*blob);
}

} // namespace vemi::test
