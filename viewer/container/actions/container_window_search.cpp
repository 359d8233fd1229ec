/*
 * Finds the nearest window holding a container that meets a predicate. It tries the ancestor
 * search first; for an image container without a parent window, it then walks from the owner
 * window up through its parents.
 */
#include "viewer/container/actions/container_window_search.h"

#include "gui/base_wnd.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

std::shared_ptr<base_wnd> find_window_holding(const action_container& container, const window_predicate& wanted)
{
    if (auto found = find_ancestor_window(container, wanted))
        return found;
    const auto image_container = std::dynamic_pointer_cast<ocontainer_wnd>(container);
    // The owner walk runs only for an image container that has no parent window, and only when a
    // predicate is given.
    if (!image_container || !wanted || image_container->get_parent_window())
        return nullptr;
    for (auto w = std::dynamic_pointer_cast<base_wnd>(image_container->get_owner()); w; w = w->get_parent())
        if (wanted(w))
            return w;
    return nullptr;
}

} // namespace vemi::viewer
