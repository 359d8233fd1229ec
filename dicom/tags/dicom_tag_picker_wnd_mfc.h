#pragma once

// The dialog side of the tag picker: runs dial_dicom_tag_picker modally from
// template 1254 and answers the logic window's operations with it.
// GUI thread only.

#include "dicom/tags/dicom_tag_picker_wnd.h"

namespace vemi {

class dial_dicom_tag_picker;

class odicom_tag_picker_wnd_mfc final : public odicom_tag_picker_wnd
{
public:
    explicit odicom_tag_picker_wnd_mfc(std::shared_ptr<application> app);
    ~odicom_tag_picker_wnd_mfc() override;

    // Runs the dialog over the parent's dialog at the parent's scale and
    // font size (scale 1.0 and the template's font without a parent).
    int show_modal(const std::shared_ptr<wnd>& parent) override;
    // The logic window's initialisation, then the dialog's: theme, layout,
    // the 37 groups with row 0 selected, the tags of that group with none
    // selected.
    void on_init() override;
    void set_item_text(int item, const std::wstring& text) override;
    void empty_hook(int, int) override {}
    void refresh_tag_list() override;

    // The running dialog; null outside show_modal.
    dial_dicom_tag_picker* dialog() const;
};

} // namespace vemi
