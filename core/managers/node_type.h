#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi {

class connection;
class node;

// A kind of source node, registered with the node manager under its
// identifier (the first of its three texts).  The base kind makes no nodes.
class node_type : public base
{
public:
    node_type(std::shared_ptr<application> app, std::wstring identifier, std::wstring name,
              std::wstring version)
        : base(std::move(app)), m_identifier(std::move(identifier)), m_name(std::move(name)),
          m_version(std::move(version))
    {
    }

    const std::wstring& get_identifier() const { return m_identifier; }
    const std::wstring& get_name() const { return m_name; }
    const std::wstring& get_version() const { return m_version; }

    // A new node of this type; the base answers empty.
    virtual std::shared_ptr<node> create_node(const std::wstring& /*identifier*/,
                                              const std::wstring& /*name*/,
                                              const std::wstring& /*source_uid*/,
                                              const std::shared_ptr<connection>& /*conn*/)
    {
        return nullptr;
    }

private:
    const std::wstring m_identifier;
    const std::wstring m_name;
    const std::wstring m_version;
};

} // namespace vemi
