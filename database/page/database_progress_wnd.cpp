/*
 * Holds the process-wide progress-window makers, filled with the import, transfer and export
 * makers on the first call.
 */
#include "database/page/database_progress_wnd.h"

#include "database/page/odatabase_page_type_export_progress_wnd_mfc.h"
#include "database/page/odatabase_page_type_import_progress_wnd_mfc.h"
#include "database/page/odatabase_page_type_transfer_progress_wnd_mfc.h"

namespace vemi {

database_progress_wnd::~database_progress_wnd() = default;

database_progress_factories& progress_factories()
{
    // The function-local static is initialised once, on the first call. Makers that callers
    // replace afterwards stay replaced for the process.
    static database_progress_factories factories = [] {
        database_progress_factories made;
        made.import_window = &create_import_progress_wnd;
        made.transfer_window = &create_transfer_progress_wnd;
        made.export_window = &create_export_progress_wnd;
        return made;
    }();
    return factories;
}

} // namespace vemi
