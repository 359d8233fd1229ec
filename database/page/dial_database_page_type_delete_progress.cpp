/*
 * Binds the delete progress dialog's controls to item numbers of its owning window through
 * progress_dialog_base. Each bind pairs a template id with a window item number and the member
 * control shown for it. A cancel request does not end the dialog directly. It is passed to the
 * window's press_close.
 */
#include "database/page/dial_database_page_type_delete_progress.h"

#include "database/page/odatabase_page_type_delete_progress_wnd.h"

namespace vemi {

namespace {

using delete_progress_owner = odatabase_page_type_delete_progress_wnd;

} // namespace

dial_database_page_type_delete_progress::dial_database_page_type_delete_progress(delete_progress_owner& w)
    : progress_dialog_base(template_id, w), m_window(w)
{
    // Each call links a template control id to the window's item number and the member that
    // subclasses it.
    bind(2015, delete_progress_owner::info_text, m_info);
    bind(2059, delete_progress_owner::progress_bar, m_bar);
    bind(2045, delete_progress_owner::failed_label, m_failed_label);
    bind(2048, delete_progress_owner::failed_count, m_failed_count);
}

dial_database_page_type_delete_progress::~dial_database_page_type_delete_progress() = default;

void dial_database_page_type_delete_progress::on_cancel()
{
    // The window decides whether the dialog closes. This override does not call the base cancel.
    m_window.press_close();
}

} // namespace vemi
