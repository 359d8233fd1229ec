#pragma once

#include "gui/controls/progress_dialog_base.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"

namespace vemi {

class odatabase_page_type_delete_progress_wnd;

// The delete progress dialog (template 2020): the information line 2015,
// the bar 2059, "Failed:" 2045 with its count 2048, Details 2042, Cancel
// 2041 and the failure grid 2043 served by the window.  Enter does nothing;
// Escape and the close box close it only once the run is over.  GUI thread
// only.
class dial_database_page_type_delete_progress : public progress_dialog_base
{
public:
    static constexpr int template_id = 2020;

    explicit dial_database_page_type_delete_progress(odatabase_page_type_delete_progress_wnd& w);
    ~dial_database_page_type_delete_progress() override;

protected:
    void on_cancel() override;

private:
    odatabase_page_type_delete_progress_wnd& m_window;
    gui_static m_info;
    gui_static m_failed_label;
    gui_static m_failed_count;
    gui_progress_bar m_bar;
};

} // namespace vemi
