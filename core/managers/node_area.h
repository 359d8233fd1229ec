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
    // Has the database view of the area's current view type run its study
    // search (through the node's connection); nothing without a view.
    virtual void search() {}
};

} // namespace vemi
