/*
 * Keeps the page-type registry; whatever the change code, each change makes both monitor
 * configurations re-assign page types, and an absent configuration is skipped.
 */
#include "core/pages/page_type_manager.h"

#include "core/pages/monitor_config.h"

namespace vemi {

opage_type_manager::opage_type_manager(std::shared_ptr<application> app)
    : simple_manager<page_type>(std::move(app), L"", event_page_type_added,
                                event_page_type_removed)
{
}

void opage_type_manager::on_change(int, const std::shared_ptr<page_type>&)
{
    if (!m_application)
        return;
    for (const auto& config :
         {m_application->get_monitor_config(), m_application->get_monitor_config2()})
        if (config)
            config->assign_page_types();
}

} // namespace vemi
