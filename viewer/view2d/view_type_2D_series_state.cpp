/*
 * Builds the 2D view's per-series state. The constructor passes the name and owner straight to the
 * base. The factory locks the weak owner first, so an expired owner reaches the base as an empty
 * pointer.
 */
#include "viewer/view2d/view_type_2D_series_state.h"

namespace vemi {

view_type_2D_series_state::view_type_2D_series_state(const std::wstring& name,
                                                     const std::shared_ptr<opened_series>& owner)
    : series_state(name, owner)
{
}

view_type_2D_series_state::~view_type_2D_series_state() = default;

int view_type_2D_series_state::is_default(int all_groups) const
{
    // Example: is_default(0) answers 0, and any non-zero mask, such as 1 or 176, answers 1.
    return all_groups != 0 ? 1 : 0;
}

std::shared_ptr<view_type_2D_series_state> make_view_type_2D_series_state(const std::wstring& name,
                                                                          const std::weak_ptr<opened_series>& owner)
{
    return std::make_shared<view_type_2D_series_state>(name, owner.lock());
}

} // namespace vemi
