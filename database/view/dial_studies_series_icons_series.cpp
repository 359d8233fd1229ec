/*
 * Supplies the text of each series grid cell on demand. For a row, the series comes from the host.
 * The cell's column key is mapped through the host, for grid 1, to a series column id that picks
 * the field. Rows whose series has an online state above 0 are marked struck out. Columns the
 * switch does not know get an empty text.
 */
#include "database/view/dial_studies_series_icons_series.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "database/view/studies_series_icons_grid.h"
#include "db/items/records.h"
#include "gui/controls/gui_datagrid_list_box.h"

namespace vemi {

dial_studies_series_icons_series::dial_studies_series_icons_series(ostudies_series_icons_view_type_wnd_mfc& host)
    : dial_studies_series_icons_grid_pane(host, template_id, grid_id, 1)
{
}

dial_studies_series_icons_series::~dial_studies_series_icons_series() = default;

void dial_studies_series_icons_series::fill(int row, datagrid_item_info& cell)
{
    const auto series = m_host.get_series_row(row);
    // A row with no series, or a cell without a column, gets an empty text rather than keeping old
    // content.
    if (!series || !cell.column) {
        set_text_cell(cell, L"");
        return;
    }
    // The strike-out is set on the row record each time one of its cells is filled, so it follows
    // the current state.
    if (m_grid.body)
        if (gui_datagrid_row* record = m_grid.body->row_record(row))
            record->struck_out = series->online_state > 0 ? 1 : 0;
    const application* app = m_host.get_application().get();
    switch (m_host.find_column_by_grid_key(1, cell.column->key)) {
    case SERIES_COL_SEQ: set_number_cell(cell, series->header().value, true); break;
    case SERIES_COL_UID: set_text_cell(cell, series->header().id); break;
    case SERIES_COL_MOD: set_text_cell(cell, series->modality); break;
    case SERIES_COL_NUM: set_text_cell(cell, series->series_number); break;
    case SERIES_COL_BODY: set_text_cell(cell, series->body_part); break;
    // Without an application the empty description is shown as is, since the placeholder comes
    // from the application's localisation table.
    case SERIES_COL_DESC:
        // As the series' icon names it: a series with no description (real
        // files often carry no modality, number, date or station either)
        // would otherwise show a row of empty cells, as if the study had no
        // series.
        set_text_cell(cell, series->description.empty() && app ? app->get_localisation_table()["DB_VTDEF_ICON_NO_DESC"]
                                                               : series->description);
        break;
    // Dates use format 1, the same style the studies pane uses.
    case SERIES_COL_DATE: set_text_cell(cell, series->series_date.format(1)); break;
    case SERIES_COL_STATION: set_text_cell(cell, series->station_name); break;
    case SERIES_COL_IMCNT: set_number_cell(cell, series->image_count, false); break;
    case SERIES_COL_CREATEDATE: set_text_cell(cell, series->import_date.format(1)); break;
    // online_status_text turns the state number into text, the same call the studies pane uses.
    case SERIES_COL_DISPO: set_text_cell(cell, online_status_text(app, series->online_state)); break;
    default: set_text_cell(cell, L""); break;
    }
}

} // namespace vemi
