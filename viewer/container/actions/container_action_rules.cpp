/*
 * Carries out the shared enabling and targeting rules on the container interface. Most rules first
 * look for the active renderer through get_action_target and treat an empty container as failing.
 * Action targets come from the selection first, and fall back to the active renderer only when the
 * propagation item marks one of the keys as propagated. Ancestor searches walk up from the window
 * the container lies in.
 */
#include "viewer/container/actions/container_action_rules.h"

#include "graphics/container_wnd.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/renderer.h"
#include "gui/base_wnd.h"
#include "gui/wnd.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

namespace {

// The propagation modes that carry a change to other renderers.
constexpr int propagating_modes = 1 | 2 | 4;

std::shared_ptr<graphics::renderer> active_renderer(const action_container& container)
{
    // An empty container gives no renderer, so every rule built on this one fails for it.
    std::shared_ptr<graphics::renderer> out;
    if (container)
        container->get_action_target(out);
    return out;
}

// The window the container's window lies in.
std::shared_ptr<base_wnd> parent_of_container(const action_container& container)
{
    // An image container names its parent window itself; any other container goes through its
    // window's parent. Callers must pass a non-null container.
    if (const auto image_container = std::dynamic_pointer_cast<ocontainer_wnd>(container))
        return image_container->get_parent_window();
    const auto window = container->get_window();
    return window ? window->get_parent() : nullptr;
}

} // namespace

bool rule_active_renderer(const action_container& container)
{
    return active_renderer(container) != nullptr;
}

bool rule_selection(const action_container& container)
{
    // Asked only after the base rule holds, so `container` is non-null when supports_property is
    // called.
    return rule_active_renderer(container) && container->supports_property(0, std::wstring()) != 0;
}

bool has_propagated_key(const action_container& container, const std::vector<std::wstring>& keys)
{
    if (!container)
        return false;
    std::shared_ptr<graphics::container_propagate_item> item;
    container->get_propagate_item(item);
    if (!item)
        return false;
    // True at the first key whose property has any propagating mode flag; an empty key list, or
    // keys the item does not know, give false.
    for (const auto& key : keys) {
        const auto* property = item->find_property(key);
        if (property && (property->flags & propagating_modes) != 0)
            return true;
    }
    return false;
}

action_renderer_list collect_action_targets(const action_container& container, const std::vector<std::wstring>& keys)
{
    action_renderer_list out;
    if (!container)
        return out;
    container->collect_selected_renderers(out);
    // A non-empty selection wins outright; the active renderer is added only when nothing is
    // selected.
    if (!out.empty())
        return out;
    if (has_propagated_key(container, keys)) {
        if (auto r = active_renderer(container))
            out.push_back(std::move(r));
    }
    return out;
}

void redisplay(const action_container& container)
{
    // Sets the same position again with redraw on, so the container shows its current page again.
    if (container)
        container->set_position(container->get_position(), 1);
}

std::shared_ptr<base_wnd> find_ancestor_window(const action_container& container, const window_predicate& wanted)
{
    if (!container || !wanted)
        return nullptr;
    // Starts at the parent of the container's window, so the container's own window is never
    // tested.
    for (auto window = parent_of_container(container); window; window = window->get_parent()) {
        if (wanted(window))
            return window;
    }
    return nullptr;
}

} // namespace vemi::viewer
