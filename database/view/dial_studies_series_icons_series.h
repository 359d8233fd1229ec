#pragma once

#include "database/view/dial_studies_series_icons_grid_pane.h"

namespace vemi {

// The series pane: a grid of one row per series of the selected study (11
// columns, never a filter band).
class dial_studies_series_icons_series final : public dial_studies_series_icons_grid_pane
{
public:
    static constexpr int template_id = 2014;
    static constexpr int grid_id = 2033;

    explicit dial_studies_series_icons_series(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons_series() override;

    void fill(int row, datagrid_item_info& cell) override;
};

} // namespace vemi
