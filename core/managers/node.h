#pragma once

#include "core/object.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class connection;
class node_type;
class session;

// A node of the tree of sources.  What the application core uses of it; the
// sources subsystem implements the source nodes.
//
// Thread-safe: every accessor takes the node's own recursive lock, which a
// caller may also hold (lock / unlock) around several calls.  Lock order:
// a parent's lock before its children's; the node manager never holds its
// own lock while it takes a node's.
class node : public base
{
public:
    using base::base;

    virtual void lock() = 0;
    virtual void unlock() = 0;

    virtual std::wstring get_identifier() = 0;
    virtual std::wstring get_name() = 0;
    // The child nodes, in order (a copy).
    virtual std::vector<std::shared_ptr<node>> get_children() = 0;
    // The node's type (kept weakly), or empty.
    virtual std::shared_ptr<node_type> get_type() = 0;
    virtual int get_number() = 0;
    virtual std::wstring get_source_uid() = 0;
    // The node's connection and open session (kept weakly), or empty.
    virtual std::shared_ptr<connection> get_connection() = 0;
    virtual std::shared_ptr<session> get_session() = 0;
    virtual std::shared_ptr<node> get_parent() = 0;

    // Moves the node under `parent` or, with an empty parent, detaches it
    // from its parent; `notify` tells the tree's listeners.
    virtual void set_parent(const std::shared_ptr<node>& parent, int notify) = 0;

    // Child list upkeep for set_parent: `child` enters or leaves this node's
    // list (at the end; by identity).
    virtual void add_child(const std::shared_ptr<node>& child) = 0;
    virtual void remove_child(const node* child) = 0;
};

// Holds a node's lock for a scope.
class node_lock
{
public:
    explicit node_lock(node& n) : m_node(n) { m_node.lock(); }
    ~node_lock() { m_node.unlock(); }
    node_lock(const node_lock&) = delete;
    node_lock& operator=(const node_lock&) = delete;

private:
    node& m_node;
};

} // namespace vemi
