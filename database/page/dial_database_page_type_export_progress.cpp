/*
 * Binds the export progress dialog's information line, two progress bars (entries and images),
 * failure label and count, and the Hide and Open Folder buttons to item numbers of the owning
 * window. Hide presses and every cancel request hide the window instead of ending the dialog. A
 * folder press opens the folder through the window.
 */
#include "database/page/dial_database_page_type_export_progress.h"

#include "database/page/odatabase_page_type_export_progress_wnd.h"

namespace vemi {

dial_database_page_type_export_progress::dial_database_page_type_export_progress(
    odatabase_page_type_export_progress_wnd& w)
    : progress_dialog_base(template_id, w), m_window(w)
{
    using owner = odatabase_page_type_export_progress_wnd;
    bind(2015, owner::info_text, m_info);
    bind(2058, owner::entries_bar, m_entries);
    bind(2044, owner::images_bar, m_images);
    bind(2045, owner::failed_label, m_failed_label);
    bind(2048, owner::failed_count, m_failed_count);
    // Buttons bound this way report their presses through on_button using the window's item
    // number.
    bind_button(2040, owner::hide_button, m_hide);
    bind_button(2046, owner::folder_button, m_folder);
}

dial_database_page_type_export_progress::~dial_database_page_type_export_progress() = default;

void dial_database_page_type_export_progress::on_button(int number)
{
    using owner = odatabase_page_type_export_progress_wnd;
    // Numbers other than Hide and Open Folder are ignored.
    if (number == owner::hide_button)
        m_window.hide();
    else if (number == owner::folder_button)
        m_window.open_folder();
}

void dial_database_page_type_export_progress::on_cancel()
{
    // Escape and the close box only hide the window, so the export keeps running.
    m_window.hide();
}

} // namespace vemi
