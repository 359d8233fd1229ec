/*
 * Runs the start-up sequence that fills both monitor configurations and opens the frames of the
 * first configuration's monitors.
 */
#include "viewer/page/monitor_startup.h"

#include "core/application.h"
#include "viewer/page/omonitor.h"
#include "viewer/page/omonitor_config.h"

namespace vemi {

int open_monitor_windows(const std::shared_ptr<application>& app)
{
    if (!app)
        return 0;
    const auto settings = app->get_system_settings();
    // A configuration that is not an omonitor_config is skipped; the second is filled before the
    // first.
    for (const auto& config : {app->get_monitor_config2(), app->get_monitor_config()}) {
        auto* filled = dynamic_cast<omonitor_config*>(config.get());
        if (!filled)
            continue;
        if (settings)
            filled->load(settings);
        else
            filled->refresh();
    }
    auto* first = dynamic_cast<omonitor_config*>(app->get_monitor_config().get());
    if (!first)
        return 0;
    const omonitor_config::monitor_list list = first->get_monitor_list();
    // An empty list opens nothing, and the function answers 0.
    if (!list.empty() && !list.front()->has_page(L"VIEWER"))
        list.front()->add_page(L"VIEWER");
    int opened = 0;
    bool primary = true;
    for (const auto& m : list) {
        if (!m->is_active())
            continue;
        // open_window answers 0 when a frame is already open or creation fails, so opened counts
        // only new frames. The first active monitor becomes current even if its open fails.
        opened += m->open_window(primary ? 0 : 1);
        if (primary)
            first->set_current_monitor(m);
        primary = false;
    }
    return opened;
}

} // namespace vemi
