/*
 * Fills the export options dialog from the options record and reads it back, keeping the controls
 * consistent with the chosen format. on_init sets the labels and the four-entry format list, loads
 * the record, then calls apply_format_rule. choose_format and preview_clicked re-apply those rules
 * as the user acts, and finish copies the controls into options before ending the run.
 */
#include "database/page/odatabase_page_type_export_option_wnd.h"

#include "core/text/localisation_table.h"

namespace vemi {

odatabase_page_type_export_option_wnd::odatabase_page_type_export_option_wnd(std::shared_ptr<application> app)
    : wnd(std::move(app))
{
}

odatabase_page_type_export_option_wnd::~odatabase_page_type_export_option_wnd() = default;

std::wstring odatabase_page_type_export_option_wnd::text(const char* key) const
{
    // With no localisation table, every label and format entry comes out empty instead of failing.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

void odatabase_page_type_export_option_wnd::on_init()
{
    set_text(text("DB_EXPORT_OPTIONS_TITLE"));
    const std::pair<int, const char*> texts[] = {
        {format_label, "DB_EXPORT_OPTIONS_FORMAT"},      {compression_label, "DB_EXPORT_OPTIONS_COMPRESSION"},
        {application_label, "DB_EXPORT_OPTION_STATIC_APP"}, {all_frames_box, "DB_EXPORT_OPTIONS_ALL_FRAMES"},
        {root_folder_box, "DB_EXPORT_OPTIONS_ROOT"},     {dicom_dir_box, "DB_EXPORT_OPTIONS_DICOMDIR"},
        {preview_box, "DB_EXPORT_OPTION_CHECK_APP"},     {preferences_box, "DB_EXPORT_OPTION_CHECK_PREF"},
        {annotations_box, "DB_EXPORT_OPTION_CHECK_ANNOT"}, {original_radio, "DB_EXPORT_OPTIONS_ORIGINAL"},
        {jpeg_radio, "DB_EXPORT_OPTIONS_JPEG"},          {uncompressed_radio, "DB_EXPORT_OPTIONS_NOCOMP"},
        {cancel_button, "GEN_CANCEL"},                   {export_button, "DB_EXPORT_OPTIONS_BUT_EXPORT"}};
    for (const auto& [control, key] : texts)
        set_control_text(control, text(key));
    // The list order gives the format indices DICOM 0, BMP 1, JPEG 2 and PNG 3, matching
    // options.format; each image entry carries the localised movie text in brackets.
    const std::wstring movies = text("DB_EXPORT_FORMAT_MPEG");
    add_control_item(format_selector, L"DICOM");
    for (const wchar_t* name : {L"BMP (", L"JPEG (", L"PNG ("})
        add_control_item(format_selector, name + movies + L")");

    // TIFF (4) is not offered: a stored format the list does not hold
    // shows as DICOM, so the selector always shows what the export does.
    set_control_value(format_selector, options.format >= 0 && options.format <= 3 ? options.format : 0);
    set_control_value(all_frames_box, options.all_frames);
    set_control_value(dicom_dir_box, options.dicom_dir);
    set_control_value(root_folder_box, options.root_folder);
    set_control_value(compression_radios, options.compression);
    // Runs before the preview value is loaded so that the preview box is already enabled; for
    // DICOM it also clears the all-frames box just set.
    apply_format_rule();
    set_control_value(preview_box, options.add_preview);
    set_control_value(preferences_box, options.copy_preferences);
    set_control_value(annotations_box, options.copy_annotations);
    // While burning, the root-folder box is disabled and forced unchecked, and finish then leaves
    // options.root_folder as stored.
    if (options.burn) {
        enable_control(root_folder_box, false);
        set_control_value(root_folder_box, 0);
    }
    // The second pass makes preferences and annotations follow the preview value now loaded. For
    // example, JPEG (2) clears DICOMDIR and disables all three preview boxes, while DICOM with
    // preview unchecked leaves only preview enabled.
    apply_format_rule();
}

void odatabase_page_type_export_option_wnd::apply_format_rule()
{
    const int format = get_control_value(format_selector);
    const bool dicom = format == 0;
    enable_control(all_frames_box, !dicom);
    enable_control(compression_radios, dicom);
    enable_control(dicom_dir_box, dicom);
    // Image formats drop DICOMDIR and disable the preview options but keep their checks. DICOM
    // drops all-frames and leaves preferences and annotations to preview_clicked.
    if (!dicom) {
        set_control_value(dicom_dir_box, 0);
        enable_control(preview_box, false);
        enable_control(preferences_box, false);
        enable_control(annotations_box, false);
        return;
    }
    set_control_value(all_frames_box, 0);
    enable_control(preview_box, true);
    preview_clicked();
}

void odatabase_page_type_export_option_wnd::preview_clicked()
{
    // Only a checked value of 1 counts; the -1 returned when there is no dialog disables both
    // boxes.
    const bool preview = get_control_value(preview_box) == 1;
    enable_control(preferences_box, preview);
    enable_control(annotations_box, preview);
}

void odatabase_page_type_export_option_wnd::choose_format(int index)
{
    set_control_value(format_selector, index);
    apply_format_rule();
}

void odatabase_page_type_export_option_wnd::finish(int result)
{
    // A value outside 0..3, such as -1 when there is no dialog, leaves the stored format
    // untouched.
    const int format = get_control_value(format_selector);
    if (format >= 0 && format <= 3)
        options.format = format;
    if (format == 0) {
        options.dicom_dir = get_control_value(dicom_dir_box);
        const int compression = get_control_value(compression_radios);
        if (compression >= 0)
            options.compression = compression;
    } else {
        // Each format stores only its own fields, so a DICOM finish keeps all_frames as stored and
        // an image finish keeps dicom_dir and compression.
        options.all_frames = get_control_value(all_frames_box);
    }
    if (!options.burn)
        options.root_folder = get_control_value(root_folder_box);
    // These boxes are read even when disabled, so their checks survive a switch to an image
    // format.
    options.add_preview = get_control_value(preview_box);
    options.copy_preferences = get_control_value(preferences_box);
    options.copy_annotations = get_control_value(annotations_box);
    end_run(result);
}

} // namespace vemi
