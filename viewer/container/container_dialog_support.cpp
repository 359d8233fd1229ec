#include "viewer/container/container_dialog_support.h"

#include "core/application.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "platform/control.h"
#include "platform/control_messages.h"

namespace vemi::viewer {

void dress_container_dialog(const std::shared_ptr<application>& app, gui_dialog* dialog)
{
    if (!dialog || !app)
        return;
    if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100)
        dialog->set_theme(theme->general_100);
    if (app->load_application_icon())
        platform::send_message(dialog->handle(), platform::wm::set_icon, 1, app->load_application_icon());
}

void set_control_window_text(platform::window* control, const std::wstring& text)
{
    if (control && control->is_window())
        control->set_text(text);
}

std::wstring control_window_text(platform::window* control)
{
    return control && control->is_window() ? control->get_text() : std::wstring();
}

} // namespace vemi::viewer
