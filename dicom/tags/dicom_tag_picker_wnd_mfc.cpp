/*
 * Binds the picker's logic window to a dial_dicom_tag_picker dialog that show_modal creates on its
 * own stack. Each override finds the running dialog through dialog() and does nothing when there
 * is none, so calls outside show_modal have no effect. on_init runs the logic side first, which
 * opens the model, and then builds the dialog's columns, theme, layout and lists.
 */
#include "dicom/tags/dicom_tag_picker_wnd_mfc.h"

#include "dicom/tags/dial_dicom_tag_picker.h"

namespace vemi {

odicom_tag_picker_wnd_mfc::odicom_tag_picker_wnd_mfc(std::shared_ptr<application> app)
    : odicom_tag_picker_wnd(std::move(app))
{
}

odicom_tag_picker_wnd_mfc::~odicom_tag_picker_wnd_mfc() = default;

dial_dicom_tag_picker* odicom_tag_picker_wnd_mfc::dialog() const
{
    // Null when get_dialog returns nothing or a dialog of another type.
    return dynamic_cast<dial_dicom_tag_picker*>(get_dialog());
}

int odicom_tag_picker_wnd_mfc::show_modal(const std::shared_ptr<wnd>& parent)
{
    // The dialog lives only until run_modal_in returns, which is why dialog() finds nothing
    // afterwards.
    dial_dicom_tag_picker d;
    return run_modal_in(parent, d, nullptr, tag_picker_template);
}

void odicom_tag_picker_wnd_mfc::on_init()
{
    // The base asks for a tag list refresh here while the grid has no columns yet, so no row gets
    // selected; fill_lists below fills the lists once the columns exist.
    odicom_tag_picker_wnd::on_init();
    dial_dicom_tag_picker* d = dialog();
    if (!d)
        return;
    d->add_columns();
    d->apply_theme();
    d->layout();
    d->fill_lists();
}

void odicom_tag_picker_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    if (dial_dicom_tag_picker* d = dialog())
        d->set_item_text(item, text);
}

void odicom_tag_picker_wnd_mfc::refresh_tag_list()
{
    if (dial_dicom_tag_picker* d = dialog())
        d->refresh_tag_list();
}

} // namespace vemi
