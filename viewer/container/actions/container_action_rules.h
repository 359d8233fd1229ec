#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {
class base_wnd;
}

namespace vemi::graphics {
class container_wnd;
class renderer;
} // namespace vemi::graphics

// The rules the container actions share to decide whether they apply and to
// which renderers.  They ask only what the container interface offers, so
// they hold for any container.  GUI thread only.
namespace vemi::viewer {

using action_container = std::shared_ptr<graphics::container_wnd>;
using action_renderer_list = std::list<std::shared_ptr<graphics::renderer>>;

// The base rule: `container` is given and has an active renderer (the
// renderer single-image commands act on).
bool rule_active_renderer(const action_container& container);

// The selection rule: the base rule, and the container has renderers to
// apply a property change to with propagation off (that is, a visible
// renderer is selected).
bool rule_selection(const action_container& container);

// True when the container's propagation item has a property of one of
// `keys` propagated (flag 1, 2 or 4 of its mode); false without an item.
bool has_propagated_key(const action_container& container, const std::vector<std::wstring>& keys);

// The renderers an action on the properties `keys` works on: the visible
// selected renderers in the container's order; without any, the active
// renderer alone when one of the keys is propagated (has_propagated_key);
// else none.  Empty for an empty container.
action_renderer_list collect_action_targets(const action_container& container,
                                            const std::vector<std::wstring>& keys);

// The redisplay rule: the container shows its current page again, every box
// redrawn.  Nothing for an empty container.
void redisplay(const action_container& container);

// The nearest window above the container's window (its parents, nearest
// first, the container's own window left out) for which `wanted` is true;
// empty when none is, or the container has no window.
using window_predicate = std::function<bool(const std::shared_ptr<base_wnd>&)>;
std::shared_ptr<base_wnd> find_ancestor_window(const action_container& container, const window_predicate& wanted);

// The nearest window above the container's window that is a `Window`.
template <typename Window>
std::shared_ptr<Window> find_ancestor_of_kind(const action_container& container)
{
    const auto found = find_ancestor_window(container, [](const std::shared_ptr<base_wnd>& w) {
        return std::dynamic_pointer_cast<Window>(w) != nullptr;
    });
    return std::dynamic_pointer_cast<Window>(found);
}

} // namespace vemi::viewer
