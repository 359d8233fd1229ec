/*
 * Implements the shared base of the tag browser's and tag picker's dialogs. on_init_dialog readies
 * both grids to serve rows on demand: it stores the dialog in each grid's user data and points the
 * grids' row-count and cell-text callbacks at static functions. Those functions route back to the
 * subclass's group_row_count, tag_row_count, group_text and tag_text. The column keys that
 * add_common_columns stores let cell_text tell the group number column from the title column. Size
 * messages rerun the subclass's layout once its anchor button exists, and the grid skins in
 * apply_theme wait on that same button.
 */
#include "dicom/tags/dial_tag_lists.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "dicom/tags/tag_window_layout.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/screens.h"

namespace vemi {

namespace {

int selected_row(const gui_datagrid& grid)
{
    // The list box's current selection, which is -1 when nothing is selected; a grid without a
    // body window also answers -1.
    return grid.body ? int(grid.body->send_message(platform::lb::get_cur_sel)) : -1;
}

void select_row(gui_datagrid& grid, int row)
{
    if (grid.body)
        grid.body->send_message(platform::lb::set_cur_sel, platform::wparam(row));
}

} // namespace

void subclass_dialog_item(platform::dialog& d, platform::window& control, int id)
{
    // An id with no control leaves `control` unbound instead of subclassing a null handle.
    if (platform::window_handle h = d.item(id))
        control.subclass(h);
}

void centre_over_owner(platform::window& w)
{
    platform::rect area;
    // Example: an owner at (0,0) sized 1000 by 800 and a window 400 by 300 give a position of
    // (300,250); with neither an owner nor any monitor, the window stays where it is.
    if (platform::window* owner = platform::window_from_handle(w.parent()))
        area = owner->window_rect();
    else if (std::vector<platform::screens::monitor> m = platform::screens::monitors(); !m.empty())
        area = m.front().work;
    else
        return;
    const platform::rect r = w.window_rect();
    w.move_to(area.left + (area.width() - r.width()) / 2, area.top + (area.height() - r.height()) / 2);
}

dial_tag_lists::dial_tag_lists(int template_id) : gui_dialog(template_id) {}

int dial_tag_lists::row_count(gui_datagrid* grid)
{
    // The user data is set to the dialog only in prepare_grid, so a grid not yet prepared counts 0
    // rows; the pointer comparisons below pick which of the subclass's counts answers.
    auto* d = grid ? static_cast<dial_tag_lists*>(grid->user_data) : nullptr;
    if (!d)
        return 0;
    if (grid == &d->m_group_grid)
        return d->group_row_count();
    if (grid == &d->m_tag_grid)
        return d->tag_row_count();
    return 0;
}

void dial_tag_lists::cell_text(gui_datagrid* grid, int row, datagrid_item_info* cell)
{
    if (!cell)
        return;
    // Cleared first, so a cell that cannot be routed (no dialog, no column, an unknown grid) shows
    // empty text rather than whatever the structure held.
    cell->text.clear();
    auto* d = grid ? static_cast<dial_tag_lists*>(grid->user_data) : nullptr;
    if (!d || !cell->column)
        return;
    const int key = cell->column->key;
    if (grid == &d->m_group_grid)
        cell->text = d->group_text(row, key == d->m_group_column);
    else if (grid == &d->m_tag_grid)
        cell->text = d->tag_text(row, key);
}

dial_tag_lists::~dial_tag_lists() = default;

std::shared_ptr<application> dial_tag_lists::app() const
{
    wnd* w = get_logic_window();
    return w ? w->get_application() : nullptr;
}

double dial_tag_lists::scale() const
{
    wnd* w = get_logic_window();
    return w ? w->get_scale() : 1.0;
}

std::wstring dial_tag_lists::localised(std::string_view key) const
{
    const std::shared_ptr<application> a = app();
    return a ? a->get_localisation_table()[key] : std::wstring();
}

bool dial_tag_lists::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    const std::shared_ptr<application> a = app();
    if (a && a->load_application_icon())
        platform::send_message(handle(), platform::wm::set_icon, 1, a->load_application_icon());
    // A copy of the dialog font at weight 700, kept as a member because the header windows are
    // handed its address.
    m_header_font = dialog_font();
    m_header_font.weight = 700;
    prepare_grid(m_group_grid, false);
    prepare_grid(m_tag_grid, true);
    return true;
}

void dial_tag_lists::prepare_grid(gui_datagrid& grid, bool header_shown)
{
    if (!grid.header || !grid.body)
        return;
    // Only the group list drops its header row; the tag list keeps whatever header visibility it
    // already has.
    if (!header_shown && grid.header_visible) {
        grid.header_visible = 0;
        grid.layout();
    }
    grid.has_border = 1;
    grid.layout();
    grid.header->send_message(platform::wm::set_font, platform::wparam(&m_header_font), 1);
    const platform::font body_font = dialog_font();
    grid.body->send_message(platform::wm::set_font, platform::wparam(&body_font), 1);
    // Header and rows share one height: 20 pixels scaled by the logic window's scale, which is 1.0
    // without a logic window.
    const int h = scaled_pixels(20, scale());
    grid.set_header_height(h);
    grid.set_row_height(h);
    grid.header->redraw_visible_rows();
    // Once virtual_rows is set, a second call skips the reset and leaves the body alone.
    if (!grid.virtual_rows) { // switching to served rows empties the body
        grid.body->send_message(platform::lb::reset_content);
        grid.virtual_rows = 1;
    }
    // The callbacks depend on this back pointer; until it is set, row_count and cell_text answer 0
    // and empty text.
    grid.user_data = this;
    grid.get_row_count = &row_count;
    grid.fill_cell = &cell_text;
}

int dial_tag_lists::add_column(gui_datagrid& grid, const std::wstring& title, int width, double scale)
{
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = title;
    // Truncated through unsigned: a width of 50 at scale 1.25 gives 62 pixels, and the minimum
    // width at that scale is 25.
    column->width = static_cast<int>(static_cast<unsigned>(width * scale));
    column->min_width = static_cast<int>(static_cast<unsigned>(20 * scale));
    column->sortable = 0;
    const int key = grid.add_column(column.get());
    // A key of 0 means the grid did not take the column, so the unique_ptr frees it on return.
    if (key)
        column.release(); // the grid owns it now
    return key;
}

void dial_tag_lists::apply_grid_theme(gui_datagrid& grid, gui_theme* theme)
{
    // Any link may be null; a missing theme, dialog part or skin leaves the grid's look unchanged.
    gui_theme_dialog* part = theme ? theme->general_100 : nullptr;
    gui_theme_datagrid* skin = part ? part->get_datagrid() : nullptr;
    if (skin)
        apply_datagrid_skin(grid, *skin);
}

void dial_tag_lists::apply_theme()
{
    const std::shared_ptr<application> a = app();
    gui_theme* theme = a ? a->get_current_theme() : nullptr;
    if (!theme)
        return;
    // The dialog's own theme applies at once, even before the controls exist; the grid skins need
    // the anchor button's window.
    set_theme(theme->general_100);
    if (anchor_button().is_window()) {
        apply_grid_theme(m_group_grid, theme);
        apply_grid_theme(m_tag_grid, theme);
    }
}

int dial_tag_lists::get_selected_group_row() const
{
    return selected_row(m_group_grid);
}

void dial_tag_lists::select_group_row(int row)
{
    select_row(m_group_grid, row);
}

int dial_tag_lists::get_selected_tag_row() const
{
    return selected_row(m_tag_grid);
}

void dial_tag_lists::select_tag_row(int row)
{
    select_row(m_tag_grid, row);
}

void dial_tag_lists::add_common_columns()
{
    const double s = scale();
    // The returned keys are kept; cell_text compares against m_group_column to choose between a
    // group's number and its title.
    m_group_column = add_column(m_group_grid, localised("DIAL_DICOM_TAG_COL_GROUP"), 50, s);
    m_group_title_column = add_column(m_group_grid, localised("DIAL_DICOM_TAG_COL_DESCRIPTION"), 250, s);
    m_tag_column = add_column(m_tag_grid, localised("DIAL_DICOM_TAG_COL_GRP_ELT"), 150, s);
}

void dial_tag_lists::place_item(int id, int x, int y, int width, int height, bool keep_size)
{
    platform::window* w = platform::window_from_handle(item(id));
    if (!w)
        return;
    std::uint32_t flags = platform::swp_no_zorder;
    if (keep_size)
        flags |= platform::swp_no_size;
    // With swp_no_size set, the width and height passed are ignored and only the position changes.
    w->set_position(x, y, width, height, flags);
}

platform::lresult dial_tag_lists::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::size) {
        // The base class handles the size message first; layout then runs only once the anchor
        // button's window exists, as layout requires.
        const platform::lresult r = gui_dialog::on_message(msg);
        if (anchor_button().is_window())
            layout();
        return r;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
