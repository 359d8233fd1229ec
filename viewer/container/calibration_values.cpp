/*
 * Derives and writes the calibration of a container's series. `initialize_calibration_values`
 * walks every image of every series in order and tallies pixel spacings from each image's
 * centimetre region; for a single series it also tallies geometry orientations. It keeps the most
 * frequent of each, then sorts the images whose axes match along the normal to get the stack's
 * origin, order and slice interval. `apply_calibration` rewrites each image's calibration region
 * and, for the data set, gives each ordered image an override matrix stepped along the normal.
 * Both rely on `find_calibration_region` choosing the same region for an image.
 */
#include "viewer/container/calibration_values.h"

#include "dicom/data/image_region.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vemi::viewer {

namespace {

// Vector lengths below this are treated as zero and refuse normalisation.
constexpr double shortest = 1e-6;
// The X, Y and Z axis columns of a column-major 4 x 4 matrix; translation (12 to 14) and the
// bottom row are left out, so `same_axes` compares orientation only.
constexpr int axis_elements[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

// Calls `visit` with every image of every series, in order.
template <typename Visit>
void for_each_image(const std::list<std::shared_ptr<opened_series>>& series, Visit visit)
{
    for (const auto& s : series) {
        if (!s)
            continue;
        int count = 0;
        const std::shared_ptr<opened_image>* images = s->get_images(&count);
        for (int i = 0; images && i < count; ++i)
            if (images[i])
                visit(images[i]);
    }
}

bool same_axes(const double* a, const double* b)
{
    // Exact comparison written negated, so a NaN element never counts as equal.
    for (const int e : axis_elements)
        if (!(a[e] == b[e]))
            return false;
    return true;
}

double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A census keeping the first value met on ties.
template <typename Value, typename Equal>
struct census
{
    // Distinct values in order of first appearance with their counts; lookup is linear.
    std::vector<std::pair<Value, int>> counts;
    void add(const Value& v, Equal equal)
    {
        for (auto& [value, n] : counts)
            if (equal(value, v)) {
                ++n;
                return;
            }
        counts.emplace_back(v, 1);
    }
    const Value* most_frequent() const
    {
        const std::pair<Value, int>* best = nullptr;
        for (const auto& entry : counts)
            if (!best || entry.second > best->second)
                best = &entry;
        return best ? &best->first : nullptr;
    }
};

} // namespace

bool normal_of_axes(const double* x, const double* y, double* z)
{
    const double lx = length3(x);
    const double ly = length3(y);
    // Negated `>=` so that NaN lengths are rejected as well.
    if (!(lx >= shortest) || !(ly >= shortest))
        return false;
    const double a[3] = {x[0] / lx, x[1] / lx, x[2] / lx};
    const double b[3] = {y[0] / ly, y[1] / ly, y[2] / ly};
    // Cross product a × b; its length is near 0 when the axes are parallel.
    double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double lc = length3(c);
    if (!(lc >= shortest))
        return false;
    for (int i = 0; i < 3; ++i)
        z[i] = c[i] / lc;
    return true;
}

int find_calibration_region(opened_image& image, int mode, std::shared_ptr<image_region>* out)
{
    const auto info = image.get_region_info();
    if (!info)
        return -1;
    // Copied into a vector so the search can index from the back; the returned index is the
    // position in the image's region list.
    const std::vector<std::shared_ptr<image_region>> regions(info->regions.begin(), info->regions.end());
    const auto search = [&](int units) {
        // Every region with format 1 is tried, newest first, before any with format 0.
        for (const int format : {1, 0})
            for (int i = int(regions.size()) - 1; i >= 0; --i) {
                const auto& r = regions[std::size_t(i)];
                if (r && r->spatial_format == format && r->units_x == units && r->units_y == units) {
                    if (out)
                        *out = r;
                    return i;
                }
            }
        return -1;
    };
    // Units 3 are tried first; mode 1 stops there even when nothing was found.
    const int physical = search(3);
    if (physical >= 0 || mode == 1)
        return physical;
    return search(0);
}

void initialize_calibration_values(calibration_values& v)
{
    // Decided by list size alone, so one null series still counts as single (its images are then
    // skipped).
    v.single_series = v.series.size() == 1 ? 1 : 0;
    using pair = std::pair<double, double>;
    using matrix = std::array<double, 16>;
    const auto same_pair = [](const pair& a, const pair& b) { return a.first == b.first && a.second == b.second; };
    const auto same_orientation = [](const matrix& a, const matrix& b) { return same_axes(a.data(), b.data()); };
    census<pair, decltype(same_pair)> spacings;
    census<matrix, decltype(same_orientation)> orientations;
    for_each_image(v.series, [&](const std::shared_ptr<opened_image>& image) {
        std::shared_ptr<image_region> region;
        if (find_calibration_region(*image, 1, &region) >= 0) {
            const double dx = region->delta_x;
            const double dy = region->delta_y;
            if (std::isfinite(dx) && std::isfinite(dy) && dx > 0 && dy > 0)
                spacings.add({dx, dy}, same_pair);
        }
        matrix m{};
        // Orientation is tallied only for a single series, and only for images that report a
        // geometry matrix.
        if (v.single_series && image->get_geometry_matrix(m.data(), 0))
            orientations.add(m, same_orientation);
    });
    if (const pair* p = spacings.most_frequent()) {
        v.pixel_spacing_x = p->first;
        v.pixel_spacing_y = p->second;
    }
    // The whole matrix, translation included, is that of the first image seen with the winning
    // orientation; the translation is overwritten at the end unless a return happens first.
    if (const matrix* m = orientations.most_frequent())
        std::copy(m->begin(), m->end(), v.geometry);
    v.ordered_images.clear();
    if (!v.single_series)
        return;

    // The Z axis column, normalised below, is the stacking direction.
    double n[3] = {v.geometry[8], v.geometry[9], v.geometry[10]};
    const double ln = length3(n);
    if (!(ln >= shortest))
        return;
    for (double& c : n)
        c /= ln;
    // Index of the dominant normal component, with ties going to the later axis: n = (0, 0, 1)
    // gives 2, and n = (0.6, 0.6, 0.53) gives 1.
    const int a = std::fabs(n[0]) > std::fabs(n[1]) && std::fabs(n[0]) > std::fabs(n[2]) ? 0
                  : std::fabs(n[1]) > std::fabs(n[2])                                   ? 1
                                                                                          : 2;
    struct stacked
    {
        std::shared_ptr<opened_image> image;
        double position[3];
        double key = 0;
    };
    std::vector<stacked> images;
    std::vector<bool> matches;
    // Every image gets an entry, matching or not, so `images` and `matches` stay index-aligned;
    // images that do not match keep only their position.
    for_each_image(v.series, [&](const std::shared_ptr<opened_image>& image) {
        double m[16];
        const bool match = image->get_geometry_matrix(m, 0) && same_axes(m, v.geometry);
        matches.push_back(match);
        images.push_back({image, {m[12], m[13], m[14]}, 0});
        if (!match)
            images.back().image.reset();
    });
    double reference[3] = {0, 0, 0};
    bool found = false;
    // The reference is the first image of two consecutive matching ones, otherwise the last
    // matching one, otherwise (0, 0, 0).
    for (std::size_t i = 0; i + 1 < matches.size() && !found; ++i)
        if (matches[i] && matches[i + 1]) {
            std::copy(images[i].position, images[i].position + 3, reference);
            found = true;
        }
    for (std::size_t i = matches.size(); i-- > 0 && !found;)
        if (matches[i]) {
            std::copy(images[i].position, images[i].position + 3, reference);
            found = true;
        }
    std::vector<stacked> keyed;
    if (std::fabs(n[a]) > 0.001)
        for (auto& s : images)
            if (s.image) {
                // Signed distance along the normal measured on its dominant axis: n = (0, 0, 1),
                // reference z 10, image z 12.5 give key 2.5.
                s.key = (s.position[a] - reference[a]) / n[a];
                keyed.push_back(s);
            }
    double origin[3] = {reference[0], reference[1], reference[2]};
    // With fewer than two keyed images, `ordered_images` stays empty, the interval is unchanged
    // and the origin is the reference.
    if (keyed.size() >= 2) {
        // A stable sort keeps scan order among equal keys.
        std::stable_sort(keyed.begin(), keyed.end(), [](const stacked& l, const stacked& r) { return l.key < r.key; });
        std::copy(keyed.front().position, keyed.front().position + 3, origin);
        const auto same = [](const double& l, const double& r) { return l == r; };
        census<double, decltype(same)> differences;
        // Keys 0, 2.5, 5, 7.5, 7.5 give steps 2.5, 2.5, 2.5 and 0; the 0 is dropped, so the
        // interval is 2.5.
        for (std::size_t i = 0; i + 1 < keyed.size(); ++i) {
            const double d = keyed[i + 1].key - keyed[i].key;
            // Images at one position would make the interval 0 and fold
            // the whole stack onto one slice.
            if (d != 0)
                differences.add(d, same);
        }
        const double* interval = differences.most_frequent();
        // When every keyed image sits at one position, no step is counted and the interval becomes
        // 1.0.
        v.slice_interval = interval ? *interval : 1.0;
        for (const auto& s : keyed)
            v.ordered_images.push_back(s.image);
    }
    // The origin is the position of the lowest-key image in the stack.
    v.geometry[12] = origin[0];
    v.geometry[13] = origin[1];
    v.geometry[14] = origin[2];
}

void apply_calibration(const calibration_values& v, int pixel_choice, int dataset_choice)
{
    if (pixel_choice == 2 || pixel_choice == 1)
        for_each_image(v.series, [&](const std::shared_ptr<opened_image>& image) {
            std::shared_ptr<image_region> region;
            // Choice 2 looks for a centimetre region and then a unitless one; choice 1 restores
            // only regions already in centimetres.
            const int index = find_calibration_region(*image, pixel_choice == 2 ? 0 : 1, &region);
            if (index < 0)
                return;
            // A region holds the values in force (which the renderers and
            // the saved view states use) and, in its current_ fields, the
            // file's; "original" copies those back.
            if (pixel_choice == 2)
                image->set_region_calibration(index, v.pixel_spacing_x, v.pixel_spacing_y, 3, 3);
            else
                image->set_region_calibration(index, region->current_delta_x, region->current_delta_y,
                                              region->current_units_x, region->current_units_y);
        });
    if (dataset_choice == 2) {
        double d[3] = {v.geometry[8], v.geometry[9], v.geometry[10]};
        const double ln = length3(d);
        if (!(ln >= shortest))
            return;
        for (double& c : d)
            c = c / ln * v.slice_interval;
        double p[3] = {v.geometry[12], v.geometry[13], v.geometry[14]};
        for (const auto& image : v.ordered_images) {
            double m[16];
            std::copy(v.geometry, v.geometry + 16, m);
            m[12] = p[0];
            m[13] = p[1];
            m[14] = p[2];
            // Each image gets the stack geometry translated to its own position, with that
            // position's third component passed alongside.
            image->set_override(1, p[2], m);
            for (int i = 0; i < 3; ++i)
                p[i] += d[i];
        }
    } else if (dataset_choice == 1) {
        // Only `ordered_images` is reset, and that list is empty unless a single series gave at
        // least two keyed images.
        for (const auto& image : v.ordered_images)
            image->set_override(0, 0.0, nullptr);
    }
}

} // namespace vemi::viewer
