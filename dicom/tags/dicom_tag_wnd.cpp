/*
 * The logic side of the tag browser. It forwards every row query to the browser model, together
 * with the group row that the dialog side reports as selected. After on_init, and after any open
 * or close of a tag row that changes something, it asks the dialog side to refresh a list. The
 * window size is shared between successive browsers through one file-local value that is read and
 * written only on the GUI thread.
 */
#include "dicom/tags/dicom_tag_wnd.h"

#include "core/text/localisation_table.h"
#include "dicom/tags/dicom_tag_wnd_mfc.h"

namespace vemi {
namespace {

// Starts at 0 x 0, which the dialog side reads as "no earlier browser".
tag_browser_window_size remembered_size; // GUI thread only

} // namespace

tag_browser_window_size get_remembered_tag_browser_size()
{
    return remembered_size;
}

void set_remembered_tag_browser_size(tag_browser_window_size size)
{
    remembered_size = size;
}

odicom_tag_wnd::odicom_tag_wnd(std::shared_ptr<application> app, std::shared_ptr<dicom_file> file)
    : wnd(app), m_browser(app, std::move(file))
{
}

odicom_tag_wnd::~odicom_tag_wnd() = default;

int odicom_tag_wnd::show_modal(const std::shared_ptr<wnd>&)
{
    // There is no dialog at this level, so nothing runs.
    return -1;
}

void odicom_tag_wnd::on_init()
{
    set_text(localised("DIAL_DICOM_TAG_TITLE"));
    m_browser.open();
    // The group list is refreshed first because the tag list's rows depend on which group row is
    // selected.
    refresh_list(group_list);
    refresh_list(tag_list);
}

std::wstring odicom_tag_wnd::localised(std::string_view key) const
{
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

int odicom_tag_wnd::get_tag_row_count() const
{
    // Each tag list query re-reads the group list's current selection, so the answers always
    // follow the dialog's selection.
    return m_browser.get_tag_row_count(get_selected_group_row());
}

const dicom_tag_row* odicom_tag_wnd::get_row(int index) const
{
    return m_browser.get_row(get_selected_group_row(), index);
}

std::wstring odicom_tag_wnd::get_tag_text(int row) const
{
    return m_browser.get_tag_text(get_selected_group_row(), row);
}

std::wstring odicom_tag_wnd::get_name_text(int row) const
{
    return m_browser.get_name_text(get_selected_group_row(), row);
}

std::wstring odicom_tag_wnd::get_value_text(int row) const
{
    return m_browser.get_value_text(get_selected_group_row(), row);
}

bool odicom_tag_wnd::open_tag_row(int row)
{
    if (!m_browser.open_row(get_selected_group_row(), row))
        return false;
    // The list is redrawn only when the model reports a change; a row that cannot be opened leaves
    // the list as it is.
    refresh_list(tag_list);
    return true;
}

bool odicom_tag_wnd::close_tag_row(int row)
{
    if (!m_browser.close_row(get_selected_group_row(), row))
        return false;
    refresh_list(tag_list);
    return true;
}

bool odicom_tag_wnd::toggle_tag_row(int row)
{
    // Tries to open first and closes only when opening changed nothing. An already opened sequence
    // row therefore closes, and a row that is neither opened nor closed gives false.
    return open_tag_row(row) || close_tag_row(row);
}

std::shared_ptr<odicom_tag_wnd> create_dicom_tag_wnd(std::shared_ptr<application> app,
                                                     std::shared_ptr<dicom_file> file)
{
    return std::make_shared<odicom_tag_wnd_mfc>(std::move(app), std::move(file));
}

} // namespace vemi
