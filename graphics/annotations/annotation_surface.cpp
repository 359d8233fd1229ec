#include "graphics/annotations/annotation_surface.h"

#include "dicom/data/image_region.h"
#include "graphics/driver_image.h"
#include "gui/bitmap.h"

namespace vemi::graphics {

annotation_surface_info::~annotation_surface_info() = default;

annotation_surface::annotation_surface(const std::shared_ptr<annotation_type>& type,
                                       const std::wstring& support_set_name, const std::wstring& name)
    : annotation(type, support_set_name, name)
{
}

annotation_surface::~annotation_surface() = default;

int annotation_surface::copy_from(const std::shared_ptr<item>& source)
{
    return annotation::copy_from(source);
}

int annotation_surface::equals(const std::shared_ptr<item>& other)
{
    return annotation::equals(other);
}

void annotation_surface::prepare(const render_request& request, int recursive)
{
    annotation::prepare(request, recursive);
}

void annotation_surface::render(const std::shared_ptr<driver>& d, render_info& info)
{
    annotation::render(d, info);
}

void annotation_surface::release_resources(const std::shared_ptr<renderer>& r, int what, int recursive)
{
    annotation::release_resources(r, what, recursive);
}

int annotation_surface::write(core::blob& b, int value, indexed_item_list* items)
{
    return annotation::write(b, value, items);
}

int annotation_surface::read(core::blob& b, int value, indexed_item_list* items)
{
    return annotation::read(b, value, items);
}

int annotation_surface::on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl)
{
    return annotation::on_left_button_down(target, cell, x, y, shift, ctrl);
}

int annotation_surface::on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl)
{
    return annotation::on_left_button_up(target, cell, x, y, shift, ctrl);
}

int annotation_surface::on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl)
{
    return annotation::on_mouse_move(target, cell, x, y, shift, ctrl);
}

int annotation_surface::begin_edit(const container_ptr& c, int cell, int hit_code, int mode)
{
    return annotation::begin_edit(c, cell, hit_code, mode);
}

int annotation_surface::end_edit(const container_ptr& c, int cell, int cancel)
{
    return annotation::end_edit(c, cell, cancel);
}

int annotation_surface::hit_test(const container_ptr& c, int cell, double x, double y, double w, double h,
                                 std::vector<int>* hits, std::shared_ptr<cursor>* cursor)
{
    return annotation::hit_test(c, cell, x, y, w, h, hits, cursor);
}

int annotation_surface::classify_hit(const renderer_ptr& r, int code, int* on_point, int* on_body)
{
    return annotation::classify_hit(r, code, on_point, on_body);
}

int annotation_surface::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    return annotation::export_entries(doc, parent, r);
}

void annotation_surface::render_fill(const std::shared_ptr<driver>&, render_info&) {}

int annotation_surface::get_bounds(double&, double&, double&, double&)
{
    return 0;
}

int annotation_surface::draw_mask(const renderer_ptr&, bitmap&, int, int)
{
    return 0;
}

int annotation_surface::get_label_anchor(const std::shared_ptr<driver>&, render_info&, double&, double&)
{
    return 0;
}

int annotation_surface::get_area(const renderer_ptr&, double&, int&)
{
    return 0;
}

int annotation_surface::get_center(const renderer_ptr&, point2&, int&)
{
    return 0;
}

std::shared_ptr<image_region> annotation_surface::get_calibration_region(const renderer_ptr&)
{
    return nullptr;
}

std::shared_ptr<annotation_surface_info> annotation_surface::compute_statistics(const renderer_ptr&)
{
    return nullptr;
}

void annotation_surface::invalidate_statistics(const renderer_ptr&) {}

int annotation_surface::build_label_texts(const renderer_ptr&, std::wstring&, std::wstring&, std::wstring&)
{
    return 0;
}

} // namespace vemi::graphics
