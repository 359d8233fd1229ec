/*
 * Drives the templated export dialog. on_init sets the texts, the source choices, the output
 * folder and a modality list whose first entry stands for the default template, then fills the
 * controls. Switching modality writes the shown controls into the current template before showing
 * the next one, creating and appending a template for a modality that has none. A modality marked
 * same as default shows the default's values with the controls disabled. OK writes everything back
 * and drops those modality templates from the settings.
 */
#include "viewer/view2d/export/view_type_2D_export_template_wnd.h"

#include "core/pages/database_page_host.h"
#include "core/runtime/file_utils.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <utility>

namespace vemi {

namespace {

using templated = view_type_2D_export_template_wnd;

// Control numbers through which the base dialog reads and writes the shared template fields, in
// the order its controls record takes them.
constexpr view_type_2D_export_template_controls templated_controls{
    templated::source_choice, templated::size_choice,  templated::width_edit,
    templated::size_x_label,  templated::height_edit,  templated::filter_choice,
    templated::dicom_annotations_check, templated::rulers_check, templated::annotations_check,
    -1,                       templated::font_size_choice, 3};

struct template_control_text
{
    int index;
    const char* key;
};

// Each control's number with the localisation key on_init sets its text from.
constexpr template_control_text templated_texts[] = {
    {templated::modality_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_MODALITY"},
    {templated::same_as_default_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_DEFAULT_MOD"},
    {templated::format_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_FORMAT"},
    {templated::all_frames_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_ALL_FRAMES"},
    {templated::dicomdir_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_ADD_DICOMDIR"},
    {templated::compression_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_COMPRESSION"},
    {templated::original_radio, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_RADIO_ORIGINAL"},
    {templated::jpeg_radio, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_RADIO_JPEG"},
    {templated::uncompress_radio, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_RADIO_UNCOMPRESS"},
    {templated::output_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_OUTPUT"},
    {templated::root_folder_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_ROOT_FOLDER"},
    {templated::series_folders_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_SERIES_FOLDER"},
    {templated::template_naming_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_TEMPLATE"},
    {templated::overwrite_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_OVERWRITE"},
    {templated::source_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_SOURCE"},
    {templated::size_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_SIZE"},
    {templated::filter_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_FILTER"},
    {templated::overlays_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_OVERLAYS"},
    {templated::dicom_annotations_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_DICOM_ANNOT"},
    {templated::rulers_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_RULERS"},
    {templated::annotations_check, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_CHECK_ANNOT"},
    {templated::font_size_label, "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STATIC_FONT_SIZE"},
    {templated::cancel_button, "GEN_CANCEL"},
    {templated::ok_button, "GEN_OK"},
};

} // namespace

view_type_2D_export_template_wnd::view_type_2D_export_template_wnd(std::shared_ptr<application> app,
                                                                   std::shared_ptr<view_type_2D_export_info> settings,
                                                                   std::wstring output_folder)
    : view_type_2D_export_dialog_wnd(std::move(app), std::move(settings), templated_controls),
      m_output_folder(std::move(output_folder))
{
}

view_type_2D_export_template_wnd::~view_type_2D_export_template_wnd() = default;

void view_type_2D_export_template_wnd::on_init()
{
    set_text(text("DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_TITLE"));
    for (const template_control_text& t : templated_texts)
        set_control_text(t.index, text(t.key));
    fill_choices({"DIAL_VIEWTYPE_2D_EXPORT_COMBO_SOURCE_ALL", "DIAL_VIEWTYPE_2D_EXPORT_COMBO_SOURCE_SEL",
                  "DIAL_VIEWTYPE_2D_EXPORT_COMBO_SOURCE_KEY", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_COMBO_SOURCE_NO"});
    set_control_text(output_edit, m_output_folder);
    // Position 0 is the default template's entry, so the page's modality codes start at 1, which
    // is how select_modality reads positions.
    m_modalities.assign(1, text("DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_DEFAULT_MOD"));
    for (const std::wstring& code : page_modalities())
        m_modalities.push_back(code);
    for (const std::wstring& entry : m_modalities)
        add_control_choice(modality_choice, entry);
    // The template to show is taken before exchange_export_info(false) fills the controls from the
    // settings.
    take_default_template();
    exchange_export_info(false);
}

std::vector<std::wstring> view_type_2D_export_template_wnd::page_modalities()
{
    const auto page = find_database_host(get_application());
    // Without a database page the pop-up offers only the default entry.
    return page ? page->get_modality_list() : std::vector<std::wstring>();
}

void view_type_2D_export_template_wnd::exchange_template_fields(bool to_template)
{
    if (!m_current || !m_settings)
        return;
    // The default template is the one whose name is empty.
    const bool is_default = m_current->name.empty();
    if (to_template) {
        // Only the same-as-default flag is read here; the other fields go through store_template.
        m_current->same_as_default = get_control_value(same_as_default_check) == 1 ? 1 : 0;
        store_template(*m_current);
        return;
    }
    // shown is the template whose values the controls display: the current one, or the default for
    // a modality marked same as default, in which case the controls are disabled.
    std::shared_ptr<view_type_2D_export_template> shown = m_current;
    bool enabled = true;
    show_control(same_as_default_check, !is_default);
    // The default has no check box, and the pop-up text shows the localised default entry instead
    // of its empty name.
    if (is_default) {
        set_control_text(modality_choice, m_modalities.empty() ? std::wstring() : m_modalities.front());
    } else {
        set_control_text(modality_choice, m_current->name);
        set_control_value(same_as_default_check, m_current->same_as_default ? 1 : 0);
        if (m_current->same_as_default) {
            shown = find_export_template(*m_settings, L"");
            enabled = false;
        }
    }
    // With no template to show the controls stay disabled.
    if (shown)
        show_template(*shown);
    else
        enabled = false;
    enable_template_controls(enabled);
}

void view_type_2D_export_template_wnd::select_modality(int position)
{
    if (!m_settings)
        return;
    // The controls go into the template shown until now before m_current moves; otherwise its
    // edits would be lost.
    exchange_template_fields(true);
    if (position == 0) {
        m_current = find_export_template(*m_settings, L"");
    } else if (position > 0 && position < int(m_modalities.size())) {
        const std::wstring& code = m_modalities[std::size_t(position)];
        auto chosen = find_export_template(*m_settings, code);
        // A modality with no template yet gets a new one in the settings; confirm removes it again
        // if it ends marked same as default.
        if (!chosen) {
            chosen = create_view_type_2D_export_template();
            chosen->name = code;
            m_settings->templates.push_back(chosen);
        }
        m_current = chosen;
    } else {
        return;
    }
    exchange_template_fields(false);
}

void view_type_2D_export_template_wnd::same_as_default_clicked()
{
    if (!m_current)
        return;
    // Turning the check on stores the modality's own values first, so turning it off later shows
    // them again; turning it off stores nothing, since the controls then hold the default's values
    // and would overwrite the modality's.
    const int on = get_control_value(same_as_default_check) == 1 ? 1 : 0;
    if (on)
        exchange_template_fields(true); // keeps the modality's own values shown until now
    m_current->same_as_default = on;
    exchange_template_fields(false);
}

void view_type_2D_export_template_wnd::on_control_clicked(int index)
{
    if (index == modality_choice) {
        // A negative position means the pop-up closed with nothing picked.
        if (const int chosen = choose_from_popup(index); chosen >= 0)
            select_modality(chosen);
    } else if (index == same_as_default_check) {
        same_as_default_clicked();
    } else if (index == browse_button) {
        const std::wstring chosen =
            browse_for_folder(m_output_folder, std::static_pointer_cast<wnd>(shared_from_this()));
        // An empty path keeps the folder as it was.
        if (!chosen.empty()) {
            m_output_folder = chosen;
            set_control_text(output_edit, m_output_folder);
        }
    } else if (index == clear_folder_button) {
        m_output_folder.clear();
        set_control_text(output_edit, m_output_folder);
    } else {
        // Any other control goes to the shared export dialog.
        view_type_2D_export_dialog_wnd::on_control_clicked(index);
    }
}

void view_type_2D_export_template_wnd::confirm()
{
    if (m_settings) {
        exchange_export_info(true);
        // Null templates and named ones marked same as default are dropped; the default, with its
        // empty name, is always kept.
        m_settings->templates.remove_if(
            [](const auto& t) { return !t || (!t->name.empty() && t->same_as_default); });
    }
    // The run ends with 1 only after the settings hold the controls' values.
    end_modal(1);
}

} // namespace vemi
