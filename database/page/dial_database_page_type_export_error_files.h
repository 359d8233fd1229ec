#pragma once

#include "gui/controls/gui_datagrid.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"
#include "platform/font.h"

namespace vemi {

class odatabase_page_type_export_error_files_wnd;

// The dialog of the failed-files copy (template 2137).  Enter does nothing;
// Escape and the close box end it only once the copy is over.
class dial_database_page_type_export_error_files : public gui_dialog
{
public:
    static constexpr int template_id = 2137;

    explicit dial_database_page_type_export_error_files(odatabase_page_type_export_error_files_wnd& w);
    ~dial_database_page_type_export_error_files() override;

    platform::window* control(int number);
    gui_datagrid& grid() { return m_grid; }
    gui_button& cancel_button() { return m_cancel; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    odatabase_page_type_export_error_files_wnd& m_window;
    gui_static m_info;
    gui_static m_failed_label;
    gui_static m_failed_count;
    gui_progress_bar m_bar;
    gui_button m_details;
    gui_button m_cancel;
    gui_button m_folder;
    gui_datagrid m_grid;
    platform::font m_header_font;
};

} // namespace vemi
