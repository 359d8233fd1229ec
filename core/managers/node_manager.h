#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class connection;
class connection_type;
class node;
class node_type;
class session;

constexpr int event_node_type_added = 2500;
constexpr int event_node_type_removed = 2501;

// The node types and the tree of source nodes below the "ROOT" category.
class node_manager : public base
{
public:
    using base::base;
    // Add: false when the identifier is registered already; otherwise
    // appends and broadcasts 2500.  Remove: false when this very type is not
    // registered; otherwise erases it, broadcasts 2501 and detaches every
    // node of that type from the tree.
    virtual bool set_node_type(const std::shared_ptr<node_type>& type, int add) = 0;
    virtual void get_node_types(std::list<std::shared_ptr<node_type>>& out) = 0;
    virtual std::shared_ptr<node_type> find_node_type(const std::wstring& identifier) = 0;
    // 1, 2, 3, ...
    virtual int next_node_number() = 0;
    virtual std::shared_ptr<node> get_root() = 0;

    // Depth-first searches from `start` (the root when empty), parents before
    // children; the root itself never matches.  Matches are appended to
    // `out`.  Below a match the source-id search never goes on; the others
    // go on when `stop` is 0.
    virtual void find_nodes_by_source_uid(const std::shared_ptr<node>& start,
                                          const std::wstring& source_uid,
                                          std::list<std::shared_ptr<node>>& out) = 0;
    virtual void find_nodes_by_session(const std::shared_ptr<node>& start,
                                       const std::shared_ptr<session>& s, int stop,
                                       std::list<std::shared_ptr<node>>& out) = 0;
    virtual void find_nodes_by_connection(const std::shared_ptr<node>& start,
                                          const std::shared_ptr<connection>& conn, int stop,
                                          std::list<std::shared_ptr<node>>& out) = 0;
    virtual void find_nodes_by_connection_type(const std::shared_ptr<node>& start,
                                               const std::shared_ptr<connection_type>& type,
                                               int stop, std::list<std::shared_ptr<node>>& out) = 0;
    virtual void find_nodes_by_type(const std::shared_ptr<node>& start,
                                    const std::wstring& type_identifier, int stop,
                                    std::list<std::shared_ptr<node>>& out) = 0;
    // The first match, or empty.
    virtual std::shared_ptr<node> find_node_by_source_uid(const std::wstring& source_uid,
                                                          const std::shared_ptr<node>& start) = 0;
    virtual std::shared_ptr<node> find_node_by_number(int number,
                                                      const std::shared_ptr<node>& start) = 0;
};

// Thread-safe.  The manager's lock guards its type list, root and counter
// only; it is never held while a node's lock is taken or an event is
// broadcast, so node locks and the manager lock cannot be taken in opposite
// orders.  A search holds the locks of the nodes from its start node down to
// the node it visits (parent before child).
class onode_manager final : public node_manager
{
public:
    // Registers the category type (broadcasting 2500) and makes the root
    // category "ROOT" / "Root".
    explicit onode_manager(std::shared_ptr<application> app);
    ~onode_manager() override;

    bool set_node_type(const std::shared_ptr<node_type>& type, int add) override;
    void get_node_types(std::list<std::shared_ptr<node_type>>& out) override;
    std::shared_ptr<node_type> find_node_type(const std::wstring& identifier) override;
    int next_node_number() override;
    std::shared_ptr<node> get_root() override;
    void find_nodes_by_source_uid(const std::shared_ptr<node>& start,
                                  const std::wstring& source_uid,
                                  std::list<std::shared_ptr<node>>& out) override;
    void find_nodes_by_session(const std::shared_ptr<node>& start,
                               const std::shared_ptr<session>& s, int stop,
                               std::list<std::shared_ptr<node>>& out) override;
    void find_nodes_by_connection(const std::shared_ptr<node>& start,
                                  const std::shared_ptr<connection>& conn, int stop,
                                  std::list<std::shared_ptr<node>>& out) override;
    void find_nodes_by_connection_type(const std::shared_ptr<node>& start,
                                       const std::shared_ptr<connection_type>& type, int stop,
                                       std::list<std::shared_ptr<node>>& out) override;
    void find_nodes_by_type(const std::shared_ptr<node>& start, const std::wstring& type_identifier,
                            int stop, std::list<std::shared_ptr<node>>& out) override;
    std::shared_ptr<node> find_node_by_source_uid(const std::wstring& source_uid,
                                                  const std::shared_ptr<node>& start) override;
    std::shared_ptr<node> find_node_by_number(int number,
                                              const std::shared_ptr<node>& start) override;

private:
    std::recursive_mutex m_lock;
    // All guarded by m_lock:
    std::list<std::shared_ptr<node_type>> m_node_types;
    std::shared_ptr<node> m_root;
    int m_next_number = 1;
};

} // namespace vemi
