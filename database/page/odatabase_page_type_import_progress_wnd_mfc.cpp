/*
 * Supplies the dialog-backed host of the import progress window: create_window builds its dialog
 * from a template, and each control, bar, column and row operation of the logic class is forwarded
 * to that dialog when it exists. layout places the failure grid below the cancel button and
 * follows every resize.
 */
#include "database/page/odatabase_page_type_import_progress_wnd_mfc.h"

#include "database/page/dial_database_page_type_import_progress.h"
#include "database/page/progress_failure_grid.h"

namespace vemi {

// The factory hands out the host class behind the database_progress_wnd interface.
std::shared_ptr<database_progress_wnd> create_import_progress_wnd(const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_import_progress_wnd_mfc>(app);
}

odatabase_page_type_import_progress_wnd_mfc::~odatabase_page_type_import_progress_wnd_mfc() = default;

int odatabase_page_type_import_progress_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent)
{
    // The dialog is created hidden (show false); the logic class shows it when a run needs it.
    return create_in(parent, std::make_unique<dial_database_page_type_import_progress>(*this), 0, false,
                     resource_module(nullptr), dial_database_page_type_import_progress::template_id);
}

dial_database_page_type_import_progress* odatabase_page_type_import_progress_wnd_mfc::progress_dialog() const
{
    return dynamic_cast<dial_database_page_type_import_progress*>(get_dialog());
}

void odatabase_page_type_import_progress_wnd_mfc::on_init()
{
    odatabase_page_type_import_progress_wnd::on_init();
    // The theme is applied after the base on_init has filled the controls and added the columns,
    // and the layout follows.
    if (auto* d = progress_dialog())
        apply_progress_dialog_theme(get_application(), *d, &d->grid());
    layout();
}

void odatabase_page_type_import_progress_wnd_mfc::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    layout();
}

void odatabase_page_type_import_progress_wnd_mfc::layout()
{
    auto* d = progress_dialog();
    // Skipped until the dialog and its cancel button exist, and while a layout is already running,
    // so a nested call returns at once.
    if (!d || m_in_layout || !d->cancel_button().is_window())
        return;
    m_in_layout = true;
    layout_failure_grid(*d, d->cancel_button(), d->grid(), details_shown(), get_scale());
    m_in_layout = false;
}

void odatabase_page_type_import_progress_wnd_mfc::enable_control(int control, bool enable)
{
    if (auto* d = progress_dialog())
        enable_dialog_control(d->control(control), enable);
}

void odatabase_page_type_import_progress_wnd_mfc::set_control_text(int control, const std::wstring& text)
{
    if (auto* d = progress_dialog())
        set_dialog_control_text(d->control(control), text);
}

void odatabase_page_type_import_progress_wnd_mfc::set_progress_range(int bar, int low, int high)
{
    if (auto* d = progress_dialog())
        set_dialog_bar_range(d->control(bar), low, high);
}

void odatabase_page_type_import_progress_wnd_mfc::set_progress_position(int bar, int position)
{
    if (auto* d = progress_dialog())
        set_dialog_bar_position(d->control(bar), position);
}

int odatabase_page_type_import_progress_wnd_mfc::add_column(const std::wstring& title, int width)
{
    auto* d = progress_dialog();
    // Without a dialog no column is added and 0 is returned as its index.
    return d ? add_failure_column(d->grid(), title, width, get_scale()) : 0;
}

void odatabase_page_type_import_progress_wnd_mfc::refresh_rows()
{
    if (auto* d = progress_dialog())
        refresh_failure_grid(d->grid());
}

} // namespace vemi
