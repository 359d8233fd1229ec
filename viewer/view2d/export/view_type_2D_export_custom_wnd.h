#pragma once

#include "viewer/view2d/export/view_type_2D_export_dialog_wnd.h"

namespace vemi {

// The custom export dialog ("Export Options", template 2139): edits a clone
// of the custom export's settings and its default template in place.  Its
// run ends with 1 on Export, 0 on Cancel.  GUI thread only.
class view_type_2D_export_custom_wnd : public view_type_2D_export_dialog_wnd
{
public:
    static constexpr int output_label = 13;
    static constexpr int source_label = 23;
    static constexpr int size_label = 24;
    static constexpr int size_choice = 25;
    static constexpr int width_edit = 26;
    static constexpr int size_x_label = 27;
    static constexpr int height_edit = 28;
    static constexpr int filter_label = 29;
    static constexpr int filter_choice = 30;
    static constexpr int overlays_label = 31;
    static constexpr int dicom_annotations_check = 32;
    static constexpr int rulers_check = 33;
    static constexpr int annotations_check = 34;
    static constexpr int font_size_label = 35;
    static constexpr int font_size_choice = 36;
    static constexpr int cancel_button = 37;
    static constexpr int export_button = 38;
    static constexpr int source_choice = 39;
    static constexpr int dicom_overlays_check = 40;

    view_type_2D_export_custom_wnd(std::shared_ptr<application> app, std::shared_ptr<view_type_2D_export_info> settings);
    ~view_type_2D_export_custom_wnd() override;

    void on_init() override;
    void exchange_template_fields(bool to_template) override;
    // Export: the controls into the settings, which keep only their default
    // template; ends the run with 1.
    void confirm() override;
};

// A new custom export dialog (the _mfc class) editing `settings`.
std::shared_ptr<view_type_2D_export_custom_wnd> create_view_type_2D_export_custom_wnd(
    const std::shared_ptr<application>& app, std::shared_ptr<view_type_2D_export_info> settings);

} // namespace vemi
