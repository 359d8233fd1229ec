#include "database/page/odatabase_page_type_export_error_files_wnd_mfc.h"

#include "database/page/dial_database_page_type_export_error_files.h"
#include "database/page/progress_failure_grid.h"

namespace vemi {

std::shared_ptr<odatabase_page_type_export_error_files_wnd> create_export_error_files_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_export_error_files_wnd_mfc>(app);
}

odatabase_page_type_export_error_files_wnd_mfc::~odatabase_page_type_export_error_files_wnd_mfc() = default;

int odatabase_page_type_export_error_files_wnd_mfc::run(const std::shared_ptr<base_wnd>& parent)
{
    m_dialog = std::make_unique<dial_database_page_type_export_error_files>(*this);
    const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr),
                                    dial_database_page_type_export_error_files::template_id);
    m_dialog.reset();
    return result;
}

dial_database_page_type_export_error_files* odatabase_page_type_export_error_files_wnd_mfc::progress_dialog() const
{
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void odatabase_page_type_export_error_files_wnd_mfc::on_init()
{
    odatabase_page_type_export_error_files_wnd::on_init();
    if (auto* d = progress_dialog())
        apply_progress_dialog_theme(get_application(), *d, &d->grid());
    layout();
}

void odatabase_page_type_export_error_files_wnd_mfc::layout()
{
    if (auto* d = progress_dialog())
        layout_failure_grid(*d, d->cancel_button(), d->grid(), details_shown(), get_scale());
}

void odatabase_page_type_export_error_files_wnd_mfc::enable_control(int control, bool enable)
{
    if (auto* d = progress_dialog())
        enable_dialog_control(d->control(control), enable);
}

void odatabase_page_type_export_error_files_wnd_mfc::set_control_text(int control, const std::wstring& text)
{
    if (auto* d = progress_dialog())
        set_dialog_control_text(d->control(control), text);
}

void odatabase_page_type_export_error_files_wnd_mfc::set_progress_range(int bar, int low, int high)
{
    if (auto* d = progress_dialog())
        set_dialog_bar_range(d->control(bar), low, high);
}

void odatabase_page_type_export_error_files_wnd_mfc::set_progress_position(int bar, int position)
{
    if (auto* d = progress_dialog())
        set_dialog_bar_position(d->control(bar), position);
}

int odatabase_page_type_export_error_files_wnd_mfc::add_column(const std::wstring& title, int width)
{
    auto* d = progress_dialog();
    return d ? add_failure_column(d->grid(), title, width, get_scale()) : 0;
}

void odatabase_page_type_export_error_files_wnd_mfc::refresh_rows()
{
    if (auto* d = progress_dialog())
        refresh_failure_grid(d->grid());
}

} // namespace vemi
