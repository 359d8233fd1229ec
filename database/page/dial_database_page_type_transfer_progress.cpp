/*
 * Binds the template's info text, both bars, the failure label, the failure count and the Hide
 * button to the owning window's control numbers, and routes both the Hide button and Cancel to the
 * window's hide.
 */
#include "database/page/dial_database_page_type_transfer_progress.h"

#include "database/page/odatabase_page_type_transfer_progress_wnd.h"

namespace vemi {

namespace {

using transfer_owner = odatabase_page_type_transfer_progress_wnd;

} // namespace

dial_database_page_type_transfer_progress::dial_database_page_type_transfer_progress(transfer_owner& w)
    : progress_dialog_base(template_id, w), m_window(w)
{
    bind(2015, transfer_owner::info_text, m_info);
    bind(2058, transfer_owner::entries_bar, m_entries);
    bind(2044, transfer_owner::images_bar, m_images);
    bind(2045, transfer_owner::failed_label, m_failed_label);
    bind(2048, transfer_owner::failed_count, m_failed_count);
    bind_button(2040, transfer_owner::hide_button, m_hide);
}

dial_database_page_type_transfer_progress::~dial_database_page_type_transfer_progress() = default;

void dial_database_page_type_transfer_progress::on_button(int number)
{
    if (number == transfer_owner::hide_button)
        m_window.hide();
}

// Cancel hides through the window just as Hide does; it never calls the window's cancel.
void dial_database_page_type_transfer_progress::on_cancel()
{
    m_window.hide();
}

} // namespace vemi
