#pragma once

#include "gui/controls/progress_wnd_host.h"
#include "viewer/view2d/export/view_type_2D_export_progress_wnd.h"

namespace vemi {

class dial_view_type_2D_export_progress;

extern template class progress_wnd_host<view_type_2D_export_progress_wnd, dial_view_type_2D_export_progress>;

// The 2D export's progress window over its modal dialog (template 2140).
class view_type_2D_export_progress_wnd_mfc
    : public progress_wnd_host<view_type_2D_export_progress_wnd, dial_view_type_2D_export_progress>
{
public:
    using progress_wnd_host::progress_wnd_host;
    ~view_type_2D_export_progress_wnd_mfc() override;

    // Runs the export in the dialog, modally over `parent`, at its scale and
    // font size; returns when the dialog ends (its result).
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
};

// A new progress window (the _mfc class) with nothing to export yet.
std::shared_ptr<view_type_2D_export_progress_wnd> create_view_type_2D_export_progress_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
