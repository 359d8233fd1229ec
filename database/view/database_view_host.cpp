/*
 * Two lookups from an application to its database page window, each answering the neutral value
 * for a null application or a missing page.
 */
#include "database/view/database_view_host.h"

#include "core/pages/database_page_host.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page_window.h"

namespace vemi {

database_view_host::~database_view_host() = default;
database_view_page::~database_view_page() = default;

double database_view_scale(const std::shared_ptr<application>& app)
{
    const auto host = app ? find_database_host(app) : nullptr;
    return host ? host->get_page_scale() : 1.0;
}

std::shared_ptr<database_view_page> find_database_view_page(const std::shared_ptr<application>& app)
{
    // The cast gives empty when the page window does not implement database_view_page.
    return app ? std::dynamic_pointer_cast<database_view_page>(find_database_page(app)) : nullptr;
}

} // namespace vemi
