#include "viewer/container/actions/container_navigation_actions.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/pages/database_page_host.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"
#include "sources/database_area_navigation.h"
#include "viewer/container/actions/container_action_bases.h"
#include "viewer/container/container_events.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

namespace {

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
class relative_entity_action final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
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

protected:
    bool also_enabled(const action_container&) override
    {
        auto* area = find_database_area(get_application());
        return area && area->can_select_relative(Level, Steps);
    }
};

// One page on (Step 1) or back (Step -1).
template <int Step>
class page_action final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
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

protected:
    bool also_enabled(const action_container& container) override
    {
        const int end = Step > 0 ? container->get_position_count() - 1 : 0;
        return container->get_position() != end;
    }
};

// True when a selected renderer passes `test`.
template <typename Test>
bool any_selected_renderer(const action_container& container, Test test)
{
    action_renderer_list selected;
    container->collect_selected_renderers(selected);
    for (const auto& r : selected)
        if (r && test(*r))
            return true;
    return false;
}

// Runs `change` on every selected renderer.
template <typename Change>
void for_each_selected_renderer(const action_container& container, Change change)
{
    action_renderer_list selected;
    container->collect_selected_renderers(selected);
    for (const auto& r : selected)
        if (r)
            change(*r);
}

using next_patient_action = relative_entity_action<navigation::level_patients, navigation::step_next_one>;
using previous_patient_action = relative_entity_action<navigation::level_patients, navigation::step_previous_one>;
using next_study_action = relative_entity_action<navigation::level_studies, navigation::step_next_one>;
using previous_study_action = relative_entity_action<navigation::level_studies, navigation::step_previous_one>;

// The test of play and the frame steps: a selected renderer that has frames
// and does not play.
class steppable_action : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;

protected:
    bool also_enabled(const action_container& container) override
    {
        return any_selected_renderer(container,
                                     [](graphics::renderer& r) { return !r.is_playing() && r.is_playable(); });
    }
};

// After a cine of the selected images starts or stops: the container learns
// that a renderer animates only while it draws it, so the page is drawn again
// at once (its refresh timer then steps the frames without waiting for input
// to cause a drawing), and the change is announced as the container's own
// cine changes are (the toolbar's play button follows).
void show_cine_change(const std::shared_ptr<application>& app, const action_container& container)
{
    container->set_position(container->get_position(), 1);
    if (app)
        app->broadcast(container_events::container_changed, std::intptr_t(container.get()), 0);
}

class play_action final : public steppable_action
{
public:
    using steppable_action::steppable_action;
    int execute(const action_container& container, int) override
    {
        for_each_selected_renderer(container, [](graphics::renderer& r) { r.play(1); });
        show_cine_change(get_application(), container);
        return 1;
    }
};

class pause_action final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
    int execute(const action_container& container, int) override
    {
        for_each_selected_renderer(container, [](graphics::renderer& r) { r.pause(1); });
        show_cine_change(get_application(), container);
        return 1;
    }

protected:
    bool also_enabled(const action_container& container) override
    {
        return any_selected_renderer(container, [](graphics::renderer& r) { return r.is_playing() != 0; });
    }
};

// One frame on (Step 1) or back (Step -1) in every selected renderer that
// does not play; the page is redrawn after each step taken.
template <int Step>
class frame_step_action final : public steppable_action
{
public:
    using steppable_action::steppable_action;
    int execute(const action_container& container, int) override
    {
        for_each_selected_renderer(container, [&container](graphics::renderer& r) {
            if (r.is_playing())
                return;
            const int stepped = Step > 0 ? r.step_forward() : r.step_backward();
            if (stepped)
                container->set_position(container->get_position(), 0);
        });
        return 1;
    }
};

} // namespace

// Kept apart: one named factory per action, as the support set's table
// and the tests name them.
container_action_ptr create_container_action_next_patient(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<next_patient_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_previous_patient(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<previous_patient_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_next_study(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<next_study_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_previous_study(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<previous_study_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_previous_page(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<page_action<-1>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_next_page(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<page_action<1>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_multi_frame_play(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<play_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_multi_frame_pause(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<pause_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_multi_frame_next_frame(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<frame_step_action<1>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_multi_frame_previous_frame(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<frame_step_action<-1>>(std::move(app), std::move(id), std::move(title));
}

} // namespace vemi::viewer
