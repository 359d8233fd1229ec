#pragma once

#include "entities/series_state.h"

#include <memory>
#include <string>

namespace vemi {

// How a 2D view shows one series: named with the view's state key and owned
// by the series; it lists no images and adds nothing to the base.
class view_type_2D_series_state : public series_state
{
public:
    view_type_2D_series_state(const std::wstring& name, const std::shared_ptr<opened_series>& owner);
    ~view_type_2D_series_state() override;

    // Default exactly when asked with the class mask (all_groups non-zero).
    int is_default(int all_groups) const override;
};

std::shared_ptr<view_type_2D_series_state> make_view_type_2D_series_state(const std::wstring& name,
                                                                          const std::weak_ptr<opened_series>& owner);

} // namespace vemi
