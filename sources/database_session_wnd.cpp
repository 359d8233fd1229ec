/*
 * Builds the base of the session windows. The application is taken from the owner once, at
 * construction. After that the owner is reached only through a weak pointer, so any call may find
 * it gone.
 */
#include "sources/database_session_wnd.h"

#include "core/managers/node.h"
#include "core/object.h"

namespace vemi {

session_window_owner::~session_window_owner() = default;

namespace {

std::shared_ptr<application> application_of_owner(const std::shared_ptr<object>& owner)
{
    const auto* b = dynamic_cast<const base*>(owner.get());
    return b ? b->get_application() : nullptr;
}

} // namespace

database_session_wnd::database_session_wnd(const std::shared_ptr<object>& owner)
    : wnd(application_of_owner(owner)), m_owner(owner)
{
}

database_session_wnd::~database_session_wnd() = default;

std::shared_ptr<object> database_session_wnd::get_owner() const
{
    return m_owner.lock();
}

std::shared_ptr<node> database_session_wnd::get_owner_node() const
{
    // The owner names its node only if it is also a session_window_owner. Any other owner, or one
    // already gone, gives empty.
    auto owner = std::dynamic_pointer_cast<session_window_owner>(m_owner.lock());
    return owner ? owner->get_owner() : nullptr;
}

} // namespace vemi
