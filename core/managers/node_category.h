#pragma once

#include "core/managers/node_base.h"
#include "core/managers/node_type.h"

#include <memory>
#include <string>

namespace vemi {

// A category of the source tree (the "ROOT" and the groups below it): a node
// that only holds children, kept sorted (empty first, then order, then name).
class onode_category final : public node_base
{
public:
    onode_category(std::shared_ptr<application> app, std::weak_ptr<node_type> type,
                   std::wstring identifier, std::wstring name, std::wstring source_uid,
                   std::weak_ptr<connection> conn);
    ~onode_category() override;

    int query_f() override { return 1; }
    int query_g() override { return 0; }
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
