#include "database/view/ostudies_series_icons_view_type.h"

#include "database/view/database_view_type_preference_wnd.h"
#include "database/view/database_view_type_wnd.h"

namespace vemi {

std::shared_ptr<database_view_type_wnd> ostudies_series_icons_view_type::create_window(
    const std::shared_ptr<base_wnd>& /*parent*/)
{
    return nullptr;
}

std::shared_ptr<database_view_type_preference_wnd> ostudies_series_icons_view_type::create_preference_window(
    const std::shared_ptr<db::preference_set_base<wchar_t>>& /*set*/, int /*notify*/)
{
    return nullptr;
}

} // namespace vemi
