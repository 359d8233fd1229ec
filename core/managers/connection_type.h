#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi {

class connection;
class wnd;

// A kind of source connection, registered with the connection manager under
// its identifier.  What the application core uses of it; the sources
// subsystem implements it.
class connection_type : public base
{
public:
    using base::base;
    // The registry key (also the key of its array under "Connections").
    virtual std::wstring get_identifier() const = 0;
    // A new connection of this type, or empty.
    virtual std::shared_ptr<connection> create_connection(const std::wstring& name) = 0;
    // A new connection after asking the user for its settings over `parent`;
    // empty when the user cancels (the base asks nothing and makes none).
    virtual std::shared_ptr<connection> create_connection_interactive(const std::shared_ptr<wnd>& /*parent*/)
    {
        return nullptr;
    }
};

} // namespace vemi
