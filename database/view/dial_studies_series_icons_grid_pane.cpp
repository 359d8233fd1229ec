/*
 * Connects a datagrid inside a pane dialog to the host view window. On init it subclasses the
 * dialog's grid control and stores the pane in the grid's user_data. It then installs callbacks
 * that reach the pane through that pointer and route row counts, sorting, saving of column widths
 * and positions, drags and context menus to the host, picking the studies or series variant by the
 * pane's table. Cell contents come from the subclass's fill. on_message keeps the grid filling the
 * pane and turns Enter, selection changes and double clicks into host calls.
 */
#include "database/view/dial_studies_series_icons_grid_pane.h"

#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "database/view/studies_series_icons_grid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/message.h"

namespace vemi {

using namespace platform;

namespace {

// Valid only once on_init_dialog has set user_data, which it does before installing any callback
// that uses this.
dial_studies_series_icons_grid_pane* pane_of(gui_datagrid* g)
{
    return static_cast<dial_studies_series_icons_grid_pane*>(g->user_data);
}

int table_of(gui_datagrid* g)
{
    return pane_of(g)->table();
}

} // namespace

dial_studies_series_icons_grid_pane::dial_studies_series_icons_grid_pane(ostudies_series_icons_view_type_wnd_mfc& host,
                                                                         int template_id, int grid_id, int table)
    : dial_studies_series_icons_pane(host, template_id), m_grid_id(grid_id), m_table(table)
{
}

dial_studies_series_icons_grid_pane::~dial_studies_series_icons_grid_pane() = default;

bool dial_studies_series_icons_grid_pane::on_init_dialog()
{
    const bool result = gui_dialog::on_init_dialog();
    // If subclassing fails, no callback is installed and no grid setup happens, but the base init
    // result is still returned.
    if (!m_grid.subclass(item(m_grid_id)))
        return result;
    m_grid.user_data = this;
    // The callbacks take no captures; each one gets its pane, and through it the host and table,
    // from the grid passed in.
    m_grid.get_row_count = [](gui_datagrid* g) {
        auto& h = pane_of(g)->host();
        return table_of(g) == 0 ? h.get_study_row_count() : h.get_series_row_count();
    };
    m_grid.fill_cell = [](gui_datagrid* g, int row, datagrid_item_info* cell) {
        if (cell)
            pane_of(g)->fill(row, *cell);
    };
    m_grid.sort_rows = [](gui_datagrid* g, int key, int direction) {
        auto& h = pane_of(g)->host();
        if (table_of(g) == 0)
            h.sort_study_rows(key, direction);
        else
            h.sort_series_rows(key, direction);
    };
    m_grid.column_resized = [](gui_datagrid* g, int key) {
        if (const auto* c = g->find_column(key))
            pane_of(g)->host().save_column_width(table_of(g), key, c->width);
    };
    m_grid.column_moved = [](gui_datagrid* g, int) { pane_of(g)->host().save_column_positions(table_of(g)); };
    // What is offered is the table's current selection as the host reports it, not the row under
    // the pointer; the two trailing arguments are ignored.
    m_grid.drag_over = [](gui_datagrid* g, int x, int y, int dropped, int, int) {
        auto& h = pane_of(g)->host();
        database_view_type_wnd::record_list selected;
        if (table_of(g) == 0)
            h.get_selected_studies(selected);
        else
            h.get_selected_series(selected);
        h.offer_drop(selected, x, y, dropped);
        return 0;
    };
    m_grid.body_context_menu = [](gui_datagrid* g, int x, int y, int) {
        // Rows use menu kind 1 in the studies table and 2 in the series table; the header menu,
        // kind 0, is installed only for the studies table.
        pane_of(g)->host().show_context_menu(table_of(g) == 0 ? 1 : 2, x, y, g->handle());
    };
    if (m_table == 0)
        m_grid.header_context_menu = [](gui_datagrid* g, int x, int y) {
            pane_of(g)->host().show_context_menu(0, x, y, g->handle());
        };
    // Only the studies list has a filter band; the series list never shows
    // one, even when the grid came with one.
    m_grid.band_visible = 0;
    setup_view_grid(m_grid, scale(), m_table == 0);
    // Runs after the callbacks are in place, so the first row count already comes from the host.
    m_grid.sync_row_count();
    return result;
}

void dial_studies_series_icons_grid_pane::apply_theme()
{
    apply_view_grid_theme(m_grid, m_host.get_application().get());
}

lresult dial_studies_series_icons_grid_pane::on_message(message& msg)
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
        // Enter on the list's rows opens what is selected, as a double click
        // on a row does.
        if (command_id(msg) == id_ok && msg.l == 0) {
            if (m_grid.body && m_grid.body->is_window() && get_focus() == m_grid.body->handle() &&
                m_host.has_selection(m_table + 1))
                m_host.open_selection(m_table + 1, input::is_key_down(input::vk::shift));
            return 0;
        }
        if (command_id(msg) == m_grid_id) {
            // Only a selection change or a double click does anything; any other notification from
            // the grid is still consumed here.
            if (command_code(msg) == lbn::sel_change) {
                if (m_table == 0)
                    m_host.on_study_selection_changed();
                else
                    m_host.on_series_selection_changed();
            } else if (command_code(msg) == lbn::double_click) {
                m_host.open_selection(m_table + 1, input::is_key_down(input::vk::shift));
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return dial_studies_series_icons_pane::on_message(msg);
}

} // namespace vemi
