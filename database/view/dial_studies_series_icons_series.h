#pragma once

#include "database/view/dial_studies_series_icons_pane.h"
#include "gui/controls/gui_datagrid.h"

namespace vemi {

// The series pane: a grid of one row per series of the selected study (11
// columns, never a filter band).
class dial_studies_series_icons_series final : public dial_studies_series_icons_pane
{
public:
    static constexpr int template_id = 2014;
    static constexpr int grid_id = 2033;

    explicit dial_studies_series_icons_series(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons_series() override;

    void apply_theme() override;
    platform::lresult on_message(platform::message& msg) override;
    gui_datagrid& grid() { return m_grid; }
    void fill(int row, datagrid_item_info& cell);

protected:
    bool on_init_dialog() override;

private:
    gui_datagrid m_grid;
};

} // namespace vemi
