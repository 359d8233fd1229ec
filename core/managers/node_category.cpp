/*
 * Makes category nodes: the category type passes the application, its own weak pointer, the given
 * texts and the connection to each new onode_category, whose constructor forwards them unchanged
 * to node_base.
 */
#include "core/managers/node_category.h"

namespace vemi {

onode_category::onode_category(std::shared_ptr<application> app, std::weak_ptr<node_type> type,
                               std::wstring identifier, std::wstring name, std::wstring source_uid,
                               std::weak_ptr<connection> conn)
    : node_base(std::move(app), std::move(type), std::move(identifier), std::move(name), std::move(source_uid),
                std::move(conn))
{
}

onode_category::~onode_category() = default;

onode_category_type::onode_category_type(std::shared_ptr<application> app)
    : node_type(std::move(app), L"CATEGORY", L"Category", L"1.0.0.0")
{
}

std::shared_ptr<node> onode_category_type::create_node(const std::wstring& identifier,
                                                       const std::wstring& name,
                                                       const std::wstring& source_uid,
                                                       const std::shared_ptr<connection>& conn)
{
    // weak_from_this is empty unless this type is owned by a shared_ptr, as make_shared in the
    // node manager does; each node keeps only a weak link to its type.
    return std::make_shared<onode_category>(m_application, weak_from_this(), identifier, name,
                                            source_uid, conn);
}

} // namespace vemi
