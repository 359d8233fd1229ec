/*
 * Binds the retrieve-series window to its dialog resource. The factory creates this subclass, and
 * create_window builds the dialog over the parent. The control and progress methods map the base
 * class's control ids onto the dialog's info text, Cancel button and progress bar. Each of these
 * checks that the dialog and the control exist, so calls made before creation or after destruction
 * do nothing.
 */
#include "database/page/odatabase_page_type_retrieve_series_progress_wnd_mfc.h"

#include "core/application.h"
#include "database/page/dial_database_page_type_retrieve_series_progress.h"
#include "gui/gui_theme.h"
#include "platform/control_messages.h"

namespace vemi {

std::shared_ptr<odatabase_page_type_retrieve_series_progress_wnd> create_retrieve_series_progress_wnd(
    const std::shared_ptr<application>& app)
{
    // The shared_ptr ownership lets the base class call shared_from_this when it sends requests.
    return std::make_shared<odatabase_page_type_retrieve_series_progress_wnd_mfc>(app);
}

odatabase_page_type_retrieve_series_progress_wnd_mfc::~odatabase_page_type_retrieve_series_progress_wnd_mfc() =
    default;

int odatabase_page_type_retrieve_series_progress_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent)
{
    return create_in(parent, std::make_unique<dial_database_page_type_retrieve_series_progress>(*this), 0, false,
                     resource_module(nullptr), dial_database_page_type_retrieve_series_progress::template_id);
}

dial_database_page_type_retrieve_series_progress*
odatabase_page_type_retrieve_series_progress_wnd_mfc::progress_dialog() const
{
    // Null when no dialog exists or it is of another type; every caller checks.
    return dynamic_cast<dial_database_page_type_retrieve_series_progress*>(get_dialog());
}

void odatabase_page_type_retrieve_series_progress_wnd_mfc::on_init()
{
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    // Theming is skipped when there is no theme or it lacks general_100.
    if (auto* d = progress_dialog(); d && theme && theme->general_100) {
        d->set_theme(theme->general_100);
        if (d->info().is_window())
            d->info().set_theme(theme->general_100);
        if (d->cancel_button().is_window()) {
            d->cancel_button().set_theme(theme->general_100);
            d->cancel_button().rebuild_skin();
        }
    }
    // The theme is applied before the base on_init sets the info text and sends the first request.
    odatabase_page_type_retrieve_series_progress_wnd::on_init();
}

void odatabase_page_type_retrieve_series_progress_wnd_mfc::enable_control(int control, bool enable)
{
    auto* d = progress_dialog();
    // Only cancel_control and info_control are mapped; any other id is ignored.
    if (d && control == cancel_control && d->cancel_button().is_window())
        d->cancel_button().enable(enable);
    else if (d && control == info_control && d->info().is_window())
        d->info().enable(enable);
}

void odatabase_page_type_retrieve_series_progress_wnd_mfc::set_control_text(int control, const std::wstring& text)
{
    auto* d = progress_dialog();
    if (d && control == info_control && d->info().is_window())
        d->info().set_text(text);
    else if (d && control == cancel_control && d->cancel_button().is_window())
        d->cancel_button().set_text(text);
}

void odatabase_page_type_retrieve_series_progress_wnd_mfc::set_progress_range(int /*bar*/, int low, int high)
{
    // The bar id is ignored because the dialog has a single progress bar.
    if (auto* d = progress_dialog(); d && d->bar().is_window())
        d->bar().send_message(platform::pbm::set_range32, platform::wparam(low), platform::lparam(high));
}

void odatabase_page_type_retrieve_series_progress_wnd_mfc::set_progress_pos(int /*bar*/, int position)
{
    if (auto* d = progress_dialog(); d && d->bar().is_window())
        d->bar().send_message(platform::pbm::set_pos, platform::wparam(position), 0);
}

} // namespace vemi
