#pragma once

// The dialog side of the tag browser: runs dial_dicom_tag modally from
// template 2142 and answers the logic window's operations with it.
// GUI thread only.

#include "dicom/tags/dicom_tag_wnd.h"

namespace vemi {

class dial_dicom_tag;

class odicom_tag_wnd_mfc final : public odicom_tag_wnd
{
public:
    // Posted to itself from on_init.
    static constexpr std::uintptr_t apply_remembered_size = 1;

    odicom_tag_wnd_mfc(std::shared_ptr<application> app, std::shared_ptr<dicom_file> file);
    ~odicom_tag_wnd_mfc() override;

    // Runs the dialog over the parent's dialog at the parent's scale and
    // font size (scale 1.0 and the template's font without a parent).
    int show_modal(const std::shared_ptr<wnd>& parent) override;
    // The logic window's initialisation, then the dialog's: theme, layout,
    // row 0 of the group list selected and both lists filled.  Once the
    // window shows, it takes the size the last browser left, centred over
    // its owner (on_post).
    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;
    void refresh_list(int which) override;
    int get_selected_group_row() const override;

    // The running dialog; null outside show_modal.
    dial_dicom_tag* dialog() const;
};

} // namespace vemi
