#pragma once

#include "db/preferences/property_map_base.h"

#include <cstdint>

namespace vemi {

// What requests and responses share: the keyed parameter block (unnamed,
// sorted, user value 0, made with the object's version) and the version
// (-1 stands for 2).
class connection_base_com
{
public:
    explicit connection_base_com(std::int32_t version)
        : m_version(version == -1 ? 2 : version), m_parameters(std::wstring(), true, version, 0)
    {
    }
    virtual ~connection_base_com() = default;
    connection_base_com(const connection_base_com&) = delete;
    connection_base_com& operator=(const connection_base_com&) = delete;

    std::int32_t get_version() const { return m_version; }
    property_map_base<wchar_t>& parameters() { return m_parameters; }
    const property_map_base<wchar_t>& parameters() const { return m_parameters; }

private:
    std::int32_t m_version;
    property_map_base<wchar_t> m_parameters;
};

} // namespace vemi
