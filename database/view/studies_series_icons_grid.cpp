/*
 * Gives the studies and series grids a common setup and theme, and fills their cells with
 * online-status words from the localisation table, numbers that can be blank for -1, and texts
 * that are blank when empty.
 */
#include "database/view/studies_series_icons_grid.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/message.h"

namespace vemi {

void setup_view_grid(gui_datagrid& grid, double scale, bool band)
{
    grid.has_border = 0;
    grid.set_selection_mode(1);
    grid.row_drag_enabled = 1;
    grid.column_reorder_enabled = 1;
    grid.virtual_rows = 1;
    // Truncated to whole pixels: a scale of 1.5 gives 30, and 1.25 gives 25.
    const int size = static_cast<int>(20 * scale);
    grid.band_height = size;
    grid.set_header_height(size);
    grid.set_row_height(size);
    // The band row is added only when asked for and not yet shown.
    if (band && !grid.band_visible)
        grid.show_band_row();
    if (grid.header) {
        // The header's own font, or the default GUI font when it has none, is sent back with
        // weight 700, which is bold.
        platform::font bold = grid.header->window_font().value_or(platform::default_gui_font());
        bold.weight = 700;
        grid.header->send_message(platform::wm::set_font, platform::wparam(&bold), 1);
    }
    grid.layout();
}

void apply_view_grid_theme(gui_datagrid& grid, const application* app)
{
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    gui_theme_dialog* part = theme && theme->database ? theme->database->dialog_part : nullptr;
    gui_theme_datagrid* skin = part ? part->get_datagrid() : nullptr;
    // With no application, theme, database part or skin, the grid keeps its current look.
    if (!skin)
        return;
    // The strips are built for the grid's header height; the theme's own
    // height is given back afterwards.
    const int theme_height = skin->row_height;
    skin->row_height = grid.header_height;
    apply_datagrid_skin(grid, *skin);
    skin->row_height = theme_height;
}

std::wstring online_status_text(const application* app, long long status)
{
    if (!app)
        return {};
    const auto& t = app->get_localisation_table();
    if (status == 0)
        return t["DB_VTDEF_STCOL_ONLINE_VALUE_ONLINE"];
    if (status > 0)
        return t["DB_VTDEF_STCOL_ONLINE_VALUE_DEL"];
    if (status == -1)
        return t["DB_VTDEF_STCOL_ONLINE_VALUE_CONF"];
    // Statuses below -1 fall through to empty text.
    return {};
}

void set_number_cell(datagrid_item_info& cell, long long value, bool minus_one_empty)
{
    // The value is cut to int and stored even when the cell is marked empty, which happens only
    // for -1 and only when asked.
    cell.int_value = static_cast<int>(value);
    cell.empty = minus_one_empty && value == -1 ? 1 : 0;
}

void set_text_cell(datagrid_item_info& cell, const std::wstring& text)
{
    cell.text = text;
    cell.empty = text.empty() ? 1 : 0;
}

} // namespace vemi
