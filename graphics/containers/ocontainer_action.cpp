/*
 * Base behaviour for container actions: enablement depends only on the container having an action
 * target, execute does nothing, and the shortcut is found by the action's id in the application's
 * preference set.
 */
#include "graphics/containers/ocontainer_action.h"

#include "core/application.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/shortcut_entries.h"
#include "graphics/container_wnd.h"

namespace vemi::graphics {

ocontainer_action::ocontainer_action(std::shared_ptr<application> app, std::wstring id_, std::wstring title_)
    : base(std::move(app)), id(std::move(id_)), title(std::move(title_))
{
}

ocontainer_action::~ocontainer_action() = default;

int ocontainer_action::is_enabled(const std::shared_ptr<container_wnd>& container)
{
    if (!container)
        return 0;
    std::shared_ptr<renderer> target;
    // The target arrives by out-parameter; an empty one means there is no renderer to act on, so
    // the action reports disabled.
    container->get_action_target(target);
    return target ? 1 : 0;
}

int ocontainer_action::execute(const std::shared_ptr<container_wnd>&, int) { return 0; }

void ocontainer_action::get_shortcut(std::uint8_t& modifiers, int& key) const
{
    // The defaults are written first, so every early return leaves the 0 and -1 pair that means no
    // shortcut.
    modifiers = 0;
    key = -1;
    const auto& app = get_application();
    const auto preferences = app ? app->get_preference_set() : nullptr;
    const auto shortcuts = preferences ? preferences->find_property_set(L"PS_SHORTCUTS") : nullptr;
    const auto group = shortcuts ? shortcuts->find_group(L"IMGACTION") : nullptr;
    if (!group)
        return;
    shortcut_base<wchar_t> value;
    int status = 0;
    int not_found = 0;
    db::find_shortcut_in_property_set(*group, id, value, status, not_found);
    // Both flags are written by the lookup; the shortcut is copied only when both stay 0.
    if (status != 0 || not_found != 0)
        return;
    modifiers = value.modifiers;
    key = value.key;
}

} // namespace vemi::graphics
