#include "database/page/odatabase_page_type_export_error_files_wnd_mfc.h"

#include "core/application.h"
#include "database/page/dial_database_page_type_export_error_files.h"
#include "database/page/progress_failure_grid.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control_messages.h"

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
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    if (auto* d = progress_dialog(); d && theme && theme->general_100) {
        d->set_theme(theme->general_100);
        if (gui_theme_datagrid* skin = theme->general_100->get_datagrid())
            apply_datagrid_skin(d->grid(), *skin);
    }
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
        if (platform::window* c = d->control(control); c && c->is_window())
            c->enable(enable);
}

void odatabase_page_type_export_error_files_wnd_mfc::set_control_text(int control, const std::wstring& text)
{
    if (auto* d = progress_dialog())
        if (platform::window* c = d->control(control); c && c->is_window())
            c->set_text(text);
}

void odatabase_page_type_export_error_files_wnd_mfc::set_progress_range(int bar, int low, int high)
{
    if (auto* d = progress_dialog())
        if (platform::window* c = d->control(bar); c && c->is_window())
            platform::send_message(c->handle(), platform::pbm::set_range32, platform::wparam(low),
                                   platform::lparam(high));
}

void odatabase_page_type_export_error_files_wnd_mfc::set_progress_position(int bar, int position)
{
    if (auto* d = progress_dialog())
        if (platform::window* c = d->control(bar); c && c->is_window())
            platform::send_message(c->handle(), platform::pbm::set_pos, platform::wparam(position), 0);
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
