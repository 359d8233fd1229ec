#include "dicom/tags/dial_dicom_tag.h"

#include "core/application.h"
#include "dicom/tags/dicom_tag_wnd.h"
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

namespace tag_window_dialog {

platform::font bold_font_of(const platform::dialog& d)
{
    platform::font f = d.dialog_font();
    f.weight = 700;
    return f;
}

void set_application_icon(platform::dialog& d, const std::shared_ptr<application>& app)
{
    if (app && app->load_application_icon())
        platform::send_message(d.handle(), platform::wm::set_icon, 1, app->load_application_icon());
}

void subclass_item(platform::dialog& d, platform::window& control, int id)
{
    if (platform::window_handle h = d.item(id))
        control.subclass(h);
}

void place_item(platform::dialog& d, int id, int x, int y, int width, int height, bool keep_size)
{
    platform::window* w = platform::window_from_handle(d.item(id));
    if (!w)
        return;
    std::uint32_t flags = platform::swp_no_zorder;
    if (keep_size)
        flags |= platform::swp_no_size;
    w->set_position(x, y, width, height, flags);
}

void centre_over_owner(platform::window& w)
{
    platform::rect area;
    if (platform::window* owner = platform::window_from_handle(w.parent()))
        area = owner->window_rect();
    else if (std::vector<platform::screens::monitor> m = platform::screens::monitors(); !m.empty())
        area = m.front().work;
    else
        return;
    const platform::rect r = w.window_rect();
    w.move_to(area.left + (area.width() - r.width()) / 2, area.top + (area.height() - r.height()) / 2);
}

void prepare_grid(gui_datagrid& grid, bool header_shown, const platform::font& header_font,
                  const platform::font& body_font, double scale, int (*row_count)(gui_datagrid*),
                  void (*fill_cell)(gui_datagrid*, int, datagrid_item_info*), void* owner)
{
    if (!grid.header || !grid.body)
        return;
    if (!header_shown && grid.header_visible) {
        grid.header_visible = 0;
        grid.layout();
    }
    grid.has_border = 1;
    grid.layout();
    grid.header->send_message(platform::wm::set_font, platform::wparam(&header_font), 1);
    grid.body->send_message(platform::wm::set_font, platform::wparam(&body_font), 1);
    const int h = scaled_pixels(20, scale);
    grid.set_header_height(h);
    grid.set_row_height(h);
    grid.header->redraw_visible_rows();
    if (!grid.virtual_rows) {
        grid.body->send_message(platform::lb::reset_content);
        grid.virtual_rows = 1;
    }
    grid.user_data = owner;
    grid.get_row_count = row_count;
    grid.fill_cell = fill_cell;
}

int selected_row(const gui_datagrid& grid)
{
    return grid.body ? int(grid.body->send_message(platform::lb::get_cur_sel)) : -1;
}

void select_row(gui_datagrid& grid, int row)
{
    if (grid.body)
        grid.body->send_message(platform::lb::set_cur_sel, platform::wparam(row));
}

} // namespace tag_window_dialog

dial_dicom_tag::dial_dicom_tag() : gui_dialog(tag_browser_template) {}

dial_dicom_tag::~dial_dicom_tag() = default;

odicom_tag_wnd* dial_dicom_tag::logic() const
{
    return dynamic_cast<odicom_tag_wnd*>(get_logic_window());
}

std::shared_ptr<application> dial_dicom_tag::app() const
{
    odicom_tag_wnd* w = logic();
    return w ? w->get_application() : nullptr;
}

platform::window* dial_dicom_tag::list(int id) const
{
    return platform::window_from_handle(item(id));
}

void dial_dicom_tag::do_data_exchange()
{
    tag_window_dialog::subclass_item(*this, m_close_button, 2);
    tag_window_dialog::subclass_item(*this, m_tag_grid, tag_window_tag_list_id);
    tag_window_dialog::subclass_item(*this, m_group_grid, tag_window_group_list_id);
}

bool dial_dicom_tag::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    tag_window_dialog::set_application_icon(*this, app());
    m_header_font = tag_window_dialog::bold_font_of(*this);
    const double s = get_logic_window() ? get_logic_window()->get_scale() : 1.0;
    tag_window_dialog::prepare_grid(m_group_grid, false, m_header_font, dialog_font(), s, &get_row_count,
                                    &get_cell_text, this);
    tag_window_dialog::prepare_grid(m_tag_grid, true, m_header_font, dialog_font(), s, &get_row_count,
                                    &get_cell_text, this);
    return true;
}

int dial_dicom_tag::add_column(gui_datagrid& grid, const std::wstring& title, int width, double scale)
{
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = title;
    column->width = static_cast<int>(static_cast<unsigned>(width * scale));
    column->min_width = static_cast<int>(static_cast<unsigned>(20 * scale));
    column->sortable = 0;
    const int key = grid.add_column(column.get());
    if (key)
        column.release(); // the grid owns it now
    return key;
}

void dial_dicom_tag::apply_grid_theme(gui_datagrid& grid, gui_theme* theme)
{
    gui_theme_dialog* part = theme ? theme->general_100 : nullptr;
    gui_theme_datagrid* skin = part ? part->get_datagrid() : nullptr;
    if (!skin)
        return;
    // The skin's entries that grids take, counted from 1: 1 even rows, 2 odd
    // rows, 4 flagged rows, 5 text, 6 selected text, 7 header text, 8 sorted
    // header text, 9 flagged text, 10 sort mark, 12 column lines, 13 insert
    // mark.
    const auto& c = skin->colors;
    grid.even_row_color = c[0];
    grid.odd_row_color = c[1];
    grid.flagged_row_back_color = c[3];
    grid.text_color = c[4];
    grid.selected_text_color = c[5];
    grid.header_text_color = c[6];
    grid.sorted_header_text_color = c[7];
    grid.flagged_row_text_color = c[8];
    grid.sort_mark_color = c[9];
    grid.grid_line_color = c[11];
    grid.insert_mark_color = c[12];
    int w = 0, h = 0;
    if (std::unique_ptr<platform::bitmap> b = skin->build_selection_bitmap(&w, &h))
        grid.set_selection_bitmap(std::move(b), w, h);
    w = h = 0;
    if (std::unique_ptr<platform::bitmap> b = skin->build_header_bitmap(&w, &h))
        grid.set_header_bitmap(std::move(b), w, h);
    w = h = 0;
    if (std::unique_ptr<platform::bitmap> b = skin->build_sorted_header_bitmap(&w, &h))
        grid.set_sorted_header_bitmap(std::move(b), w, h);
}

void dial_dicom_tag::apply_theme()
{
    const std::shared_ptr<application> a = app();
    gui_theme* theme = a ? a->get_current_theme() : nullptr;
    if (!theme)
        return;
    set_theme(theme->general_100);
    if (m_close_button.is_window()) {
        apply_grid_theme(m_group_grid, theme);
        apply_grid_theme(m_tag_grid, theme);
    }
}

void dial_dicom_tag::add_columns()
{
    odicom_tag_wnd* w = logic();
    const double s = w ? w->get_scale() : 1.0;
    const std::shared_ptr<application> a = app();
    auto text = [&](const char* key) { return a ? a->get_localisation_table()[key] : std::wstring(); };
    m_group_column = add_column(m_group_grid, text("DIAL_DICOM_TAG_COL_GROUP"), 50, s);
    m_group_title_column = add_column(m_group_grid, text("DIAL_DICOM_TAG_COL_DESCRIPTION"), 250, s);
    m_tag_column = add_column(m_tag_grid, text("DIAL_DICOM_TAG_COL_GRP_ELT"), 150, s);
    m_name_column = add_column(m_tag_grid, text("DIAL_DICOM_TAG_COL_DESCRIPTION"), 200, s);
    m_value_column = add_column(m_tag_grid, text("DIAL_DICOM_TAG_COL_VALUE"), 400, s);
}

int dial_dicom_tag::get_row_count(gui_datagrid* grid)
{
    auto* d = grid ? static_cast<dial_dicom_tag*>(grid->user_data) : nullptr;
    odicom_tag_wnd* w = d ? d->logic() : nullptr;
    if (!w)
        return 0;
    if (grid == &d->m_group_grid)
        return w->get_group_row_count();
    if (grid == &d->m_tag_grid)
        return w->get_tag_row_count();
    return 0;
}

void dial_dicom_tag::get_cell_text(gui_datagrid* grid, int row, datagrid_item_info* cell)
{
    if (!cell)
        return;
    cell->text.clear();
    auto* d = grid ? static_cast<dial_dicom_tag*>(grid->user_data) : nullptr;
    odicom_tag_wnd* w = d ? d->logic() : nullptr;
    if (!w || !cell->column)
        return;
    const int key = cell->column->key;
    if (grid == &d->m_group_grid)
        cell->text = key == d->m_group_column ? w->get_group_number_text(row) : w->get_group_title_text(row);
    else if (grid == &d->m_tag_grid)
        cell->text = key == d->m_tag_column    ? w->get_tag_text(row)
                     : key == d->m_name_column ? w->get_name_text(row)
                                               : w->get_value_text(row);
}

void dial_dicom_tag::layout()
{
    if (!m_close_button.is_window())
        return;
    const double s = get_logic_window() ? get_logic_window()->get_scale() : 1.0;
    // The outer size is measured once the window shows: before that its
    // frame is not known, and a size read then would shrink the next browser.
    if (is_visible()) {
        const platform::rect outer = window_rect();
        set_remembered_tag_browser_size({outer.width(), outer.height()});
    }
    const platform::rect client = client_rect();
    const platform::rect button = m_close_button.client_rect();
    const tag_browser_layout l = layout_tag_browser(s, client.width(), client.height(), button.width(),
                                                    button.height());
    using tag_window_dialog::place_item;
    place_item(*this, 2, l.close_button.x, l.close_button.y, 0, 0, true);
    place_item(*this, tag_window_group_list_id, l.group_list.x, l.group_list.y, l.group_list.width,
               l.group_list.height, false);
    place_item(*this, tag_window_tag_list_id, l.tag_list.x, l.tag_list.y, l.tag_list.width, l.tag_list.height,
               false);
}

int dial_dicom_tag::get_selected_group_row() const
{
    return tag_window_dialog::selected_row(m_group_grid);
}

void dial_dicom_tag::select_group_row(int row)
{
    tag_window_dialog::select_row(m_group_grid, row);
}

void dial_dicom_tag::refresh_list(int which)
{
    gui_datagrid& grid = which == odicom_tag_wnd::group_list ? m_group_grid : m_tag_grid;
    if (grid.is_window())
        grid.sync_row_count();
}

platform::lresult dial_dicom_tag::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    if (msg.number == wm::size) {
        const platform::lresult r = gui_dialog::on_message(msg);
        layout();
        return r;
    }
    if (msg.number == wm::command && platform::command_id(msg) == tag_window_group_list_id &&
        platform::command_code(msg) == platform::lbn::sel_change) {
        if (odicom_tag_wnd* w = logic())
            w->refresh_list(odicom_tag_wnd::tag_list);
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
