#include "database/page/dial_database_page_type_delete_progress.h"

#include "database/page/odatabase_page_type_delete_progress_wnd.h"

namespace vemi {

namespace {

using window_type = odatabase_page_type_delete_progress_wnd;

} // namespace

dial_database_page_type_delete_progress::dial_database_page_type_delete_progress(window_type& w)
    : progress_dialog_base(template_id, w), m_window(w)
{
    bind(2015, window_type::info_text, m_info);
    bind(2059, window_type::progress_bar, m_bar);
    bind(2045, window_type::failed_label, m_failed_label);
    bind(2048, window_type::failed_count, m_failed_count);
}

dial_database_page_type_delete_progress::~dial_database_page_type_delete_progress() = default;

void dial_database_page_type_delete_progress::on_cancel()
{
    m_window.press_close();
}

} // namespace vemi
