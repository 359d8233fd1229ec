#pragma once

#include "gui/controls/progress_dialog_base.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"

namespace vemi {

class odatabase_page_type_import_progress_wnd;

// The import progress dialog (template 1230): the information line 2015,
// the bar 2039, the three counts with their labels, Details 2042, Hide 2040,
// Cancel 2041 and the failure grid 2043 with its context menu.  Enter does
// nothing; Escape and the close box hide.  GUI thread only.
class dial_database_page_type_import_progress : public progress_dialog_base
{
public:
    static constexpr int template_id = 1230;

    explicit dial_database_page_type_import_progress(odatabase_page_type_import_progress_wnd& w);
    ~dial_database_page_type_import_progress() override;

protected:
    bool on_init_dialog() override;
    void on_button(int number) override;
    void on_cancel() override;

private:
    static void show_failure_menu(gui_datagrid* grid, int screen_x, int screen_y, int no_row);

    odatabase_page_type_import_progress_wnd& m_window;
    gui_static m_info;
    gui_static m_labels[3];
    gui_static m_counts[3];
    gui_progress_bar m_bar;
    gui_button m_hide;
};

} // namespace vemi
