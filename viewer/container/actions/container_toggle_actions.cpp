/*
 * Builds the key-image, synchronization, scout and view-zoom toggles. The key and sync actions
 * derive from selection_rule_action and define only execute. The scout action defines its own
 * enablement, which needs an active renderer and a scout item. View zoom is always enabled and
 * ignores the container, working instead on the layout of the current "VIEWER" page. Each toggle
 * reads the present state, writes the opposite, and answers 1, including when there is nothing to
 * toggle.
 */
#include "viewer/container/actions/container_toggle_actions.h"

#include "core/application.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/viewer_page_frame.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/containers/ocontainer_action.h"
#include "graphics/renderer.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "viewer/container/actions/container_action_bases.h"

#include <limits>

namespace vemi::viewer {

namespace {

using container_ptr = std::shared_ptr<graphics::container_wnd>;

class ocontainer_action_key final : public selection_rule_action
{
public:
    using selection_rule_action::selection_rule_action;
    int execute(const container_ptr& container, int) override
    {
        action_renderer_list selected;
        container->collect_selected_renderers(selected);
        // An empty selection, or a null first entry, leaves every mark as it is and skips the
        // redisplay.
        if (selected.empty() || !selected.front())
            return 1;
        // The first renderer alone decides the new mark, so a mixed selection comes out uniform:
        // if the first is marked and the rest are not, all end up unmarked.
        const int mark = selected.front()->get_key_mark() ? 0 : 1;
        for (const auto& r : selected)
            if (r)
                r->set_key_mark(mark);
        redisplay(container);
        return 1;
    }
};

class ocontainer_action_sync final : public selection_rule_action
{
public:
    using selection_rule_action::selection_rule_action;
    int execute(const container_ptr& container, int) override
    {
        std::shared_ptr<graphics::container_synchro_item> item;
        container->get_synchro_item(item);
        if (!item)
            return 1;
        // Membership decides the direction: a container already in the group is removed (include
        // 0), otherwise it is added.
        const int include = item->find_entry(container) ? 0 : 1;
        // A member follows the group: its own cine stops as it joins.
        if (include)
            container->stop(1);
        graphics::container_synchro_item::container_list changed;
        item->add_container(container, include, 0, 1, &changed, std::numeric_limits<double>::max());
        // Redisplays every container that add_container reported as changed; this can include
        // containers other than this one.
        for (const auto& c : changed)
            redisplay(c);
        return 1;
    }
};

class ocontainer_action_scout final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr& container) override
    {
        if (!rule_active_renderer(container))
            return 0;
        std::shared_ptr<graphics::container_scout_item> item;
        container->get_scout_item(item);
        return item ? 1 : 0;
    }
    int execute(const container_ptr& container, int) override
    {
        std::shared_ptr<graphics::container_scout_item> item;
        container->get_scout_item(item);
        // Only 0 and 1 are ever written: mode 0 becomes 1, and any other mode becomes 0.
        if (item)
            item->set_mode(item->get_mode() == 0 ? 1 : 0);
        return 1;
    }
};

// The view layout of the current monitor's current page when that page is
// a "VIEWER" page; empty otherwise.
std::shared_ptr<graphics::view_layout> current_viewer_layout(const std::shared_ptr<application>& app)
{
    const auto main_window = find_current_page_window(app, L"VIEWER");
    // A current page whose window is not a viewer_page_frame gives an empty layout, so view zoom
    // then does nothing.
    auto* frame = dynamic_cast<viewer_page_frame*>(main_window.get());
    return frame ? frame->get_frame_view_layout() : nullptr;
}

class ocontainer_action_view_zoom final : public graphics::ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const container_ptr&) override { return 1; }
    int execute(const container_ptr&, int) override
    {
        const auto layout = current_viewer_layout(get_application());
        if (!layout)
            return 1;
        std::shared_ptr<graphics::view_layout_node> node;
        layout->get_maximized_node(node);
        // When a node is already maximized, the zoom is undone and the active node is not
        // consulted.
        if (node) {
            layout->set_maximized_node(nullptr, 1);
            return 1;
        }
        layout->get_active_node(node);
        // With no active node, nothing is maximized and the layout stays as it is.
        if (node)
            layout->set_maximized_node(node, 1);
        return 1;
    }
};

} // namespace

// Kept apart: one named factory per action, as the support set's table
// and the tests name them.
container_action_ptr create_container_action_key(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_key>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_sync(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_sync>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_scout(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_scout>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_view_zoom(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<ocontainer_action_view_zoom>(std::move(app), std::move(id), std::move(title));
}

} // namespace vemi::viewer
