#pragma once

#include "core/managers/connection_type.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class wnd;

// The data of a kind of source connection and the neutral answers; a
// source's type makes its connections.
class connection_type_base : public connection_type
{
public:
    connection_type_base(std::shared_ptr<application> app, std::wstring id, std::wstring name,
                         std::wstring version)
        : connection_type(std::move(app)), m_id(std::move(id)), m_name(std::move(name)),
          m_version(std::move(version))
    {
    }

    std::wstring get_identifier() const override { return m_id; }
    const std::wstring& get_name() const { return m_name; }
    const std::wstring& get_version() const { return m_version; }

    std::shared_ptr<connection> create_connection(const std::wstring& /*name*/) override { return nullptr; }
    // Asks the user (under `parent`) and makes a connection, or empty.
    virtual std::shared_ptr<connection> create_connection_interactive(const std::shared_ptr<wnd>& /*parent*/)
    {
        return nullptr;
    }
    virtual int type_query_a(std::intptr_t, std::intptr_t) { return 0; }
    virtual int type_query_b(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }
    virtual void type_notify() {}

    int type_flag_1 = 1;
    int type_flag_2 = 1;

private:
    const std::wstring m_id;
    const std::wstring m_name;
    const std::wstring m_version;
};

} // namespace vemi
