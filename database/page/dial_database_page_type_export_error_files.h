#pragma once

#include "gui/controls/progress_dialog_base.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"

namespace vemi {

class odatabase_page_type_export_error_files_wnd;

// The dialog of the failed-files copy (template 2137).  Enter does nothing;
// Escape and the close box end it only once the copy is over.
class dial_database_page_type_export_error_files : public progress_dialog_base
{
public:
    static constexpr int template_id = 2137;

    explicit dial_database_page_type_export_error_files(odatabase_page_type_export_error_files_wnd& w);
    ~dial_database_page_type_export_error_files() override;

protected:
    void on_button(int number) override;
    void on_cancel() override;

private:
    odatabase_page_type_export_error_files_wnd& m_window;
    gui_static m_info;
    gui_static m_failed_label;
    gui_static m_failed_count;
    gui_progress_bar m_bar;
    gui_button m_folder;
};

} // namespace vemi
