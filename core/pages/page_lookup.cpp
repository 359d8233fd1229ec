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
        if (const auto p = window->find_page(L"DATABASE"))
            return p->get_main_window();
    }
    return nullptr;
}

} // namespace vemi
