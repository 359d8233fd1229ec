/*
 * Tag browser dialog: it wires the group and tag grids to an odicom_tag_wnd logic window. That
 * window supplies row counts and cell texts and opens or closes sequence rows. Keyboard, Enter and
 * double-click input on the tag grid is turned into open, close or toggle calls on the logic
 * window, and the same row is then reselected. Layout recomputes the control rectangles from the
 * client size and remembers the outer size once the window is visible.
 */
#include "dicom/tags/dial_dicom_tag.h"

#include "dicom/tags/dicom_tag_wnd.h"
#include "dicom/tags/tag_window_layout.h"
#include "platform/control_messages.h"
#include "platform/input.h"

namespace vemi {

dial_dicom_tag::dial_dicom_tag() : dial_tag_lists(tag_browser_template) {}

dial_dicom_tag::~dial_dicom_tag() = default;

odicom_tag_wnd* dial_dicom_tag::logic() const
{
    // Null whenever the logic window is missing or is not an odicom_tag_wnd; every caller here
    // then falls back to nothing or to zero rows.
    return dynamic_cast<odicom_tag_wnd*>(get_logic_window());
}

bool dial_dicom_tag::on_init_dialog()
{
    const bool result = dial_tag_lists::on_init_dialog();
    // Installed after the base initialisation has run, replacing any key handler already set on
    // the tag grid.
    m_tag_grid.key_pressed = &on_tag_key;
    return result;
}

int dial_dicom_tag::on_tag_key(gui_datagrid* grid, int virtual_key)
{
    // The grid's user_data holds the dialog as a dial_tag_lists pointer; it is cast down to this
    // class to reach its logic window.
    auto* d = grid ? static_cast<dial_dicom_tag*>(static_cast<dial_tag_lists*>(grid->user_data)) : nullptr;
    odicom_tag_wnd* w = d ? d->logic() : nullptr;
    if (!w)
        return 0;
    namespace vk = platform::input::vk;
    const int row = d->get_selected_tag_row();
    if (virtual_key == vk::right)
        w->open_tag_row(row);
    else if (virtual_key == vk::left)
        w->close_tag_row(row);
    else
        return 0;
    // Opening or closing changes the rows below, so the same row index is selected again to keep
    // the cursor on it.
    d->select_tag_row(row);
    return 1;
}

void dial_dicom_tag::on_ok()
{
    odicom_tag_wnd* w = logic();
    const platform::window_handle focus = platform::get_focus();
    // Enter acts only when the focus is on the tag grid or one of its children, for example not on
    // the Close button.
    const bool in_tags = m_tag_grid.is_window() && (focus == m_tag_grid.handle() || platform::is_child(m_tag_grid.handle(), focus));
    // The base on_ok is never called, so Enter does not end the dialog.
    if (!w || !in_tags)
        return;
    const int row = get_selected_tag_row();
    // The row is reselected only when the logic window reports that it opened the row.
    if (w->open_tag_row(row))
        select_tag_row(row);
}

void dial_dicom_tag::do_data_exchange()
{
    // Control 2 is the Close button, so Close maps to the dialog's cancel id.
    subclass_dialog_item(*this, m_close_button, 2);
    subclass_dialog_item(*this, m_tag_grid, tag_window_tag_list_id);
    subclass_dialog_item(*this, m_group_grid, tag_window_group_list_id);
}

void dial_dicom_tag::add_columns()
{
    // Column widths of 200 and 400 are multiplied by this scale, giving 400 and 800 at a scale of
    // 2.
    const double s = scale();
    add_common_columns();
    m_name_column = add_column(m_tag_grid, localised("DIAL_DICOM_TAG_COL_DESCRIPTION"), 200, s);
    m_value_column = add_column(m_tag_grid, localised("DIAL_DICOM_TAG_COL_VALUE"), 400, s);
}

int dial_dicom_tag::group_row_count() const
{
    odicom_tag_wnd* w = logic();
    return w ? w->get_group_row_count() : 0;
}

int dial_dicom_tag::tag_row_count() const
{
    odicom_tag_wnd* w = logic();
    return w ? w->get_tag_row_count() : 0;
}

std::wstring dial_dicom_tag::group_text(int row, bool number) const
{
    odicom_tag_wnd* w = logic();
    if (!w)
        return {};
    return number ? w->get_group_number_text(row) : w->get_group_title_text(row);
}

std::wstring dial_dicom_tag::tag_text(int row, int column_key) const
{
    odicom_tag_wnd* w = logic();
    if (!w)
        return {};
    return column_key == m_tag_column    ? w->get_tag_text(row)
           : column_key == m_name_column ? w->get_name_text(row)
                                         : w->get_value_text(row);
}

void dial_dicom_tag::layout()
{
    // Layout can be requested before the controls exist; it is skipped until then.
    if (!m_close_button.is_window())
        return;
    // The outer size is measured once the window shows: before that its
    // frame is not known, and a size read then would shrink the next browser.
    if (is_visible()) {
        const platform::rect outer = window_rect();
        set_remembered_tag_browser_size({outer.width(), outer.height()});
    }
    const platform::rect client = client_rect();
    const platform::rect button = m_close_button.client_rect();
    // All positions come from layout_tag_browser, so changing the arrangement means changing that
    // function, not this one.
    const tag_browser_layout l = layout_tag_browser(scale(), client.width(), client.height(), button.width(),
                                                    button.height());
    place_item(2, l.close_button.x, l.close_button.y, 0, 0, true);
    place_item(tag_window_group_list_id, l.group_list.x, l.group_list.y, l.group_list.width, l.group_list.height,
               false);
    place_item(tag_window_tag_list_id, l.tag_list.x, l.tag_list.y, l.tag_list.width, l.tag_list.height, false);
}

void dial_dicom_tag::refresh_list(int which)
{
    // Any value other than group_list selects the tag grid.
    gui_datagrid& grid = which == odicom_tag_wnd::group_list ? m_group_grid : m_tag_grid;
    if (grid.is_window()) {
        // The row count is synced first, then every row is redrawn, because rows keep their
        // indices while their contents shift.
        grid.sync_row_count();
        // An opened or closed row changes the texts of the rows below it.
        grid.redraw_all();
    }
}

platform::lresult dial_dicom_tag::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_id(msg) == tag_window_group_list_id &&
        platform::command_code(msg) == platform::lbn::sel_change) {
        // A selection change in the group list only asks the logic window to refresh the tag list;
        // the dialog keeps no row data of its own.
        if (odicom_tag_wnd* w = logic())
            w->refresh_list(odicom_tag_wnd::tag_list);
        return 0;
    }
    if (msg.number == platform::wm::command && platform::command_id(msg) == tag_window_tag_list_id &&
        platform::command_code(msg) == platform::lbn::double_click) {
        const int row = get_selected_tag_row();
        // The row is reselected only when toggle_tag_row reports a change.
        if (odicom_tag_wnd* w = logic(); w && w->toggle_tag_row(row))
            select_tag_row(row);
        return 0;
    }
    return dial_tag_lists::on_message(msg);
}

} // namespace vemi
