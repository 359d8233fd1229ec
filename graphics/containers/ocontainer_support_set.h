#pragma once

#include "core/object.h"
#include "graphics/container_support_set.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

// A named record of the current tool of one kind of use ("VIEWER_PGT"):
// observes a tool and an annotation type.
struct container_support_current_tool
{
    std::wstring name;
    std::weak_ptr<container_tool> tool;
    std::weak_ptr<graphics::annotation_type> annotation_type;
};

// The catalogue of one kind of image container ("2D"): tools, container
// actions, annotation types and annotation actions, each unique by id in
// registration order (lookups answer the first of that id), and the
// current-tool records.  While the set is listed in the graphic manager,
// additions and removals are broadcast (2760/2761 tools, 2770/2771 actions,
// 2780/2781 annotation types, 2790/2791 annotation actions; the set as
// container_support_set* first, the object's interface pointer second).
// GUI thread only.
class ocontainer_support_set : public base, public container_support_set
{
public:
    using current_tool_list = std::list<std::shared_ptr<container_support_current_tool>>;

    static std::shared_ptr<ocontainer_support_set> create(std::shared_ptr<application> app, std::wstring name,
                                                         int tag);
    ocontainer_support_set(std::shared_ptr<application> app, std::wstring name, int tag);
    ~ocontainer_support_set() override;

    std::wstring get_name() const override { return m_name; }
    int get_tag() const override { return m_tag; }
    int is_enabled() const override { return m_enabled; }
    void set_enabled(int enabled) override { m_enabled = enabled; }

    int register_tool(const std::shared_ptr<container_tool>& tool, int add) override;
    std::shared_ptr<container_tool> find_tool(const std::wstring& id) const override;
    std::list<std::shared_ptr<container_tool>> get_tools() const override { return m_tools; }

    int register_current_tool(const std::wstring& name, int add) override;
    int set_current_tool(const std::wstring& name, const std::shared_ptr<container_tool>& tool,
                         const std::shared_ptr<annotation_type>& type) override;
    void get_current_tool(std::shared_ptr<container_tool>& tool, const std::wstring& name,
                          std::shared_ptr<annotation_type>* type) const override;
    int get_current_tool(const std::wstring& name, std::shared_ptr<container_tool>& out) const override;
    const current_tool_list& get_current_tools() const { return m_current_tools; }

    int register_action(const std::shared_ptr<container_action>& action, int add) override;
    std::shared_ptr<container_action> find_action(const std::wstring& id) const override;
    std::list<std::shared_ptr<container_action>> get_actions() const override { return m_actions; }

    int register_annotation_type(const std::shared_ptr<annotation_type>& type, int add) override;
    std::shared_ptr<annotation_type> find_annotation_type(const std::wstring& id) const override;
    std::list<std::shared_ptr<annotation_type>> get_annotation_types() const override { return m_types; }

    int register_annotation_action(const std::shared_ptr<annotation_action>& action, int add) override;
    std::shared_ptr<annotation_action> find_annotation_action(const std::wstring& id) const override;
    std::list<std::shared_ptr<annotation_action>> get_annotation_actions() const override
    {
        return m_annotation_actions;
    }

    // 1 when the application's graphic manager lists this set.
    int is_registered() const;

private:
    void announce(int event_id, const void* object) const;
    // Empties the tool and the type of the first record `names` accepts.
    void clear_first_record(const std::function<bool(const container_support_current_tool&)>& names);

    std::wstring m_name;
    int m_tag = 0;
    int m_enabled = 1;
    std::list<std::shared_ptr<container_tool>> m_tools;
    std::list<std::shared_ptr<container_action>> m_actions;
    std::list<std::shared_ptr<annotation_type>> m_types;
    std::list<std::shared_ptr<annotation_action>> m_annotation_actions;
    current_tool_list m_current_tools;
};

} // namespace vemi::graphics
