#pragma once

#include "gui/wnd.h"

#include <memory>

namespace vemi {

namespace db {
template <typename Char>
class property_set_base;
}

// The base of the editors of one property set.  An editor writes every
// change into its set at once and keeps no undo.  It has a page form (a
// child dialog without OK and Cancel, made by create_modeless inside its
// host, where Enter and Escape close nothing) and a modal form with OK and
// Cancel (do_modal).  GUI thread only.
class property_set_wnd : public wnd
{
public:
    using set_pointer = std::shared_ptr<db::property_set_base<wchar_t>>;

    property_set_wnd(std::shared_ptr<application> app, set_pointer set, int notify);
    ~property_set_wnd() override;

    const set_pointer& get_property_set() const { return m_set; }
    // Edits another set (may be empty); with `reload` the controls show it.
    virtual void set_property_set(set_pointer set, int reload);
    // Shows the set's values again.
    virtual void reload_values() {}

    void on_init() override;
    void on_destroy() override;

    // With notify, changes are announced with event 102 (set, group).
    int notify;

protected:
    // Event 102 with the set and the changed group (may be null).
    void announce_change(const void* group) const;

private:
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);
    set_pointer m_set;
    std::shared_ptr<std::weak_ptr<base_wnd>> m_listener;
};

} // namespace vemi
