/*
 * Turns a 2D hanging-protocol viewport into what the view shows. apply_hp_viewport sets the active
 * container's matrix and display flags and clears its controller. It then picks a study among the
 * patient's studies and series within that study, fills the load context with the image position,
 * orientation and presets, and adds the series. With adaptive tiling it sizes the matrix from the
 * image count it added. Study and series criteria are substring tests on record fields, and all of
 * them must hold. synchronize_hp_viewport adds a container to its synchro group over several
 * passes, but only in synchronized image mode.
 */
#include "viewer/view2d/view_type_2D_hp_viewport_apply.h"

#include "core/application.h"
#include "db/items/records.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_dicom_tag_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "dicom/dicom_manager.h"
#include "entities/entity_sorting.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/containers/controller_load_context.h"
#include "graphics/containers/load_criterion.h"
#include "graphics/view_wnd.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace vemi {

namespace {

using preference_set = db::preference_set_base<wchar_t>;
using item_pointer = std::shared_ptr<db::preference_item_base<wchar_t>>;

bool contains(const std::wstring& text, const std::wstring& value)
{
    // An empty value matches any text. Otherwise this is a case-sensitive substring test, so "CT"
    // matches "CT MR" but not "ct".
    return value.empty() || text.find(value) != std::wstring::npos;
}

// Whether one of the study's opened series has a record whose field
// contains `value`.
bool any_series_contains(const opened_study& study, const std::wstring& value,
                         const std::wstring db::series_base::*field)
{
    // Order does not matter here: the first series whose record contains the value ends the
    // search.
    hp_series_list series;
    study.get_series_list(series, -1, true);
    for (const auto& s : series) {
        const auto record = s ? s->get_record() : nullptr;
        if (record && contains((*record).*field, value))
            return true;
    }
    return false;
}

bool study_criterion_holds(const db::hp_criteria_base<wchar_t>& criterion, const opened_study& study,
                           const db::study_base& record)
{
    const std::wstring& name = criterion.name;
    const std::wstring& value = criterion.value;
    // Names outside this list fail, so a viewport carrying such a criterion matches no study.
    // SERIESDESC and SERIESNUM succeed when any opened series of the study matches.
    if (name == L"MODALITY")
        return contains(record.modalities, value);
    if (name == L"BODYPART")
        return contains(record.body_parts, value);
    if (name == L"ACCNUM")
        return contains(record.accession_number, value);
    if (name == L"STUDYID")
        return contains(record.study_id, value);
    if (name == L"STUDYDESC")
        return contains(record.description, value);
    if (name == L"SERIESDESC")
        return any_series_contains(study, value, &db::series_base::description);
    if (name == L"SERIESNUM")
        return any_series_contains(study, value, &db::series_base::series_number);
    return false;
}

bool series_criterion_holds(const db::hp_criteria_base<wchar_t>& criterion, const db::series_base& record)
{
    const std::wstring& name = criterion.name;
    const std::wstring& value = criterion.value;
    // Only MODALITY, BODYPART, SERIESDESC and SERIESNUM are known for series. A study-only name
    // such as ACCNUM fails every series.
    if (name == L"MODALITY")
        return contains(record.modality, value);
    if (name == L"BODYPART")
        return contains(record.body_part, value);
    if (name == L"SERIESDESC")
        return contains(record.description, value);
    if (name == L"SERIESNUM")
        return contains(record.series_number, value);
    return false;
}

// The candidate at `index` when 0 <= index < the list's size.
template <typename List>
typename List::value_type at_index(const List& list, long long index)
{
    // Negative indices come from the count-back selections when there are too few candidates. For
    // example, selection 6 over 3 studies gives 3 - 5 = -2, so the result is null.
    if (index < 0 || index >= static_cast<long long>(list.size()))
        return nullptr;
    auto it = list.begin();
    std::advance(it, index);
    return *it;
}

bool in_range(int value, int low, int high)
{
    return value >= low && value <= high;
}

// The first item of `kind` whose id is `id` in `set`, or empty.
item_pointer find_item(const std::shared_ptr<preference_set>& set, const std::wstring& kind, const std::wstring& id)
{
    // A null set, a missing group or an unmatched id each yields null; the first matching item
    // wins.
    if (!set)
        return nullptr;
    const auto group = set->groups.find(kind);
    if (group == set->groups.end())
        return nullptr;
    for (const auto& item : group->second)
        if (item && item->header().id == id)
            return item;
    return nullptr;
}

// A preset for the load context: mode 2 only; both sets are searched, a
// match in the site set replacing one in the local set.
template <typename Preset>
std::shared_ptr<Preset> find_preset(const std::shared_ptr<preference_set>& local,
                                    const std::shared_ptr<preference_set>& site, int mode, const std::wstring& kind,
                                    const std::wstring& id)
{
    // Any mode other than 2 means no preset, even when a name is stored.
    if (mode != 2)
        return nullptr;
    std::shared_ptr<Preset> found = std::dynamic_pointer_cast<Preset>(find_item(local, kind, id));
    // A site item of the right type replaces the local match. A site item of another type leaves
    // the local match in place.
    if (auto in_site = std::dynamic_pointer_cast<Preset>(find_item(site, kind, id)))
        found = std::move(in_site);
    return found;
}

double finite_or_zero(double value)
{
    // Keeps NaN and infinite values out of the view; an infinite rotation_angle, for example,
    // becomes 0.
    return std::isfinite(value) ? value : 0.0;
}

void fill_load_context(const std::shared_ptr<application>& app, const view_type_2D_hp_viewport& viewport,
                       graphics::controller_load_context& context)
{
    // Reset first, so nothing from an earlier load, such as image conditions, carries over.
    context.reset();
    context.initial_image_mode = viewport.image_mode;
    // image_page is used only in mode 8; mode 9 loads by the tag conditions instead.
    if (viewport.image_mode == 8)
        context.initial_image_index = viewport.image_page;
    if (viewport.image_mode == 9) {
        const auto dicom = app ? app->get_dicom_manager() : nullptr;
        for (const auto& condition : viewport.image_tags) {
            if (!condition)
                continue;
            // The VR comes from the DICOM manager when one exists; otherwise it is left empty.
            const auto copy = condition->clone();
            const auto tag = static_cast<std::uint32_t>(copy->tag);
            context.image_conditions.push_back(
                std::make_shared<graphics::load_criterion>(tag, dicom ? dicom->get_tag_vr(tag) : L"", copy->value));
        }
    }
    // Only the value 4 means flipped. Any other value, 1 included, means not flipped.
    context.flip_horizontal = viewport.flip_horizontal == 4 ? 1 : 0;
    context.flip_vertical = viewport.flip_vertical == 4 ? 1 : 0;
    // Only rotation_mode 3 applies rotation_angle; every other mode leaves the image unrotated.
    context.rotation_angle = viewport.rotation_mode == 3 ? finite_or_zero(viewport.rotation_angle) : 0.0;
    context.pixel_to_pixel = viewport.zoom_mode == 6 ? 1 : 0;

    std::shared_ptr<preference_set> site;
    // Returns the local set and fills `site`. Either may be null, which find_item tolerates.
    const auto local = app ? app->get_preference_set(&site) : nullptr;
    context.window_level_preset =
        find_preset<db::window_level_base<wchar_t>>(local, site, viewport.wl_mode, L"WL", viewport.wl_name);
    context.color_lut_preset =
        find_preset<db::color_lut_base<wchar_t>>(local, site, viewport.cl_mode, L"CL", viewport.cl_name);
    context.opacity_table_preset =
        find_preset<db::opacity_table_base<wchar_t>>(local, site, viewport.ot_mode, L"OT", viewport.ot_name);
    context.convolution_filter_preset =
        find_preset<db::convolution_filter_base<wchar_t>>(local, site, viewport.cf_mode, L"CF", viewport.cf_name);
}

// The annotation set: the local set's item, else the site set's.
std::shared_ptr<db::annotation_set_base<wchar_t>> find_annotation_set(const std::shared_ptr<application>& app,
                                                                      const std::wstring& id)
{
    if (!app)
        return nullptr;
    std::shared_ptr<preference_set> site;
    const auto local = app->get_preference_set(&site);
    // Unlike find_preset, the local set wins here because its match returns at once. A local item
    // of another type yields null without trying the site set.
    for (const auto& set : {local, site})
        if (const auto item = find_item(set, L"AS", id))
            return std::dynamic_pointer_cast<db::annotation_set_base<wchar_t>>(item);
    return nullptr;
}

} // namespace

bool hp_study_meets(const view_type_2D_hp_viewport& viewport, const opened_study& study)
{
    // With no criteria, every study qualifies, even one without a record.
    if (viewport.study_criteria.empty())
        return true;
    const auto record = study.get_record();
    if (!record)
        return false;
    // A null criterion fails the study, so every listed criterion must be present and hold.
    for (const auto& criterion : viewport.study_criteria)
        if (!criterion || !study_criterion_holds(*criterion, study, *record))
            return false;
    return true;
}

bool hp_series_meets(const view_type_2D_hp_viewport& viewport, const opened_series& series)
{
    // The same rule as for studies, applied to the series record alone.
    if (viewport.series_criteria.empty())
        return true;
    const auto record = series.get_record();
    if (!record)
        return false;
    for (const auto& criterion : viewport.series_criteria)
        if (!criterion || !series_criterion_holds(*criterion, *record))
            return false;
    return true;
}

void sort_studies_lowest_accession_first(hp_study_list& studies)
{
    std::vector<std::shared_ptr<opened_study>> entries(studies.begin(), studies.end());
    // Studies without a record come first. stable_sort keeps them, and any ties, in their gathered
    // order. The rest follow compare_natural on the accession number.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const auto ra = a ? a->get_record() : nullptr;
        const auto rb = b ? b->get_record() : nullptr;
        if (!ra || !rb)
            return !ra && rb;
        return compare_natural(ra->accession_number, rb->accession_number, false) < 0;
    });
    studies.assign(entries.begin(), entries.end());
}

void hp_candidate_studies(const std::shared_ptr<application>& app, const view_type_2D_hp_viewport& viewport,
                          const std::shared_ptr<opened_study>& selected, int limit, hp_study_list& out)
{
    out.clear();
    const int selection = viewport.study_selection;
    // Candidates are always studies of the selected study's patient. Without a selected study or a
    // patient, there are none.
    const auto patient = selected ? selected->get_patient() : nullptr;
    if (!patient)
        return;
    // Selections 1..19 gather by date and 51..69 by accession number; any other selection leaves
    // the list empty.
    if (in_range(selection, 1, 19)) {
        gather_patient_studies(app, patient, out, sort_by_date);
    } else if (in_range(selection, 51, 69)) {
        // Gathered unsorted: the shared comparator orders accession numbers
        // from the highest.
        gather_patient_studies(app, patient, out, -1);
        sort_studies_lowest_accession_first(out);
    } else {
        return;
    }
    // Null studies and those failing the criteria go before picking, so selection indices count
    // only studies that qualify.
    out.remove_if([&](const std::shared_ptr<opened_study>& s) { return !s || !hp_study_meets(viewport, *s); });
    // With a nonzero limit and use_primary_study, the studies after the selected one are cut. The
    // selected study becomes the last candidate, and selection 2 picks it. If it is not among the
    // candidates, nothing is cut.
    if (limit && viewport.use_primary_study) {
        const auto found = std::find(out.begin(), out.end(), selected);
        if (found != out.end())
            out.erase(std::next(found), out.end());
    }
}

std::shared_ptr<opened_study> pick_hp_study(int selection, const hp_study_list& candidates)
{
    // The lists end with the newest or highest entry. Selections 2..10 and 51..59 count back from
    // the end, 2 or 51 giving the last entry. Selections 11..19 and 61..69 count from the front.
    // For example, 5 candidates and selection 4 give index 5 - 3 = 2.
    const auto n = static_cast<long long>(candidates.size());
    if (selection == 1)
        return at_index(candidates, 0);
    if (in_range(selection, 2, 10))
        return at_index(candidates, n - (selection - 1));
    if (in_range(selection, 11, 19))
        return at_index(candidates, selection - 11);
    if (in_range(selection, 51, 59))
        return at_index(candidates, n - (selection - 50));
    if (in_range(selection, 61, 69))
        return at_index(candidates, selection - 61);
    return nullptr;
}

std::shared_ptr<opened_study> choose_hp_study(const std::shared_ptr<application>& app,
                                              const view_type_2D_hp_viewport& viewport,
                                              const std::shared_ptr<opened_study>& selected, int limit)
{
    // Selection 0 shows no study; choose_hp_series then returns no series.
    if (viewport.study_selection == 0)
        return nullptr;
    hp_study_list candidates;
    hp_candidate_studies(app, viewport, selected, limit, candidates);
    return pick_hp_study(viewport.study_selection, candidates);
}

void choose_hp_series(const view_type_2D_hp_viewport& viewport, const std::shared_ptr<opened_study>& study,
                      hp_series_list& out)
{
    out.clear();
    const int selection = viewport.series_selection;
    if (!study || selection == 0)
        return;
    hp_series_list candidates;
    // Selections 1..19 list by date, and 81..99 and 110 by series number. Other selections leave
    // no candidates, so nothing is chosen.
    if (in_range(selection, 1, 19))
        study->get_series_list(candidates, sort_by_date, true);
    else if (in_range(selection, 81, 99) || selection == 110)
        study->get_series_list(candidates, sort_by_series_number, true);
    candidates.remove_if(
        [&](const std::shared_ptr<opened_series>& s) { return !s || !hp_series_meets(viewport, *s); });

    const auto n = static_cast<long long>(candidates.size());
    // Selection 110 takes every qualifying series, in series-number order.
    if (selection == 110) {
        out = candidates;
        return;
    }
    std::shared_ptr<opened_series> chosen;
    // The same index arithmetic as pick_hp_study, with 81..89 counting back from the highest
    // series number.
    if (selection == 1)
        chosen = at_index(candidates, 0);
    else if (in_range(selection, 2, 10))
        chosen = at_index(candidates, n - (selection - 1));
    else if (in_range(selection, 11, 19))
        chosen = at_index(candidates, selection - 11);
    else if (in_range(selection, 81, 89))
        chosen = at_index(candidates, n - (selection - 80));
    else if (in_range(selection, 91, 99))
        chosen = at_index(candidates, selection - 91);
    if (chosen)
        out.push_back(chosen);
}

int clamp_hp_tiles(int value)
{
    // Keeps any stored count within 1..10; 0 becomes 1 and 255 becomes 10.
    return std::clamp(value, view_type_2D_hp_viewport::min_tiles, view_type_2D_hp_viewport::max_tiles);
}

void adaptive_hp_tiling(std::int64_t images, double width, double height, int max_rows, int max_columns, int& rows,
                        int& columns)
{
    max_rows = clamp_hp_tiles(max_rows);
    max_columns = clamp_hp_tiles(max_columns);
    const std::int64_t total = std::max<std::int64_t>(images, 0);
    // k is the integer square root of the image count, corrected in both directions against
    // floating-point error.
    std::int64_t k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(total)));
    while (k * k > total)
        --k;
    while ((k + 1) * (k + 1) <= total)
        ++k;
    std::int64_t r = k;
    std::int64_t c = k;
    // When k by k falls short, the longer side of the area gains one tile first. The other side
    // grows only if k * (k + 1) is still short. For 7 images on a wide area, k is 2 and c becomes
    // 3; 6 < 7, so r becomes 3. For 5 images, the grid is 2 x 3.
    if (k * k < total) {
        if (width > height) {
            c = k + 1;
            r = k * (k + 1) >= total ? k : k + 1;
        } else {
            r = k + 1;
            c = k * (k + 1) < total ? k + 1 : k;
        }
    }
    // Zero images give k = 0, hence a 1 x 1 grid.
    r = std::max<std::int64_t>(r, 1);
    c = std::max<std::int64_t>(c, 1);
    // Excess rows move to columns one for one, and excess columns move back to rows, which are
    // then capped again. With limits of 2 x 2, a wanted 3 x 3 becomes 2 x 4, then 4 x 2, and ends
    // as 2 x 2.
    if (r > max_rows) {
        c += r - max_rows;
        r = max_rows;
    }
    if (c > max_columns) {
        r += c - max_columns;
        c = max_columns;
        if (r > max_rows)
            r = max_rows;
    }
    rows = static_cast<int>(r);
    columns = static_cast<int>(c);
}

void apply_hp_viewport(const std::shared_ptr<application>& app, const view_type_2D_hp_viewport& viewport,
                       const std::shared_ptr<opened_study>& selected, int limit, graphics::view_wnd& view)
{
    const auto& tiling_mode = viewport.tiling_mode;
    const auto& tile_rows = viewport.tile_rows;
    const auto& tile_columns = viewport.tile_columns;
    const auto container = view.get_active_container();
    if (!container)
        return;
    // Fixed tiling (3) sets the matrix before loading. Adaptive tiling (7) waits until the series
    // are added and counted.
    if (tiling_mode == 3)
        container->set_matrix(clamp_hp_tiles(tile_rows), clamp_hp_tiles(tile_columns), 0);
    // The annotation set is looked up by name; when no item matches, null is passed.
    container->set_dicom_annotations_shown(viewport.show_annotations,
                                           find_annotation_set(app, viewport.annotation_set_name), 0, 0);
    container->set_rulers_shown(viewport.show_rulers, 0, 0);
    container->set_overlays_shown(viewport.show_overlays, 0, 0);

    std::shared_ptr<graphics::container_controller> controller;
    container->get_controller(controller);
    if (!controller)
        return;
    // Cleared before anything is chosen, whether or not a series is added afterwards.
    controller->clear(1, 1, nullptr);

    hp_series_list chosen;
    choose_hp_series(viewport, choose_hp_study(app, viewport, selected, limit), chosen);
    if (!chosen.empty()) {
        // The context is filled only when there are series to load, and before they are added.
        fill_load_context(app, viewport, controller->get_load_context());
        for (const auto& series : chosen)
            controller->add_series(series, 1, nullptr, 0);
        container->set_position(container->get_position());
    }

    if (tiling_mode == 7) {
        graphics::container_controller::series_list held;
        controller->get_series_list(held);
        // Sums only the positive image counts of present records, in 64 bits so large series
        // cannot overflow the total.
        std::int64_t total = 0;
        for (const auto& series : held) {
            const auto record = series ? series->get_record() : nullptr;
            if (record && record->image_count > 0)
                total += record->image_count;
        }
        double x = 0, y = 0, width = 0, height = 0;
        container->get_client_rect(x, y, width, height);
        int rows = 1, columns = 1;
        // Here tile_rows and tile_columns act only as upper limits for the grid.
        adaptive_hp_tiling(total, width, height, tile_rows, tile_columns, rows, columns);
        container->set_matrix(rows, columns, 0);
    }
}

void synchronize_hp_viewport(const view_type_2D_hp_viewport& viewport, graphics::view_wnd& view, int pass)
{
    const auto& sync_offset_is_reference = viewport.sync_offset_is_reference;
    // Only image mode 10 takes part; other modes leave the synchro group untouched.
    if (viewport.image_mode != 10)
        return;
    const auto container = view.get_active_container();
    if (!container)
        return;
    std::shared_ptr<graphics::container_synchro_item> group;
    container->get_synchro_item(group);
    if (!group)
        return;
    // Pass -1 adds every container with DBL_MAX. Pass 0 adds only the reference containers, with
    // offset 0. Any other pass adds the non-reference containers with their sync_offset, where a
    // non-finite offset becomes 0.
    if (pass == -1)
        group->add_container(container, 1, 0, 1, nullptr, DBL_MAX);
    else if (pass == 0) {
        if (sync_offset_is_reference)
            group->add_container(container, 1, 1, 1, nullptr, 0.0);
    } else if (!sync_offset_is_reference) {
        group->add_container(container, 1, 0, 1, nullptr, finite_or_zero(viewport.sync_offset));
    }
}

} // namespace vemi
