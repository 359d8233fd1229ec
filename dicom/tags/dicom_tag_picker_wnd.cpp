/*
 * The logic side of the tag picker, kept apart from any dialog. on_init sets the caption, opens
 * the picker model and has the dialog side redraw the tag list; select_group and choose_tag pass
 * the group list's and tag list's rows to the model. pick_dicom_tag ties it together: it creates a
 * window through create_dicom_tag_picker_wnd, runs it once and copies the choice out. This base
 * show_modal runs nothing and answers -1.
 */
#include "dicom/tags/dicom_tag_picker_wnd.h"

#include "core/text/localisation_table.h"
#include "dicom/tags/dicom_tag_picker_wnd_mfc.h"

namespace vemi {

odicom_tag_picker_wnd::odicom_tag_picker_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

odicom_tag_picker_wnd::~odicom_tag_picker_wnd() = default;

int odicom_tag_picker_wnd::show_modal(const std::shared_ptr<wnd>&)
{
    return -1;
}

void odicom_tag_picker_wnd::on_init()
{
    set_text(localised("DIAL_DICOM_TAG_PICK_TITLE"));
    m_picker.open();
    // The model has just selected group row 0, so the tag list must be brought up to date to show
    // that group's tags.
    refresh_tag_list();
}

void odicom_tag_picker_wnd::select_group(int row)
{
    m_picker.select_group(row);
    refresh_tag_list();
}

void odicom_tag_picker_wnd::choose_tag(int row)
{
    // Only a row that the model accepts ends the dialog; for any other row the dialog stays open.
    if (m_picker.choose_tag(row))
        end_modal(1);
}

std::wstring odicom_tag_picker_wnd::localised(std::string_view key) const
{
    // Without a localisation table every caption is empty.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

std::shared_ptr<odicom_tag_picker_wnd> create_dicom_tag_picker_wnd(std::shared_ptr<application> app)
{
    return std::make_shared<odicom_tag_picker_wnd_mfc>(std::move(app));
}

int pick_dicom_tag(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                   std::uint32_t& tag, std::wstring& name)
{
    std::shared_ptr<odicom_tag_picker_wnd> picker = create_dicom_tag_picker_wnd(app);
    if (!picker)
        return 0;
    // The modal result is ignored: the model's has_choice alone decides whether a tag was picked.
    picker->show_modal(parent);
    if (!picker->has_choice())
        return 0;
    tag = picker->chosen_tag();
    name = picker->chosen_name();
    // has_choice is known to be non-zero here, so this answers 1.
    return picker->has_choice();
}

} // namespace vemi
