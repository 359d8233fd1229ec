/*
 * Sets up the custom export dialog on top of the shared export dialog logic. One table tells the
 * base class which control indices hold the template fields, and a second pairs the remaining
 * controls with their localisation keys. on_init labels the controls, fills the choice lists,
 * picks the unnamed default template and loads the settings into the controls. confirm writes them
 * back and keeps only that default template.
 */
#include "viewer/view2d/export/view_type_2D_export_custom_wnd.h"

#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <utility>

namespace vemi {

namespace {

using custom = view_type_2D_export_custom_wnd;

// Tells the base class where this dialog's template fields live. The trailing 2 matches the three
// source entries added in on_init, at positions 0 to 2.
constexpr view_type_2D_export_template_controls custom_controls{
    custom::source_choice,     custom::size_choice,        custom::width_edit,
    custom::size_x_label,      custom::height_edit,        custom::filter_choice,
    custom::dicom_annotations_check, custom::rulers_check, custom::annotations_check,
    custom::dicom_overlays_check, custom::font_size_choice, 2};

// Pairs a control with the localisation key of its caption.
struct control_text
{
    // Index of the control. Some indices are the ones declared in the header, others come from the
    // base class.
    int index;
    const char* key;
};

constexpr control_text custom_texts[] = {
    {custom::format_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_FORMAT"},
    {custom::all_frames_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_ALL_FRAMES"},
    {custom::dicomdir_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_ADD_DICOMDIR"},
    {custom::compression_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_COMPRESSION"},
    {custom::original_radio, "DIAL_VIEWTYPE_2D_EXPORT_RADIO_ORIG_COMP"},
    {custom::jpeg_radio, "DIAL_VIEWTYPE_2D_EXPORT_RADIO_JPEG_COMP"},
    {custom::uncompress_radio, "DIAL_VIEWTYPE_2D_EXPORT_RADIO_UNCOMPRESS"},
    {custom::output_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_OUTPUT"},
    {custom::root_folder_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_ROOT_FOLDER"},
    {custom::series_folders_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_SERIES_FOLDER"},
    {custom::template_naming_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_TEMPLATE_NAME"},
    {custom::overwrite_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_OVERWRITE"},
    {custom::source_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_SOURCE"},
    {custom::size_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_SIZE"},
    {custom::filter_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_FILTER"},
    {custom::overlays_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_OVERLAYS"},
    {custom::dicom_annotations_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_DICOM"},
    {custom::rulers_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_RULER"},
    {custom::annotations_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_ANNOT"},
    {custom::dicom_overlays_check, "DIAL_VIEWTYPE_2D_EXPORT_CHECK_OVERLAYS"},
    {custom::font_size_label, "DIAL_VIEWTYPE_2D_EXPORT_STATIC_FONT_SIZE"},
    {custom::cancel_button, "GEN_CANCEL"},
    {custom::export_button, "DIAL_VIEWTYPE_2D_EXPORT_BUT_EXPORT"},
};

} // namespace

// Passing custom_controls lets the base class's template helpers address this dialog's controls.
view_type_2D_export_custom_wnd::view_type_2D_export_custom_wnd(std::shared_ptr<application> app,
                                                               std::shared_ptr<view_type_2D_export_info> settings)
    : view_type_2D_export_dialog_wnd(std::move(app), std::move(settings), custom_controls)
{
}

view_type_2D_export_custom_wnd::~view_type_2D_export_custom_wnd() = default;

// Order matters here. Choices must be filled before any value is set, because a choice value is a
// position in its list. The default template must exist before exchange_export_info, because
// exchange_template_fields does nothing while m_current is null.
void view_type_2D_export_custom_wnd::on_init()
{
    set_text(text("DIAL_VIEWTYPE_2D_EXPORT_TITLE"));
    for (const control_text& t : custom_texts)
        set_control_text(t.index, text(t.key));
    fill_choices({"DIAL_VIEWTYPE_2D_EXPORT_COMBO_SOURCE_ALL", "DIAL_VIEWTYPE_2D_EXPORT_COMBO_SOURCE_SEL",
                  "DIAL_VIEWTYPE_2D_EXPORT_COMBO_SOURCE_KEY"});
    take_default_template();
    exchange_export_info(false);
}

// With to_template true, the controls are stored into the current template. Otherwise the template
// is shown and its controls are enabled. Without a current template nothing happens in either
// direction.
void view_type_2D_export_custom_wnd::exchange_template_fields(bool to_template)
{
    if (!m_current)
        return;
    if (to_template) {
        store_template(*m_current);
        return;
    }
    show_template(*m_current);
    enable_template_controls(true);
}

// After writing the controls back, it drops null templates and every named one, leaving the
// unnamed template that take_default_template found or added. The run still ends with 1 when there
// are no settings.
void view_type_2D_export_custom_wnd::confirm()
{
    if (m_settings) {
        exchange_export_info(true);
        m_settings->templates.remove_if([](const auto& t) { return !t || !t->name.empty(); });
    }
    end_modal(1);
}

} // namespace vemi
