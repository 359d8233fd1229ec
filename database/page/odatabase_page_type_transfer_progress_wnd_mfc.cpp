/*
 * Explicitly instantiates the progress window host for the transfer window over its dialog. It
 * also supplies the factory that makes the _mfc window and the create_window override that opens
 * that window as a dialog.
 */
#include "database/page/odatabase_page_type_transfer_progress_wnd_mfc.h"

#include "database/page/dial_database_page_type_transfer_progress.h"
#include "gui/controls/progress_wnd_host_impl.h"

namespace vemi {

template class progress_wnd_host<odatabase_page_type_transfer_progress_wnd, dial_database_page_type_transfer_progress>;

std::shared_ptr<database_progress_wnd> create_transfer_progress_wnd(const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_transfer_progress_wnd_mfc>(app);
}

odatabase_page_type_transfer_progress_wnd_mfc::~odatabase_page_type_transfer_progress_wnd_mfc() = default;

int odatabase_page_type_transfer_progress_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent)
{
    return create_dialog(parent);
}

} // namespace vemi
