/*
 * Binds the browser's logic window to a dial_dicom_tag dialog that lives on show_modal's stack.
 * on_init localises the Close button, builds the columns and theme, then posts itself
 * apply_remembered_size. The post is handled in on_post, where the size left by the last browser
 * is applied and the layout redone. The remaining overrides forward to the running dialog and fall
 * back to doing nothing, or to -1, when there is none.
 */
#include "dicom/tags/dicom_tag_wnd_mfc.h"

#include "dicom/tags/dial_dicom_tag.h"
#include "platform/window.h"

namespace vemi {

odicom_tag_wnd_mfc::odicom_tag_wnd_mfc(std::shared_ptr<application> app, std::shared_ptr<dicom_file> file)
    : odicom_tag_wnd(std::move(app), std::move(file))
{
}

odicom_tag_wnd_mfc::~odicom_tag_wnd_mfc() = default;

dial_dicom_tag* odicom_tag_wnd_mfc::dialog() const
{
    // Null when get_dialog returns nothing or a dialog of another type.
    return dynamic_cast<dial_dicom_tag*>(get_dialog());
}

int odicom_tag_wnd_mfc::show_modal(const std::shared_ptr<wnd>& parent)
{
    dial_dicom_tag d;
    return run_modal_in(parent, d, nullptr, tag_browser_template);
}

void odicom_tag_wnd_mfc::on_init()
{
    odicom_tag_wnd::on_init();
    dial_dicom_tag* d = dialog();
    if (!d)
        return;
    // The template's button says "Close" in English only.
    if (const std::wstring close = localised("GEN_CLOSE"); !close.empty() && d->close_button().is_window())
        d->close_button().set_text(close);
    d->add_columns();
    d->apply_theme();
    // The size left by the last browser is applied once the window shows,
    // when its frame is known (see on_post).
    post(apply_remembered_size, 0);
    d->layout();
    // The group list is filled and its row 0 selected before the tag list is refreshed, because
    // the tag rows follow that selection.
    d->refresh_list(group_list);
    d->select_group_row(0);
    d->refresh_list(tag_list);
}

void odicom_tag_wnd_mfc::on_post(std::uintptr_t wparam, std::intptr_t)
{
    dial_dicom_tag* d = dialog();
    // Only this window's own post is handled, and only while its dialog runs.
    if (wparam != apply_remembered_size || !d)
        return;
    const tag_browser_window_size remembered = get_remembered_tag_browser_size();
    // A zero width or height means no browser has been laid out yet, so the template size stays as
    // it is.
    if (remembered.width && remembered.height) {
        // The move and Z-order flags make the call change only the size; centring then sets the
        // position.
        d->set_position(0, 0, remembered.width, remembered.height,
                        platform::swp_no_move | platform::swp_no_zorder);
        centre_over_owner(*d);
    }
    // Runs even without a remembered size, so the controls always match the frame that finally
    // shows.
    d->layout();
}

void odicom_tag_wnd_mfc::refresh_list(int which)
{
    if (dial_dicom_tag* d = dialog())
        d->refresh_list(which);
}

int odicom_tag_wnd_mfc::get_selected_group_row() const
{
    dial_dicom_tag* d = dialog();
    // With no dialog there is no selection, so -1 is answered, as for an empty selection.
    return d ? d->get_selected_group_row() : -1;
}

} // namespace vemi
