/*
 * Drives the surface page of the annotation information box: it finds the selected surfaces, pools
 * their region statistics into one surface_selection_summary, and writes check-box and threshold
 * edits back into the annotations. refresh calls summarize and then fills the host's controls by
 * code. toggle and apply_threshold_text look the selection up again through find_selection, which
 * narrows what selection_finder returns to surfaces, and pass it to apply. Statistics are pooled
 * in raw stored units by undoing each annotation's slope and intercept, so pooling happens only
 * when the annotations share one rescale pair. A change made by apply is announced by broadcasting
 * 2811.
 */
#include "graphics/annotations/windows/oannotation_info_box_surface_wnd.h"

#include "graphics/annotations/annotation_surface.h"
#include "graphics/annotations/windows/info_box_number_text.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "dicom/image/dicom_image.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vemi::graphics {

namespace {

// Label, value and label_items bit of the six statistics rows, in the
// dialog's order (area, centre, min/max, total, mean, deviation).
constexpr int label_bits[6] = {1, 32, 2, 4, 8, 16};
// The summary's label flag index of each bit (1, 2, 4, 8, 16, 32).
int flag_index(int bit)
{
    // Counts the shifts down to 1, which is the bit's position: 32 gives 5 and 1 gives 0; 0 or a
    // negative bit also gives 0.
    int i = 0;
    while (bit > 1) {
        bit >>= 1;
        ++i;
    }
    return i;
}

// Label codes 1 to 9 take these keys in order; on_init indexes this table by code - 1.
constexpr const char* label_keys[9] = {
    "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_AREA",   "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_CENTER",
    "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_MINMAX", "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_TOTAL",
    "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_MEAN",   "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_STDEV",
    "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_FILL",   "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_MIN_THRES",
    "DIAL_INFOBOX_ANNOT_SURFACE_STATIC_MAX_THRES",
};

std::shared_ptr<annotation_surface> as_surface(const std::shared_ptr<annotation>& a)
{
    // Null for a null pointer or for any annotation whose is_surface is not exactly 1;
    // find_selection, summarize and apply skip those entries.
    return a && a->is_surface() == 1 ? std::dynamic_pointer_cast<annotation_surface>(a) : nullptr;
}

// The rescale pair of the current frame of `a`'s image in `r`: 1 read, 0
// unreadable, -1 when the annotation has no image, opened image or frame.
int rescale_of(annotation& a, const std::shared_ptr<renderer>& r, double& slope, double& intercept)
{
    const std::shared_ptr<image> picture = a.find_image_in(r);
    if (!picture || !picture->get_opened_image())
        return -1;
    std::shared_ptr<dicom_image> data;
    // Reads the frame shown now; when no dicom_image comes back, the annotation counts as having
    // no frame.
    picture->get_frame_data(picture->get_current_frame(), data, nullptr);
    if (!data)
        return -1;
    // The statistics of a frame with a Modality LUT Sequence are counted
    // in the table's outputs, which need no rescale.
    if (data->get_modality_lut()) {
        slope = 1.0;
        intercept = 0.0;
        return 1;
    }
    // 0 when get_rescale fails; summarize then treats the pair as unreadable.
    return data->get_rescale(slope, intercept) ? 1 : 0;
}

double raw_total(const annotation_surface_info& s, double slope, double intercept)
{
    // Undoes the rescale of a total, in which each of the count values carries one intercept.
    // Example: slope 2, intercept -1000, count 2 and total -1992 give (-1992 + 2000) / 2 = 4 raw;
    // a zero slope only removes the intercepts.
    const double shifted = s.total - double(s.count) * intercept;
    return slope != 0 ? shifted / slope : shifted;
}

} // namespace

oannotation_info_box_surface_wnd::oannotation_info_box_surface_wnd(std::shared_ptr<application> app)
    : oannotation_info_box_sub_page(std::move(app))
{
}

oannotation_info_box_surface_wnd::~oannotation_info_box_surface_wnd() = default;

std::wstring oannotation_info_box_surface_wnd::text(const char* key) const
{
    const std::shared_ptr<application> app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void oannotation_info_box_surface_wnd::on_init()
{
    // Codes 1 to 9 are the static labels, filled from the localisation table; with no application
    // they get empty text.
    for (int code = 1; code <= 9; ++code)
        set_text(code, text(label_keys[code - 1]));
}

int oannotation_info_box_surface_wnd::find_selection(std::shared_ptr<container_wnd>& container, annotation_list& out,
                                                     std::shared_ptr<renderer>& r)
{
    // Outputs are cleared first, so every 0 return leaves the container and renderer empty.
    container.reset();
    r.reset();
    out.clear();
    std::shared_ptr<container_wnd> found;
    // The finder's container goes into a local, so `container` is set only if surfaces remain
    // after filtering; `r` and `out` are filled by the finder directly.
    if (!selection_finder || !selection_finder(found, r, out))
        return 0;
    // Drops non-surfaces and keeps the selection's order.
    out.remove_if([](const std::shared_ptr<annotation>& a) { return !as_surface(a); });
    if (out.empty())
        return 0;
    container = found;
    return 1;
}

int oannotation_info_box_surface_wnd::summarize(const std::shared_ptr<renderer>& r, surface_selection_summary& out,
                                                const annotation_list& list)
{
    // Reset so that every field not set below stays 0, including on the early return.
    out = surface_selection_summary{};
    if (!r || list.empty())
        return 0;

    // 1. The rescale pair of the first annotation that has a frame; every
    // later one must carry the same pair.
    double slope = 1;
    double intercept = 0;
    bool first_pair = true;
    // Annotations without an image or frame are skipped. rescale_consistent is set only when the
    // first readable annotation yields a pair; if that pair was unreadable, the flag stays 0.
    for (const auto& a : list) {
        double s = 0;
        double i = 0;
        const int read = a ? rescale_of(*a, r, s, i) : -1;
        if (read < 0)
            continue;
        if (first_pair) {
            first_pair = false;
            if (read == 1) {
                slope = s;
                intercept = i;
                out.rescale_consistent = 1;
            }
            continue;
        }
        // A single later unreadable or differing pair clears the flag for the whole selection;
        // step 3 then pools nothing, and refresh shows figures only for a lone annotation.
        if (read != 1 || s != slope || i != intercept) {
            out.rescale_consistent = 0;
            break;
        }
    }

    // 2. The first annotation.
    out.centre_valid = out.area_valid = out.statistics_valid = 1;
    out.min_thresholds_equal = out.max_thresholds_equal = 1;
    double raw_mean = 0;
    double raw_sum = 0;
    auto it = list.begin();
    // The validity flags start at 1 and are only ever cleared; a non-surface first entry leaves
    // centre, area and statistics invalid.
    const std::shared_ptr<annotation_surface> first = as_surface(*it);
    if (!first) {
        out.centre_valid = out.area_valid = out.statistics_valid = 0;
    }
    else {
        out.fill = first->fill;
        out.min_threshold_enabled = first->min_threshold_enabled;
        out.max_threshold_enabled = first->max_threshold_enabled;
        // label_flags[b] holds bit 1 << b of label_items, so slot 5 is bit 32, the centre row's
        // bit.
        for (int b = 0; b < 6; ++b)
            out.label_flags[b] = (first->label_items >> b) & 1;
        if (first->min_threshold_enabled)
            out.min_threshold = first->min_threshold;
        if (first->max_threshold_enabled)
            out.max_threshold = first->max_threshold;
        point2 centre{0, 0};
        if (first->get_center(r, centre, out.centre_unit)) {
            out.centre_x = centre.x;
            out.centre_y = centre.y;
        }
        else
            out.centre_valid = 0;
        const std::shared_ptr<annotation_surface_info> s = first->compute_statistics(r);
        if (!s || !s->valid)
            out.statistics_valid = 0;
        else {
            // Without thresholds the area is the surface's geometric area; with either threshold
            // it is the thresholded area the statistics counted.
            if (!first->min_threshold_enabled && !first->max_threshold_enabled) {
                if (!first->get_area(r, out.area, out.area_unit))
                    out.area_valid = 0;
            }
            else {
                out.area = s->area;
                out.area_unit = s->unit;
            }
            out.minimum = s->min;
            out.maximum = s->max;
            out.standard_deviation = s->standard_deviation;
            // Mean and total are kept in raw units for pooling and converted back in step 4. With
            // one annotation step 3 never runs, so the deviation stays the statistics' own.
            raw_mean = slope != 0 ? (s->mean - intercept) / slope : s->mean;
            raw_sum = raw_total(*s, slope, intercept);
            out.count = s->count;
            out.sum_of_squares = s->sum_of_squares;
        }
    }

    // 3. The following annotations.
    for (++it; it != list.end(); ++it) {
        const std::shared_ptr<annotation_surface> a = as_surface(*it);
        if (!a) {
            // A later non-surface voids centre and statistics but not the area, which then sums
            // only the surfaces.
            out.centre_valid = out.statistics_valid = 0;
            continue;
        }
        // Later centres are only checked for the first one's unit; the centre shown stays the
        // first annotation's.
        if (out.rescale_consistent && out.centre_valid) {
            point2 centre{0, 0};
            int unit = 0;
            if (!a->get_center(r, centre, unit) || unit != out.centre_unit)
                out.centre_valid = 0;
        }
        // Marks a flag mixed (2) when an annotation's value differs from the one held so far.
        auto mix = [](int& flag, int value) {
            if (flag != value)
                flag = 2;
        };
        mix(out.fill, a->fill);
        mix(out.min_threshold_enabled, a->min_threshold_enabled);
        mix(out.max_threshold_enabled, a->max_threshold_enabled);
        for (int b = 0; b < 6; ++b)
            mix(out.label_flags[b], (a->label_items >> b) & 1);
        // Compared only where enabled, against the first annotation's threshold; out.min_threshold
        // holds 0 if the first had it disabled.
        if (a->min_threshold_enabled && a->min_threshold != out.min_threshold)
            out.min_thresholds_equal = 0;
        if (a->max_threshold_enabled && a->max_threshold != out.max_threshold)
            out.max_thresholds_equal = 0;

        const std::shared_ptr<annotation_surface_info> s = a->compute_statistics(r);
        if (!s || !s->valid) {
            out.statistics_valid = 0;
            continue;
        }
        // With mismatched rescale pairs nothing is pooled, but the flags and thresholds above are
        // still compared.
        if (!out.rescale_consistent)
            continue;
        if (out.area_valid) {
            // The pooled threshold flags decide how area is added, so once they are mixed (2),
            // each further surface adds its statistics' area.
            if (out.min_threshold_enabled == 0 && out.max_threshold_enabled == 0) {
                double area = 0;
                int unit = 0;
                if (!a->get_area(r, area, unit))
                    out.area_valid = 0;
                else if (unit != out.area_unit) {
                    out.area_valid = 0;
                    out.area = 0;
                }
                else
                    out.area += area;
            }
            else
                out.area += s->area;
        }
        // Minimum and maximum are taken as reported, without undoing the rescale.
        out.minimum = std::min(out.minimum, s->min);
        out.maximum = std::max(out.maximum, s->max);
        raw_sum += raw_total(*s, slope, intercept);
        out.sum_of_squares += s->sum_of_squares;
        out.count += s->count;
        if (out.count == 0) {
            raw_mean = 0;
            out.standard_deviation = 0;
        }
        else {
            // Population variance of the raw values from pooled sums. Example: surfaces of raw
            // values {2, 2} and {4, 4} give raw_sum 12, n 4 and sum_of_squares 40, so (40 - 144 /
            // 4) / 4 = 1; with slope 2 the deviation is 2.
            const double n = double(out.count);
            raw_mean = raw_sum / n;
            // Rounding can leave a small negative residue where every value
            // is equal: the spread is then 0, never the root of a negative.
            const double residue = std::max(0.0, (out.sum_of_squares - raw_sum * raw_sum / n) / n);
            out.standard_deviation = std::sqrt(residue) * std::fabs(slope);
        }
    }

    // 4. Back through slope and intercept.
    out.mean = slope * raw_mean + intercept;
    out.total = double(out.count) * intercept + slope * raw_sum;
    return 1;
}

void oannotation_info_box_surface_wnd::set_caption(int code, const std::wstring& value)
{
    // Rewrites only on a change, which spares the host a repaint and, for value captions, a refit
    // of the page.
    std::wstring current;
    get_text(code, current);
    if (current != value)
        set_text(code, value);
}

void oannotation_info_box_surface_wnd::show_empty()
{
    // Placeholder zeros go into the six statistics captions; then every check box is cleared and
    // disabled, and both threshold edits are emptied and disabled.
    set_text(10, L"0 cm2");
    set_text(11, L"0 / 0");
    set_text(12, L"0 / 0");
    set_text(13, L"0");
    set_text(14, L"0");
    set_text(15, L"0");
    for (int code = 10; code <= 18; ++code) {
        set_check(code, 0);
        enable_control(code, 0);
    }
    for (int code = 19; code <= 20; ++code) {
        set_text(code, std::wstring());
        enable_control(code, 0);
    }
}

void oannotation_info_box_surface_wnd::refresh(const std::shared_ptr<renderer>& r, const annotation_list& list)
{
    surface_selection_summary s;
    if (!summarize(r, s, list)) {
        show_empty();
        return;
    }
    for (int code = 10; code <= 18; ++code)
        enable_control(code, 1);
    // Rows run area, centre, min/max, total, mean, deviation; label_bits gives each row's bit and
    // flag_index its summary slot, so row 1 (centre) reads bit 32, slot 5.
    for (int row = 0; row < 6; ++row)
        set_check(10 + row, s.label_flags[flag_index(label_bits[row])]);
    set_check(16, s.fill);
    set_check(17, s.min_threshold_enabled);
    set_check(18, s.max_threshold_enabled);

    const struct
    {
        int code;
        int enabled;
        int equal;
        double value;
    } edits[2] = {{19, s.min_threshold_enabled, s.min_thresholds_equal, s.min_threshold},
                  {20, s.max_threshold_enabled, s.max_thresholds_equal, s.max_threshold}};
    for (const auto& e : edits) {
        // An edit is usable only when its threshold is on for every surface (1, not mixed 2); it
        // shows a number only when all enabled thresholds agree.
        if (e.enabled == 1) {
            enable_control(e.code, 1);
            const std::wstring shown = e.equal ? format_c_number("%0.3lf", e.value) : std::wstring();
            // Empty text is written directly; a number is written only when it differs from the
            // text shown.
            if (shown.empty())
                set_text(e.code, shown);
            else
                set_caption(e.code, shown);
        }
        else {
            enable_control(e.code, 0);
            set_text(e.code, std::wstring());
        }
    }

    // With mixed rescale pairs the figures were never pooled, so they show only when one
    // annotation is selected.
    const bool shown = s.rescale_consistent || list.size() == 1;
    const bool stats = shown && s.statistics_valid;
    // Area shows only in square centimetres; any other unit keeps the placeholder.
    set_caption(10, shown && s.area_valid && s.area_unit == surface_unit_square_centimetres
                        ? format_c_number("%0.3lf cm2", s.area)
                        : L"-- cm2");
    std::wstring centre = L"-- / --";
    if (shown && s.centre_valid) {
        // Centimetre centres print in millimetres (times 10); a unit other than centimetres or
        // pixels keeps the placeholder.
        if (s.centre_unit == surface_unit_centimetres)
            centre = format_c_number("%0.2lf / %0.2lf mm", s.centre_x * 10.0, s.centre_y * 10.0);
        else if (s.centre_unit == surface_unit_pixels)
            centre = format_c_number("%0.2lf / %0.2lf px", s.centre_x, s.centre_y);
    }
    set_caption(11, centre);
    set_caption(12, stats ? format_c_number("%0.3lf / %0.3lf", s.minimum, s.maximum) : L"-- / --");
    set_caption(13, stats ? format_c_number("%0.0lf", s.total) : L"--");
    set_caption(14, stats ? format_c_number("%0.2lf", s.mean) : L"--");
    set_caption(15, stats ? format_c_number("%0.2lf", s.standard_deviation) : L"--");
}

int oannotation_info_box_surface_wnd::apply(const std::shared_ptr<container_wnd>& container,
                                            const std::shared_ptr<renderer>& r, int setting,
                                            const annotation_list& list, int flag, double value)
{
    bool changed = false;
    // Turns a threshold on or off. When turning it on, a surface whose threshold still holds
    // DBL_MAX supplies a start value: the lowest statistics minimum, or the highest maximum, over
    // such surfaces. That start value is then written into every surface of the list.
    if (setting == min_threshold_on || setting == max_threshold_on) {
        const bool minimum = setting == min_threshold_on;
        bool have_start = false;
        double start = 0;
        bool statistics_missing = false;
        for (const auto& item : list) {
            const std::shared_ptr<annotation_surface> s = as_surface(item);
            if (!s)
                continue;
            int wanted = statistics_missing ? 0 : flag;
            const double current = minimum ? s->min_threshold : s->max_threshold;
            // Once one surface has no statistics, that surface and every later one are switched
            // off instead of on.
            if (wanted && current == DBL_MAX) {
                const std::shared_ptr<annotation_surface_info> info = s->compute_statistics(r);
                if (info) {
                    const double candidate = minimum ? info->min : info->max;
                    if (!have_start || (minimum ? candidate < start : candidate > start))
                        start = candidate;
                    have_start = true;
                }
                else {
                    statistics_missing = true;
                    wanted = 0;
                }
            }
            int& enabled = minimum ? s->min_threshold_enabled : s->max_threshold_enabled;
            if (enabled != wanted) {
                enabled = wanted;
                // Changes to thresholds or their enabling invalidate the cached statistics; fill
                // and label changes do not.
                s->invalidate_statistics(nullptr);
                changed = true;
            }
        }
        if (have_start) {
            for (const auto& item : list) {
                const std::shared_ptr<annotation_surface> s = as_surface(item);
                if (!s)
                    continue;
                double& threshold = minimum ? s->min_threshold : s->max_threshold;
                if (threshold != start) {
                    threshold = start;
                    s->invalidate_statistics(nullptr);
                    changed = true;
                }
            }
        }
    }
    else {
        // The other settings write `flag` or `value` into each surface independently.
        for (const auto& item : list) {
            const std::shared_ptr<annotation_surface> s = as_surface(item);
            if (!s)
                continue;
            if (setting == min_threshold_value || setting == max_threshold_value) {
                double& threshold = setting == min_threshold_value ? s->min_threshold : s->max_threshold;
                if (threshold != value) {
                    threshold = value;
                    s->invalidate_statistics(nullptr);
                    changed = true;
                }
            }
            else if (setting == fill_setting) {
                if (s->fill != flag) {
                    s->fill = flag;
                    changed = true;
                }
            }
            else if (setting >= area_label && setting <= centre_label) {
                // Settings 5 to 10 map in order onto bits 1 to 32, so centre_label (10) is bit 32,
                // as in label_bits.
                static constexpr int bits[6] = {1, 2, 4, 8, 16, 32};
                const int bit = bits[setting - area_label];
                const int items = flag ? (s->label_items | bit) : (s->label_items & ~bit);
                if (items != s->label_items) {
                    s->label_items = items;
                    changed = true;
                }
            }
        }
    }
    // Broadcasts at most once per call, only on a change, passing the raw addresses of the
    // container and of the caller's list.
    if (changed) {
        if (const std::shared_ptr<application> app = get_application())
            app->broadcast(2811, reinterpret_cast<std::intptr_t>(container.get()),
                           reinterpret_cast<std::intptr_t>(&list));
    }
    return changed ? 1 : 0;
}

void oannotation_info_box_surface_wnd::toggle(int code, int setting)
{
    // A click on a mixed box reads as checked, so the setting is switched on for every surface.
    if (get_check(code) == 2)
        set_check(code, 1);
    std::shared_ptr<container_wnd> container;
    std::shared_ptr<renderer> r;
    annotation_list list;
    if (!find_selection(container, list, r))
        return;
    // `value` is ignored by apply for the on/off, fill and label settings used here.
    apply(container, r, setting, list, get_check(code) != 0 ? 1 : 0, 0);
}

void oannotation_info_box_surface_wnd::apply_threshold_text(int setting, int code)
{
    std::wstring typed;
    get_text(code, typed);
    std::shared_ptr<container_wnd> container;
    std::shared_ptr<renderer> r;
    annotation_list list;
    if (!find_selection(container, list, r))
        return;
    std::wstring current;
    surface_selection_summary s;
    if (summarize(r, s, list)) {
        const bool minimum = setting == min_threshold_value;
        if (minimum ? s.min_thresholds_equal : s.max_thresholds_equal)
            current = format_c_number("%0.3lf", minimum ? s.min_threshold : s.max_threshold);
    }
    // Restores the common threshold text (empty when thresholds differ) when nothing is typed and
    // none is shared, when the text is unchanged or not a number, or when apply changes no
    // surface.
    if ((typed.empty() && current.empty()) || typed == current || !is_float(typed) ||
        !apply(container, r, setting, list, 0, wstring_to_double(typed)))
        set_text(code, current);
}

} // namespace vemi::graphics
