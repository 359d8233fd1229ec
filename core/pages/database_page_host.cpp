/*
 * Supplies the default modality list and finds the database page's window as a host.
 */
#include "core/pages/database_page_host.h"

#include "core/pages/monitor_config.h"
#include "core/pages/page_window.h"

namespace vemi {

database_page_host::~database_page_host() = default;

std::vector<std::wstring> database_page_host::get_modality_list()
{
    return {};
}

std::shared_ptr<database_page_host> find_database_host(const std::shared_ptr<application>& app)
{
    // Only the cast is done here; finding the page is left to find_database_page.
    return std::dynamic_pointer_cast<database_page_host>(find_database_page(app));
}

} // namespace vemi
