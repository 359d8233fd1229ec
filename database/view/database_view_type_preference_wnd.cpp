/*
 * Holds the edited view type and preference set as weak references, so the page keeps neither
 * alive and its getters answer empty once they are gone.
 */
#include "database/view/database_view_type_preference_wnd.h"

#include "database/view/database_view_type.h"

namespace vemi {

// The page's application comes from the owner; a null owner gives it none.
database_view_type_preference_wnd::database_view_type_preference_wnd(const std::shared_ptr<database_view_type>& owner,
                                                                     const std::shared_ptr<preference_set>& set,
                                                                     int notify)
    : wnd(owner ? owner->get_application() : nullptr), m_owner(owner), m_set(set), m_notify(notify)
{
}

database_view_type_preference_wnd::~database_view_type_preference_wnd() = default;

void database_view_type_preference_wnd::set_property_set(const std::shared_ptr<preference_set>& set, int notify)
{
    m_set = set;
    m_notify = notify;
    // load runs after both fields change, so a subclass reloading its controls sees the new set
    // and flag.
    load();
}

} // namespace vemi
