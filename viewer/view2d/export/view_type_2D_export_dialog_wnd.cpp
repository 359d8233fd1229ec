/*
 * Holds the export dialog logic shared by both dialogs, working only through virtual control calls
 * that a host implements. exchange_export_info(false) copies a view_type_2D_export_info into the
 * controls, and exchange_export_info(true) copies the controls back. The chosen format decides
 * which controls are enabled, and "Use template naming" decides whether the naming controls are.
 * The naming template is a list of token ids joined by '_', edited only through add and remove.
 * Template fields go through m_controls, where a negative index means the dialog lacks that
 * control. on_control_clicked writes some choices into the settings at once and leaves the rest to
 * the confirming exchange.
 */
#include "viewer/view2d/export/view_type_2D_export_dialog_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <algorithm>

namespace vemi {

namespace {

// Smallest width or height accepted from the edits.
constexpr int smallest_size = 16;
constexpr int largest_size = 4096;
// Stored in place of a size that cannot be parsed or falls outside the range.
constexpr int fallback_size = 256;
// Position of the fixed-size entry in the size choice, the only mode that shows the width and
// height edits.
constexpr int fixed_size_mode = 2;
// Stored as the font size when no table entry is selected.
constexpr std::uint8_t font_size_outside_table = 255;
// A name's position is the stored format value. Format 0 is the only one that uses compression and
// DICOMDIR.
constexpr const char* format_names[] = {"DICOM", "BMP", "JPEG", "PNG"};

// Splits at every '_' and keeps empty parts, so "a__b" gives "a", "", "b", and a trailing '_'
// gives an empty last part.
std::vector<std::wstring> split_tokens(const std::wstring& naming_template)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = naming_template.find(L'_', start);
        parts.push_back(naming_template.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

// A size as stored: whole numbers outside 16..4096 (or none) become 256.
std::uint16_t clamp_size(const std::wstring& text)
{
    const int value = parse_export_size(text);
    return std::uint16_t(value < 0 ? fallback_size : value);
}

} // namespace

// Returns the positions in the token table whose id is not one of the template's parts. An empty
// template returns every position, and a part must match an id exactly to count as used.
std::vector<int> list_unused_naming_tokens(const std::wstring& naming_template)
{
    const std::vector<std::wstring> parts =
        naming_template.empty() ? std::vector<std::wstring>() : split_tokens(naming_template);
    std::vector<int> unused;
    for (int i = 0; i < int(view_type_2D_export_naming_tokens.size()); ++i)
        if (std::find(parts.begin(), parts.end(), view_type_2D_export_naming_tokens[std::size_t(i)].id) ==
            parts.end())
            unused.push_back(i);
    return unused;
}

// A token position outside the table leaves the template unchanged. An empty template becomes the
// id alone, and any other template gets '_' and the id appended.
std::wstring append_naming_token(const std::wstring& naming_template, int token)
{
    if (token < 0 || token >= int(view_type_2D_export_naming_tokens.size()))
        return naming_template;
    const std::wstring id = view_type_2D_export_naming_tokens[std::size_t(token)].id;
    return naming_template.empty() ? id : naming_template + L"_" + id;
}

// Cuts at the last '_', so "x_y_z" gives "x_y", and a template with no '_' becomes empty.
std::wstring remove_last_naming_token(const std::wstring& naming_template)
{
    const std::size_t last = naming_template.rfind(L'_');
    return last == std::wstring::npos ? std::wstring() : naming_template.substr(0, last);
}

// Accepts an optional leading '-' followed by digits only, with no spaces or '+'. It returns the
// value if it lies in 16..4096 and -1 otherwise, so every negative number fails. For example,
// "0512" gives 512, "8" gives -1, and "5000" fails at its fourth digit.
int parse_export_size(const std::wstring& text)
{
    // If only the sign remains, or the text is empty, i already equals the size.
    std::size_t i = !text.empty() && text[0] == L'-' ? 1 : 0;
    if (i == text.size())
        return -1;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return -1;
        value = value * 10 + (text[i] - L'0');
        if (value > largest_size)
            return -1; // also stops numbers too long for any integer
    }
    if (text[0] == L'-')
        value = -value;
    return value >= smallest_size && value <= largest_size ? int(value) : -1;
}

view_type_2D_export_dialog_wnd::view_type_2D_export_dialog_wnd(std::shared_ptr<application> app,
                                                               std::shared_ptr<view_type_2D_export_info> settings,
                                                               const view_type_2D_export_template_controls& controls)
    : wnd(std::move(app)), m_settings(std::move(settings)), m_controls(controls)
{
}

view_type_2D_export_dialog_wnd::~view_type_2D_export_dialog_wnd() = default;

// Returns empty text when there is no application.
std::wstring view_type_2D_export_dialog_wnd::text(const char* key) const
{
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

// The order of the calls sets each value: format names in format order, then the dialog's own
// source keys, then size modes, filters, and font sizes as numbers whose positions index
// view_type_2D_export_font_sizes.
void view_type_2D_export_dialog_wnd::fill_choices(const std::vector<const char*>& source_keys)
{
    for (const char* name : format_names)
        add_control_choice(format_choice, std::wstring(name, name + std::char_traits<char>::length(name)));
    for (const char* key : source_keys)
        add_control_choice(m_controls.source_choice, text(key));
    for (const char* key : {"DIAL_VIEWTYPE_2D_EXPORT_COMBO_SIZE_ORIG", "DIAL_VIEWTYPE_2D_EXPORT_COMBO_SIZE_SNAP",
                            "DIAL_VIEWTYPE_2D_EXPORT_COMBO_SIZE_FIX"})
        add_control_choice(m_controls.size_choice, text(key));
    for (const char* key : {"DIAL_VIEWTYPE_2D_EXPORT_COMBO_FILTER_NEAR", "DIAL_VIEWTYPE_2D_EXPORT_COMBO_FILTER_LINEAR"})
        add_control_choice(m_controls.filter_choice, text(key));
    for (const std::uint8_t size : view_type_2D_export_font_sizes)
        add_control_choice(m_controls.font_size_choice, std::to_wstring(size));
}

// Runs only while there is no current template. It uses the template named "" or, if there is
// none, appends a new one to the settings so the settings own it.
void view_type_2D_export_dialog_wnd::take_default_template()
{
    if (m_current || !m_settings)
        return;
    m_current = find_export_template(*m_settings, L"");
    if (!m_current) {
        m_current = create_view_type_2D_export_template();
        m_settings->templates.push_back(m_current);
    }
}

// A loaded format outside 0..3 shows as a blank choice. When loading, the format and naming states
// are computed from the loaded values before the template is shown. When storing, DICOM writes
// DICOMDIR and compression, and image formats write all_frames. The naming text and overwrite are
// stored only while naming is on, so otherwise their earlier values remain.
void view_type_2D_export_dialog_wnd::exchange_export_info(bool to_settings)
{
    if (!m_settings)
        return;
    view_type_2D_export_info& s = *m_settings;
    if (!to_settings) {
        set_control_value(format_choice, s.format >= 0 && s.format <= 3 ? s.format : -1);
        set_control_value(all_frames_check, s.all_frames);
        set_control_value(dicomdir_check, s.add_dicomdir);
        set_control_value(compression_radios, s.compression);
        set_control_value(root_folder_check, s.create_root_folder);
        set_control_value(series_folders_check, s.create_series_folders);
        set_control_value(template_naming_check, s.use_template_naming);
        update_format_controls();
        update_naming_controls();
        exchange_template_fields(false);
        return;
    }
    const int format = get_control_value(format_choice);
    if (format == 0) {
        s.format = 0;
        s.add_dicomdir = get_control_value(dicomdir_check);
        s.compression = get_control_value(compression_radios);
    } else if (format >= 1 && format <= 3) {
        s.format = format;
        s.all_frames = get_control_value(all_frames_check);
    } else {
        s.all_frames = get_control_value(all_frames_check);
    }
    s.create_root_folder = get_control_value(root_folder_check);
    s.create_series_folders = get_control_value(series_folders_check);
    s.use_template_naming = get_control_value(template_naming_check);
    if (s.use_template_naming) {
        get_control_text(naming_edit, s.naming_template);
        s.overwrite = get_control_value(overwrite_check);
    }
    exchange_template_fields(true);
}

// Any format other than DICOM counts as an image, including a blank choice (-1). Naming is allowed
// unless the format is DICOM with DICOMDIR on. The checks show the stored values only where they
// apply, and the settings themselves are not changed.
void view_type_2D_export_dialog_wnd::update_format_controls()
{
    if (!m_settings)
        return;
    const bool image = get_control_value(format_choice) != 0;
    const bool naming = image || !m_settings->add_dicomdir;
    enable_control(all_frames_check, image);
    enable_control(compression_radios, !image);
    enable_control(dicomdir_check, !image);
    enable_control(template_naming_check, naming);
    // The naming controls follow "Use template naming" too, so that a
    // format change never offers tokens while naming is off.
    const bool naming_on = naming && get_control_value(template_naming_check) == 1;
    for (const int index : {naming_edit, add_token_button, remove_token_button, overwrite_check})
        enable_control(index, naming_on);
    set_control_value(all_frames_check, image ? m_settings->all_frames : 0);
    set_control_value(dicomdir_check, image ? 0 : m_settings->add_dicomdir);
}

// Turning naming off blanks the edit and clears overwrite only on screen. The stored template and
// flag stay, so turning naming back on shows them again.
void view_type_2D_export_dialog_wnd::update_naming_controls()
{
    if (!m_settings)
        return;
    const bool on = get_control_value(template_naming_check) == 1;
    const bool image = get_control_value(format_choice) != 0;
    const bool allowed = image || !m_settings->add_dicomdir;
    for (const int index : {naming_edit, add_token_button, remove_token_button, overwrite_check})
        enable_control(index, on && allowed);
    set_control_text(naming_edit, on ? m_settings->naming_template : std::wstring());
    set_control_value(overwrite_check, on ? m_settings->overwrite : 0);
}

void view_type_2D_export_dialog_wnd::show_size_edits(bool show)
{
    for (const int index : {m_controls.width_edit, m_controls.size_x_label, m_controls.height_edit})
        show_control(index, show);
}

// Choice fields are set by position. A font size not found in the table shows as a blank choice.
// dicom_overlays is shown only when the dialog has that control.
void view_type_2D_export_dialog_wnd::show_template(const view_type_2D_export_template& t)
{
    set_control_value(m_controls.source_choice, t.source);
    set_control_value(m_controls.filter_choice, t.filter);
    set_control_value(m_controls.size_choice, t.size_mode);
    set_control_text(m_controls.width_edit, std::to_wstring(t.width));
    set_control_text(m_controls.height_edit, std::to_wstring(t.height));
    show_size_edits(t.size_mode == fixed_size_mode);
    set_control_value(m_controls.dicom_annotations_check, t.dicom_annotations ? 1 : 0);
    set_control_value(m_controls.rulers_check, t.rulers ? 1 : 0);
    set_control_value(m_controls.annotations_check, t.annotations ? 1 : 0);
    if (m_controls.dicom_overlays_check >= 0)
        set_control_value(m_controls.dicom_overlays_check, t.dicom_overlays ? 1 : 0);
    const auto& sizes = view_type_2D_export_font_sizes;
    const auto found = std::find(sizes.begin(), sizes.end(), t.font_size);
    set_control_value(m_controls.font_size_choice, found == sizes.end() ? -1 : int(found - sizes.begin()));
}

// A negative index means the control is absent and reads as -1.
int view_type_2D_export_dialog_wnd::template_field_value(int index)
{
    return index >= 0 ? get_control_value(index) : -1;
}

// A blank choice reads -1, which casts to 255. The range checks at the end then reset it to 0; for
// example, a blank source of 255 is above largest_source and becomes 0. Sizes go through
// clamp_size, and a font position is mapped back to its table value or to 255. Without an overlays
// control, dicom_overlays keeps its value.
void view_type_2D_export_dialog_wnd::store_template(view_type_2D_export_template& t)
{
    t.source = std::uint8_t(template_field_value(m_controls.source_choice));
    t.size_mode = std::uint8_t(template_field_value(m_controls.size_choice));
    t.filter = std::uint8_t(template_field_value(m_controls.filter_choice));
    t.dicom_annotations = template_field_value(m_controls.dicom_annotations_check) == 1;
    t.rulers = template_field_value(m_controls.rulers_check) == 1;
    t.annotations = template_field_value(m_controls.annotations_check) == 1;
    if (m_controls.dicom_overlays_check >= 0)
        t.dicom_overlays = get_control_value(m_controls.dicom_overlays_check) == 1;
    std::wstring typed;
    get_control_text(m_controls.width_edit, typed);
    t.width = clamp_size(typed);
    typed.clear();
    get_control_text(m_controls.height_edit, typed);
    t.height = clamp_size(typed);
    const int font = template_field_value(m_controls.font_size_choice);
    t.font_size = font >= 0 && font < int(view_type_2D_export_font_sizes.size())
                      ? view_type_2D_export_font_sizes[std::size_t(font)]
                      : font_size_outside_table;
    if (t.source > m_controls.largest_source)
        t.source = 0;
    if (t.size_mode > fixed_size_mode)
        t.size_mode = 0;
    if (t.filter > 1)
        t.filter = 0;
}

// Skips every field this dialog does not have.
void view_type_2D_export_dialog_wnd::enable_template_controls(bool enable)
{
    for (const int index : {m_controls.size_choice, m_controls.width_edit, m_controls.height_edit,
                            m_controls.filter_choice, m_controls.dicom_annotations_check, m_controls.rulers_check,
                            m_controls.annotations_check, m_controls.dicom_overlays_check,
                            m_controls.font_size_choice, m_controls.source_choice})
        if (index >= 0)
            enable_control(index, enable);
}

bool view_type_2D_export_dialog_wnd::is_size_edit(int index) const
{
    return index == m_controls.width_edit || index == m_controls.height_edit;
}

// If the text still equals the stored number, nothing happens. If the typed value is invalid, the
// stored value is shown again, so typing "10" over 256 reverts to "256". A valid value goes into
// the current template at once.
void view_type_2D_export_dialog_wnd::commit_size_edit(int index)
{
    if (!m_current || !is_size_edit(index))
        return;
    std::uint16_t& stored = index == m_controls.width_edit ? m_current->width : m_current->height;
    const std::wstring shown = std::to_wstring(stored);
    std::wstring typed;
    get_control_text(index, typed);
    if (typed == shown)
        return;
    const int value = parse_export_size(typed);
    if (value < 0)
        set_control_text(index, shown);
    else
        stored = std::uint16_t(value);
}

// Offers only unused tokens, by their localised labels. The chosen position maps back through
// unused to a table position, and the result is written directly into the settings and the edit.
void view_type_2D_export_dialog_wnd::add_naming_token()
{
    if (!m_settings)
        return;
    const std::vector<int> unused = list_unused_naming_tokens(m_settings->naming_template);
    if (unused.empty())
        return;
    std::vector<std::wstring> labels;
    for (const int token : unused)
        labels.push_back(text(view_type_2D_export_naming_tokens[std::size_t(token)].label_key));
    const int chosen = choose_from_list(add_token_button, labels);
    // Also covers a dismissed list or any result outside the offered entries.
    if (chosen < 0 || chosen >= int(unused.size()))
        return;
    m_settings->naming_template = append_naming_token(m_settings->naming_template, unused[std::size_t(chosen)]);
    set_control_text(naming_edit, m_settings->naming_template);
}

// Writes directly into the settings, like add_naming_token.
void view_type_2D_export_dialog_wnd::remove_naming_token()
{
    if (!m_settings)
        return;
    m_settings->naming_template = remove_last_naming_token(m_settings->naming_template);
    set_control_text(naming_edit, m_settings->naming_template);
}

// The checks update the settings as soon as they are clicked. The other choices only change the
// text shown and are read back by the confirming exchange. The format and size choices also
// refresh dependent controls, but only after a real selection.
void view_type_2D_export_dialog_wnd::on_control_clicked(int index)
{
    if (!m_settings)
        return;
    view_type_2D_export_info& s = *m_settings;
    if (index == format_choice) {
        if (choose_from_popup(index) >= 0)
            update_format_controls();
    } else if (index == all_frames_check) {
        s.all_frames = get_control_value(index);
    } else if (index == dicomdir_check) {
        s.add_dicomdir = get_control_value(index);
        update_format_controls();
    } else if (index >= original_radio && index <= uncompress_radio) {
        // The offset of the clicked radio, 0 to 2, selects it in the group and unchecks the other
        // two.
        set_control_value(compression_radios, index - original_radio);
    } else if (index == root_folder_check) {
        s.create_root_folder = get_control_value(index);
    } else if (index == series_folders_check) {
        s.create_series_folders = get_control_value(index);
    } else if (index == overwrite_check) {
        s.overwrite = get_control_value(index);
    } else if (index == template_naming_check) {
        update_naming_controls();
    } else if (index == add_token_button) {
        add_naming_token();
    } else if (index == remove_token_button) {
        remove_naming_token();
    } else if (index == m_controls.size_choice) {
        // Shows the width and height edits only when fixed size (2) is chosen.
        if (const int chosen = choose_from_popup(index); chosen >= 0)
            show_size_edits(chosen == fixed_size_mode);
    } else if (index == m_controls.source_choice || index == m_controls.filter_choice ||
               index == m_controls.font_size_choice) {
        choose_from_popup(index);
    }
}

// The run ends with 0. Values that on_control_clicked already wrote into the settings are not
// undone here.
void view_type_2D_export_dialog_wnd::cancel()
{
    end_modal(0);
}

} // namespace vemi
