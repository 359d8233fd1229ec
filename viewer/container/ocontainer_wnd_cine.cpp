// Cine playback of a container: the playing member of the sync group, the
// speed and mode (kept here or bound to the user's preferences), and the
// page step of the cine timer.
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "viewer/container/container_events.h"

namespace vemi::viewer {

namespace {

// Speed range in pages per second; the cine timer fires every 1000 / speed ms, e.g. 1 gives 1000
// ms and 60 gives 16 ms after integer division.
constexpr int slowest = 1;
constexpr int fastest = 60;

// The bound property group, or empty.
std::shared_ptr<property_map_base<wchar_t>> bound_group(const std::shared_ptr<application>& app,
                                                             const std::wstring& set_id, const std::wstring& group)
{
    // Any missing link in the chain (application, preference set, property set, group) gives an
    // empty result, and callers then fall back or fail.
    const auto prefs = app ? app->get_preference_set() : nullptr;
    const auto set = prefs ? prefs->find_property_set(set_id) : nullptr;
    return set ? set->find_group(group) : nullptr;
}

// The bound integer `key` when it can be read and lies in [low, high].
bool read_bound(const std::shared_ptr<application>& app, const std::wstring& set_id, const std::wstring& group,
                const wchar_t* key, int low, int high, int& out)
{
    const auto g = bound_group(app, set_id, group);
    if (!g)
        return false;
    int error = 0;
    int missing = 0;
    // A read error, an absent key or a value outside [low, high] leaves `out` untouched, so
    // callers keep their own field.
    const int value = g->get_int(key, error, &missing);
    if (error || missing || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Stores `value` in the bound `key`; false when the set or property is missing.
bool write_bound(const std::shared_ptr<application>& app, const std::wstring& set_id, const std::wstring& group,
                 const wchar_t* key, int value)
{
    const auto g = bound_group(app, set_id, group);
    // The property must already exist; when it does not, the write is refused before set_int is
    // called.
    if (!g || !g->get_property(key))
        return false;
    return g->set_int(key, value);
}

} // namespace

// Returns this container when it plays itself. Otherwise it returns the first playing member of
// its synchro group in the group's order, or null. The const_cast lets the const getters forward
// to the player.
ocontainer_wnd* ocontainer_wnd::find_playing_container() const
{
    if (m_playing)
        return const_cast<ocontainer_wnd*>(this);
    const auto group = m_synchro_item.lock();
    const auto self = std::static_pointer_cast<graphics::container_wnd>(
        std::const_pointer_cast<ocontainer_wnd>(m_self.lock()));
    // Only a container still listed in its group looks at the other members; a stale group pointer
    // counts as not playing.
    if (!group || !self || !group->find_entry(self))
        return nullptr;
    graphics::container_synchro_item::container_list members;
    group->get_containers(members);
    for (const auto& member : members)
        if (auto* c = dynamic_cast<ocontainer_wnd*>(member.get()); c && c->m_playing)
            return c;
    return nullptr;
}

void ocontainer_wnd::set_cine_enabled(int enabled)
{
    m_cine_enabled = enabled;
    // Disabling stops only this container's own playback (with notification); a different playing
    // group member is left running.
    if (!enabled && m_playing)
        stop(1);
}

// At least two pages are needed; a single page gives nothing to step through.
int ocontainer_wnd::can_play() { return m_cine_enabled && get_page_count() > 1 ? 1 : 0; }

int ocontainer_wnd::is_playing(int* other) const
{
    const ocontainer_wnd* p = find_playing_container();
    if (!p)
        return 0;
    // `other` is 1 when the playing member is a different container of the group.
    if (other)
        *other = p != this ? 1 : 0;
    return 1;
}

int ocontainer_wnd::start_playback(int notify)
{
    if (!can_play())
        return 0;
    // When a group member already plays, this returns 1 without starting a second timer, so the
    // group keeps a single player.
    if (!find_playing_container()) {
        m_playing = 1;
        start_window_timer(container_events::cine_timer, std::uint32_t(1000 / get_cine_speed()));
        if (notify)
            broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
    }
    return 1;
}

void ocontainer_wnd::stop(int notify)
{
    if (m_playing) {
        stop_window_timer(container_events::cine_timer);
        m_playing = 0;
        if (notify)
            broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
        return;
    }
    // A container that is not playing stops the group member that is, so stop from any member ends
    // the group's playback.
    if (ocontainer_wnd* other = find_playing_container(); other && other != this)
        other->stop(notify);
}

int ocontainer_wnd::set_cine_speed(int speed, int notify)
{
    // Speed and mode changes go to the playing member, so the whole group follows the player's
    // settings.
    if (ocontainer_wnd* other = find_playing_container(); other && other != this)
        return other->set_cine_speed(speed, notify);
    // The old speed is read before the write, so the timer is restarted only when the effective
    // speed really changed.
    const int old = get_cine_speed();
    if (speed < slowest || speed > fastest)
        return 0;
    // Unbound, the container's own field holds the speed; bound, only the preference is written
    // and m_cine_speed is left as is.
    if (!m_cine_bound)
        m_cine_speed = speed;
    else if (!write_bound(get_application(), m_cine_preference_set, m_cine_preference_group, L"CINESPEED", speed))
        return 0;
    if (m_playing && get_cine_speed() != old) {
        stop_window_timer(container_events::cine_timer);
        // The timer is restarted to apply the new interval, re-read through get_cine_speed so a
        // bound preference is honoured.
        start_window_timer(container_events::cine_timer, std::uint32_t(1000 / get_cine_speed()));
    }
    if (notify)
        broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
    return 1;
}

int ocontainer_wnd::get_cine_speed() const
{
    if (const ocontainer_wnd* other = find_playing_container(); other && other != this)
        return other->get_cine_speed();
    int value = m_cine_speed;
    if (m_cine_bound &&
        read_bound(get_application(), m_cine_preference_set, m_cine_preference_group, L"CINESPEED", slowest,
                   fastest, value))
        return value;
    // The fallback is also used when the bound value is unreadable or outside [1, 60].
    return m_cine_speed;
}

int ocontainer_wnd::set_cine_mode(int mode, int notify)
{
    if (ocontainer_wnd* other = find_playing_container(); other && other != this)
        return other->set_cine_mode(mode, notify);
    // The unsigned cast rejects negatives and values above 2 in one test: -1 becomes a huge
    // unsigned value.
    if (unsigned(mode) > 2u)
        return 0;
    if (!m_cine_bound)
        m_cine_mode = mode;
    else if (!write_bound(get_application(), m_cine_preference_set, m_cine_preference_group, L"CINEMODE", mode))
        return 0;
    if (notify)
        broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
    return 1;
}

int ocontainer_wnd::get_cine_mode() const
{
    if (const ocontainer_wnd* other = find_playing_container(); other && other != this)
        return other->get_cine_mode();
    int value = m_cine_mode;
    if (m_cine_bound &&
        read_bound(get_application(), m_cine_preference_set, m_cine_preference_group, L"CINEMODE", 0, 2, value))
        return value;
    return m_cine_mode;
}

void ocontainer_wnd::bind_cine_preferences(int bound, const std::wstring& set_id, const std::wstring& group)
{
    m_cine_bound = bound;
    m_cine_preference_set = bound ? set_id : std::wstring();
    // Unbinding clears both ids; m_cine_speed and m_cine_mode then take over again with whatever
    // they last held.
    m_cine_preference_group = bound ? group : std::wstring();
}

int ocontainer_wnd::get_cine_preferences(std::wstring* set_id, std::wstring* group) const
{
    if (set_id)
        *set_id = m_cine_preference_set;
    if (group)
        *group = m_cine_preference_group;
    return m_cine_bound;
}

// Picks the next page by mode: 0 steps forward with wrap, 1 steps backward with wrap, and any
// other value bounces. Example with 4 pages in bounce mode: forward from page 3 gives 4, which is
// at least 4, so direction turns and n = 2. Backward from page 0 gives -1, so direction turns and
// n = 1.
void ocontainer_wnd::cine_step()
{
    const int mode = get_cine_mode();
    const int page = get_current_page();
    const int count = get_page_count();
    int n = page;
    switch (mode) {
    case 0:
        n = page + 1;
        if (n >= count)
            n = 0;
        break;
    case 1:
        n = page - 1;
        if (n < 0)
            n = count - 1;
        break;
    default:
        // m_bounce_backward persists between steps and across mode changes, so returning to bounce
        // resumes the last direction.
        if (!m_bounce_backward) {
            n = page + 1;
            if (n >= count) {
                m_bounce_backward = 1;
                // With a single page, count - 2 is negative and the step stays on page 0.
                n = count - 2 < 0 ? 0 : count - 2;
            }
        } else {
            n = page - 1;
            if (n < 0) {
                m_bounce_backward = 0;
                n = count > 1 ? 1 : 0;
            }
        }
        break;
    }
    // When no input is waiting, the page is drawn now and the synchro group is updated from this
    // container. Otherwise the graphic manager is asked to redraw page n, and the group is not
    // updated on that path.
    if (!is_message_waiting()) {
        show_page(n, 1);
        if (const auto group = m_synchro_item.lock())
            group->update(std::static_pointer_cast<graphics::container_wnd>(m_self.lock()), nullptr);
        return;
    }
    if (const auto app = get_application())
        if (const auto manager = app->get_graphic_manager())
            manager->request_container_redraw(m_self.lock(), n, 1);
}

} // namespace vemi::viewer
