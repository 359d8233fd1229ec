#pragma once

#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class annotation_action;
class annotation_type;
class container_action;
class container_tool;

// What a kind of image container offers: its tools, container actions and
// annotation actions, each list in registration order.  The graphic manager
// keeps the registered sets; adding or removing one, or one of its tools or
// actions, is broadcast (2750/2751 the set; 2760/2761 a tool, 2770/2771 a
// container action, 2790/2791 an annotation action, with the set as first
// argument and the object as second).  GUI thread only.
class container_support_set
{
public:
    virtual ~container_support_set() = default;
    // The name the graphic manager registers the set under (such as "2D").
    virtual std::wstring get_name() const { return {}; }
    virtual std::list<std::shared_ptr<container_tool>> get_tools() const = 0;
    virtual std::list<std::shared_ptr<container_action>> get_actions() const = 0;
    virtual std::list<std::shared_ptr<annotation_action>> get_annotation_actions() const = 0;
    // The first of that id (exact comparison), or empty.
    virtual std::shared_ptr<container_tool> find_tool(const std::wstring& id) const = 0;
    virtual std::shared_ptr<container_action> find_action(const std::wstring& id) const = 0;
    virtual std::shared_ptr<annotation_action> find_annotation_action(const std::wstring& id) const = 0;
    // The tool of the current-tool record named `name` (such as
    // "VIEWER_PGT"): 1 and the record's tool (may be empty), or 0 without
    // such a record (the default).
    virtual int get_current_tool(const std::wstring& /*name*/, std::shared_ptr<container_tool>& out) const
    {
        out.reset();
        return 0;
    }

    // The catalogue operations (the common body is ocontainer_support_set,
    // graphics/containers); the neutral answers of this interface refuse
    // every registration and know no record.
    virtual int get_tag() const { return 0; }
    virtual int is_enabled() const { return 1; }
    virtual void set_enabled(int /*enabled*/) {}
    // add 1: appends unless one of that id is listed (0 then); add 0: removes
    // that very object.
    virtual int register_tool(const std::shared_ptr<container_tool>& /*tool*/, int /*add*/) { return 0; }
    virtual int register_action(const std::shared_ptr<container_action>& /*action*/, int /*add*/) { return 0; }
    virtual int register_annotation_type(const std::shared_ptr<annotation_type>& /*type*/, int /*add*/) { return 0; }
    virtual int register_annotation_action(const std::shared_ptr<annotation_action>& /*action*/, int /*add*/)
    {
        return 0;
    }
    virtual std::shared_ptr<annotation_type> find_annotation_type(const std::wstring& /*id*/) const { return nullptr; }
    virtual std::list<std::shared_ptr<annotation_type>> get_annotation_types() const { return {}; }
    // Current-tool records by name: add 1 creates one (0 when it exists), add
    // 0 erases the first of that name.
    virtual int register_current_tool(const std::wstring& /*name*/, int /*add*/) { return 0; }
    // The record's tool and annotation type (either may be empty); 0 without
    // a record of that name.
    virtual int set_current_tool(const std::wstring& /*name*/, const std::shared_ptr<container_tool>& /*tool*/,
                                 const std::shared_ptr<annotation_type>& /*type*/)
    {
        return 0;
    }
    // Both outputs of the record of that name (empty without one); `type`
    // may be null.
    virtual void get_current_tool(std::shared_ptr<container_tool>& tool, const std::wstring& name,
                                  std::shared_ptr<annotation_type>* type) const
    {
        get_current_tool(name, tool);
        if (type)
            type->reset();
    }
};

} // namespace vemi::graphics
