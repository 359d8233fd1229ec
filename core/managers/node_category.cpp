#include "core/managers/node_category.h"

#include <algorithm>

namespace vemi {

onode_category::onode_category(std::shared_ptr<application> app, std::weak_ptr<node_type> type,
                               std::wstring identifier, std::wstring name,
                               std::wstring source_uid, std::weak_ptr<connection> conn)
    : node(std::move(app)), m_type(std::move(type)), m_identifier(std::move(identifier)),
      m_name(std::move(name)), m_source_uid(std::move(source_uid)), m_connection(std::move(conn))
{
}

onode_category::~onode_category() = default;

void onode_category::lock()
{
    m_lock.lock();
}

void onode_category::unlock()
{
    m_lock.unlock();
}

std::wstring onode_category::get_identifier()
{
    return m_identifier;
}

std::wstring onode_category::get_name()
{
    return m_name;
}

std::vector<std::shared_ptr<node>> onode_category::get_children()
{
    std::lock_guard guard(m_lock);
    return m_children;
}

std::shared_ptr<node_type> onode_category::get_type()
{
    return m_type.lock();
}

int onode_category::get_number()
{
    return 0;
}

std::wstring onode_category::get_source_uid()
{
    return m_source_uid;
}

std::shared_ptr<connection> onode_category::get_connection()
{
    return m_connection.lock();
}

std::shared_ptr<session> onode_category::get_session()
{
    return nullptr;
}

std::shared_ptr<node> onode_category::get_parent()
{
    std::lock_guard guard(m_lock);
    return m_parent.lock();
}

void onode_category::set_parent(const std::shared_ptr<node>& parent, int)
{
    // The parent's lock is never taken while this node's is held (parents
    // lock before children).
    std::shared_ptr<node> old = get_parent();
    if (old == parent)
        return;
    if (old)
        old->remove_child(this);
    {
        std::lock_guard guard(m_lock);
        m_parent = parent;
    }
    if (parent)
        parent->add_child(shared_from_this());
}

void onode_category::add_child(const std::shared_ptr<node>& child)
{
    std::lock_guard guard(m_lock);
    m_children.push_back(child);
}

void onode_category::remove_child(const node* child)
{
    std::lock_guard guard(m_lock);
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it != m_children.end())
        m_children.erase(it);
}

onode_category_type::onode_category_type(std::shared_ptr<application> app)
    : node_type(std::move(app), L"CATEGORY", L"Category", L"1.0.0.0")
{
}

std::shared_ptr<node> onode_category_type::create_node(const std::wstring& identifier,
                                                       const std::wstring& name,
                                                       const std::wstring& source_uid,
                                                       const std::shared_ptr<connection>& conn)
{
    return std::make_shared<onode_category>(m_application, weak_from_this(), identifier, name,
                                            source_uid, conn);
}

} // namespace vemi
