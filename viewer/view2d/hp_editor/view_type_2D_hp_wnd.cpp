/*
 * Connects the 2D viewport editor's controls to one edited viewport and to the personal and site
 * preference sets. on_init sets the localised captions and the fixed choice lists. set_viewport
 * then stores the edit, rebuilds the preset lists and shows the viewport's fields, or blanks the
 * controls when the edit holds no viewport of this type. Each change handler reads a control's
 * position and writes it back into the viewport, and does nothing while there is no viewport.
 * fill_preset_choices, find_preset_choice and get_preset_choice all share one layout of preset
 * positions, so a change to one must be made in all three.
 */
#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd.h"

#include "core/text/localisation_table.h"
#include "db/preferences/preference_item_base.h"
#include "db/preferences/preference_set_base.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

namespace vemi {

namespace {

// Returned by reference from text() when there is no localisation table, so it must outlive every
// caller; being static at namespace scope, it does.
const std::wstring no_text;

// The items of a type code in a set, in the set's order; null when none.
const std::vector<std::shared_ptr<db::preference_item_base<wchar_t>>>* items_of(
    const db::preference_set_base<wchar_t>* set, const std::wstring& type)
{
    // A null set, a missing type code and an empty group are all answered as null, so callers test
    // only one thing.
    if (!set)
        return nullptr;
    const auto found = set->groups.find(type);
    return found == set->groups.end() || found->second.empty() ? nullptr : &found->second;
}

int count_of(const db::preference_set_base<wchar_t>* set, const std::wstring& type)
{
    const auto* items = items_of(set, type);
    return items ? int(items->size()) : 0;
}

// Maps the stored flip code to the No/Yes list that on_init builds: 0 gives position 0, 4 gives 1,
// and any other code gives -1 (nothing shown).
int flip_position(std::int32_t flip)
{
    return flip == 0 ? 0 : flip == 4 ? 1 : -1;
}

// Position 1 of the rotation list is the separator, so the angles start at 2. For example, mode 3
// with angle 180.0 gives 3. Mode 3 with any other angle gives -1.
int rotation_position(std::int32_t mode, double angle)
{
    if (mode == 0)
        return 0;
    if (mode != 3)
        return -1;
    return angle == 90.0 ? 2 : angle == 180.0 ? 3 : angle == 270.0 ? 4 : -1;
}

// Code 5 is the first zoom entry (fit) and 6 the second (pixel to pixel). Any other code shows
// nothing.
int zoom_position(std::int32_t zoom)
{
    return zoom == 5 ? 0 : zoom == 6 ? 1 : -1;
}

} // namespace

view_type_2D_hp_wnd::view_type_2D_hp_wnd(std::shared_ptr<application> app) : hp_viewport_wnd(std::move(app)) {}

// Drops the shared edit state in this order, before the base class destructor runs.
view_type_2D_hp_wnd::~view_type_2D_hp_wnd()
{
    layout.reset();
    site_set.reset();
    personal_set.reset();
    viewport.reset();
}

// With no localisation table, every key reads as the empty string.
const std::wstring& view_type_2D_hp_wnd::text(const char* key) const
{
    return m_localisation ? (*m_localisation)[key] : no_text;
}

void view_type_2D_hp_wnd::on_init()
{
    using namespace hp_control;
    const std::pair<int, const char*> captions[] = {
        {sync_caption, "DIAL_VIEWTYPE_2D_GEN_STATIC_SYNC"},
        {primary_study, "DIAL_VIEWTYPE_2D_GEN_CHECK_PRIMARY"},
        {sync_type_caption, "DIAL_VIEWTYPE_2D_GEN_STATIC_SYNC_TYPE"},
        {sync_limit, "DIAL_VIEWTYPE_2D_GEN_CHECK_LIMIT_STUDY"},
        {tile_caption, "DIAL_VIEWTYPE_2D_IMAGE_STATIC_TILE"},
        {page_radio, "DIAL_VIEWTYPE_2D_IMAGE_RADIO_PAGE"},
        {tags_radio, "DIAL_VIEWTYPE_2D_IMAGE_RADIO_TAGS"},
        {sync_radio, "DIAL_VIEWTYPE_2D_IMAGE_RADIO_SYNC"},
        {first_appearance_caption + 0, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_WL"},
        {first_appearance_caption + 1, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_CL"},
        {first_appearance_caption + 2, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_OT"},
        {first_appearance_caption + 3, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_CF"},
        {first_appearance_caption + 4, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_FLIPU"},
        {first_appearance_caption + 5, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_FLIPV"},
        {first_appearance_caption + 6, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_ROTATE"},
        {first_appearance_caption + 7, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_ZOOM"},
        {first_appearance_caption + 8, "DIAL_VIEWTYPE_2D_APPEAR_STATIC_ANNOT"},
        {show_overlays, "DIAL_VIEWTYPE_2D_APPEAR_CHECK_OVERLAY"},
        {show_rulers, "DIAL_VIEWTYPE_2D_APPEAR_CHECK_RULER"},
        {show_annotations, "DIAL_VIEWTYPE_2D_APPEAR_CHECK_DICOM"},
        {propagate, "DIAL_VIEWTYPE_2D_HP_COMBO_PROPAGATE"},
    };
    for (const auto& [id, key] : captions)
        set_control_text(id, text(key));

    // A null key adds an empty entry, so the first sync_type choice is blank and the four real
    // choices sit at positions 1 to 4.
    const std::pair<int, const char*> choices[] = {
        {sync_type, nullptr},
        {sync_type, "DIAL_VIEWTYPE_2D_HP_COMBO_SLICE_POS_ABS"},
        {sync_type, "DIAL_VIEWTYPE_2D_HP_COMBO_SLICE_POS_OFF"},
        {sync_type, "DIAL_VIEWTYPE_2D_HP_COMBO_SLICE_ID_ABS"},
        {sync_type, "DIAL_VIEWTYPE_2D_HP_COMBO_SLICE_ID_OFF"},
        {tiling, "DIAL_VIEWTYPE_2D_HP_COMBO_ADAPTATIVE"},
        {tiling, "DIAL_VIEWTYPE_2D_HP_COMBO_FIX"},
        {page, "DIAL_VIEWTYPE_2D_HP_COMBO_PAGE"},
        {flip_horizontal, "GEN_NO"},
        {flip_horizontal, "GEN_YES"},
        {flip_vertical, "GEN_NO"},
        {flip_vertical, "GEN_YES"},
        {rotation, "DIAL_VIEWTYPE_2D_HP_COMBO_NONE"},
        {zoom, "DIAL_VIEWTYPE_2D_HP_COMBO_FIT"},
        {zoom, "DIAL_VIEWTYPE_2D_HP_COMBO_PIX2PIX"},
    };
    for (const auto& [id, key] : choices) {
        add_control_choice(id, key ? text(key) : no_text);
        // The rotation list gets its separator and angle entries right after "none", giving the
        // positions that rotation_position and rotation_from_choice expect: 0 none, 1 separator, 2
        // to 4 for 90, 180 and 270.
        if (id == rotation)
            for (const wchar_t* literal : {L"SEPARATOR", L"90", L"180", L"270"})
                add_control_choice(id, literal);
    }
}

void view_type_2D_hp_wnd::set_viewport(graphics::hp_viewport_edit edit)
{
    using namespace hp_control;
    // Null when the edit's viewport is not a view_type_2D_hp_viewport. That null is what keeps
    // every change handler inert.
    viewport = std::dynamic_pointer_cast<view_type_2D_hp_viewport>(edit.viewport);
    layout = std::move(edit.layout);
    viewport_number = edit.number;
    site_only = edit.site_only;
    personal_label = std::move(edit.personal_label);
    personal_set = std::move(edit.personal_set);
    site_label = std::move(edit.site_label);
    site_set = std::move(edit.site_set);

    // The preset lists are rebuilt before the viewport test, so they follow the new sets even when
    // there is no viewport. Window level gets "original" as its first entry; the other three get
    // "none".
    fill_preset_choices(window_level, L"WL", text("DIAL_VIEWTYPE_2D_HP_COMBO_WL_ORIG"));
    fill_preset_choices(color_lut, L"CL", text("DIAL_VIEWTYPE_2D_HP_COMBO_CL_NONE"));
    fill_preset_choices(opacity_table, L"OT", text("DIAL_VIEWTYPE_2D_HP_COMBO_CL_NONE"));
    fill_preset_choices(convolution_filter, L"CF", text("DIAL_VIEWTYPE_2D_HP_COMBO_CL_NONE"));
    fill_preset_choices(annotation_set, L"AS", no_text);

    const auto* v = viewport.get();
    if (!v) {
        // Not a viewport of this editor: nothing is chosen, and every
        // handler stays inert.
        for (const int id : {window_level, color_lut, opacity_table, convolution_filter, flip_horizontal,
                             flip_vertical, rotation, zoom, annotation_set, tiling, page, sync_type, sync_offset,
                             rows, columns})
            set_control_value(id, -1);
        for (const int id : {show_overlays, show_rulers, show_annotations, primary_study, sync_limit})
            set_control_value(id, 0);
        set_control_value(image_mode, -1);
        set_control_text(study_choice, no_text);
        set_control_text(series_choice, no_text);
        for (const int id : {page, tag_buttons, tag_grid, sync_offset, sync_limit, study_grid, study_buttons,
                             series_grid, series_buttons})
            enable_control(id, false);
        refresh_image_tags();
        refresh_study_criteria();
        refresh_series_criteria();
        return;
    }

    set_control_value(window_level, find_preset_choice(v->wl_mode, L"WL", v->wl_from_site, v->wl_name));
    set_control_value(color_lut, find_preset_choice(v->cl_mode, L"CL", v->cl_from_site, v->cl_name));
    set_control_value(opacity_table, find_preset_choice(v->ot_mode, L"OT", v->ot_from_site, v->ot_name));
    set_control_value(convolution_filter, find_preset_choice(v->cf_mode, L"CF", v->cf_from_site, v->cf_name));
    // Mode 2 is forced here, so the stored name is always looked up. A name that is no longer in
    // the sets shows position 0 instead of a blank.
    const int annotation = find_preset_choice(2, L"AS", v->annotation_set_from_site, v->annotation_set_name);
    set_control_value(annotation_set, annotation < 0 ? 0 : annotation);

    set_control_value(flip_horizontal, flip_position(v->flip_horizontal));
    set_control_value(flip_vertical, flip_position(v->flip_vertical));
    set_control_value(rotation, rotation_position(v->rotation_mode, v->rotation_angle));
    set_control_value(zoom, zoom_position(v->zoom_mode));
    set_control_value(show_overlays, v->show_overlays != 0 ? 1 : 0);
    set_control_value(show_annotations, v->show_annotations != 0 ? 1 : 0);
    set_control_value(show_rulers, v->show_rulers != 0 ? 1 : 0);

    // Tiling code 7 shows as adaptive (position 0) and code 3 as fixed (position 1).
    set_control_value(tiling, v->tiling_mode == 7 ? 0 : v->tiling_mode == 3 ? 1 : -1);
    // Row and column lists start at one, so a count of 1 shows as position 0.
    set_control_value(rows, v->tile_rows - 1);
    set_control_value(columns, v->tile_columns - 1);
    update_grid_size_captions();
    show_image_mode();
    refresh_image_tags();

    set_control_text(study_choice, study_selection_text(v->study_selection));
    // The study and series criteria grids and their +/- buttons are enabled only for a nonzero
    // selection.
    enable_control(study_grid, v->study_selection != 0);
    enable_control(study_buttons, v->study_selection != 0);
    set_control_text(series_choice, series_selection_text(v->series_selection));
    enable_control(series_grid, v->series_selection != 0);
    enable_control(series_buttons, v->series_selection != 0);
    refresh_study_criteria();
    refresh_series_criteria();

    set_control_value(primary_study, v->use_primary_study != 0 ? 1 : 0);

    show_sync_type();
    show_sync_offset();
}

// ---- General and Appearance ----

void view_type_2D_hp_wnd::on_primary_study_changed()
{
    if (viewport)
        viewport->use_primary_study = get_control_value(hp_control::primary_study) == 1 ? 1 : 0;
}

// Position 0 resets the viewport to mode 0 and clears the name; from_site keeps its old value. A
// preset item sets mode 2 along with its id and group flag. A separator or out-of-range position
// (-1) leaves all three fields unchanged.
void view_type_2D_hp_wnd::on_preset_changed(int control, const wchar_t* type, std::int32_t& mode,
                                            std::wstring& name, std::int32_t& from_site)
{
    int flag = 0;
    std::wstring id;
    const int r = get_preset_choice(get_control_value(control), type, flag, id);
    if (r == 0) {
        mode = 0;
        name.clear();
    } else if (r == 2) {
        mode = 2;
        name = id;
        from_site = flag;
    }
}

void view_type_2D_hp_wnd::on_window_level_changed()
{
    // v is a copy of the shared pointer, so it holds the viewport for the whole call.
    if (auto v = viewport)
        on_preset_changed(hp_control::window_level, L"WL", v->wl_mode, v->wl_name, v->wl_from_site);
}

void view_type_2D_hp_wnd::on_color_lut_changed()
{
    if (auto v = viewport)
        on_preset_changed(hp_control::color_lut, L"CL", v->cl_mode, v->cl_name, v->cl_from_site);
}

void view_type_2D_hp_wnd::on_opacity_table_changed()
{
    if (auto v = viewport)
        on_preset_changed(hp_control::opacity_table, L"OT", v->ot_mode, v->ot_name, v->ot_from_site);
}

void view_type_2D_hp_wnd::on_convolution_filter_changed()
{
    if (auto v = viewport)
        on_preset_changed(hp_control::convolution_filter, L"CF", v->cf_mode, v->cf_name, v->cf_from_site);
}

void view_type_2D_hp_wnd::on_annotation_set_changed()
{
    if (!viewport)
        return;
    int flag = 0;
    std::wstring id;
    get_preset_choice(get_control_value(hp_control::annotation_set), L"AS", flag, id);
    // An empty id means the position was a separator or out of range. Only the name and group flag
    // are written; the annotation mode is not touched.
    if (id.empty())
        return;
    viewport->annotation_set_name = id;
    viewport->annotation_set_from_site = flag;
}

void view_type_2D_hp_wnd::on_flip_changed(int control)
{
    if (!viewport || (control != hp_control::flip_horizontal && control != hp_control::flip_vertical))
        return;
    const int p = get_control_value(control);
    // Any position other than No or Yes (for example -1) leaves the stored flip as it is. Yes
    // stores code 4.
    if (p != 0 && p != 1)
        return;
    (control == hp_control::flip_horizontal ? viewport->flip_horizontal : viewport->flip_vertical) = p == 1 ? 4 : 0;
}

void view_type_2D_hp_wnd::on_rotation_changed()
{
    if (!viewport)
        return;
    double angle = 0.0;
    // -1 covers the separator at position 1 and nothing chosen. Choosing none returns mode 0 and
    // leaves the stored angle at 0.0.
    const int m = rotation_from_choice(get_control_value(hp_control::rotation), angle);
    if (m == -1)
        return;
    viewport->rotation_mode = m;
    viewport->rotation_angle = angle;
}

void view_type_2D_hp_wnd::on_zoom_changed()
{
    if (!viewport)
        return;
    const int p = get_control_value(hp_control::zoom);
    if (p == 0 || p == 1)
        viewport->zoom_mode = p == 0 ? 5 : 6;
}

void view_type_2D_hp_wnd::on_display_flag_changed(int control)
{
    if (!viewport)
        return;
    std::int32_t* field = control == hp_control::show_overlays      ? &viewport->show_overlays
                          : control == hp_control::show_rulers      ? &viewport->show_rulers
                          : control == hp_control::show_annotations ? &viewport->show_annotations
                                                                    : nullptr;
    if (!field)
        return;
    // -1 is skipped. Any other nonzero state, such as an indeterminate check, is stored as 1.
    const int state = get_control_value(control);
    if (state != -1)
        *field = state != 0 ? 1 : 0;
}

int view_type_2D_hp_wnd::rotation_from_choice(int position, double& angle)
{
    switch (position) {
    case 0: return 0;
    case 2: angle = 90.0; return 3;
    case 3: angle = 180.0; return 3;
    case 4: angle = 270.0; return 3;
    default: return -1;
    }
}

// ---- presets ----

int view_type_2D_hp_wnd::offered_groups(preset_group (&out)[2]) const
{
    int n = 0;
    // Personal presets are offered only when site_only is 0. Site presets always come last, so the
    // answer is 1 or 2 groups, with from_site 0 for personal and 1 for site.
    if (site_only == 0)
        out[n++] = {personal_set.get(), &personal_label, 0};
    out[n++] = {site_set.get(), &site_label, 1};
    return n;
}

void view_type_2D_hp_wnd::fill_preset_choices(int control, const std::wstring& type, const std::wstring& first)
{
    clear_control_choices(control);
    // A separator goes only between two non-empty parts. Example for "WL" with 3 personal items
    // and 2 site items: 0 original, 1 separator, 2 to 4 personal, 5 separator, 6 and 7 site.
    bool preceded = false;
    if (!first.empty()) {
        add_control_choice(control, first);
        preceded = true;
    }
    preset_group groups[2];
    const int n = offered_groups(groups);
    for (int g = 0; g < n; ++g) {
        const auto* items = items_of(groups[g].set, type);
        if (!items)
            continue;
        if (preceded)
            add_control_choice(control, L"SEPARATOR");
        const std::wstring& label = *groups[g].label;
        for (const auto& item : *items)
            add_control_choice(control, label.empty() ? item->name : item->name + L" (" + label + L")");
        preceded = true;
    }
}

int view_type_2D_hp_wnd::find_preset_choice(int mode, const std::wstring& type, int from_site,
                                            const std::wstring& id) const
{
    if (mode == 0)
        return 0;
    if (mode != 2)
        return -1;
    // Annotation sets have no leading entry, so their items start at 0. Other types start at 2,
    // after the first entry and its separator.
    int base = type == L"AS" ? 0 : 2;
    const bool site = from_site != 0;
    if (!site && site_only != 0)
        return -1;
    // Site items come after the personal items and their separator, but only when personal items
    // are shown. With 3 personal items, a site "WL" item at index 1 is at 2 + 4 + 1 = 7.
    if (site && site_only == 0)
        if (const int c = count_of(personal_set.get(), type); c > 0)
            base += c + 1;
    const auto* items = items_of(site ? site_set.get() : personal_set.get(), type);
    if (!items)
        return -1;
    for (std::size_t i = 0; i < items->size(); ++i)
        if ((*items)[i]->id() == id)
            return base + int(i);
    return -1;
}

int view_type_2D_hp_wnd::get_preset_choice(int position, const std::wstring& type, int& from_site,
                                           std::wstring& id) const
{
    int n = position;
    // Position 1 (the separator) gives n = -1, which matches no group and ends as -1.
    if (type != L"AS") {
        if (position == 0)
            return 0;
        n = position - 2;
    }
    if (position < 0)
        return -1;
    preset_group groups[2];
    const int count = offered_groups(groups);
    for (int g = 0; g < count; ++g) {
        const auto* items = items_of(groups[g].set, type);
        if (!items)
            continue;
        const int c = int(items->size());
        if (n >= 0 && n < c) {
            from_site = groups[g].from_site;
            id = (*items)[std::size_t(n)]->id();
            return 2;
        }
        // Skips this group's items and the separator after them. Example with 3 personal items:
        // position 6 gives n = 4, then 4 - 4 = 0, which is the first site item.
        n -= c + 1;
    }
    return -1;
}

} // namespace vemi
