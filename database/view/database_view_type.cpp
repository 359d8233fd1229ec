/*
 * The default behaviour of a database view type. It stores the id and name, makes no preference
 * window, has no defaults, and its settings load and save do nothing and succeed. Only
 * register_default_preferences has logic: it builds the group through the overridable
 * fill_default_preferences and then places it in the application's default preference set.
 */
#include "database/view/database_view_type.h"

#include "core/application.h"
#include "database/view/database_view_type_preference_wnd.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

namespace vemi {

database_view_type::database_view_type(std::shared_ptr<application> app, std::wstring id, std::wstring name)
    : base(std::move(app)), m_id(std::move(id)), m_name(std::move(name))
{
}

database_view_type::~database_view_type() = default;

std::shared_ptr<database_view_type_preference_wnd> database_view_type::create_preference_window(
    const std::shared_ptr<db::preference_set_base<wchar_t>>& /*set*/, int /*notify*/)
{
    return nullptr;
}

bool database_view_type::register_default_preferences()
{
    // The group takes its name from get_id(). With the base fill_default_preferences this function
    // returns false here, so a type registers defaults only when it overrides that method.
    auto group = property_map_base<wchar_t>::create(get_id(), true, -1, 0);
    if (!group || !fill_default_preferences(*group))
        return false;
    const auto& app = get_application();
    const auto defaults = app ? app->get_default_preference_set() : nullptr;
    const auto set = defaults ? defaults->find_property_set(L"PS_DB_VIEWTYPES") : nullptr;
    if (!set)
        return false;
    // An existing group of the same name keeps its current values: merging with false adds only
    // what it lacks, and the answer is true either way.
    if (const auto existing = set->find_group(group->get_name())) {
        existing->merge_from(*group, false);
        return true;
    }
    // Only a group with no existing namesake is added, and its success is the answer.
    return set->add_group(group);
}

bool database_view_type::fill_default_preferences(property_map_base<wchar_t>& /*group*/)
{
    return false;
}

bool database_view_type::load_node_settings(const std::shared_ptr<xml::pdoc>& /*settings*/,
                                            const std::shared_ptr<xml::dictionary>& /*group*/)
{
    return true;
}

bool database_view_type::save_node_settings(const std::shared_ptr<xml::pdoc>& /*settings*/,
                                            const std::shared_ptr<xml::dictionary>& /*group*/)
{
    return true;
}

} // namespace vemi
