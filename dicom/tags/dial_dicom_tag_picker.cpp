/*
 * Tag picker dialog: it shows a fixed set of dictionary groups and the tags of the selected group
 * from an odicom_tag_picker_wnd logic window. Its OK, Cancel and column titles can be relabelled
 * by item number. A group selection change is passed to the logic window, which then calls
 * refresh_tag_list. OK passes the selected tag row to choose_tag.
 */
#include "dicom/tags/dial_dicom_tag_picker.h"

#include "dicom/tags/dicom_tag_picker.h"
#include "dicom/tags/dicom_tag_picker_wnd.h"
#include "dicom/tags/tag_window_layout.h"
#include "platform/control_messages.h"

namespace vemi {

dial_dicom_tag_picker::dial_dicom_tag_picker()
    : dial_tag_lists(tag_picker_template)
{
}

dial_dicom_tag_picker::~dial_dicom_tag_picker() = default;

odicom_tag_picker_wnd* dial_dicom_tag_picker::logic() const
{
    return dynamic_cast<odicom_tag_picker_wnd*>(get_logic_window());
}

void dial_dicom_tag_picker::do_data_exchange()
{
    // Ids 1 and 2 are the standard OK and Cancel items.
    subclass_dialog_item(*this, m_ok_button, 1);
    subclass_dialog_item(*this, m_cancel_button, 2);
    subclass_dialog_item(*this, m_tag_grid, tag_window_tag_list_id);
    subclass_dialog_item(*this, m_group_grid, tag_window_group_list_id);
}

void dial_dicom_tag_picker::add_columns()
{
    add_common_columns();
    // The description column is 400 units wide, multiplied by the scale.
    const double s = scale();
    m_name_column = add_column(m_tag_grid, localised("DIAL_DICOM_TAG_COL_DESCRIPTION"), 400, s);
}

int dial_dicom_tag_picker::group_row_count() const
{
    // The group count is a fixed constant of dicom_tag_picker; it is not asked of the logic
    // window, whose presence only decides between that constant and zero.
    return logic() ? dicom_tag_picker::group_row_count : 0;
}

int dial_dicom_tag_picker::tag_row_count() const
{
    odicom_tag_picker_wnd* w = logic();
    return w ? w->get_tag_row_count() : 0;
}

std::wstring dial_dicom_tag_picker::group_text(int row, bool number) const
{
    odicom_tag_picker_wnd* w = logic();
    if (!w)
        return {};
    return number ? w->get_group_number_text(row) : w->get_group_title_text(row);
}

std::wstring dial_dicom_tag_picker::tag_text(int row, int column_key) const
{
    odicom_tag_picker_wnd* w = logic();
    if (!w)
        return {};
    // Only two columns exist, so any key other than the tag column gives the name text.
    return column_key == m_tag_column ? w->get_tag_text(row) : w->get_name_text(row);
}

void dial_dicom_tag_picker::layout()
{
    if (!m_ok_button.is_window())
        return;
    const platform::rect client = client_rect();
    const platform::rect button = m_ok_button.client_rect();
    const tag_picker_layout l = layout_tag_picker(scale(), client.width(), client.height(), button.width(),
                                                  button.height());
    // Cancel is placed before OK, each at its computed origin.
    place_item(2, l.cancel_button.x, l.cancel_button.y, 0, 0, true);
    place_item(1, l.ok_button.x, l.ok_button.y, 0, 0, true);
    place_item(tag_window_group_list_id, l.group_list.x, l.group_list.y, l.group_list.width, l.group_list.height,
               false);
    place_item(tag_window_tag_list_id, l.tag_list.x, l.tag_list.y, l.tag_list.width, l.tag_list.height, false);
}

void dial_dicom_tag_picker::fill_lists()
{
    if (m_group_grid.is_window())
        m_group_grid.sync_row_count();
    // Group row 0 is selected between the two syncs, so the tag grid is synced after the first
    // group is chosen.
    select_group_row(0);
    if (m_tag_grid.is_window())
        m_tag_grid.sync_row_count();
}

void dial_dicom_tag_picker::refresh_tag_list()
{
    if (!m_tag_grid.is_window())
        return;
    m_tag_grid.sync_row_count();
    // After each refresh the selection returns to the first tag row.
    select_tag_row(0);
}

void dial_dicom_tag_picker::set_item_text(int item, const std::wstring& text)
{
    // Item numbers map as follows: 2 is OK, 3 is Cancel, and 4 and 5 are the titles of grid
    // columns 0 and 1. For example, item 5 retitles column 1. Any other item number is ignored.
    if (item == 2) {
        m_ok_button.set_text(text);
    } else if (item == 3) {
        m_cancel_button.set_text(text);
    } else if (item == 4 || item == 5) {
        // A missing column is skipped without redrawing.
        if (gui_datagrid_col_info* c = m_tag_grid.get_column(item - 4)) {
            c->title = text;
            m_tag_grid.redraw_all();
        }
    }
}

void dial_dicom_tag_picker::on_ok()
{
    // The base on_ok is not called: whether the dialog closes is left to choose_tag.
    if (odicom_tag_picker_wnd* w = logic())
        w->choose_tag(get_selected_tag_row());
}

platform::lresult dial_dicom_tag_picker::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_id(msg) == tag_window_group_list_id &&
        platform::command_code(msg) == platform::lbn::sel_change) {
        // The selected group row is forwarded to select_group.
        if (odicom_tag_picker_wnd* w = logic())
            w->select_group(get_selected_group_row());
        return 0;
    }
    return dial_tag_lists::on_message(msg);
}

} // namespace vemi
