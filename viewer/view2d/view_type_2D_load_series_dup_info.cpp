/*
 * Builds the per-series record: the series held weakly and an empty clone map, with a default
 * destructor.
 */
#include "viewer/view2d/view_type_2D_load_series_dup_info.h"

#include "entities/opened_series.h"

namespace vemi {

view_type_2D_load_series_dup_info::view_type_2D_load_series_dup_info(const std::shared_ptr<opened_series>& s)
    : series(s)
{
}

view_type_2D_load_series_dup_info::~view_type_2D_load_series_dup_info() = default;

} // namespace vemi
