#pragma once

#include "gui/controls/progress_dialog_base.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"

namespace vemi {

class odatabase_page_type_export_progress_wnd;

// The export progress dialog (template 2105): the information line 2015,
// the bars 2058 (entries) and 2044 (images), "Failed:" 2045 with its count
// 2048, Details 2042, Hide 2040, Cancel 2041, Open Folder 2046 and the
// failure grid 2043 served by the window.  Enter does nothing; Escape and
// the close box hide.  GUI thread only.
class dial_database_page_type_export_progress : public progress_dialog_base
{
public:
    static constexpr int template_id = 2105;

    explicit dial_database_page_type_export_progress(odatabase_page_type_export_progress_wnd& w);
    ~dial_database_page_type_export_progress() override;

protected:
    void on_button(int number) override;
    void on_cancel() override;

private:
    odatabase_page_type_export_progress_wnd& m_window;
    gui_static m_info;
    gui_static m_failed_label;
    gui_static m_failed_count;
    gui_progress_bar m_entries;
    gui_progress_bar m_images;
    gui_button m_hide;
    gui_button m_folder;
};

} // namespace vemi
