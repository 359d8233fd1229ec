/*
 * Implements the shared base of the property-set editors: it keeps the edited set weakly and ties
 * the editor to application event 102, which carries a changed set and group. on_init registers a
 * listener keyed by a heap-held weak pointer to the editor, and on_destroy and the destructor
 * remove it. An incoming event is matched against the edited set before on_property_set_changed
 * runs, and announce_change broadcasts the same event for changes made here.
 */
#include "preferences/property_sets/property_set_wnd.h"

#include "core/application.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

namespace vemi {

namespace {
constexpr int event_item_changed = 102;

// Event 102 passes items as their root class.
const void* base_of(const db::property_set_base<wchar_t>* set)
{
    // The implicit upcast yields the item_base subobject address, which need not equal the
    // property_set_base address; sender and receiver both use it, so the same set gives the same
    // number.
    const db::item_base<wchar_t>* base = set;
    return base;
}
} // namespace

property_set_wnd::property_set_wnd(std::shared_ptr<application> app, set_pointer set, int notify_flag)
    : wnd(std::move(app)), notify(notify_flag), m_set(std::move(set))
{
}

property_set_wnd::~property_set_wnd()
{
    // Repeats the removal for an editor destroyed without passing through on_destroy.
    if (m_listener)
        if (const auto& app = get_application())
            app->remove_listener(event_item_changed, m_listener.get());
}

void property_set_wnd::set_property_set(set_pointer set, int notify_flag)
{
    m_set = set;
    notify = notify_flag;
}

void property_set_wnd::on_property_set_changed(const std::shared_ptr<property_map_base<wchar_t>>&) {}

void property_set_wnd::on_init()
{
    // The listener holds the editor weakly: an answer after the editor went
    // away finds nothing to do.
    const auto& app = get_application();
    // Registers only once: a second on_init finds m_listener already set.
    if (!app || m_listener)
        return;
    // The weak pointer lives on the heap so its address is a stable key for add_listener and
    // remove_listener, and the static handler gets it back as data.
    m_listener = std::make_shared<std::weak_ptr<base_wnd>>(weak_from_this());
    app->add_listener(event_item_changed, m_listener.get(), &on_application_event);
}

void property_set_wnd::on_destroy()
{
    if (m_listener)
        if (const auto& app = get_application())
            app->remove_listener(event_item_changed, m_listener.get());
    m_listener.reset();
}

int property_set_wnd::on_application_event(std::shared_ptr<application>&, int event_id, void* data, std::intptr_t a,
                                           std::intptr_t b)
{
    if (event_id != event_item_changed || !data)
        return 0;
    // Fails when the editor is gone (lock) or is not a property_set_wnd (cast); both answer 0.
    const auto self = std::dynamic_pointer_cast<property_set_wnd>(static_cast<std::weak_ptr<base_wnd>*>(data)->lock());
    if (!self)
        return 0;
    // A set that has gone compares as a null address.
    const auto set = self->get_property_set();
    // Events about other sets are ignored; with the edited set gone, only an event carrying a null
    // set address matches.
    if (reinterpret_cast<const void*>(a) != (set ? base_of(set.get()) : nullptr))
        return 0;
    // The changed group is held by shared pointers and knows itself.
    std::shared_ptr<property_map_base<wchar_t>> part;
    if (b)
        part = reinterpret_cast<property_map_base<wchar_t>*>(b)->weak_from_this().lock();
    self->on_property_set_changed(part);
    return 0;
}

void property_set_wnd::announce_change(const void* group) const
{
    if (!notify)
        return;
    if (const auto& app = get_application())
        app->broadcast(event_item_changed, reinterpret_cast<std::intptr_t>(base_of(get_property_set().get())),
                       reinterpret_cast<std::intptr_t>(group));
}

} // namespace vemi
