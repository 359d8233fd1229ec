/*
 * Keeps four catalogues keyed by id, plus named current-tool records that hold a tool and an
 * annotation type weakly. The catalogues share one add and remove rule, and each accepted change
 * is broadcast, but only while the graphic manager lists this set. Removing a tool or annotation
 * type also clears the first record still pointing at it.
 */
#include "graphics/containers/ocontainer_support_set.h"

#include "core/application.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/container_action.h"
#include "graphics/container_tool.h"
#include "graphics/graphic_manager.h"

#include <algorithm>
#include <cstdint>

namespace vemi::graphics {
namespace {

template <class T>
std::shared_ptr<T> first_of(const std::list<std::shared_ptr<T>>& list, const std::wstring& id)
{
    // Null entries are skipped; with duplicate ids the earliest entry wins.
    for (const auto& entry : list)
        if (entry && entry->get_id() == id)
            return entry;
    return nullptr;
}

// The shared rule of the four catalogues: add refuses a second object of an
// id; removal drops that very object.
template <class T>
int register_in(std::list<std::shared_ptr<T>>& list, const std::shared_ptr<T>& object, int add)
{
    // Adding answers 0 for a null object or a taken id, even when the object differs. Removal
    // always answers 1, so callers announce a removal even when nothing was listed.
    if (add) {
        if (!object || first_of(list, object->get_id()))
            return 0;
        list.push_back(object);
        return 1;
    }
    // Removal matches the pointer, not the id, so another object with the same id stays.
    const auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end())
        list.erase(it);
    return 1;
}

} // namespace

std::shared_ptr<ocontainer_support_set> ocontainer_support_set::create(std::shared_ptr<application> app,
                                                                       std::wstring name, int tag)
{
    return std::make_shared<ocontainer_support_set>(std::move(app), std::move(name), tag);
}

ocontainer_support_set::ocontainer_support_set(std::shared_ptr<application> app, std::wstring name, int tag)
    : base(std::move(app)), m_name(std::move(name)), m_tag(tag)
{
}

ocontainer_support_set::~ocontainer_support_set() = default;

int ocontainer_support_set::is_registered() const
{
    const auto& app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return 0;
    for (const auto& set : manager->get_container_support_sets())
        if (set.get() == static_cast<const container_support_set*>(this))
            return 1;
    return 0;
}

void ocontainer_support_set::clear_first_record(
    const std::function<bool(const container_support_current_tool&)>& names)
{
    // Only the first match is cleared, and the record itself stays, so its name remains
    // registered.
    for (const auto& record : m_current_tools) {
        if (record && names(*record)) {
            record->tool.reset();
            record->annotation_type.reset();
            return;
        }
    }
}

void ocontainer_support_set::announce(int event_id, const void* object) const
{
    if (!is_registered())
        return;
    if (const auto& app = get_application())
        app->broadcast(event_id, reinterpret_cast<std::intptr_t>(static_cast<const container_support_set*>(this)),
                       reinterpret_cast<std::intptr_t>(object));
}

int ocontainer_support_set::register_tool(const std::shared_ptr<container_tool>& tool, int add)
{
    if (!register_in(m_tools, tool, add))
        return 0;
    if (!add && tool)
        clear_first_record([&](const container_support_current_tool& r) { return r.tool.lock() == tool; });
    // 2760 means added and 2761 removed; the other catalogues pair 2770/2771, 2780/2781 and
    // 2790/2791 the same way.
    announce(add ? 2760 : 2761, tool.get());
    return 1;
}

std::shared_ptr<container_tool> ocontainer_support_set::find_tool(const std::wstring& id) const
{
    return first_of(m_tools, id);
}

int ocontainer_support_set::register_current_tool(const std::wstring& name, int add)
{
    const auto it = std::find_if(m_current_tools.begin(), m_current_tools.end(),
                                 [&](const auto& r) { return r && r->name == name; });
    // Names are unique: adding a known name answers 0, while removing an absent name still answers
    // 1.
    if (add) {
        if (it != m_current_tools.end())
            return 0;
        auto record = std::make_shared<container_support_current_tool>();
        record->name = name;
        m_current_tools.push_back(std::move(record));
        return 1;
    }
    if (it != m_current_tools.end())
        m_current_tools.erase(it);
    return 1;
}

int ocontainer_support_set::set_current_tool(const std::wstring& name, const std::shared_ptr<container_tool>& tool,
                                             const std::shared_ptr<annotation_type>& type)
{
    // Answers 0 unless the name was first registered through register_current_tool. Because both
    // links are weak, they read back empty once their objects are released.
    for (const auto& record : m_current_tools) {
        if (record && record->name == name) {
            record->tool = tool;
            record->annotation_type = type;
            return 1;
        }
    }
    return 0;
}

void ocontainer_support_set::get_current_tool(std::shared_ptr<container_tool>& tool, const std::wstring& name,
                                              std::shared_ptr<annotation_type>* type) const
{
    // Both outputs are emptied first, so an unknown name leaves them empty; `type` may be null
    // when only the tool is wanted.
    tool.reset();
    if (type)
        type->reset();
    for (const auto& record : m_current_tools) {
        if (record && record->name == name) {
            if (type)
                *type = record->annotation_type.lock();
            tool = record->tool.lock();
            return;
        }
    }
}

int ocontainer_support_set::get_current_tool(const std::wstring& name, std::shared_ptr<container_tool>& out) const
{
    // Unlike the other overload, this one separates an unknown name (0) from a known record whose
    // tool is unset or expired (1, with `out` empty).
    out.reset();
    for (const auto& record : m_current_tools) {
        if (record && record->name == name) {
            out = record->tool.lock();
            return 1;
        }
    }
    return 0;
}

int ocontainer_support_set::register_action(const std::shared_ptr<container_action>& action, int add)
{
    if (!register_in(m_actions, action, add))
        return 0;
    announce(add ? 2770 : 2771, action.get());
    return 1;
}

std::shared_ptr<container_action> ocontainer_support_set::find_action(const std::wstring& id) const
{
    return first_of(m_actions, id);
}

int ocontainer_support_set::register_annotation_type(const std::shared_ptr<annotation_type>& type, int add)
{
    if (!register_in(m_types, type, add))
        return 0;
    if (!add && type)
        clear_first_record([&](const container_support_current_tool& r) { return r.annotation_type.lock() == type; });
    announce(add ? 2780 : 2781, type.get());
    return 1;
}

std::shared_ptr<annotation_type> ocontainer_support_set::find_annotation_type(const std::wstring& id) const
{
    return first_of(m_types, id);
}

int ocontainer_support_set::register_annotation_action(const std::shared_ptr<annotation_action>& action, int add)
{
    if (!register_in(m_annotation_actions, action, add))
        return 0;
    announce(add ? 2790 : 2791, action.get());
    return 1;
}

std::shared_ptr<annotation_action> ocontainer_support_set::find_annotation_action(const std::wstring& id) const
{
    return first_of(m_annotation_actions, id);
}

} // namespace vemi::graphics
