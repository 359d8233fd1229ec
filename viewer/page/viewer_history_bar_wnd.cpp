/*
 * Builds a bar window on its type's application, with none when there is no type, and keeps the
 * type only weakly.
 */
#include "viewer/page/viewer_history_bar_wnd.h"

#include "viewer/page/viewer_history_bar_type.h"

namespace vemi {

viewer_history_bar_wnd::viewer_history_bar_wnd(const std::shared_ptr<viewer_history_bar_type>& owner)
    : wnd(owner ? owner->get_application() : nullptr), m_owner(owner)
{
}

viewer_history_bar_wnd::~viewer_history_bar_wnd() = default;

} // namespace vemi
