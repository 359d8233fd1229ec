/*
 * Free functions behind the progress dialogs' failure list and their other controls.
 * prepare_failure_grid sets the grid's fonts and wires its two row callbacks, with the owner as
 * user data. After that, add_failure_column adds scaled columns, layout_failure_grid sizes the
 * dialog and places the grid below the cancel button, and refresh_failure_grid re-reads the rows.
 * The control setters do nothing for a null or closed window, and apply_progress_dialog_theme
 * skins the dialog and grid from the current theme.
 */
#include "gui/controls/progress_failure_grid.h"

#include "core/application.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "gui/mfc_dialog.h"
#include "platform/control_messages.h"
#include "platform/font.h"

#include <memory>

namespace vemi {

void prepare_failure_grid(gui_datagrid& grid, const platform::font& dialog_font, platform::font& header_font,
                          void* owner, failure_grid_rows rows, failure_grid_cell cell)
{
    // Both child windows must exist; otherwise nothing is set, not even the callbacks or the user
    // data.
    if (!grid.header || !grid.body)
        return;
    grid.has_border = 1;
    grid.layout();
    // The caller keeps header_font, so the address sent below still points at it after this
    // returns.
    header_font = dialog_font;
    header_font.weight = 700;
    grid.header->send_message(platform::wm::set_font, platform::wparam(&header_font), 1);
    grid.body->send_message(platform::wm::set_font, platform::wparam(&dialog_font), 1);
    // The body is emptied and switched to virtual rows only on the first call; after that, rows
    // come from get_row_count and fill_cell.
    if (!grid.virtual_rows) {
        grid.body->send_message(platform::lb::reset_content);
        grid.virtual_rows = 1;
    }
    grid.user_data = owner;
    grid.get_row_count = rows;
    grid.fill_cell = cell;
}

int add_failure_column(gui_datagrid& grid, const std::wstring& title, int width, double scale)
{
    if (!grid.is_window())
        return 0;
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = title;
    // At scale 1.5 a 120-pixel column becomes 180 wide with a 30-pixel minimum, and int()
    // truncates any fraction.
    column->width = int(width * scale);
    column->min_width = int(20 * scale);
    column->sortable = 0;
    // The grid takes the column only on a non-zero key; on 0 the unique_ptr frees it when it
    // leaves scope.
    const int key = grid.add_column(column.get());
    if (key)
        column.release(); // the grid owns it now
    return key;
}

void layout_failure_grid(mfc_dialog& dialog, platform::window& cancel, gui_datagrid& grid, bool shown, double scale)
{
    if (!cancel.is_window())
        return;
    const platform::rect window = dialog.window_rect();
    const platform::rect button = cancel.window_rect();
    // The height runs from the window's top to the button's bottom plus room for the list: with
    // the button bottom 100 below the top at scale 1, it is 315 shown or 115 hidden.
    dialog.resize(window.width(), button.bottom - window.top + int((shown ? 215 : 15) * scale));
    if (grid.is_window()) {
        // The button's bottom-left corner is turned into client coordinates, and the grid is
        // placed the same way whether shown or hidden; only the dialog's height differs.
        const platform::point below = dialog.screen_to_client({button.left, button.bottom});
        grid.set_position(0, below.y + int(15 * scale), dialog.client_rect().width(), int(185 * scale),
                          platform::swp_no_zorder);
        grid.layout();
    }
}

void refresh_failure_grid(gui_datagrid& grid)
{
    if (!grid.is_window())
        return;
    grid.sync_row_count();
    grid.redraw_all();
}

void* failure_grid_owner(gui_datagrid* grid)
{
    return grid ? grid->user_data : nullptr;
}

int failure_cell_column(const datagrid_item_info* cell)
{
    // This gives 0 for a null cell or a cell without a column, which failure_cell_text treats as
    // no text.
    return cell && cell->column ? cell->column->key : 0;
}

void set_failure_cell(datagrid_item_info* cell, std::wstring text)
{
    if (!cell)
        return;
    // Emptiness is tested before the move, because a moved-from `text` is left unspecified.
    cell->empty = text.empty() ? 1 : 0;
    cell->text = std::move(text);
}

void enable_dialog_control(platform::window* control, bool enable)
{
    if (control && control->is_window())
        control->enable(enable);
}

void set_dialog_control_text(platform::window* control, const std::wstring& text)
{
    if (control && control->is_window())
        control->set_text(text);
}

void set_dialog_bar_range(platform::window* bar, int low, int high)
{
    if (bar && bar->is_window())
        platform::send_message(bar->handle(), platform::pbm::set_range32, platform::wparam(low),
                               platform::lparam(high));
}

void set_dialog_bar_position(platform::window* bar, int position)
{
    if (bar && bar->is_window())
        platform::send_message(bar->handle(), platform::pbm::set_pos, platform::wparam(position), 0);
}

void apply_progress_dialog_theme(const std::shared_ptr<application>& app, mfc_dialog& dialog, gui_datagrid* grid)
{
    if (!app)
        return;
    gui_theme* theme = app->get_current_theme();
    // The dialog is themed only if it is a gui_dialog and the theme has general_100; the grid is
    // skinned only then, and only if that part has a datagrid skin.
    if (auto* themed = dynamic_cast<gui_dialog*>(&dialog); themed && theme && theme->general_100) {
        themed->set_theme(theme->general_100);
        if (gui_theme_datagrid* skin = theme->general_100->get_datagrid(); skin && grid)
            apply_datagrid_skin(*grid, *skin);
    }
    // The icon is loaded once for the test and again for the send; wparam 1 sets the big icon.
    if (app->load_application_icon() && dialog.handle())
        platform::send_message(dialog.handle(), platform::wm::set_icon, 1, app->load_application_icon());
}

} // namespace vemi
