#pragma once

#include "core/managers/node.h"
#include "core/managers/node_type.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

// A category of the source tree (the "ROOT" and the groups below it): a node
// that only holds children.  Thread-safe (its own recursive lock).
class onode_category final : public node, public std::enable_shared_from_this<onode_category>
{
public:
    onode_category(std::shared_ptr<application> app, std::weak_ptr<node_type> type,
                   std::wstring identifier, std::wstring name, std::wstring source_uid,
                   std::weak_ptr<connection> conn);
    ~onode_category() override;

    void lock() override;
    void unlock() override;
    std::wstring get_identifier() override;
    std::wstring get_name() override;
    std::vector<std::shared_ptr<node>> get_children() override;
    std::shared_ptr<node_type> get_type() override;
    int get_number() override;
    std::wstring get_source_uid() override;
    std::shared_ptr<connection> get_connection() override;
    std::shared_ptr<session> get_session() override;
    std::shared_ptr<node> get_parent() override;
    // A category has no tree listeners of its own: `notify` is for the
    // source nodes that do.
    void set_parent(const std::shared_ptr<node>& parent, int notify) override;
    void add_child(const std::shared_ptr<node>& child) override;
    void remove_child(const node* child) override;

private:
    std::recursive_mutex m_lock;
    // All guarded by m_lock:
    const std::weak_ptr<node_type> m_type;
    const std::wstring m_identifier;
    const std::wstring m_name;
    const std::wstring m_source_uid;
    const std::weak_ptr<connection> m_connection;
    std::weak_ptr<node> m_parent;
    std::vector<std::shared_ptr<node>> m_children;
};

// The node type of categories: "CATEGORY", "Category", "1.0.0.0".
class onode_category_type final : public node_type,
                                  public std::enable_shared_from_this<onode_category_type>
{
public:
    explicit onode_category_type(std::shared_ptr<application> app);
    std::shared_ptr<node> create_node(const std::wstring& identifier, const std::wstring& name,
                                      const std::wstring& source_uid,
                                      const std::shared_ptr<connection>& conn) override;
};

} // namespace vemi
