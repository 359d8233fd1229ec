#pragma once

#include "gui/controls/progress_dialog_base.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"

namespace vemi {

class view_type_2D_export_progress_wnd;

// The dialog of the 2D export's progress window (template 2140): the
// information line 2015, the bar 2059, "Failed:" 2045 with its count 2048,
// Open Folder 2046, Details 2042, Cancel 2041 and the failure list 2043.
// Enter does nothing; Escape and the close box end it only once the export
// is over.  GUI thread only.
class dial_view_type_2D_export_progress : public progress_dialog_base
{
public:
    static constexpr int template_id = 2140;

    explicit dial_view_type_2D_export_progress(view_type_2D_export_progress_wnd& w);
    ~dial_view_type_2D_export_progress() override;

protected:
    void on_button(int number) override;
    void on_cancel() override;

private:
    view_type_2D_export_progress_wnd& m_window;
    gui_static m_info;
    gui_static m_failed_label;
    gui_static m_failed_count;
    gui_progress_bar m_bar;
    gui_button m_folder;
};

} // namespace vemi
