/*
 * Sorts and arranges the 2D controller's renderers. `sort_types` maps each order key to a title
 * and to comparators that return -1, 0 or 1. Descending comparators negate the ascending ones, and
 * remaining ties fall back to the series address, so the order is strict across series.
 * `sort_renderers` picks the comparator by key and feeds it to `std::sort`. `arrange` sorts the
 * whole list, sorts each series separately, or reloads every series, re-sorts and hides entries
 * outside a range. `arrange_with_dialog` lets a modal dialog edit the parameters before arranging.
 */
#include "viewer/container/controllers/container_order.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/date_time.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/container/controllers/arrange_parameters.h"
#include "viewer/container/controllers/container_controller_2d.h"
#include "viewer/container/controllers/ocontainer_reorder_wnd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace vemi::viewer {

namespace {

// One row per sort order: the key compared with `arrange_parameters::sort_type`, the localisation
// key of its title, and its ascending and descending comparators.
struct sort_type
{
    const wchar_t* key;
    const char* title_key;
    int (*ascending)(const renderer_ptr&, const renderer_ptr&);
    int (*descending)(const renderer_ptr&, const renderer_ptr&);
};

// Row order is the order of the lists from `get_sort_types`; a key missing here leaves
// `sort_renderers` doing nothing.
const sort_type sort_types[] = {
    {sort_type_instance_number, "IMG_CONTROLLER_2D_REORDER_INSTNUM", compare_instance_number,
     compare_instance_number_descending},
    {sort_type_content_date_time, "IMG_CONTROLLER_2D_REORDER_CONTENT", compare_content_date_time,
     compare_content_date_time_descending},
    {sort_type_acquisition_date_time, "IMG_CONTROLLER_2D_REORDER_ACQ", compare_acquisition_date_time,
     compare_acquisition_date_time_descending},
    {sort_type_slice_position, "IMG_CONTROLLER_2D_REORDER_SLICE", compare_slice_position,
     compare_slice_position_descending},
};

std::shared_ptr<opened_image> opened_image_of(const renderer_ptr& r)
{
    const auto i = r ? r->get_current_image() : nullptr;
    return i ? i->get_opened_image() : nullptr;
}

// sign(true, false) is 1, sign(false, true) is -1 and sign(false, false) is 0.
int sign(bool greater, bool less) { return greater ? 1 : (less ? -1 : 0); }

// The fixed order of the series: by address, an image without series (or
// without opened image) first.
int compare_series(const renderer_ptr& a, const renderer_ptr& b)
{
    const auto ia = opened_image_of(a);
    const auto ib = opened_image_of(b);
    const auto sa = ia ? ia->get_series() : nullptr;
    const auto sb = ib ? ib->get_series() : nullptr;
    if (sa == sb)
        return 0;
    if (!sa)
        return -1;
    if (!sb)
        return 1;
    // `std::less` gives a strict total order even for unrelated pointers, which `<` alone does not
    // promise.
    const std::less<const opened_series*> less;
    return less(sa.get(), sb.get()) ? -1 : 1;
}

int instance_number_of(const renderer_ptr& r)
{
    const auto i = opened_image_of(r);
    // INT_MAX marks a renderer without an opened image, so such renderers sort ahead of numbered
    // ones.
    return i ? i->get_instance_number() : INT_MAX;
}

// The largest double for none; a value that is not a number counts as none,
// so that the order stays a strict one.
double slice_position_of(const renderer_ptr& r)
{
    const auto i = opened_image_of(r);
    const double v = i ? i->get_slice_position(0) : std::numeric_limits<double>::max();
    return std::isnan(v) ? std::numeric_limits<double>::max() : v;
}

using date_reader = bool (opened_image::*)(core::date_time&);

// 1 with the value when the image holds a date.
bool date_of(const renderer_ptr& r, date_reader read, core::date_time& out)
{
    const auto i = opened_image_of(r);
    // The read must succeed and the value must carry its valid flag; either failing counts as no
    // date.
    return i && ((*i).*read)(out) && out.valid_flag();
}

// Images without date first, then the date; on one date images without time
// first, then the time to the second; equal values: `fallback`.
int compare_dates(const renderer_ptr& a, const renderer_ptr& b, date_reader read,
                  int (*fallback)(const renderer_ptr&, const renderer_ptr&))
{
    core::date_time da, db;
    const bool has_a = date_of(a, read, da);
    const bool has_b = date_of(b, read, db);
    if (!has_a && !has_b)
        return fallback(a, b);
    if (!has_a)
        return -1;
    if (!has_b)
        return 1;
    // Year, month and day are compared in that order; the first field that differs decides.
    const int date_a[] = {da.year(), da.month(), da.day()};
    const int date_b[] = {db.year(), db.month(), db.day()};
    for (int k = 0; k < 3; ++k)
        if (date_a[k] != date_b[k])
            return date_a[k] < date_b[k] ? -1 : 1;
    // The time is used only when both dates are equal; a value whose time is not flagged valid
    // sorts ahead of one with a time.
    const bool time_a = da.time_valid_flag() != 0;
    const bool time_b = db.time_valid_flag() != 0;
    if (!time_a && !time_b)
        return fallback(a, b);
    if (!time_a)
        return -1;
    if (!time_b)
        return 1;
    const int clock_a[] = {da.hour(), da.minute(), da.second()};
    const int clock_b[] = {db.hour(), db.minute(), db.second()};
    for (int k = 0; k < 3; ++k)
        if (clock_a[k] != clock_b[k])
            return clock_a[k] < clock_b[k] ? -1 : 1;
    return fallback(a, b);
}

} // namespace

void get_sort_types(const application* app, std::list<std::wstring>& keys, std::list<std::wstring>& titles)
{
    // Appends without clearing; without an application each title is empty but the keys are still
    // listed, so both lists keep the same length.
    for (const auto& t : sort_types) {
        keys.emplace_back(t.key);
        titles.push_back(app ? app->get_localisation_table()[t.title_key] : std::wstring());
    }
}

int compare_instance_number(const renderer_ptr& a, const renderer_ptr& b)
{
    // Missing numbers sort first, then ascending numbers (3 before 7 gives -1); an equal pair
    // falls back to the series order.
    const int va = instance_number_of(a);
    const int vb = instance_number_of(b);
    if (va == INT_MAX && vb == INT_MAX)
        return compare_series(a, b);
    if (va == INT_MAX)
        return -1;
    if (vb == INT_MAX)
        return 1;
    if (va != vb)
        return sign(va > vb, va < vb);
    return compare_series(a, b);
}

int compare_content_date_time(const renderer_ptr& a, const renderer_ptr& b)
{
    // The fallbacks chain: acquisition time ties go to content time, content ties to instance
    // number, and instance ties to the series address.
    return compare_dates(a, b, &opened_image::get_content_date_time, compare_instance_number);
}

int compare_acquisition_date_time(const renderer_ptr& a, const renderer_ptr& b)
{
    return compare_dates(a, b, &opened_image::get_acquisition_date_time, compare_content_date_time);
}

int compare_slice_position(const renderer_ptr& a, const renderer_ptr& b)
{
    constexpr double none = std::numeric_limits<double>::max();
    const double pa = slice_position_of(a);
    const double pb = slice_position_of(b);
    // Same shape as the instance number: no position first, then ascending, then the series; NaN
    // was already turned into the none value.
    if (pa == none && pb == none)
        return compare_series(a, b);
    if (pa == none)
        return -1;
    if (pb == none)
        return 1;
    if (pa != pb)
        return sign(pa > pb, pa < pb);
    return compare_series(a, b);
}

int compare_instance_number_descending(const renderer_ptr& a, const renderer_ptr& b)
{
    // Negation reverses everything, including the series tie-break and the place of missing
    // values, which move to the end.
    return -compare_instance_number(a, b);
}

int compare_content_date_time_descending(const renderer_ptr& a, const renderer_ptr& b)
{
    return -compare_content_date_time(a, b);
}

int compare_acquisition_date_time_descending(const renderer_ptr& a, const renderer_ptr& b)
{
    return -compare_acquisition_date_time(a, b);
}

int compare_slice_position_descending(const renderer_ptr& a, const renderer_ptr& b)
{
    return -compare_slice_position(a, b);
}

void sort_renderers(std::vector<renderer_ptr>& renderers, const arrange_parameters& parameters)
{
    // Empty or single lists and unknown keys are left unchanged; `std::sort` is not stable, so
    // pairs that compare equal (same series and same value) may change places.
    if (renderers.size() <= 1)
        return;
    for (const auto& t : sort_types) {
        if (parameters.sort_type != t.key)
            continue;
        const auto compare = parameters.ascending ? t.ascending : t.descending;
        std::sort(renderers.begin(), renderers.end(),
                  [compare](const renderer_ptr& a, const renderer_ptr& b) { return compare(a, b) < 0; });
        return;
    }
}

// ---- the 2D controller's ordering ----

int container_controller_2d::can_arrange()
{
    // No arranging while a series loads; counting stops at the second renderer that is not hidden.
    if (has_series_in_state())
        return 0;
    int visible = 0;
    for (const auto& r : m_renderers)
        if (r && !r->is_hidden() && ++visible >= 2)
            return 1;
    return 0;
}

void container_controller_2d::get_sort_orders(std::list<std::wstring>& keys, std::list<std::wstring>& titles)
{
    get_sort_types(m_application.get(), keys, titles);
}

void container_controller_2d::apply_order(const void* order)
{
    if (!order)
        return;
    // The parameters are copied, so what `arrange` changes in them never reaches the caller.
    arrange_parameters parameters = *static_cast<const arrange_parameters*>(order);
    arrange(parameters);
}

int container_controller_2d::reorder_with_dialog(const void* record)
{
    // The record is read as an `arrange_dialog_request`; null gives 0 without a dialog.
    return record ? arrange_with_dialog(*static_cast<const arrange_dialog_request*>(record)) : 0;
}

void container_controller_2d::reorder(const std::shared_ptr<graphics::container_wnd>& container)
{
    arrange_dialog_request request;
    // Without a container the request keeps its default parent.
    if (container)
        request.parent = container->get_window();
    arrange_with_dialog(request);
}

void container_controller_2d::arrange(arrange_parameters& parameters)
{
    if (!can_arrange())
        return;
    // Every series is removed and added again without notification. The recursive call runs with
    // `reload` cleared, so the sort happens once on the rebuilt list. `reload` is then restored,
    // and the range is applied only on this path.
    if (parameters.reload) {
        series_list series;
        get_series_list(series);
        for (const auto& s : series)
            remove_series(s, 0, nullptr);
        for (const auto& s : series)
            add_series(s, 0, nullptr, 0);
        parameters.reload = 0;
        arrange(parameters);
        parameters.reload = 1;
        hide_outside_range(parameters);
    } else if (parameters.separate) {
        series_list series;
        get_series_list(series);
        std::vector<renderer_ptr> order;
        // Collects the renderers whose opened image belongs to `owner`; a null `owner` collects
        // those whose image has no series.
        const auto append_sorted = [&](const std::shared_ptr<opened_series>& owner) {
            std::vector<renderer_ptr> part;
            for (const auto& r : m_renderers)
                if (const auto i = opened_image_of(r); i && i->get_series() == owner)
                    part.push_back(r);
            sort_renderers(part, parameters);
            order.insert(order.end(), part.begin(), part.end());
        };
        for (const auto& s : series)
            if (s)
                append_sorted(s);
        append_sorted(nullptr);
        // The new order is taken only when every renderer was collected exactly once. A null
        // renderer, a renderer without an opened image, or one whose series is not in the list
        // makes the sizes differ, and the list stays as it was.
        if (order.size() == m_renderers.size())
            m_renderers.assign(order.begin(), order.end());
    } else {
        std::vector<renderer_ptr> order(m_renderers.begin(), m_renderers.end());
        sort_renderers(order, parameters);
        m_renderers.assign(order.begin(), order.end());
    }
    // The container's address travels as the integer argument of the broadcast.
    if (m_container && m_application)
        m_application->broadcast(event_container_changed, reinterpret_cast<std::intptr_t>(m_container.get()), 0);
}

void container_controller_2d::hide_outside_range(const arrange_parameters& parameters)
{
    std::vector<renderer_ptr> list(m_renderers.begin(), m_renderers.end());
    const int n = int(list.size());
    const int from = parameters.from;
    const int to = parameters.to;
    const auto hide = [&](int i) {
        if (list[std::size_t(i)])
            list[std::size_t(i)]->set_hidden(1);
    };
    const auto hidden = [&](int i) { return !list[std::size_t(i)] || list[std::size_t(i)]->is_hidden(); };
    // `from` and `to` are inclusive indices; one that is outside the list hides nothing on its
    // side. Hiding is never undone here.
    if (from >= 0 && from < n)
        for (int i = 0; i < from; ++i)
            hide(i);
    if (to >= 0 && to < n)
        for (int i = to + 1; i < n; ++i)
            hide(i);
    if (parameters.skip <= 0 || from < 0 || from >= n)
        return;
    int i = from;
    // From `from` on, one entry is kept and the next `skip` are hidden, until the end or an entry
    // already hidden or null. With 10 entries, from 2, to 7 and skip 1: entries 0, 1, 8 and 9 are
    // hidden, then 3, 5 and 7, and the walk stops at 8.
    while (i < n && !hidden(i)) {
        int next = i + 1;
        for (int k = 0; k < parameters.skip && next < n; ++k)
            hide(next++);
        i = next;
    }
}

int container_controller_2d::arrange_with_dialog(const arrange_dialog_request& request)
{
    if (!can_arrange())
        return 0;
    std::list<std::wstring> keys;
    std::list<std::wstring> titles;
    get_sort_types(m_application.get(), keys, titles);
    arrange_parameters defaults;
    // `to` defaults to beyond the last index, which hides nothing after the range.
    defaults.to = int(m_renderers.size()) + 1;
    // When the request brings its own parameters, the dialog edits the caller's object in place.
    arrange_parameters& parameters = request.parameters ? *request.parameters : defaults;
    if (parameters.sort_type.empty())
        parameters.sort_type = sort_type_instance_number;
    // The dialog runs while this controller is called: a reference that
    // does not own it will do.
    const std::shared_ptr<graphics::container_controller> self(std::shared_ptr<void>(), this);
    const auto dialog = create_ocontainer_reorder_wnd_mfc(m_application, keys, titles, parameters, self);
    // No dialog, or a dialog that is not accepted, arranges nothing and gives 0.
    if (!dialog || !dialog->show_modal(request.parent))
        return 0;
    arrange(parameters);
    // The current page is shown again with the force argument set, so the new order is drawn at
    // once.
    show_page(current_page(), 1);
    return 1;
}

} // namespace vemi::viewer
