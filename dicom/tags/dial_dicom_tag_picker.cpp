#include "dicom/tags/dial_dicom_tag_picker.h"

#include "core/application.h"
#include "dicom/tags/dial_dicom_tag.h"
#include "dicom/tags/dicom_tag_picker.h"
#include "dicom/tags/dicom_tag_picker_wnd.h"
#include "dicom/tags/tag_window_layout.h"
#include "gui/gui_theme.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/control_messages.h"

namespace vemi {

dial_dicom_tag_picker::dial_dicom_tag_picker() : gui_dialog(tag_picker_template) {}

dial_dicom_tag_picker::~dial_dicom_tag_picker() = default;

odicom_tag_picker_wnd* dial_dicom_tag_picker::logic() const
{
    return dynamic_cast<odicom_tag_picker_wnd*>(get_logic_window());
}

std::shared_ptr<application> dial_dicom_tag_picker::app() const
{
    odicom_tag_picker_wnd* w = logic();
    return w ? w->get_application() : nullptr;
}

void dial_dicom_tag_picker::do_data_exchange()
{
    tag_window_dialog::subclass_item(*this, m_ok_button, 1);
    tag_window_dialog::subclass_item(*this, m_cancel_button, 2);
    tag_window_dialog::subclass_item(*this, m_tag_grid, tag_window_tag_list_id);
    tag_window_dialog::subclass_item(*this, m_group_grid, tag_window_group_list_id);
}

bool dial_dicom_tag_picker::on_init_dialog()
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

void dial_dicom_tag_picker::apply_theme()
{
    const std::shared_ptr<application> a = app();
    gui_theme* theme = a ? a->get_current_theme() : nullptr;
    if (!theme)
        return;
    set_theme(theme->general_100);
    if (m_ok_button.is_window()) {
        dial_dicom_tag::apply_grid_theme(m_group_grid, theme);
        dial_dicom_tag::apply_grid_theme(m_tag_grid, theme);
    }
}

void dial_dicom_tag_picker::add_columns()
{
    const double s = get_logic_window() ? get_logic_window()->get_scale() : 1.0;
    const std::shared_ptr<application> a = app();
    auto text = [&](const char* key) { return a ? a->get_localisation_table()[key] : std::wstring(); };
    m_group_column = dial_dicom_tag::add_column(m_group_grid, text("DIAL_DICOM_TAG_COL_GROUP"), 50, s);
    m_group_title_column = dial_dicom_tag::add_column(m_group_grid, text("DIAL_DICOM_TAG_COL_DESCRIPTION"), 250, s);
    m_tag_column = dial_dicom_tag::add_column(m_tag_grid, text("DIAL_DICOM_TAG_COL_GRP_ELT"), 150, s);
    m_name_column = dial_dicom_tag::add_column(m_tag_grid, text("DIAL_DICOM_TAG_COL_DESCRIPTION"), 400, s);
}

int dial_dicom_tag_picker::get_row_count(gui_datagrid* grid)
{
    auto* d = grid ? static_cast<dial_dicom_tag_picker*>(grid->user_data) : nullptr;
    odicom_tag_picker_wnd* w = d ? d->logic() : nullptr;
    if (!w)
        return 0;
    if (grid == &d->m_group_grid)
        return dicom_tag_picker::group_row_count;
    if (grid == &d->m_tag_grid)
        return w->get_tag_row_count();
    return 0;
}

void dial_dicom_tag_picker::get_cell_text(gui_datagrid* grid, int row, datagrid_item_info* cell)
{
    if (!cell)
        return;
    cell->text.clear();
    auto* d = grid ? static_cast<dial_dicom_tag_picker*>(grid->user_data) : nullptr;
    odicom_tag_picker_wnd* w = d ? d->logic() : nullptr;
    if (!w || !cell->column)
        return;
    const int key = cell->column->key;
    if (grid == &d->m_group_grid)
        cell->text = key == d->m_group_column ? w->get_group_number_text(row) : w->get_group_title_text(row);
    else if (grid == &d->m_tag_grid)
        cell->text = key == d->m_tag_column ? w->get_tag_text(row) : w->get_name_text(row);
}

void dial_dicom_tag_picker::layout()
{
    if (!m_ok_button.is_window())
        return;
    const double s = get_logic_window() ? get_logic_window()->get_scale() : 1.0;
    const platform::rect client = client_rect();
    const platform::rect button = m_ok_button.client_rect();
    const tag_picker_layout l = layout_tag_picker(s, client.width(), client.height(), button.width(),
                                                  button.height());
    using tag_window_dialog::place_item;
    place_item(*this, 2, l.cancel_button.x, l.cancel_button.y, 0, 0, true);
    place_item(*this, 1, l.ok_button.x, l.ok_button.y, 0, 0, true);
    place_item(*this, tag_window_group_list_id, l.group_list.x, l.group_list.y, l.group_list.width,
               l.group_list.height, false);
    place_item(*this, tag_window_tag_list_id, l.tag_list.x, l.tag_list.y, l.tag_list.width, l.tag_list.height,
               false);
}

void dial_dicom_tag_picker::fill_lists()
{
    if (m_group_grid.is_window())
        m_group_grid.sync_row_count();
    tag_window_dialog::select_row(m_group_grid, 0);
    if (m_tag_grid.is_window())
        m_tag_grid.sync_row_count();
}

void dial_dicom_tag_picker::refresh_tag_list()
{
    if (!m_tag_grid.is_window())
        return;
    m_tag_grid.sync_row_count();
    tag_window_dialog::select_row(m_tag_grid, 0);
}

void dial_dicom_tag_picker::set_item_text(int item, const std::wstring& text)
{
    if (item == 2) {
        m_ok_button.set_text(text);
    } else if (item == 3) {
        m_cancel_button.set_text(text);
    } else if (item == 4 || item == 5) {
        if (gui_datagrid_col_info* c = m_tag_grid.get_column(item - 4)) {
            c->title = text;
            m_tag_grid.redraw_all();
        }
    }
}

int dial_dicom_tag_picker::get_selected_group_row() const
{
    return tag_window_dialog::selected_row(m_group_grid);
}

int dial_dicom_tag_picker::get_selected_tag_row() const
{
    return tag_window_dialog::selected_row(m_tag_grid);
}

void dial_dicom_tag_picker::on_ok()
{
    if (odicom_tag_picker_wnd* w = logic())
        w->choose_tag(get_selected_tag_row());
}

platform::lresult dial_dicom_tag_picker::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    if (msg.number == wm::size) {
        const platform::lresult r = gui_dialog::on_message(msg);
        layout();
        return r;
    }
    if (msg.number == wm::command) {
        const int id = platform::command_id(msg), code = platform::command_code(msg);
        if (id == tag_window_group_list_id && code == platform::lbn::sel_change) {
            if (odicom_tag_picker_wnd* w = logic())
                w->select_group(get_selected_group_row());
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
