// The application's factories of the hanging-protocol editor and of the
// criteria selection window.
#include "app/oapplication.h"

#include "gui/hp_criteria_selection_wnd.h"
#include "preferences/hanging_protocols/hp_editor_factories.h"

namespace vemi {

std::shared_ptr<wnd> oapplication::create_hanging_protocol_wnd(
    const std::shared_ptr<preference_item>& item, int site_flag, int /*unused*/,
    const std::shared_ptr<db::preference_set_base<wchar_t>>& site_set,
    const std::shared_ptr<db::preference_set_base<wchar_t>>& user_set)
{
    return vemi::create_hanging_protocol_wnd(shared_from_this(), item, site_flag, site_set, user_set);
}

std::shared_ptr<hp_criteria_selection_wnd> oapplication::create_hanging_protocol_criteria_selection_wnd(int mode)
{
    return vemi::create_hanging_protocol_criteria_selection_wnd(mode, shared_from_this());
}

} // namespace vemi
