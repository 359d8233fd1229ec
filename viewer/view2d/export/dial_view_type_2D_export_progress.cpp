/*
 * Connects the export progress dialog's controls to its progress window. The constructor binds
 * each template id to the window's control index, the folder button calls the window's
 * open_folder, and cancelling closes the dialog only once the window says the export is no longer
 * running.
 */
#include "viewer/view2d/export/dial_view_type_2D_export_progress.h"

#include "viewer/view2d/export/view_type_2D_export_progress_wnd.h"

namespace vemi {

namespace {

using progress_window = view_type_2D_export_progress_wnd;

} // namespace

dial_view_type_2D_export_progress::dial_view_type_2D_export_progress(progress_window& w)
    : progress_dialog_base(template_id, w), m_window(w)
{
    bind(2015, progress_window::info_text, m_info);
    bind(2059, progress_window::progress_bar, m_bar);
    bind(2045, progress_window::failed_label, m_failed_label);
    bind(2048, progress_window::failed_count, m_failed_count);
    bind_button(2046, progress_window::folder_button, m_folder);
}

dial_view_type_2D_export_progress::~dial_view_type_2D_export_progress() = default;

void dial_view_type_2D_export_progress::on_button(int number)
{
    if (number == progress_window::folder_button)
        m_window.open_folder();
}

void dial_view_type_2D_export_progress::on_cancel()
{
    // While the export runs, Escape and the close box are ignored.
    if (!m_window.is_running())
        gui_dialog::on_cancel();
}

} // namespace vemi
