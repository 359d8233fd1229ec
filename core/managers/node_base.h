#pragma once

#include "core/managers/node.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

// The data of a tree node and the tree and session operations that every
// node shares (categories and source nodes alike).
//
// Locking: every field is guarded by the node's recursive lock.  A node's
// lock is only ever taken with its ancestors' locks held (parent before
// child), never the other way round: set_parent and set_session take one
// node lock at a time and broadcast, call connections, areas and other nodes
// with no node lock held.  Moves of the tree are serialised by one tree-wide
// lock taken before any node lock; set_session by the node's own session
// lock, likewise taken before its node lock.
class node_base : public node, public std::enable_shared_from_this<node_base>
{
public:
    // An empty `identifier` is replaced by a new GUID text.
    node_base(std::shared_ptr<application> app, std::weak_ptr<node_type> type, std::wstring identifier,
              std::wstring name, std::wstring source_uid, std::weak_ptr<connection> conn);
    ~node_base() override;

    void lock() override;
    void unlock() override;
    std::wstring get_identifier() override;
    std::wstring get_name() override;
    std::vector<std::shared_ptr<node>> get_children() override;
    std::shared_ptr<node_type> get_type() override;
    int get_number() override;
    void set_number(int number);
    std::wstring get_source_uid() override;
    std::shared_ptr<connection> get_connection() override;
    void set_connection(const std::shared_ptr<connection>& conn) override;
    std::shared_ptr<session> get_session() override;
    std::wstring get_session_id() override;
    std::shared_ptr<node> get_parent() override;
    int set_parent(const std::shared_ptr<node>& parent, int notify) override;
    void add_child(const std::shared_ptr<node>& child) override;
    void remove_child(const node* child) override;

    int get_flag_a() override;
    void set_flag_a(int value) override;
    int get_order() override;
    void set_order(int order) override;
    int get_sort_children() override;
    void set_sort_children(int value);
    std::shared_ptr<node_area> get_area() override;
    void set_area(const std::shared_ptr<node_area>& area) override;

    // Closing (`s` empty, one open): every node of the tree on that session
    // is told afterwards; the connection, while it still lists the session,
    // makes 2855 broadcast (with an area), removes it and closes it at the
    // source, then 2854 (with an area).  Replacing: the connection swaps the
    // two, 2856 with an area.  Opening: the connection lists it, 2853 with an
    // area when it accepted it.  Answers 1.
    int set_session(const std::shared_ptr<session>& s, int close_argument) override;

    // Appends the children in order; without `direct_only` each child's own
    // children follow it (depth first).
    void collect_children(std::vector<std::shared_ptr<node>>& out, bool direct_only);
    // True when this node is a child of `other` (direct_only) or anywhere
    // below it.  Walks up the parent links one lock at a time.
    bool is_descendant_of(const std::shared_ptr<node>& other, bool direct_only);

private:
    void broadcast(int event_id, const void* second) const;

    std::recursive_mutex m_lock;
    std::recursive_mutex m_session_lock; // serialises set_session; taken before m_lock
    // Guarded by m_lock:
    const std::weak_ptr<node_type> m_type;
    const std::wstring m_identifier;
    const std::wstring m_name;
    const std::wstring m_source_uid;
    std::weak_ptr<connection> m_connection;
    std::weak_ptr<node> m_parent;
    std::vector<std::shared_ptr<node>> m_children;
    int m_order = node_order_last;
    std::shared_ptr<node_area> m_area;
    int m_sort_children = 1;
    int m_number = 0;
    int m_flag_a = 1;
    std::weak_ptr<session> m_session;
};

} // namespace vemi
