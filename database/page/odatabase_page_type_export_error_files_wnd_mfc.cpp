/*
 * Binds the failed-files copy window to its dialog class through one explicit instantiation of
 * progress_wnd_host. It also offers a factory that hands callers the bound window behind its base
 * type.
 */
#include "database/page/odatabase_page_type_export_error_files_wnd_mfc.h"

#include "database/page/dial_database_page_type_export_error_files.h"
#include "gui/controls/progress_wnd_host_impl.h"

namespace vemi {

// The single instantiation lives here; the header's extern declaration stops every includer from
// instantiating it again.
template class progress_wnd_host<odatabase_page_type_export_error_files_wnd,
                                 dial_database_page_type_export_error_files>;

std::shared_ptr<odatabase_page_type_export_error_files_wnd> create_export_error_files_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_export_error_files_wnd_mfc>(app);
}

odatabase_page_type_export_error_files_wnd_mfc::~odatabase_page_type_export_error_files_wnd_mfc() = default;

int odatabase_page_type_export_error_files_wnd_mfc::run(const std::shared_ptr<base_wnd>& parent)
{
    return run_dialog(parent);
}

} // namespace vemi
