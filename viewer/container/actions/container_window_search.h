#pragma once

#include "viewer/container/actions/container_action_rules.h"

#include <memory>

namespace vemi::viewer {

// The nearest window holding the container for which `wanted` is true: the
// ancestor search of the action rules, else, for an image container drawn
// straight into its owner's window (as a 2D view makes it), the owner window
// and then its parents.  Empty when none is.
std::shared_ptr<base_wnd> find_window_holding(const action_container& container, const window_predicate& wanted);

// The nearest window holding the container that is a `Window`.
template <typename Window>
std::shared_ptr<Window> find_holder_of_kind(const action_container& container)
{
    const auto found = find_window_holding(container, [](const std::shared_ptr<base_wnd>& w) {
        return std::dynamic_pointer_cast<Window>(w) != nullptr;
    });
    return std::dynamic_pointer_cast<Window>(found);
}

} // namespace vemi::viewer
