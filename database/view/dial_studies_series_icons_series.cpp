#include "database/view/dial_studies_series_icons_series.h"

#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "database/view/studies_series_icons_grid.h"
#include "db/items/records.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/message.h"

namespace vemi {

using namespace platform;

namespace {

dial_studies_series_icons_series* pane_of(gui_datagrid* g)
{
    return static_cast<dial_studies_series_icons_series*>(g->user_data);
}

} // namespace

dial_studies_series_icons_series::dial_studies_series_icons_series(ostudies_series_icons_view_type_wnd_mfc& host)
    : dial_studies_series_icons_pane(host, template_id)
{
}

dial_studies_series_icons_series::~dial_studies_series_icons_series() = default;

bool dial_studies_series_icons_series::on_init_dialog()
{
    const bool result = gui_dialog::on_init_dialog();
    if (!m_grid.subclass(item(grid_id)))
        return result;
    m_grid.user_data = this;
    m_grid.get_row_count = [](gui_datagrid* g) { return pane_of(g)->host().get_series_row_count(); };
    m_grid.fill_cell = [](gui_datagrid* g, int row, datagrid_item_info* cell) {
        if (cell)
            pane_of(g)->fill(row, *cell);
    };
    m_grid.sort_rows = [](gui_datagrid* g, int key, int direction) {
        pane_of(g)->host().sort_series_rows(key, direction);
    };
    m_grid.column_resized = [](gui_datagrid* g, int key) {
        if (const auto* c = g->find_column(key))
            pane_of(g)->host().save_column_width(1, key, c->width);
    };
    m_grid.column_moved = [](gui_datagrid* g, int) { pane_of(g)->host().save_column_positions(1); };
    m_grid.drag_over = [](gui_datagrid* g, int x, int y, int dropped, int, int) {
        auto& h = pane_of(g)->host();
        database_view_type_wnd::record_list series;
        h.get_selected_series(series);
        h.offer_drop(series, x, y, dropped);
        return 0;
    };
    // The series list never shows a band, even when the grid came with one.
    m_grid.band_visible = 0;
    setup_view_grid(m_grid, scale(), false);
    m_grid.sync_row_count();
    return result;
}

void dial_studies_series_icons_series::apply_theme()
{
    apply_view_grid_theme(m_grid, m_host.get_application().get());
}

void dial_studies_series_icons_series::fill(int row, datagrid_item_info& cell)
{
    const auto series = m_host.get_series_row(row);
    if (!series || !cell.column) {
        set_text_cell(cell, L"");
        return;
    }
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
    case SERIES_COL_DESC: set_text_cell(cell, series->description); break;
    case SERIES_COL_DATE: set_text_cell(cell, series->series_date.format(1)); break;
    case SERIES_COL_STATION: set_text_cell(cell, series->station_name); break;
    case SERIES_COL_IMCNT: set_number_cell(cell, series->image_count, false); break;
    case SERIES_COL_CREATEDATE: set_text_cell(cell, series->import_date.format(1)); break;
    case SERIES_COL_DISPO: set_text_cell(cell, online_status_text(app, series->online_state)); break;
    default: set_text_cell(cell, L""); break;
    }
}

lresult dial_studies_series_icons_series::on_message(message& msg)
{
    switch (msg.number) {
    case wm::size:
        if (m_grid.is_window()) {
            const rect r = client_rect();
            m_grid.set_position(0, 0, r.width(), r.height(), swp_no_zorder);
        }
        break;
    case wm::erase_background:
        return 1;
    case wm::command:
        if (command_id(msg) == grid_id) {
            if (command_code(msg) == lbn::sel_change)
                m_host.on_series_selection_changed();
            else if (command_code(msg) == lbn::double_click)
                m_host.open_selection(2, platform::input::is_key_down(platform::input::vk::shift));
            return 0;
        }
        break;
    default:
        break;
    }
    return dial_studies_series_icons_pane::on_message(msg);
}

} // namespace vemi
