#pragma once

#include "database/view/dial_studies_series_icons_pane.h"
#include "gui/controls/gui_datagrid.h"

namespace vemi {

// A list pane of the studies/series/icons frame (table 0 studies, 1
// series): its grid fills the pane and is served from the view window's
// rows; resizing, moving and dragging go to the window, a selection change
// to its selection handling and a double click opens the selection (mode 1
// studies, 2 series; Shift keeps what is open).
class dial_studies_series_icons_grid_pane : public dial_studies_series_icons_pane
{
public:
    dial_studies_series_icons_grid_pane(ostudies_series_icons_view_type_wnd_mfc& host, int template_id, int grid_id,
                                        int table);
    ~dial_studies_series_icons_grid_pane() override;

    void apply_theme() override;
    platform::lresult on_message(platform::message& msg) override;
    gui_datagrid& grid() { return m_grid; }
    int table() const { return m_table; }
    // The content of one cell of a row.
    virtual void fill(int row, datagrid_item_info& cell) = 0;

protected:
    bool on_init_dialog() override;

    gui_datagrid m_grid;
    const int m_grid_id;
    const int m_table;
};

} // namespace vemi
