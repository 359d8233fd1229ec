// The Study, Series and Images tabs of the 2D viewport editor: the choice
// texts and codes, the criteria and tag grids, the tiling and the image
// mode.

#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd.h"

#include "core/application.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_dicom_tag_base.h"
#include "dicom/dicom_manager.h"
#include "gui/hp_criteria_selection_wnd.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <cwchar>
#include <iterator>
#include <string>

namespace vemi {

namespace {

// A range of choice codes whose keys carry the rank 1 to 9:
// prefix + rank + suffix, code = first + rank - 1.
struct ranked_range
{
    // The code of rank 1; a range covers the nine codes first to first + 8. For example, {11,
    // "_OLD_DATE"} covers codes 11 to 19.
    int first;
    const char* suffix; // after "DIAL_VIEWTYPE_2D_HP_COMBO_<rank>"
};

// Study and series choices both use the date codes 2 to 19. Study adds accession codes 51 to 59
// and 61 to 69, and series adds series-number codes 81 to 89 and 91 to 99. Codes between the
// ranges, such as 20 or 60, have no key.
constexpr ranked_range dates[] = {{2, "_DATE"}, {11, "_OLD_DATE"}};
constexpr ranked_range accession_numbers[] = {{51, "_ACCNUM"}, {61, "_LOW_ACCNUM"}};
constexpr ranked_range series_numbers[] = {{81, "_SRNUM"}, {91, "_LOW_SRNUM"}};

// The rank comes before the suffix. For example, rank 3 of "_OLD_DATE" gives
// "DIAL_VIEWTYPE_2D_HP_COMBO_3_OLD_DATE".
std::string ranked_key(const ranked_range& r, int rank)
{
    return "DIAL_VIEWTYPE_2D_HP_COMBO_" + std::to_string(rank) + r.suffix;
}

// The key of a code among the ranges, empty when none holds it.
template <std::size_t N>
std::string key_in(const ranked_range (&ranges)[N], int code)
{
    // The first range that holds the code wins. For example, code 55 in accession_numbers lies in
    // 51..59, so its rank is 55 - 51 + 1 = 5 and its key is "DIAL_VIEWTYPE_2D_HP_COMBO_5_ACCNUM".
    for (const auto& r : ranges)
        if (code >= r.first && code < r.first + 9)
            return ranked_key(r, code - r.first + 1);
    return {};
}

using criteria_list = view_type_2D_hp_viewport::criteria_list;

// Column 0 shows the localised label of the criterion's name, and column 1 its stored value. Any
// other column, a row out of range or a null entry leaves `out` empty.
void criterion_cell(const view_type_2D_hp_wnd& w, const criteria_list& list, std::wstring& out, int row,
                    int column)
{
    out.clear();
    if (row < 0 || row >= int(list.size()) || !list[std::size_t(row)])
        return;
    const auto& c = *list[std::size_t(row)];
    if (column == 0)
        out = w.criterion_label(c.name);
    else if (column == 1)
        out = c.value;
}

void set_criterion_value(criteria_list& list, int row, const std::wstring& text)
{
    // Rows out of range or holding a null entry are ignored without notice.
    if (row >= 0 && row < int(list.size()) && list[std::size_t(row)])
        list[std::size_t(row)]->value = text;
}

// The names at the selected rows, collected before anything is removed.
std::vector<std::wstring> names_at(const criteria_list& list, const std::vector<int>& rows)
{
    std::vector<std::wstring> names;
    // Rows out of range or holding null entries add no name.
    for (const int row : rows)
        if (row >= 0 && row < int(list.size()) && list[std::size_t(row)])
            names.push_back(list[std::size_t(row)]->name);
    return names;
}

} // namespace

// ---- study and series choices ----

std::wstring view_type_2D_hp_wnd::study_selection_text(int code) const
{
    // Codes 0 (Blank) and 1 (criteria) have keys of their own. Then the date ranges are searched,
    // then the accession ranges. Any other code, including the series-only 110, gives an empty
    // text.
    if (code == 0)
        return text("DIAL_VIEWTYPE_2D_HP_COMBO_BLANK");
    if (code == 1)
        return text("DIAL_VIEWTYPE_2D_HP_COMBO_CRIT");
    std::string key = key_in(dates, code);
    if (key.empty())
        key = key_in(accession_numbers, code);
    return key.empty() ? std::wstring() : text(key.c_str());
}

// Same as the study texts, but 110 (all series) is also known, and series numbers take the place
// of accession numbers.
std::wstring view_type_2D_hp_wnd::series_selection_text(int code) const
{
    if (code == 0)
        return text("DIAL_VIEWTYPE_2D_HP_COMBO_BLANK");
    if (code == 1)
        return text("DIAL_VIEWTYPE_2D_HP_COMBO_CRIT");
    if (code == 110)
        return text("DIAL_VIEWTYPE_2D_HP_COMBO_ALL_SERIES");
    std::string key = key_in(dates, code);
    if (key.empty())
        key = key_in(series_numbers, code);
    return key.empty() ? std::wstring() : text(key.c_str());
}

// Inverts study_selection_text by comparing the text with every localised candidate in turn; the
// first match wins. For example, the text of "..._2_OLD_DATE" gives 11 + 2 - 1 = 12. A text
// matching nothing gives -1.
int view_type_2D_hp_wnd::study_selection_from_text(const std::wstring& t) const
{
    if (t == text("DIAL_VIEWTYPE_2D_HP_COMBO_BLANK"))
        return 0;
    if (t == text("DIAL_VIEWTYPE_2D_HP_COMBO_CRIT"))
        return 1;
    // Each group holds exactly two ranges, so i runs over 0 and 1.
    for (const auto* ranges : {dates, accession_numbers})
        for (int i = 0; i < 2; ++i)
            for (int rank = 1; rank <= 9; ++rank)
                if (t == text(ranked_key(ranges[i], rank).c_str()))
                    return ranges[i].first + rank - 1;
    return -1;
}

int view_type_2D_hp_wnd::series_selection_from_text(const std::wstring& t) const
{
    if (t == text("DIAL_VIEWTYPE_2D_HP_COMBO_BLANK"))
        return 0;
    if (t == text("DIAL_VIEWTYPE_2D_HP_COMBO_ALL_SERIES"))
        return 110;
    if (t == text("DIAL_VIEWTYPE_2D_HP_COMBO_CRIT"))
        return 1;
    for (const auto* ranges : {dates, series_numbers})
        for (int i = 0; i < 2; ++i)
            for (int rank = 1; rank <= 9; ++rank)
                if (t == text(ranked_key(ranges[i], rank).c_str()))
                    return ranges[i].first + rank - 1;
    return -1;
}

// The code is taken from the shown text of the choice, not from its position. A text that maps to
// no code leaves the viewport and the controls as they are.
void view_type_2D_hp_wnd::on_study_selection_changed()
{
    if (!viewport)
        return;
    std::wstring chosen;
    get_control_text(hp_control::study_choice, chosen);
    const int code = study_selection_from_text(chosen);
    if (code == -1)
        return;
    viewport->study_selection = code;
    // Blank (0) disables the grid and its buttons. The criteria stay in the viewport but are
    // hidden, because study_criteria_rows reports 0 rows while Blank is chosen.
    enable_control(hp_control::study_grid, code != 0);
    enable_control(hp_control::study_buttons, code != 0);
    // The grid rereads its rows, so switching away from Blank shows the kept criteria again.
    refresh_study_criteria();
}

void view_type_2D_hp_wnd::on_series_selection_changed()
{
    if (!viewport)
        return;
    std::wstring chosen;
    get_control_text(hp_control::series_choice, chosen);
    const int code = series_selection_from_text(chosen);
    if (code == -1)
        return;
    viewport->series_selection = code;
    enable_control(hp_control::series_grid, code != 0);
    enable_control(hp_control::series_buttons, code != 0);
    refresh_series_criteria();
}

// ---- criteria ----

std::wstring view_type_2D_hp_wnd::criterion_label(const std::wstring& name) const
{
    // Criterion names not in this table get an empty label in column 0.
    static const std::pair<const wchar_t*, const char*> labels[] = {
        {L"MODALITY", "DIAL_VIEWTYPE_2D_HP_COMBO_CRITERIA_MODALITY"},
        {L"BODYPART", "DIAL_VIEWTYPE_2D_HP_COMBO_CRITERIA_BODYPART"},
        {L"ACCNUM", "DIAL_VIEWTYPE_2D_HP_COMBO_CRITERIA_ACCNUM"},
        {L"STUDYID", "DIAL_VIEWTYPE_2D_HP_COMBO_CRITERIA_STUDYID"},
        {L"STUDYDESC", "DIAL_VIEWTYPE_2D_HP_COMBO_CRITERIA_STDESC"},
        {L"SERIESDESC", "DIAL_VIEWTYPE_2D_HP_COMBO_CRITERIA_SRDESC"},
        {L"SERIESNUM", "DIAL_VIEWTYPE_2D_HP_COMBO_CRITERIA_SRNUM"},
    };
    for (const auto& [criterion, key] : labels)
        if (name == criterion)
            return text(key);
    return {};
}

int view_type_2D_hp_wnd::study_criteria_rows() const
{
    // Zero while Blank is chosen, even when criteria are stored.
    return viewport && viewport->study_selection != 0 ? int(viewport->study_criteria.size()) : 0;
}

int view_type_2D_hp_wnd::series_criteria_rows() const
{
    return viewport && viewport->series_selection != 0 ? int(viewport->series_criteria.size()) : 0;
}

int view_type_2D_hp_wnd::image_tag_rows() const
{
    return viewport ? int(viewport->image_tags.size()) : 0;
}

void view_type_2D_hp_wnd::get_study_criterion_text(std::wstring& out, int row, int column) const
{
    // Cleared here as well, so the cell is empty when no viewport is set.
    out.clear();
    if (viewport)
        criterion_cell(*this, viewport->study_criteria, out, row, column);
}

void view_type_2D_hp_wnd::get_series_criterion_text(std::wstring& out, int row, int column) const
{
    out.clear();
    if (viewport)
        criterion_cell(*this, viewport->series_criteria, out, row, column);
}

void view_type_2D_hp_wnd::set_study_criterion_value(int row, const std::wstring& t)
{
    if (viewport)
        set_criterion_value(viewport->study_criteria, row, t);
}

void view_type_2D_hp_wnd::set_series_criterion_value(int row, const std::wstring& t)
{
    if (viewport)
        set_criterion_value(viewport->series_criteria, row, t);
}

namespace {

// The names ticked in the criteria selection window of `level` (0 study,
// 1 series); false when there is no window or the user did not confirm.
bool pick_criteria(view_type_2D_hp_wnd& editor, int level, std::vector<std::wstring>& names)
{
    // The level (0 study, 1 series) is passed to the application's factory. Without an application
    // or a window nothing is picked.
    const auto& app = editor.get_application();
    const auto picker = app ? app->create_hanging_protocol_criteria_selection_wnd(level) : nullptr;
    if (!picker)
        return false;
    // The editor is passed as the owner of the modal window; only a result of 1 counts as
    // confirmed.
    const auto self = std::dynamic_pointer_cast<base_wnd>(editor.shared_from_this());
    if (picker->do_modal(self) != 1)
        return false;
    names = picker->get_selected_keys();
    return true;
}

} // namespace

void view_type_2D_hp_wnd::add_study_criteria()
{
    std::vector<std::wstring> names;
    if (!viewport || !pick_criteria(*this, 0, names))
        return;
    // Each picked name is added with an empty value; the user then types the value into column 1,
    // which reaches set_study_criterion_value.
    for (const auto& name : names)
        if (viewport)
            viewport->add_study_criterion(name, L"");
    refresh_study_criteria();
}

void view_type_2D_hp_wnd::add_series_criteria()
{
    std::vector<std::wstring> names;
    if (!viewport || !pick_criteria(*this, 1, names))
        return;
    for (const auto& name : names)
        if (viewport)
            viewport->add_series_criterion(name, L"");
    refresh_series_criteria();
}

void view_type_2D_hp_wnd::remove_study_criteria()
{
    if (!viewport)
        return;
    std::vector<int> rows;
    get_selected_study_criteria(rows);
    // Rows are turned into names before any removal, because each removal goes by name and may
    // shift the rows behind it.
    for (const auto& name : names_at(viewport->study_criteria, rows))
        viewport->remove_study_criterion(name);
    refresh_study_criteria();
}

void view_type_2D_hp_wnd::remove_series_criteria()
{
    if (!viewport)
        return;
    std::vector<int> rows;
    get_selected_series_criteria(rows);
    for (const auto& name : names_at(viewport->series_criteria, rows))
        viewport->remove_series_criterion(name);
    refresh_series_criteria();
}

// ---- tiling ----

void view_type_2D_hp_wnd::on_tiling_mode_changed()
{
    if (!viewport)
        return;
    // Position 0 sets tiling mode 7 and position 1 sets mode 3. Any other position leaves the mode
    // unchanged, but the captions are still updated; -1 returns early.
    const int p = get_control_value(hp_control::tiling);
    if (p == -1)
        return;
    if (p == 0 || p == 1)
        viewport->tiling_mode = p == 0 ? 7 : 3;
    update_grid_size_captions();
}

void view_type_2D_hp_wnd::on_grid_size_changed()
{
    if (!viewport)
        return;
    // get_control_value yields the shown number minus one. For example, a shown "4" gives 3, which
    // stores 4 tiles. Each dimension is checked on its own: a shown "12" (11) leaves that
    // dimension unchanged while the other is still written.
    const int r = get_control_value(hp_control::rows);
    const int c = get_control_value(hp_control::columns);
    if (r >= 0 && r <= 9)
        viewport->tile_rows = r + 1;
    if (c >= 0 && c <= 9)
        viewport->tile_columns = c + 1;
}

void view_type_2D_hp_wnd::update_grid_size_captions()
{
    // Only position 0 counts as adaptive and gets the maximum-row and maximum-column captions;
    // positions 1 and -1 get the plain ones.
    const bool adaptive = get_control_value(hp_control::tiling) == 0;
    set_control_text(hp_control::rows_caption,
                     text(adaptive ? "DIAL_VIEWTYPE_2D_HP_STATIC_MAX_ROW" : "DIAL_VIEWTYPE_2D_HP_STATIC_ROW"));
    set_control_text(hp_control::columns_caption,
                     text(adaptive ? "DIAL_VIEWTYPE_2D_HP_STATIC_MAX_COL" : "DIAL_VIEWTYPE_2D_HP_STATIC_COL"));
}

// ---- image mode and page ----

void view_type_2D_hp_wnd::show_image_mode()
{
    using namespace hp_control;
    if (!viewport)
        return;
    // The viewport's image modes 10, 8 and 9 map to the radio positions 0 (synchronize), 1 (page)
    // and 2 (tags). Any other mode returns before anything is shown, including the offset reset
    // below.
    switch (viewport->image_mode) {
    case 8: {
        set_control_value(image_mode, 1);
        enable_control(page, true);
        enable_control(tag_grid, false);
        enable_control(tag_buttons, false);
        enable_control(sync_offset, false);
        const int p = viewport->image_page;
        // Page -1 (last page) is shown as position 10, and pages 0..9 as themselves; any other
        // page clears the choice. For example, image_page 3 shows position 3.
        set_control_value(page, p == -1 ? 10 : p >= 0 && p <= 9 ? p : -1);
        break;
    }
    case 9:
        set_control_value(image_mode, 2);
        enable_control(page, false);
        enable_control(tag_grid, true);
        enable_control(tag_buttons, true);
        set_control_value(page, -1);
        enable_control(sync_offset, false);
        break;
    case 10:
        set_control_value(image_mode, 0);
        enable_control(page, false);
        enable_control(tag_grid, false);
        enable_control(tag_buttons, false);
        set_control_value(page, -1);
        enable_control(sync_offset, true);
        break;
    default: return;
    }
    // Every known mode clears the offset choice here. That is why on_image_mode_changed calls
    // show_sync_offset afterwards: reversing the two calls would leave the offset blank.
    set_control_value(sync_offset, -1);
}

void view_type_2D_hp_wnd::on_image_mode_changed()
{
    if (!viewport)
        return;
    const int p = get_control_value(hp_control::image_mode);
    // Any position other than 0 or 1, including -1 when no radio is checked, selects tags mode 9.
    viewport->image_mode = p == 0 ? 10 : p == 1 ? 8 : 9;
    show_image_mode();
    show_sync_offset();
}

void view_type_2D_hp_wnd::on_page_changed()
{
    if (!viewport)
        return;
    // Positions -1 and any above 10 leave the page unchanged.
    const int v = get_control_value(hp_control::page);
    if (v == 10)
        viewport->image_page = -1;
    else if (v >= 0 && v <= 9)
        viewport->image_page = v;
}

// ---- tag grid ----

void view_type_2D_hp_wnd::get_image_tag_text(std::wstring& out, int row, int column) const
{
    out.clear();
    if (!viewport || row < 0 || row >= int(viewport->image_tags.size()) || !viewport->image_tags[std::size_t(row)])
        return;
    const auto& condition = *viewport->image_tags[std::size_t(row)];
    if (column == 0) {
        // The tag's high and low 16 bits are printed as four hex digits each, then the label
        // follows. For example, 0x12345678 becomes "[1234:5678] " plus the label.
        const auto tag = std::uint32_t(condition.tag);
        wchar_t number[32] = {};
        std::swprintf(number, std::size(number), L"[%04X:%04X] ", unsigned(tag >> 16), unsigned(tag & 0xFFFF));
        out = number + condition.label;
    } else if (column == 1) {
        out = condition.value;
    }
}

void view_type_2D_hp_wnd::set_image_tag_value(int row, const std::wstring& t)
{
    if (viewport && row >= 0 && row < int(viewport->image_tags.size()) && viewport->image_tags[std::size_t(row)])
        viewport->image_tags[std::size_t(row)]->value = t;
}

void view_type_2D_hp_wnd::add_image_tag()
{
    // The user picks a tag through the application. The tag is added only when the DICOM manager
    // gives it a name and the viewport does not already hold it; the picked label and that name
    // are stored with an empty value.
    const auto& app = get_application();
    if (!viewport || !app)
        return;
    std::uint32_t tag = 0;
    std::wstring label;
    const auto self = std::dynamic_pointer_cast<wnd>(shared_from_this());
    if (!app->pick_dicom_tag(self, tag, label))
        return;
    const auto dicom = app->get_dicom_manager();
    const std::wstring name = dicom ? dicom->get_tag_name(tag) : std::wstring();
    if (name.empty() || !viewport || viewport->find_image_tag(std::int32_t(tag)))
        return;
    viewport->add_image_tag(std::int32_t(tag), label, name, L"");
    refresh_image_tags();
}

void view_type_2D_hp_wnd::remove_image_tags()
{
    if (!viewport)
        return;
    std::vector<int> rows;
    get_selected_image_tags(rows);
    // Tags are collected before removal, since removing by tag changes the rows the selection
    // refers to.
    std::vector<std::int32_t> tags;
    for (const int row : rows)
        if (row >= 0 && row < int(viewport->image_tags.size()) && viewport->image_tags[std::size_t(row)])
            tags.push_back(viewport->image_tags[std::size_t(row)]->tag);
    for (const auto tag : tags)
        viewport->remove_image_tag(tag);
    refresh_image_tags();
}

} // namespace vemi
