#pragma once

#include "core/object.h"
#include "core/runtime/operation_result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class connection;
class node_area;
class node_type;
class session;
class wnd;
namespace platform {
class bitmap;
}

// Application events of the source tree; the first argument is the node.
constexpr int event_node_leaving_parent = 2557;  // about to leave its parent
constexpr int event_node_removed = 2550;         // second argument: the old parent
constexpr int event_node_added = 2551;           // second argument: the new parent
constexpr int event_node_session_opened = 2853;  // while an area shows the node
constexpr int event_node_session_closed = 2854;
constexpr int event_node_session_closing = 2855; // the connection still lists it
constexpr int event_node_session_replaced = 2856;

// The initial sibling order of a node (last).
constexpr int node_order_last = 2147483647;

// A node of the tree of sources.  What the application core uses of it; the
// sources subsystem implements the source nodes.
//
// Thread-safe: every accessor takes the node's own recursive lock, which a
// caller may also hold (lock / unlock) around several calls.  Lock order:
// a parent's lock before its children's; the node manager never holds its
// own lock while it takes a node's.  Tree and session changes broadcast and
// call other objects without holding any node lock.
//
// The answers given here are the neutral ones; node_base holds the data and
// the tree and session operations, and a source's node overrides what
// differs.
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

    // Moves the node under `parent` (a move to the current parent takes it
    // out and appends it again) or, with an empty parent, detaches it; with
    // `notify` broadcasts 2557, 2550 and 2551.  Answers 0, changing nothing,
    // when `parent` lies below this node (or is this node); otherwise 1.
    virtual int set_parent(const std::shared_ptr<node>& parent, int notify) = 0;

    // Child list upkeep for set_parent: `child` enters (appended, then the
    // list re-sorted when the node sorts its children) or leaves this node's
    // list (by identity).
    virtual void add_child(const std::shared_ptr<node>& child) = 0;
    virtual void remove_child(const node* child) = 0;

    // Requests carry it as their source key; empty for every node here.
    virtual std::wstring get_source_key() { return {}; }
    virtual int get_state_a() { return 0; }
    virtual int get_state_b() { return 0; }
    virtual int query_a(std::intptr_t) { return 0; }
    virtual int query_b(std::intptr_t) { return 0; }
    virtual int get_flag_a() { return 1; }
    // Non-zero (as a node is made): the viewer lists the opened patients of
    // the node grouped by patient ID.
    virtual int get_grouping_flag() { return 1; }
    // Position among siblings; smaller first.
    virtual int get_order() { return node_order_last; }
    virtual int query_c() { return 0; }
    virtual int query_f() { return 1; }
    virtual int query_g() { return 1; }
    // Non-zero: the source bar draws the node as a leaf.
    virtual int query_h() { return 0; }
    // Non-zero: children are re-sorted each time one is added.
    virtual int get_sort_children() { return 1; }
    // The node's icon in the source bar at `size` pixels, or empty.
    virtual std::shared_ptr<platform::bitmap> get_icon(int /*size*/, int /*state*/) { return nullptr; }
    virtual int supports_operation(int /*code*/) { return 0; }
    virtual int query_d() { return 0; }
    virtual int query_i() { return 0; }
    virtual void set_flag_a(int) {}
    virtual int query_e(std::intptr_t, std::intptr_t) { return 0; }
    virtual void notify_a(std::intptr_t) {}
    virtual void set_order(int) {}
    virtual std::shared_ptr<object> get_object_a() { return nullptr; }
    // The text and image of the node's disconnect button, or empty.
    virtual std::wstring get_disconnect_label() { return {}; }
    virtual std::shared_ptr<object> get_object_b() { return nullptr; }
    virtual std::shared_ptr<platform::bitmap> get_disconnect_icon() { return nullptr; }
    virtual void set_connection(const std::shared_ptr<connection>&) {}
    // Opens (empty before), replaces or closes (empty `s`) the node's
    // session; see node_base.  Answers 1.
    virtual int set_session(const std::shared_ptr<session>& /*s*/, int /*close_argument*/) { return 1; }
    // The identifier of the open session, empty when none.
    virtual std::wstring get_session_id() { return {}; }
    virtual void on_session_opened() {}
    virtual void on_session_closed() {}
    virtual void on_session_changed() {}
    // 1 when the node is the root of its connection (its session is its
    // own, not its parent's).
    virtual int is_connection_root() { return 0; }
    // 1 when deleting a record only unlinks it from this source (the
    // records stay in the source's database).
    virtual int delete_unlinks_only() { return 0; }
    // 1 when a deletion may keep the image files.
    virtual int can_delete_keeping_files() { return 0; }
    // 1 when the images of the source with identifier `source_uid` are shown
    // through this node.
    virtual int concerns_source(const std::wstring& /*source_uid*/) { return 0; }
    virtual std::shared_ptr<node_area> get_area() { return nullptr; }
    virtual void set_area(const std::shared_ptr<node_area>&) {}
    // The node's session window, handed `argument`, or empty.
    virtual std::shared_ptr<wnd> create_session_window(const std::shared_ptr<object>& /*argument*/)
    {
        return nullptr;
    }
    virtual operation_result get_result_a(std::intptr_t, std::intptr_t) { return {4, 0, {}}; }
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
