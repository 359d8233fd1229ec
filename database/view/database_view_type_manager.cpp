/*
 * Makes the program's view-type registry with add code 2600 and remove code 2601. The save-filters
 * switch is read once from the system settings when the registry is made.
 */
#include "database/view/database_view_type_manager.h"

#include "db/xml/xml_pdoc.h"

namespace vemi {

odatabase_view_type_manager::odatabase_view_type_manager(std::shared_ptr<application> app, std::wstring name)
    : database_view_type_manager(std::move(app), std::move(name), 2600, 2601)
{
    const auto& a = get_application();
    const auto settings = a ? a->get_system_settings() : nullptr;
    const auto system = settings ? settings->get_dictionary(L"System") : nullptr;
    // Missing settings, a missing "System" dictionary, a missing key, or any value but 1 leave
    // m_save_filters at 0.
    if (system && system->has_key(L"Save DB Filters") && system->get_integer(L"Save DB Filters") == 1)
        m_save_filters = 1;
}

std::shared_ptr<database_view_type_manager> create_database_view_type_manager(std::shared_ptr<application> app,
                                                                              std::wstring name)
{
    return std::make_shared<odatabase_view_type_manager>(std::move(app), std::move(name));
}

} // namespace vemi
