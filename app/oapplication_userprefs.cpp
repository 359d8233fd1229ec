// The application's user preferences window and the factories of the
// property-set editors.
#include "app/oapplication.h"

#include "preferences/property_sets/property_set_factories.h"
#include "preferences/window/user_preference_wnd.h"

namespace vemi {

// Made once and kept in m_user_preference_wnd. A window that fails create_modeless is dropped, so
// this call returns empty and the next call tries again.
std::shared_ptr<wnd> oapplication::get_user_preference_wnd()
{
    if (!m_user_preference_wnd) {
        auto window = create_user_preference_wnd(shared_from_this(), L"");
        if (window && window->create_modeless(nullptr, 1, 0))
            m_user_preference_wnd = std::move(window);
    }
    return m_user_preference_wnd;
}

// A non-zero show shows the window and zero hides it. The window is made first when needed, so
// even a hide can create it.
void oapplication::show_user_preferences(int show)
{
    if (const auto window = get_user_preference_wnd())
        window->show(show != 0, true);
}

// The property-set editors forward the application, the set and the notify flag to the namespace
// factories, just as the preference item editors do.
std::shared_ptr<wnd> oapplication::create_general_options_wnd(
    const std::shared_ptr<db::property_set_base<wchar_t>>& set, int notify)
{
    return vemi::create_general_options_wnd(shared_from_this(), set, notify);
}

std::shared_ptr<wnd> oapplication::create_database_options_wnd(
    const std::shared_ptr<db::property_set_base<wchar_t>>& set, int notify)
{
    return vemi::create_database_options_wnd(shared_from_this(), set, notify);
}

std::shared_ptr<wnd> oapplication::create_fonts_and_colors_wnd(
    const std::shared_ptr<db::property_set_base<wchar_t>>& set, int notify)
{
    return vemi::create_fonts_and_colors_wnd(shared_from_this(), set, notify);
}

std::shared_ptr<wnd> oapplication::create_shortcut_wnd(const std::shared_ptr<db::property_set_base<wchar_t>>& set,
                                                       int notify)
{
    return vemi::create_shortcut_wnd(shared_from_this(), set, notify);
}

} // namespace vemi
