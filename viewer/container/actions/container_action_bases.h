#pragma once

#include "graphics/containers/ocontainer_action.h"
#include "viewer/container/actions/container_action_rules.h"

// The enabling rules the container actions share, as bases.  GUI thread
// only.
namespace vemi::viewer {

// Enabled by the base rule (rule_active_renderer), then by the action's own
// test, which is asked only when the base rule holds.
class active_renderer_action : public graphics::ocontainer_action
{
public:
    using graphics::ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override
    {
        return rule_active_renderer(container) && also_enabled(container) ? 1 : 0;
    }

protected:
    virtual bool also_enabled(const action_container& /*container*/) { return true; }
};

// Enabled by the selection rule (rule_selection).
class selection_rule_action : public graphics::ocontainer_action
{
public:
    using graphics::ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override { return rule_selection(container) ? 1 : 0; }
};

} // namespace vemi::viewer
