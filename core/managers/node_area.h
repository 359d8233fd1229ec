#pragma once

#include "core/object.h"

namespace vemi {

// The database-page area that currently shows a node: a node tells it when
// the node's session opens, closes or is replaced.  Called without any node
// lock held.
class node_area : public object
{
public:
    virtual void on_session_opened() {}
    virtual void on_session_closed() {}
    virtual void on_session_changed() {}
};

} // namespace vemi
