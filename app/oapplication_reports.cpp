/*
 * Loads the report manager's saved window placement from the system settings, when there is a
 * report manager.
 */
#include "app/oapplication.h"

#include "core/managers/report_manager.h"

namespace vemi {

void oapplication::load_report_settings()
{
    if (const auto reports = get_report_manager())
        reports->load_window_placement(get_system_settings());
}

} // namespace vemi
