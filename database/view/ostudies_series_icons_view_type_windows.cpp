/*
 * Connects the view type to its window and its preference page by calling their factory functions.
 * In both calls the view type itself is passed as the owner, as a shared pointer.
 */
#include "database/view/ostudies_series_icons_view_type.h"

#include "database/view/ostudies_series_icons_view_type_preference_wnd.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"

namespace vemi {

std::shared_ptr<database_view_type_wnd> ostudies_series_icons_view_type::create_window(
    const std::shared_ptr<base_wnd>& parent)
{
    // The downcast holds because shared_from_this refers to this very object.
    const auto self = std::static_pointer_cast<ostudies_series_icons_view_type>(shared_from_this());
    return create_studies_series_icons_view_type_wnd(self, parent);
}

std::shared_ptr<database_view_type_preference_wnd> ostudies_series_icons_view_type::create_preference_window(
    const std::shared_ptr<db::preference_set_base<wchar_t>>& set, int notify)
{
    // The preference factory takes the owner as its base type, so no cast is needed here.
    return create_studies_series_icons_view_type_preference_wnd(shared_from_this(), set, notify);
}

} // namespace vemi
