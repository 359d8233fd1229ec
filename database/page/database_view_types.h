#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

namespace xml {
class dictionary;
class pdoc;
} // namespace xml

// What the database page asks of a registered database view type: its
// identifier and its part of the page settings (a group of the settings
// tree named by the identifier).  GUI thread only.
class database_view_type_page_settings
{
public:
    virtual ~database_view_type_page_settings();
    virtual std::wstring get_id() const = 0;
    virtual void read_page_settings(const std::shared_ptr<xml::pdoc>& settings,
                                    const std::shared_ptr<xml::dictionary>& group) = 0;
    virtual void write_page_settings(const std::shared_ptr<xml::pdoc>& settings,
                                     const std::shared_ptr<xml::dictionary>& group) = 0;
};

using view_type_list = std::list<std::shared_ptr<database_view_type_page_settings>>;

// The registry of view types sets this to answer its types in registry
// order; unset, the page knows no view type.
std::function<view_type_list()>& view_type_source();
view_type_list registered_view_types();

} // namespace vemi
