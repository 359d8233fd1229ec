/*
 * Keeps a plug-in list that can only be searched and shrunk: load_plugin always fails with the
 * localised format error, and nothing here adds to m_plugins.
 */
#include "core/managers/plugin_manager.h"

#include "core/application.h"
#include "core/text/localisation_table.h"

#include <algorithm>
#include <cstdint>

namespace vemi {

plugin::~plugin() = default;

oplugin_manager::oplugin_manager(std::shared_ptr<application> app) : plugin_manager(std::move(app))
{
}

oplugin_manager::~oplugin_manager() = default;

int oplugin_manager::load_plugin(std::shared_ptr<plugin>& out, const std::wstring&,
                                 operation_result& result)
{
    out.reset();
    result.state = 1;
    result.status = plugin_error_format;
    // Without an application the message stays empty.
    result.message =
        m_application ? m_application->get_localisation_table()["PLUGIN_MANAGER_ERR_FORMAT"]
                      : std::wstring();
    return 0;
}

int oplugin_manager::remove_plugin(const std::shared_ptr<plugin>& p)
{
    // The event goes out before the erase and even when `p` is not listed. The answer is 1 in both
    // cases.
    broadcast_object(event_plugin_removed, p.get());
    // Plug-in libraries are never loaded here, so there is no library export
    // to call on removal.
    auto it = std::find(m_plugins.begin(), m_plugins.end(), p);
    if (it != m_plugins.end())
        m_plugins.erase(it);
    return 1;
}

std::shared_ptr<plugin> oplugin_manager::find_plugin(const std::wstring& key) const
{
    // The first plug-in with the key wins, so later duplicates are never found.
    for (const auto& p : m_plugins)
        if (p->get_first_key() == key)
            return p;
    return nullptr;
}

std::shared_ptr<plugin> oplugin_manager::find_plugin_by_second_key(const std::wstring& key) const
{
    for (const auto& p : m_plugins)
        if (p->get_second_key() == key)
            return p;
    return nullptr;
}

const std::list<std::shared_ptr<plugin>>& oplugin_manager::get_plugins() const
{
    // A reference to the manager's own list, which changes when remove_plugin erases from it.
    return m_plugins;
}

} // namespace vemi
