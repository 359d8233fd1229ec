/*
 * Test doubles for nodes, connections and connection types, used by the node manager tests.
 * fake_node keeps its parent and children under a recursive mutex that it also exposes through
 * lock and unlock, so a search can hold a node's lock and still call that node's getters on the
 * same thread. set_parent updates both ends of the link: it removes the node from its old parent,
 * records the new parent, then adds itself to the new parent's children. fake_connection can log
 * changes to its tree membership into a string the caller owns.
 */
#pragma once

// Test stand-ins for the sources subsystem's nodes, connections and types.

#include "core/managers/connection.h"
#include "core/managers/connection_type.h"
#include "core/managers/node.h"
#include "core/managers/node_type.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vemi::test {

class fake_connection_type : public connection_type
{
public:
    explicit fake_connection_type(std::wstring id) : connection_type(nullptr), id(std::move(id)) {}
    std::wstring get_identifier() const override { return id; }
    std::shared_ptr<connection> create_connection(const std::wstring&) override { return nullptr; }
    std::wstring id;
};

class fake_connection : public connection
{
public:
    fake_connection(std::wstring name, std::shared_ptr<connection_type> type = nullptr,
                    std::string* log = nullptr)
        : connection(nullptr), name(std::move(name)), type(type), log(log)
    {
    }
    std::wstring get_name() const override { return name; }
    // The type is held weakly, so this returns null once the caller's shared pointer is gone.
    std::shared_ptr<connection_type> get_type() const override { return type.lock(); }
    void set_in_tree(int in_tree) override
    {
        // Only logs when a string was given. It writes in: or out: and the name, narrowed one
        // character at a time.
        if (log)
            *log += (in_tree ? "in:" : "out:") + std::string(name.begin(), name.end()) + " ";
    }
    std::wstring name;
    std::weak_ptr<connection_type> type;
    std::string* log;
};

// A source node with settable fields and a plain child list.
class fake_node : public node, public std::enable_shared_from_this<fake_node>
{
public:
    explicit fake_node(std::wstring id) : node(nullptr), identifier(std::move(id)) {}

    void lock() override { m_lock.lock(); }
    void unlock() override { m_lock.unlock(); }
    std::wstring get_identifier() override { return identifier; }
    std::wstring get_name() override { return identifier; }
    std::vector<std::shared_ptr<node>> get_children() override
    {
        std::lock_guard guard(m_lock);
        return children;
    }
    std::shared_ptr<node_type> get_type() override { return type.lock(); }
    int get_number() override
    {
        if (on_number)
            on_number();
        return number;
    }
    std::wstring get_source_uid() override { return source_uid; }
    std::shared_ptr<connection> get_connection() override { return conn.lock(); }
    std::shared_ptr<session> get_session() override { return sess.lock(); }
    std::shared_ptr<node> get_parent() override
    {
        std::lock_guard guard(m_lock);
        return parent.lock();
    }
    // The second argument is ignored, and the result is always 1. The old parent is read, then
    // updated, and only then is this node's lock taken again, so this method never holds two node
    // locks at once.
    int set_parent(const std::shared_ptr<node>& p, int) override
    {
        auto old = get_parent();
        if (old)
            old->remove_child(this);
        {
            std::lock_guard guard(m_lock);
            parent = p;
        }
        // shared_from_this requires the node to be owned by a shared_ptr when this runs.
        if (p)
            p->add_child(shared_from_this());
        return 1;
    }
    void add_child(const std::shared_ptr<node>& child) override
    {
        std::lock_guard guard(m_lock);
        children.push_back(child);
    }
    void remove_child(const node* child) override
    {
        std::lock_guard guard(m_lock);
        // Matches by address, so removing a child that is not listed changes nothing.
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [&](const auto& c) { return c.get() == child; }),
                       children.end());
    }

    std::wstring identifier;
    std::weak_ptr<node_type> type;
    int number = 0;
    std::wstring source_uid;
    std::weak_ptr<connection> conn;
    std::weak_ptr<session> sess;
    std::function<void()> on_number; // runs under this node's lock during searches

private:
    // Recursive because get_children and get_parent lock again, while a caller may already hold
    // the lock through lock().
    std::recursive_mutex m_lock;
    std::weak_ptr<node> parent;                 // guarded by m_lock
    std::vector<std::shared_ptr<node>> children; // guarded by m_lock
};

} // namespace vemi::test
