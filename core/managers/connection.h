#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi {

class connection_type;

// A configured source connection.  What the application core uses of it;
// the sources subsystem implements it.
class connection : public base
{
public:
    using base::base;
    // The key of the connection manager's order and finds.
    virtual std::wstring get_name() const = 0;
    // The connection's type (kept weakly), or empty when it has gone.
    virtual std::shared_ptr<connection_type> get_type() const = 0;
    // 1: creates the connection's source node and puts it into the tree;
    // 0: takes that node out of the tree.
    virtual void set_in_tree(int in_tree) = 0;
};

} // namespace vemi
