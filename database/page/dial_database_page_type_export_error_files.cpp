/*
 * Binds the failed-files copy dialog's information line, progress bar, failure label and count,
 * and folder button to item numbers of the owning window. A folder button press asks the window to
 * open the folder. A cancel request ends the dialog through gui_dialog only after the window
 * reports that the copy is no longer running.
 */
#include "database/page/dial_database_page_type_export_error_files.h"

#include "database/page/odatabase_page_type_export_error_files_wnd.h"

namespace vemi {

namespace {

using export_error_files_window = odatabase_page_type_export_error_files_wnd;

} // namespace

dial_database_page_type_export_error_files::dial_database_page_type_export_error_files(export_error_files_window& w)
    : progress_dialog_base(template_id, w), m_window(w)
{
    bind(2015, export_error_files_window::info_text, m_info);
    bind(2059, export_error_files_window::progress_bar, m_bar);
    bind(2045, export_error_files_window::failed_label, m_failed_label);
    bind(2048, export_error_files_window::failed_count, m_failed_count);
    // bind_button links the button so that its presses come back through on_button with the
    // window's item number.
    bind_button(2046, export_error_files_window::folder_button, m_folder);
}

dial_database_page_type_export_error_files::~dial_database_page_type_export_error_files() = default;

void dial_database_page_type_export_error_files::on_button(int number)
{
    // Button numbers other than the folder button are ignored.
    if (number == export_error_files_window::folder_button)
        m_window.open_folder();
}

void dial_database_page_type_export_error_files::on_cancel()
{
    // While the copy is running, Escape and the close box are ignored.
    if (!m_window.is_running())
        gui_dialog::on_cancel();
}

} // namespace vemi
