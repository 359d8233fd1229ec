#include "viewer/container/actions/container_navigation_actions.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/pages/database_page_host.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/ocontainer_action.h"
#include "graphics/renderer.h"
#include "sources/database_area_navigation.h"
#include "viewer/container/actions/container_action_rules.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

namespace {

using graphics::container_action;
using graphics::ocontainer_action;
using navigation = database_area_navigation;

// The database area of the source selected in the database page, or null
// when there is no page, no selected source or no area for it.
database_area_navigation* find_database_area(const std::shared_ptr<application>& app)
{
    const auto page = app ? find_database_host(app) : nullptr;
    const auto source = page ? page->get_selected_node() : nullptr;
    return navigation_of(source);
}

// Moves to the neighbouring study or patient of the database list.
template <int Level, int Steps>
class relative_entity_action final : public ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override
    {
        if (!rule_active_renderer(container))
            return 0;
        auto* area = find_database_area(get_application());
        return area && area->can_select_relative(Level, Steps) ? 1 : 0;
    }
    int execute(const action_container&, int) override
    {
        const auto& app = get_application();
        auto* area = find_database_area(app);
        if (!area)
            return 1;
        // Everything opened closes first; a refusal leaves the list as it is.
        if (app->close_patients(nullptr, 0) == 0)
            return 1;
        area->select_relative(Level, Steps);
        area->open_selection(-1);
        return 1;
    }
};

// One page on (Step 1) or back (Step -1).
template <int Step>
class page_action final : public ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override
    {
        if (!rule_active_renderer(container))
            return 0;
        const int end = Step > 0 ? container->get_position_count() - 1 : 0;
        return container->get_position() != end ? 1 : 0;
    }
    int execute(const action_container& container, int) override
    {
        if (const auto image_container = std::dynamic_pointer_cast<ocontainer_wnd>(container)) {
            if (Step > 0)
                image_container->next_page();
            else
                image_container->previous_page();
        } else {
            container->set_position(container->get_position() + Step, 1);
        }
        return 1;
    }
};

action_renderer_list selected_renderers(const action_container& container)
{
    action_renderer_list out;
    container->collect_selected_renderers(out);
    return out;
}

// The test of play and the frame steps: a selected renderer that has frames
// and does not play.
bool has_steppable_renderer(const action_container& container)
{
    if (!rule_active_renderer(container))
        return false;
    for (const auto& r : selected_renderers(container))
        if (r && !r->is_playing() && r->is_playable())
            return true;
    return false;
}

class play_action final : public ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override { return has_steppable_renderer(container) ? 1 : 0; }
    int execute(const action_container& container, int) override
    {
        for (const auto& r : selected_renderers(container))
            if (r)
                r->play(1);
        return 1;
    }
};

class pause_action final : public ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override
    {
        if (!rule_active_renderer(container))
            return 0;
        for (const auto& r : selected_renderers(container))
            if (r && r->is_playing())
                return 1;
        return 0;
    }
    int execute(const action_container& container, int) override
    {
        for (const auto& r : selected_renderers(container))
            if (r)
                r->pause(1);
        return 1;
    }
};

// One frame on (Step 1) or back (Step -1) in every selected renderer that
// does not play; the page is redrawn after each step taken.
template <int Step>
class frame_step_action final : public ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override { return has_steppable_renderer(container) ? 1 : 0; }
    int execute(const action_container& container, int) override
    {
        for (const auto& r : selected_renderers(container)) {
            if (!r || r->is_playing())
                continue;
            const int stepped = Step > 0 ? r->step_forward() : r->step_backward();
            if (stepped)
                container->set_position(container->get_position(), 0);
        }
        return 1;
    }
};

template <typename Action>
std::shared_ptr<container_action> make_nav(std::shared_ptr<application> app, std::wstring id, std::wstring title)
{
    return std::make_shared<Action>(std::move(app), std::move(id), std::move(title));
}

} // namespace

std::shared_ptr<container_action> create_container_action_next_patient(std::shared_ptr<application> app,
                                                                       std::wstring id, std::wstring title)
{
    return make_nav<relative_entity_action<navigation::level_patients, navigation::step_next_one>>(
        std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_previous_patient(std::shared_ptr<application> app,
                                                                           std::wstring id, std::wstring title)
{
    return make_nav<relative_entity_action<navigation::level_patients, navigation::step_previous_one>>(
        std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_next_study(std::shared_ptr<application> app,
                                                                     std::wstring id, std::wstring title)
{
    return make_nav<relative_entity_action<navigation::level_studies, navigation::step_next_one>>(
        std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_previous_study(std::shared_ptr<application> app,
                                                                         std::wstring id, std::wstring title)
{
    return make_nav<relative_entity_action<navigation::level_studies, navigation::step_previous_one>>(
        std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_previous_page(std::shared_ptr<application> app,
                                                                        std::wstring id, std::wstring title)
{
    return make_nav<page_action<-1>>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_next_page(std::shared_ptr<application> app,
                                                                    std::wstring id, std::wstring title)
{
    return make_nav<page_action<1>>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_multi_frame_play(std::shared_ptr<application> app,
                                                                           std::wstring id, std::wstring title)
{
    return make_nav<play_action>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_multi_frame_pause(std::shared_ptr<application> app,
                                                                            std::wstring id, std::wstring title)
{
    return make_nav<pause_action>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_multi_frame_next_frame(std::shared_ptr<application> app,
                                                                                 std::wstring id,
                                                                                 std::wstring title)
{
    return make_nav<frame_step_action<1>>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_multi_frame_previous_frame(
    std::shared_ptr<application> app, std::wstring id, std::wstring title)
{
    return make_nav<frame_step_action<-1>>(std::move(app), std::move(id), std::move(title));
}

} // namespace vemi::viewer
