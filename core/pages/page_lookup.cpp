/*
 * Finds page windows from the application through its first monitor configuration; any missing
 * link on the way gives an empty answer.
 */
#include "core/application.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"

namespace vemi {

std::shared_ptr<page_window> find_database_page(const std::shared_ptr<application>& app)
{
    if (!app)
        return nullptr;
    const auto config = app->get_monitor_config();
    if (!config)
        return nullptr;
    for (const auto& m : config->get_monitors()) {
        const auto window = m ? m->get_window() : nullptr;
        if (!window)
            continue;
        // The first monitor whose window shows a database page decides: its main window is
        // returned even when empty, without looking at later monitors.
        if (const auto p = window->find_page(L"DATABASE"))
            return p->get_main_window();
    }
    return nullptr;
}

std::shared_ptr<page_window> find_current_page_window(const std::shared_ptr<application>& app,
                                                     const std::wstring& type_id)
{
    const auto config = app ? app->get_monitor_config() : nullptr;
    const auto current = config ? config->get_current_monitor() : nullptr;
    const auto window = current ? current->get_window() : nullptr;
    const auto shown = window ? window->get_current_page() : nullptr;
    const auto type = shown ? shown->get_type() : nullptr;
    // Type ids compare exactly, so "viewer" does not match "VIEWER".
    if (!type || type->get_id() != type_id)
        return nullptr;
    return shown->get_main_window();
}

} // namespace vemi
