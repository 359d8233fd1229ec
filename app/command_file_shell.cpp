/*
 * Answers the command-file host through the weakly held application; once the application is gone,
 * it counts as busy and does nothing else.
 */
#include "app/command_file_shell.h"

#include "core/application.h"
#include "platform/message.h"
#include "platform/window_activity.h"

namespace vemi {

bool command_file_shell::is_busy()
{
    auto app = m_application.lock();
    if (!app)
        return true;
    // Busy when is_modal_state_off answers 0, or when a window owned by the main window is active.
    return app->is_modal_state_off() == 0 || platform::has_active_owned_window(app->get_main_wnd());
}

void command_file_shell::show_main_window(const std::wstring& state)
{
    auto app = m_application.lock();
    if (!app)
        return;
    // Any state other than these three leaves the window untouched.
    if (state == L"Maximize")
        platform::show_in_front(app->get_main_wnd(), platform::sw_show_maximized);
    else if (state == L"Normal")
        platform::show_in_front(app->get_main_wnd(), platform::sw_show_normal);
    else if (state == L"Minimize")
        platform::show_in_front(app->get_main_wnd(), platform::sw_show_minimized);
}

bool command_file_shell::close_entities(int /*force*/)
{
    auto app = m_application.lock();
    return app && app->close_patients(nullptr, 0) != 0;
}

} // namespace vemi
