#pragma once

#include "database/view/dial_studies_series_icons_grid_pane.h"

namespace vemi {

// The studies pane: a grid of one row per study (24 columns, the filter band
// under the headers, several rows selectable) served from the view window's
// study rows.
class dial_studies_series_icons_studies final : public dial_studies_series_icons_grid_pane
{
public:
    static constexpr int template_id = 2013;
    static constexpr int grid_id = 2032;

    explicit dial_studies_series_icons_studies(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons_studies() override;

    // The grid's skin, then the report status pictures.
    void apply_theme() override;
    // The content of one cell of a row (also marks the row struck through
    // when its study is deleted).
    void fill(int row, datagrid_item_info& cell) override;
    // A choice picked in a filter cell; 1 when it becomes the filter value.
    int pick_choice(int key, std::wstring& text);

protected:
    bool on_init_dialog() override;
};

} // namespace vemi
