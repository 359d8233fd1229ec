#pragma once

#include "gui/wnd.h"

#include <memory>

namespace vemi {

class database_view_type;
template <typename Char>
class property_map_base;
namespace db {
template <typename Char>
class preference_set_base;
}

// The page of the preferences window that edits one view type's preference
// group in a preference set.  When the notify flag is not 0 every change made
// on the page is announced with application event 102.  GUI thread only.
class database_view_type_preference_wnd : public wnd
{
public:
    using preference_set = db::preference_set_base<wchar_t>;

    database_view_type_preference_wnd(const std::shared_ptr<database_view_type>& owner,
                                      const std::shared_ptr<preference_set>& set, int notify);
    ~database_view_type_preference_wnd() override;

    std::shared_ptr<database_view_type> get_owner() const { return m_owner.lock(); }
    int get_notify_flag() const { return m_notify; }
    std::shared_ptr<preference_set> get_property_set() const { return m_set.lock(); }
    // Points the page at another set, then reloads it.
    void set_property_set(const std::shared_ptr<preference_set>& set, int notify);
    // Re-reads every control from the set; nothing here.
    virtual void load() {}
    // A group of the edited set changed; nothing here.
    virtual void on_group_changed(const std::shared_ptr<property_map_base<wchar_t>>& /*group*/) {}

private:
    std::weak_ptr<database_view_type> m_owner;
    std::weak_ptr<preference_set> m_set;
    int m_notify = 0;
};

} // namespace vemi
