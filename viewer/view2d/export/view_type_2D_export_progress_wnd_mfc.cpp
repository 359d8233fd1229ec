/*
 * Binds the 2D export's progress logic to its dialog through the progress host; callers get it as
 * the logic type and run it with do_modal.
 */
#include "viewer/view2d/export/view_type_2D_export_progress_wnd_mfc.h"

#include "gui/controls/progress_wnd_host_impl.h"
#include "viewer/view2d/export/dial_view_type_2D_export_progress.h"

namespace vemi {

// The one instantiation of the host; the header's extern declaration makes other files use this
// one.
template class progress_wnd_host<view_type_2D_export_progress_wnd, dial_view_type_2D_export_progress>;

std::shared_ptr<view_type_2D_export_progress_wnd> create_view_type_2D_export_progress_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<view_type_2D_export_progress_wnd_mfc>(app);
}

view_type_2D_export_progress_wnd_mfc::~view_type_2D_export_progress_wnd_mfc() = default;

int view_type_2D_export_progress_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    return run_dialog(parent);
}

} // namespace vemi
