#pragma once

#include "viewer/view2d/export/view_type_2D_export_dialog_wnd.h"

namespace vemi {

// The templated export dialog ("Export Templates", template 2138): edits a
// clone of the templated export's settings, one image template per
// modality of the database page ("Same as default" ones use the default
// template), and the output folder.  Its run ends with 1 on OK, 0 on
// Cancel.  GUI thread only.
class view_type_2D_export_template_wnd : public view_type_2D_export_dialog_wnd
{
public:
    static constexpr int modality_label = 0;
    static constexpr int modality_choice = 1;
    static constexpr int same_as_default_check = 2;
    static constexpr int template_group = 3;
    static constexpr int output_edit = 13;
    static constexpr int browse_button = 14;
    static constexpr int clear_folder_button = 15;
    static constexpr int size_label = 23;
    static constexpr int size_choice = 24;
    static constexpr int width_edit = 25;
    static constexpr int size_x_label = 26;
    static constexpr int height_edit = 27;
    static constexpr int filter_label = 28;
    static constexpr int filter_choice = 29;
    static constexpr int overlays_label = 30;
    static constexpr int dicom_annotations_check = 31;
    static constexpr int rulers_check = 32;
    static constexpr int annotations_check = 33;
    static constexpr int font_size_label = 34;
    static constexpr int font_size_choice = 35;
    static constexpr int cancel_button = 36;
    static constexpr int ok_button = 37;
    static constexpr int source_choice = 38;
    static constexpr int source_label = 39;
    static constexpr int output_label = 40;

    view_type_2D_export_template_wnd(std::shared_ptr<application> app,
                                     std::shared_ptr<view_type_2D_export_info> settings, std::wstring output_folder);
    ~view_type_2D_export_template_wnd() override;

    void on_init() override;
    void on_control_clicked(int index) override;
    void exchange_template_fields(bool to_template) override;
    // OK: the controls into the settings, which then drop the modality
    // templates that are the same as the default; ends the run with 1.
    void confirm() override;

    // A modality chosen in the modality pop-up (its position in the list).
    void select_modality(int position);
    const std::vector<std::wstring>& get_modality_list() const { return m_modalities; }
    std::wstring get_output_folder() const { return m_output_folder; }

protected:
    // The modality codes of the database page, in its order; none without
    // a page.
    virtual std::vector<std::wstring> page_modalities();

private:
    void same_as_default_clicked();

    std::vector<std::wstring> m_modalities;
    std::wstring m_output_folder;
};

// A new templated export dialog (the _mfc class) editing `settings`, which
// starts with `output_folder`.
std::shared_ptr<view_type_2D_export_template_wnd> create_view_type_2D_export_template_wnd(
    const std::shared_ptr<application>& app, std::shared_ptr<view_type_2D_export_info> settings,
    const std::wstring& output_folder);

} // namespace vemi
