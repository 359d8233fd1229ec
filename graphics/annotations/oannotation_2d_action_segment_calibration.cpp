/*
 * Calibrates the pixel size of an image from one selected segment whose real length the user
 * states. find_single_selected_segment picks the segment, measure_segment_for_calibration gets its
 * measured length, its region and its length in image pixels, and apply_segment_calibration turns
 * a new length in millimetres into a size in centimetres per pixel for the matching region of the
 * opened image. An image with a single region also passes that size to the other shown images of
 * its series, and then every shown annotation drops its cached statistics. is_available and
 * execute redo the search and the measure on each call, so no state is kept between calls.
 */
#include "graphics/annotations/oannotation_2d_action_segment_calibration.h"

#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "graphics/annotation.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/wnd.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace vemi::graphics {

namespace {

using container_ptr = annotation_action::container_ptr;

// Spatial format 1 with equal units in force, centimetres or pixels.
bool is_suitable(const image_region& region)
{
    // Both axes must share one unit so that a single size can be written for x and y.
    return region.spatial_format == 1 && region.units_x == region.units_y &&
           (region.units_x == 3 || region.units_x == 0);
}

// The container can take an annotation action: it has a controller, none
// of whose series is still loading, and a renderer the actions apply to
// (the one holding selected annotations, else its fallback).
bool has_annotation_target(const container_ptr& c)
{
    std::shared_ptr<container_controller> controller;
    c->get_controller(controller);
    if (!controller || controller->has_series_in_state())
        return false;
    std::shared_ptr<renderer> target;
    c->get_action_target(target);
    return target != nullptr;
}

// The opened image holding `a` in `r`.
std::shared_ptr<opened_image> source_of(const std::shared_ptr<annotation>& a, const std::shared_ptr<renderer>& r,
                                        std::shared_ptr<image>* image_out = nullptr)
{
    // A null annotation gives no holding image, so `image_out` is cleared and the result is null.
    const std::shared_ptr<image> holder = a ? a->find_image_in(r) : nullptr;
    if (image_out)
        *image_out = holder;
    return holder ? holder->get_opened_image() : nullptr;
}

// The position of the first region of the frame equal to `region`, -1 when
// none is.
int frame_region_index(const image& holder, const image_region& region)
{
    opened_image::region_list regions;
    int w = 0;
    int h = 0;
    if (!get_frame_regions(holder, regions, w, h))
        return -1;
    // Null entries are skipped but still counted, so the index stays the region's position in the
    // frame's list.
    int index = 0;
    for (const auto& candidate : regions) {
        if (candidate && regions_equal(*candidate, region))
            return index;
        ++index;
    }
    return -1;
}

// The cached statistics of every annotation the controller of `c` shows
// are dropped, so that labels and the information box show the new area.
void drop_statistics(const container_ptr& c)
{
    std::shared_ptr<container_controller> controller;
    c->get_controller(controller);
    const container_controller::renderer_list* renderers = controller ? controller->get_renderers() : nullptr;
    if (!renderers)
        return;
    for (const auto& other : *renderers) {
        if (!other)
            continue;
        renderer::annotation_list all;
        other->collect_annotations(all, 2);
        for (const auto& a : all)
            if (a)
                a->invalidate_statistics();
    }
}

// The other images of `source`'s series that the controller of `c` shows
// (not in `own`), each with a single suitable region, take `size` in
// centimetres.  The number of images changed.
int follow_in_series(const container_ptr& c, const std::shared_ptr<renderer>& own,
                     const std::shared_ptr<opened_image>& source, double size)
{
    const std::shared_ptr<opened_series> series = source->get_series();
    std::shared_ptr<container_controller> controller;
    c->get_controller(controller);
    const container_controller::renderer_list* renderers = controller ? controller->get_renderers() : nullptr;
    if (!series || !renderers)
        return 0;
    int count = 0;
    for (const auto& other : *renderers) {
        if (!other || other == own)
            continue;
        const std::shared_ptr<image> shown = other->get_current_image();
        const std::shared_ptr<opened_image> image_source = shown ? shown->get_opened_image() : nullptr;
        // Skips the source image itself and images of other series.
        if (!image_source || image_source == source || image_source->get_series() != series)
            continue;
        const std::shared_ptr<image_region_info> info = image_source->get_region_info();
        // Images with no region or several regions are left alone, since no single region can be
        // picked for them.
        if (!info || info->regions.size() != 1)
            continue;
        const std::shared_ptr<image_region> region = info->regions.front();
        // Writes the size to region 0 in centimetres on both axes; only a successful write is
        // counted.
        if (region && is_suitable(*region) &&
            image_source->set_region_calibration(0, size, size, 3, 3, region.get()))
            ++count;
    }
    return count;
}

} // namespace

std::shared_ptr<annotation_segment> find_single_selected_segment(const container_ptr& c, int cell,
                                                                 std::shared_ptr<renderer>* r_out)
{
    // `r_out` is cleared first, so on every failure path the caller sees no renderer.
    if (r_out)
        r_out->reset();
    if (!c)
        return nullptr;
    std::shared_ptr<renderer> r;
    c->get_view_renderer(r, cell);
    if (!r || !has_annotation_target(c))
        return nullptr;
    renderer::annotation_list selected;
    r->collect_annotations(selected, 1);
    // Exactly one selected annotation is needed.
    if (selected.size() != 1 || !selected.front())
        return nullptr;
    std::shared_ptr<annotation_segment> found;
    // Inside that annotation, exactly one segment may be selected; a second selected one makes the
    // answer null.
    for (const auto& s : selected.front()->get_segments(r)) {
        if (!s || !s->selected)
            continue;
        if (found)
            return nullptr;
        found = s;
    }
    if (found && r_out)
        *r_out = r;
    return found;
}

int measure_segment_for_calibration(const std::shared_ptr<renderer>& r, const annotation_segment& s,
                                    segment_calibration_measure& out)
{
    double length = 0;
    int kind = 0;
    std::shared_ptr<image_region> region;
    // The measured length counts only when it lies in a suitable region.
    if (!s.measure_in_region(r, &length, nullptr, nullptr, kind, &region) || !region || !is_suitable(*region))
        return 0;
    const std::shared_ptr<opened_image> source = source_of(s.get_annotation(), r);
    int width = 0;
    int height = 0;
    if (!source || !source->get_size(&width, &height))
        return 0;
    point3 first;
    point3 second;
    s.get_end_positions(first, second);
    // The end positions are scaled by the image size, so they are fractions of it; for example, x
    // from 0.1 to 0.4 at the same y on a 200 pixel wide image gives 60 pixels.
    const double columns = (second.x - first.x) * width;
    const double rows = (second.y - first.y) * height;
    const double pixels = std::sqrt(columns * columns + rows * rows);
    // A segment of no length gives no pixel size.
    if (!std::isfinite(pixels) || !(pixels >= oannotation_2d_action_segment_calibration::smallest_pixels))
        return 0;
    out.region = region;
    out.length = length;
    out.pixels = pixels;
    return 1;
}

int apply_segment_calibration(const container_ptr& c, int cell, double new_length_mm)
{
    // Only a finite, positive length goes on; zero, negative and NaN answer 0.
    if (!std::isfinite(new_length_mm) || !(new_length_mm > 0))
        return 0;
    std::shared_ptr<renderer> r;
    const std::shared_ptr<annotation_segment> s = find_single_selected_segment(c, cell, &r);
    segment_calibration_measure measure;
    if (!s || !measure_segment_for_calibration(r, *s, measure))
        return 0;
    // Millimetres become centimetres, then the result is divided by the pixel length; for example,
    // 50 mm over 250 pixels gives 50 / 10 / 250 = 0.02 cm per pixel on both axes.
    const double size = new_length_mm / 10.0 / measure.pixels;
    if (!std::isfinite(size) || !(size > 0))
        return 0;
    std::shared_ptr<image> holder;
    const std::shared_ptr<opened_image> source = source_of(s->get_annotation(), r, &holder);
    if (!source)
        return 0;
    // The region's position among the frame's regions selects the entry of the opened image's
    // region info that is rewritten.
    const int index = frame_region_index(*holder, *measure.region);
    const std::shared_ptr<image_region_info> info = source->get_region_info();
    if (index < 0 || !info || info->regions.size() <= std::size_t(index))
        return 0;
    const image_region* entry = std::next(info->regions.begin(), index)->get();
    if (!source->set_region_calibration(index, size, size, 3, 3, entry))
        return 0;
    // The count starts at 1 for this image; neighbours in the series add to it.
    int count = 1;
    // Only an image with a single region passes its size to the other images of its series.
    if (info->regions.size() == 1)
        count += follow_in_series(c, r, source, size);
    // Runs only after a successful write, so labels and information boxes measure again with the
    // new size.
    drop_statistics(c);
    return count;
}

int oannotation_2d_action_segment_calibration::is_available(const container_ptr& c, int cell)
{
    std::shared_ptr<renderer> r;
    const std::shared_ptr<annotation_segment> s = find_single_selected_segment(c, cell, &r);
    segment_calibration_measure measure;
    return s && measure_segment_for_calibration(r, *s, measure) ? 1 : 0;
}

int oannotation_2d_action_segment_calibration::execute(const container_ptr& c, int cell)
{
    // The base execute runs first and finish always runs last, even when no segment qualifies or
    // the dialog is cancelled.
    annotation_action::execute(c, cell);
    std::shared_ptr<renderer> r;
    const std::shared_ptr<annotation_segment> s = find_single_selected_segment(c, cell, &r);
    segment_calibration_measure measure;
    if (s && measure_segment_for_calibration(r, *s, measure)) {
        // is_suitable lets only units 3 or 0 through, so 1 here means the region is in pixels.
        const int pixel_units = measure.region->units_x != 3 ? 1 : 0;
        const auto window = create_segment_calibration_wnd(pixel_units, get_application(), measure.length);
        // A dialog result of 1 applies the typed length; the result of apply_segment_calibration
        // is not checked, and the cell is redrawn either way.
        if (window && window->run(c->get_window()) == 1)
            apply_segment_calibration(c, cell, window->new_length);
    }
    if (c)
        c->redraw_cell(cell);
    finish(c, cell, 0);
    return 1;
}

std::shared_ptr<annotation_action> create_annotation_2d_action_segment_calibration(std::shared_ptr<application> app,
                                                                                   const std::wstring& id,
                                                                                   const std::wstring& title)
{
    return std::make_shared<oannotation_2d_action_segment_calibration>(std::move(app), 1, id, title, 0);
}

} // namespace vemi::graphics
