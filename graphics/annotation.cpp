/*
 * Implements the annotation graphics item: line elements in image coordinates with colour and
 * width settings that may fall back to the viewer's preference set, written to and read from a
 * blob record. Points travel window → world through the cell's camera and world → image through
 * the matrices of the image that holds the root annotation, with image → pixel scaling by the
 * decoded frame. For each renderer a cached segment list, pruned when the renderer expires, is
 * built by update_segments from the crossings intersect_with finds; hit testing, selection and
 * selection drawing then work on those segments. find_chains and merge_chain group segments into
 * runs per element, and the region lookup checks that measured pixels fall in one calibration
 * region.
 */
#include "graphics/annotation.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "entities/sized_object.h"
#include "graphics/annotation_intersection.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotation_segment_info.h"
#include "graphics/annotation_type.h"
#include "graphics/camera.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <set>

namespace vemi::graphics {

// Only the low 8 bits of v are written; 257 writes 1.
void write_record_byte(core::blob& b, int v)
{
    const auto byte = std::uint8_t(v);
    b.write_bytes(&byte, 1);
}

// Returns 0 when the read fails; the blob reports the failure through error.
std::uint8_t read_record_byte(core::blob& b, int& error)
{
    std::uint8_t v = 0;
    b.read_bytes(&v, 1, error);
    return v;
}

namespace {

void propagate(const item& parent, const std::shared_ptr<renderer>& r, int value)
{
    // The children are copied into a new vector before the loop, so an update that changes a
    // parent's children cannot invalidate the iteration; the walk is depth-first.
    for (const auto& child : std::vector(parent.get_children())) {
        child->update_links(r, value);
        propagate(*child, r, value);
    }
}

// Set and group under which the LC (line colour) and LW (line width) properties are looked up.
constexpr const wchar_t* fonts_set = L"PS_FONTS_COLORS";
constexpr const wchar_t* fonts_group = L"VIEWER_FONTS_COLORS";

// The property `key` of the viewer's colour group: the user set, else the
// site set; empty when neither has it.
std::shared_ptr<property_base<wchar_t>> colour_property(const std::shared_ptr<annotation_type>& type,
                                                         const wchar_t* key)
{
    // Without a type or an application there is no preference set to ask, so the caller falls back
    // to its default.
    const std::shared_ptr<application> app = type ? type->get_application() : nullptr;
    if (!app)
        return nullptr;
    std::shared_ptr<application::preference_set> site;
    std::shared_ptr<application::preference_set> set = app->get_preference_set(&site);
    if (!set)
        set = site;
    return set ? set->get_property(fonts_set, fonts_group, key) : nullptr;
}

// The default line colour stands in when the property is missing or cannot be read as a colour.
std::uint32_t preference_line_colour(const std::shared_ptr<annotation_type>& type)
{
    const auto p = colour_property(type, L"LC");
    if (!p)
        return annotation_default_line_colour;
    int error = 0;
    color c = annotation_default_line_colour;
    p->get_color(c, error);
    return error ? annotation_default_line_colour : c;
}

double preference_line_width(const std::shared_ptr<annotation_type>& type)
{
    const auto p = colour_property(type, L"LW");
    if (!p)
        return 1.0;
    int error = 0;
    const std::int32_t w = p->get_int(error);
    // Only whole widths from 1 to 10 are accepted; 0, 12 or an unreadable value give 1.0.
    return !error && w >= 1 && w <= 10 ? double(w) : 1.0;
}

// A flag byte, then, only for an explicit colour, red, green and blue from the low three bytes;
// the alpha byte is not written, so 0xFF2040A0 is written as A0 40 20.
void write_colour(core::blob& b, int use_default, std::uint32_t c)
{
    write_record_byte(b, use_default ? 1 : 0);
    if (use_default)
        return;
    const std::uint8_t rgb[3] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)};
    b.write_bytes(rgb, 3);
}

// A 0/1 flag byte into `flag` (unchanged on another value, which sets the
// error); then, with the flag 0, the red, green and blue bytes.
void read_colour(core::blob& b, int& error, int& flag, std::uint32_t& c)
{
    const std::uint8_t v = read_record_byte(b, error);
    if (!error) {
        if (v > 1)
            error = 1;
        else
            flag = v;
    }
    // The test uses the flag as it now stands, so when the flag byte was bad the field's earlier
    // value decides whether three colour bytes are read.
    if (flag != 0) return;
    std::uint8_t rgb[3] = {};
    b.read_bytes(rgb, 3, error);
    if (!error)
        c = std::uint32_t(rgb[0]) | std::uint32_t(rgb[1]) << 8 | std::uint32_t(rgb[2]) << 16 | 0xFF000000u;
}

void set_driver_colour(driver& d, std::uint32_t c)
{
    // Red comes from the low byte, then green and blue, with alpha in the high byte.
    d.set_color_bytes(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), int(c >> 24));
}

bool finite(const point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

int contains(const image_region& r, double px, double py)
{
    // The upper bounds are widened by one so a pixel coordinate inside the last pixel counts: x =
    // 9.7 lies in a region whose max_x is 9.
    return r.min_x <= px && px <= r.max_x + 1.0 && r.min_y <= py && py <= r.max_y + 1.0;
}

// The parameter of `end` along (a, element); false without such a link.
bool parameter_on(const annotation_intersection& end, const annotation* a, int element, double& t)
{
    const intersection_link* link = end.find_link(a, element);
    // A link whose owner has expired counts as no link.
    if (!link || link->owner.expired())
        return false;
    t = link->parameter;
    return true;
}

} // namespace

annotation::annotation(const std::wstring& name) : responder(item_type_annotation, name) { selectable = 1; }

annotation::annotation(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                       const std::wstring& name)
    : responder(item_type_annotation, name), m_support_set_name(support_set_name), m_type(type)
{
    selectable = 1;
}

annotation::~annotation()
{
    m_line_elements.clear();
    m_segment_infos.clear();
}

void annotation::propagate_to_children(const std::shared_ptr<renderer>& r, int value) { propagate(*this, r, value); }

// ---- copy and comparison ----

int annotation::copy_from(const std::shared_ptr<item>& source)
{
    const auto other = std::dynamic_pointer_cast<annotation>(source);
    if (!other)
        return 0;
    // Copying from itself returns early; otherwise clear_line_elements would empty the source's
    // list before the loop copies it.
    if (other.get() == this)
        return 1;
    use_default_colour = other->use_default_colour;
    colour = other->colour;
    use_default_secondary_colour = other->use_default_secondary_colour;
    secondary_colour = other->secondary_colour;
    use_default_handle_colour = other->use_default_handle_colour;
    handle_colour = other->handle_colour;
    use_default_line_width = other->use_default_line_width;
    line_width = other->line_width;
    // Elements are rebuilt from their end points only, so copies take a new element's enabled and
    // selectable values; the type and support-set name are not copied.
    clear_line_elements();
    for (const auto& e : other->m_line_elements)
        add_line_element(e->start, e->end);
    return 1;
}

int annotation::equals(const std::shared_ptr<item>& other)
{
    // Annotations are equal only when the base item is equal and both hold the very same type
    // object.
    if (!item::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<annotation>(other);
    if (!o)
        return 0;
    const auto type = get_type();
    if (!type || type != o->get_type())
        return 0;
    // Flags must match, and stored values are compared only for an explicit setting: two
    // annotations on the default colour are equal even with different stored colours.
    const auto same_setting = [](int flag_a, int flag_b, auto a, auto b) {
        return flag_a == flag_b && (flag_a != 0 || a == b);
    };
    if (!same_setting(use_default_colour, o->use_default_colour, colour, o->colour) ||
        !same_setting(use_default_secondary_colour, o->use_default_secondary_colour, secondary_colour,
                      o->secondary_colour) ||
        !same_setting(use_default_handle_colour, o->use_default_handle_colour, handle_colour, o->handle_colour) ||
        !same_setting(use_default_line_width, o->use_default_line_width, line_width, o->line_width))
        return 0;
    // Elements are compared in order and by end points only; enabled and selectable flags play no
    // part.
    if (m_line_elements.size() != o->m_line_elements.size())
        return 0;
    const auto same_point = [](const point3& a, const point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (std::size_t i = 0; i < m_line_elements.size(); ++i)
        if (!same_point(m_line_elements[i]->start, o->m_line_elements[i]->start) ||
            !same_point(m_line_elements[i]->end, o->m_line_elements[i]->end))
            return 0;
    return 1;
}

// ---- record ----

int annotation::write(core::blob& b, int value, indexed_item_list* items)
{
    // Record layout: the base item, three colours, the width flag with a double when explicit, an
    // int32 count, then one 50-byte block per element.
    item::write(b, value, items);
    write_colour(b, use_default_colour, colour);
    write_colour(b, use_default_secondary_colour, secondary_colour);
    write_colour(b, use_default_handle_colour, handle_colour);
    write_record_byte(b, use_default_line_width ? 1 : 0);
    if (!use_default_line_width)
        b.write_double(line_width);
    b.write_int32(std::int32_t(m_line_elements.size()));
    for (const auto& e : m_line_elements) {
        // Six little-endian doubles of start and end (48 bytes), then the enabled and selectable
        // bytes.
        std::uint8_t block[50];
        const double values[6] = {e->start.x, e->start.y, e->start.z, e->end.x, e->end.y, e->end.z};
        for (int i = 0; i < 6; ++i)
            put_le_double(block + 8 * i, values[i]);
        block[48] = e->enabled ? 1 : 0;
        block[49] = e->selectable ? 1 : 0;
        b.write_bytes(block, sizeof block);
    }
    return 1;
}

int annotation::read(core::blob& b, int value, indexed_item_list* items)
{
    // A failed base read starts with error set; each later read takes the same error variable.
    int error = item::read(b, value, items) ? 0 : 1;
    read_colour(b, error, use_default_colour, colour);
    read_colour(b, error, use_default_secondary_colour, secondary_colour);
    read_colour(b, error, use_default_handle_colour, handle_colour);
    bool width_failed = false;
    const std::uint8_t width_flag = read_record_byte(b, error);
    if (!error) {
        if (width_flag > 1)
            error = 1;
        else
            use_default_line_width = width_flag;
    }
    // The width double is present only for an explicit width; a NaN fails the range test as well,
    // since its comparisons are false.
    if (use_default_line_width == 0) {
        const double w = b.read_double(error);
        if (!error) {
            if (!(w >= 1.0 && w <= 10.0)) {
                error = 1;
                width_failed = true;
            } else {
                line_width = w;
            }
        }
    }
    // The old elements and segment caches are dropped only when everything read so far succeeded;
    // after an error the elements read below are added to the existing ones.
    if (!error && !width_failed) {
        clear_line_elements();
        m_segment_infos.clear();
    }
    // The count is read as int32 and taken unsigned, so -1 becomes 4294967295 and is rejected by
    // the limit with the whole record.
    const auto count = std::uint32_t(b.read_int32(error));
    if (count > annotation_max_elements)
        return 0;
    // With no elements the result depends only on the errors of the earlier fields.
    if (count == 0)
        return error ? 0 : 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto e = std::make_unique<annotation_line_element>();
        // The block starts zeroed, so the coordinate decode never touches uninitialised bytes even
        // after a failed read.
        std::uint8_t block[48] = {};
        b.read_bytes(block, sizeof block, error);
        e->start = {get_le_double(block), get_le_double(block + 8), get_le_double(block + 16)};
        e->end = {get_le_double(block + 24), get_le_double(block + 32), get_le_double(block + 40)};
        e->update_direction();
        // Infinite or NaN coordinates fail the record.
        if (!error && (!finite(e->start) || !finite(e->end)))
            error = 1;
        const std::uint8_t enabled_flag = read_record_byte(b, error);
        if (!error) {
            if (enabled_flag > 1)
                error = 1;
            else
                e->enabled = enabled_flag;
        }
        const std::uint8_t selectable_flag = read_record_byte(b, error);
        // A failure at the selectable byte returns at once; elements read before it stay in the
        // list.
        if (error || selectable_flag > 1)
            return 0;
        e->selectable = selectable_flag;
        m_line_elements.push_back(std::move(e));
    }
    return error ? 0 : 1;
}

// ---- identity and tree ----

std::shared_ptr<annotation_type> annotation::get_type() const { return m_type.lock(); }

std::shared_ptr<annotation> annotation::get_parent_annotation() const
{
    // The nearest ancestor of annotation type; the type id is checked before the cast.
    for (std::shared_ptr<item> p = get_parent(); p; p = p->get_parent())
        if (p->get_type_id() == item_type_annotation)
            if (auto a = std::dynamic_pointer_cast<annotation>(p))
                return a;
    return nullptr;
}

std::shared_ptr<annotation> annotation::get_root_annotation()
{
    // Climbs parent annotations until none is left; an annotation with no annotation parent is its
    // own root.
    auto root = std::static_pointer_cast<annotation>(shared_from_this());
    while (auto above = root->get_parent_annotation())
        root = above;
    return root;
}

std::shared_ptr<image> annotation::find_image_in(const renderer_ptr& r)
{
    if (!r)
        return nullptr;
    // The root is searched for, so a child annotation finds the image of the tree it belongs to.
    const std::shared_ptr<annotation> root = get_root_annotation();
    for (const std::shared_ptr<image>& i : r->get_images())
        if (i && i->has_annotation(root))
            return i;
    return nullptr;
}

// ---- line elements ----

annotation_line_element* annotation::get_line_element(int index) const
{
    if (index < 0 || index >= int(m_line_elements.size()))
        return nullptr;
    return m_line_elements[std::size_t(index)].get();
}

annotation_line_element* annotation::add_line_element(const point3& start, const point3& end)
{
    auto e = std::make_unique<annotation_line_element>();
    e->start = start;
    e->end = end;
    // The direction is refreshed after both ends are set so it matches them.
    e->update_direction();
    m_line_elements.push_back(std::move(e));
    return m_line_elements.back().get();
}

void annotation::clear_line_elements() { m_line_elements.clear(); }

// ---- coordinates ----

namespace {

// The camera's view and projection and the viewport of image box `cell`;
// false when the box, its renderer, the camera or a viewport width is missing.
struct cell_view
{
    matrix4 view = identity_matrix4();
    matrix4 projection = identity_matrix4();
    double viewport[4] = {0, 0, 0, 0};
};

// The projection takes height / width as its aspect, 600 / 800 = 0.75 for an 800 x 600 box; the
// box's offset is read but the viewport keeps 0, 0, so window coordinates are relative to the box.
bool get_cell_view(const std::shared_ptr<container_wnd>& c, int cell, cell_view& out)
{
    if (!c)
        return false;
    std::shared_ptr<renderer> r;
    c->get_view_renderer(r, cell);
    const std::shared_ptr<camera> cam = r ? r->get_camera() : nullptr;
    if (!cam)
        return false;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    c->get_view_viewport(cell, x, y, width, height);
    // A zero width would divide by zero in the aspect and leave no usable viewport.
    if (width == 0.0)
        return false;
    cam->get_inverse_world_matrix(out.view, nullptr);
    out.projection = cam->get_projection_matrix(height / width);
    out.viewport[2] = width;
    out.viewport[3] = height;
    return true;
}

} // namespace

int annotation::window_to_world(const container_ptr& c, int cell, point3& out, double x, double y)
{
    cell_view v;
    // The window point is unprojected at depth 0.
    return get_cell_view(c, cell, v) && unproject_point({x, y, 0.0}, v.view, v.projection, v.viewport, out) ? 1 : 0;
}

int annotation::world_to_window(const container_ptr& c, int cell, const point3& p, double& x, double& y)
{
    cell_view v;
    point3 out;
    if (!get_cell_view(c, cell, v) || !project_point(p, v.view, v.projection, v.viewport, out))
        return 0;
    x = out.x;
    y = out.y;
    return 1;
}

int annotation::world_to_image(const renderer_ptr& r, const point3& p, point3& out)
{
    return map_through_image(r, p, out, 1);
}

int annotation::image_to_world(const renderer_ptr& r, const point3& p, point3& out)
{
    return map_through_image(r, p, out, 0);
}

int annotation::map_through_image(const renderer_ptr& r, const point3& p, point3& out, int inverse)
{
    const std::shared_ptr<image> i = find_image_in(r);
    if (!i)
        return 0;
    matrix4 m = identity_matrix4();
    // Inverse goes from world to image with the image's inverse world matrix; otherwise image to
    // world.
    if (inverse)
        i->get_inverse_world_matrix(m, nullptr);
    else
        i->get_world_matrix(m, nullptr);
    out = transform_affine(m, p);
    return 1;
}

int annotation::window_to_image(const container_ptr& c, int cell, point3& out, double x, double y)
{
    // The renderer is fetched for the second step, since world_to_image looks up the image through
    // it.
    std::shared_ptr<renderer> r;
    if (c)
        c->get_view_renderer(r, cell);
    point3 world;
    if (!window_to_world(c, cell, world, x, y))
        return 0;
    return world_to_image(r, world, out);
}

int annotation::image_to_window(const container_ptr& c, int cell, const point3& p, double& x, double& y)
{
    std::shared_ptr<renderer> r;
    if (c)
        c->get_view_renderer(r, cell);
    point3 world;
    if (!image_to_world(r, p, world))
        return 0;
    return world_to_window(c, cell, world, x, y);
}

int annotation::image_to_pixel(const renderer_ptr& r, const point3& p, double& px, double& py)
{
    const std::shared_ptr<image> i = find_image_in(r);
    if (!i)
        return 0;
    std::shared_ptr<dicom_image> data;
    i->get_frame_data(i->get_current_frame(), data, nullptr);
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!data || !data->get_size(&w, &h))
        return 0;
    // Image coordinates span -0.5 to 0.5 and y is flipped: in a 512 x 512 frame (0, 0) maps to
    // (256, 256) and y = 0.5 to row 0.
    px = (p.x + 0.5) * w;
    py = h - (p.y + 0.5) * h;
    return 1;
}

// ---- editing ----

int annotation::hit_test(const container_ptr& c, int cell, double x, double y, double w, double h,
                         std::vector<int>* hits, std::shared_ptr<cursor>* cursor_out)
{
    // The cursor is cleared first so a miss never leaves a stale one.
    if (cursor_out)
        cursor_out->reset();
    std::shared_ptr<renderer> r;
    if (c)
        c->get_view_renderer(r, cell);
    if (!r)
        return -1;
    // Makes sure the renderer's segment cache exists and is pruned before segments are read.
    get_segment_info(r);
    if (!find_image_in(r))
        return -1;
    const point2 corner_a{x - w / 2, y - h / 2};
    const point2 corner_b{x + w / 2, y + h / 2};
    const auto to_window = [&](const point3& p, point2& out) {
        point3 world;
        return image_to_world(r, p, world) && world_to_window(c, cell, world, out.x, out.y);
    };
    // Each segment hit is pushed as segment index * 10 + the box test's result, the index counting
    // in the order of the renderer's segment list.
    if (hits) {
        int k = 0;
        for (const segment_ptr& s : get_segments(r)) {
            point3 p0;
            point3 p1;
            s->get_end_positions(p0, p1);
            point2 a;
            point2 b;
            if (to_window(p0, a) && to_window(p1, b)) {
                const int result = segment_box_test(corner_a, corner_b, a, b, 1);
                if (result != -1)
                    hits->push_back(k * 10 + result);
            }
            ++k;
        }
    }
    // The first element with a nonzero result wins as e * 10 + result; otherwise the first element
    // touched gives e * 10; nothing touched gives -1. A body hit on element 2 then result 1 on
    // element 3 gives 31.
    int first_hit = -1;
    int answer = -1;
    for (int e = 0; e < int(m_line_elements.size()); ++e) {
        point2 a;
        point2 b;
        if (!to_window(m_line_elements[std::size_t(e)]->start, a) ||
            !to_window(m_line_elements[std::size_t(e)]->end, b))
            continue;
        const int result = segment_box_test(corner_a, corner_b, a, b, first_hit == -1 ? 1 : 0);
        if (result == -1)
            continue;
        if (first_hit == -1)
            first_hit = e;
        if (result != 0) {
            answer = e * 10 + result;
            break;
        }
    }
    if (answer == -1 && first_hit != -1)
        answer = first_hit * 10;
    if (cursor_out && answer != -1) {
        const auto type = get_type();
        const auto app = type ? type->get_application() : nullptr;
        if (const auto cursors = app ? app->get_cursor_manager() : nullptr)
            *cursor_out = cursors->find_by_id(answer % 10 != 0 ? L"POINT" : L"MOVE");
    }
    return answer;
}

int annotation::select_parts(int on, const renderer_ptr& r, const std::vector<int>* hits, int clear_all)
{
    // Selecting a non-selectable annotation does nothing, while deselecting is always allowed.
    if (on == 1 && !is_selectable())
        return 0;
    // Without hits the whole annotation changes state and every segment is deselected; the result
    // reports only the annotation's own change.
    if (!hits) {
        const int changed = set_selected(on, r) == 1 ? 1 : 0;
        deselect_segments(r);
        return changed;
    }
    segment_list named;
    get_hit_segments(r, *hits, named);
    if (on) {
        int changed = set_selected(1, r) == 1 ? 1 : 0;
        for (const segment_ptr& s : named)
            if (s->selectable && !s->selected) {
                s->selected = 1;
                changed = 1;
            }
        return changed;
    }
    // Deselecting with hits: an unselected annotation does nothing; with no selected segment the
    // whole annotation is deselected; clear_all clears every segment but leaves the annotation
    // selected; otherwise only the named segments are cleared.
    if (!is_selected())
        return 0;
    if (!has_selected_segment(r))
        return set_selected(0, r) == 1 ? 1 : 0;
    if (clear_all)
        return deselect_segments(r);
    int changed = 0;
    for (const segment_ptr& s : named)
        if (s->selected) {
            s->selected = 0;
            changed = 1;
        }
    return changed;
}

int annotation::accepts_renderer(const renderer_ptr& r, const std::vector<int>*) { return is_selected_by(r); }

int annotation::deselect_segments(const renderer_ptr& r)
{
    int changed = 0;
    for (const segment_ptr& s : get_segments(r))
        if (s->selected) {
            s->selected = 0;
            changed = 1;
        }
    return changed;
}

int annotation::select_segments(const renderer_ptr& r)
{
    int changed = 0;
    for (const segment_ptr& s : get_segments(r))
        if (s->selectable && !s->selected) {
            s->selected = 1;
            changed = 1;
        }
    return changed;
}

int annotation::has_selected_segment(const renderer_ptr& r)
{
    const segment_list& segments = get_segments(r);
    return std::any_of(segments.begin(), segments.end(), [](const segment_ptr& s) { return s->selected != 0; })
               ? 1
               : 0;
}

void annotation::get_hit_segments(const renderer_ptr& r, const std::vector<int>& hits, segment_list& out)
{
    const segment_list& segments = get_segments(r);
    // The segments are copied into a vector so a hit code can index them; negative codes and
    // indexes past the end are skipped.
    const std::vector<segment_ptr> indexed(segments.begin(), segments.end());
    for (const int code : hits) {
        const int index = code / 10;
        if (code >= 0 && index < int(indexed.size()))
            out.push_back(indexed[std::size_t(index)]);
    }
}

int annotation::classify_hit(const renderer_ptr&, int code, int* on_point, int* on_body)
{
    if (on_point)
        *on_point = 0;
    if (on_body)
        *on_body = 0;
    if (code == -1)
        return 0;
    // A code ending in 0 marks the body, any other ending an end point; -1 marks neither and
    // returns 0.
    if (code % 10 == 0) {
        if (on_body)
            *on_body = 1;
    } else if (on_point) {
        *on_point = 1;
    }
    return 1;
}

void annotation::get_selected_elements(const renderer_ptr& r, std::vector<int>& out)
{
    // Element indexes of selected segments, each once, in segment order.
    for (const segment_ptr& s : get_segments(r))
        if (s->selected && std::find(out.begin(), out.end(), s->element_index) == out.end())
            out.push_back(s->element_index);
}

int annotation::begin_creation(const container_ptr&, int)
{
    m_edit_mode = 1;
    return 1;
}

int annotation::end_creation(const container_ptr&, int)
{
    m_edit_mode = 0;
    return 1;
}

int annotation::begin_edit(const container_ptr&, int, int, int mode)
{
    m_edit_mode = mode;
    return 1;
}

int annotation::end_edit(const container_ptr&, int, int)
{
    m_edit_mode = 0;
    return 1;
}

// ---- appearance ----

void annotation::get_line_colour(std::uint32_t& out, int* use_default) const
{
    if (use_default)
        *use_default = use_default_colour;
    out = use_default_colour ? preference_line_colour(get_type()) : colour;
}

int annotation::set_line_colour(int use_default, const std::uint32_t* c)
{
    if (use_default != 0) {
        if (use_default_colour == use_default)
            return 0;
        use_default_colour = use_default;
        return 1;
    }
    if (use_default_colour == 0) {
        if (!c || *c == colour)
            return 0;
        colour = *c;
        return 1;
    }
    // Leaving the default keeps the current look: without a colour given, the present preference
    // colour becomes the explicit one.
    colour = c ? *c : preference_line_colour(get_type());
    use_default_colour = 0;
    return 1;
}

std::shared_ptr<property_base<wchar_t>> annotation::get_viewer_preference(const wchar_t* key) const
{
    return colour_property(get_type(), key);
}

double annotation::get_line_width(int* use_default) const
{
    if (use_default)
        *use_default = use_default_line_width;
    return use_default_line_width ? preference_line_width(get_type()) : line_width;
}

void annotation::set_line_width(int use_default, double width)
{
    use_default_line_width = use_default ? 1 : 0;
    // A finite width is clamped to 1..10, so 0.3 becomes 1.0 and 25 becomes 10; a non-finite one
    // leaves the stored width but still makes the setting explicit.
    if (!use_default && std::isfinite(width))
        line_width = std::clamp(width, 1.0, 10.0);
}

void annotation::get_secondary_colour(std::uint32_t& out) const
{
    out = use_default_secondary_colour ? annotation_default_secondary_colour : secondary_colour;
}

void annotation::get_handle_colour(std::uint32_t& out) const
{
    out = use_default_handle_colour ? annotation_default_handle_colour : handle_colour;
}

void annotation::set_secondary_colour(int use_default, std::uint32_t c)
{
    use_default_secondary_colour = use_default ? 1 : 0;
    if (!use_default)
        secondary_colour = c;
}

void annotation::set_handle_colour(int use_default, std::uint32_t c)
{
    use_default_handle_colour = use_default ? 1 : 0;
    if (!use_default)
        handle_colour = c;
}

double annotation::get_pen_width(const renderer_ptr& r) const
{
    return get_line_width() * (r ? r->get_display_scale() : 1.0);
}

double annotation::get_handle_size(const renderer_ptr& r) const
{
    const double scale = r ? r->get_display_scale() : 1.0;
    // At least five display units, more for thick pens: width 4 at scale 1 gives 8, width 1 gives
    // 5.
    return std::max(2.0 * get_pen_width(r), 5.0 * scale);
}

void annotation::render_selection(const std::shared_ptr<driver>& d, render_info& info, const renderer_ptr& r)
{
    // Drawn only when the annotation is selected for this renderer: selected segments in the
    // selection colour, then both ends of every element as handles.
    if (!d || !r || !is_selected_by(r))
        return;
    const double pen = get_pen_width(r);
    d->set_line_width(pen);
    set_driver_colour(*d, annotation_selection_colour);
    for (const segment_ptr& s : get_segments(r)) {
        if (!s->selected)
            continue;
        point3 p0;
        point3 p1;
        s->get_end_positions(p0, p1);
        point3 w0;
        point3 w1;
        if (image_to_world(r, p0, w0) && image_to_world(r, p1, w1))
            d->draw_line(info, w0.x, w0.y, w1.x, w1.y);
    }
    std::uint32_t handle = 0;
    get_handle_colour(handle);
    set_driver_colour(*d, handle);
    d->set_point_size(get_handle_size(r));
    for (const auto& e : m_line_elements)
        for (const point3* p : {&e->start, &e->end}) {
            point3 w;
            if (image_to_world(r, *p, w))
                d->draw_point(info, w.x, w.y);
        }
}

// ---- segments ----

std::shared_ptr<annotation_segment_info> annotation::get_segment_info(const renderer_ptr& r)
{
    // Entries of expired renderers are removed first, so the cache cannot grow with renderers that
    // are gone.
    m_segment_infos.remove_if([](const std::shared_ptr<annotation_segment_info>& info) {
        return info->owner.expired();
    });
    for (const auto& info : m_segment_infos)
        if (info->owner.lock() == r)
            return info;
    auto info = annotation_segment_info::create(r);
    m_segment_infos.push_back(info);
    return info;
}

annotation::segment_list& annotation::get_segments(const renderer_ptr& r) { return get_segment_info(r)->segments; }

void annotation::update_segments(const renderer_ptr& r, const intersection_list& points)
{
    // Appends to the renderer's segment list without clearing it first.
    const auto self = std::static_pointer_cast<annotation>(shared_from_this());
    const int count = int(m_line_elements.size());
    using bucket_entry = std::pair<double, std::shared_ptr<annotation_intersection>>;
    std::vector<std::vector<bucket_entry>> buckets(static_cast<std::size_t>(count));
    for (const auto& p : points) {
        if (!p)
            continue;
        std::shared_ptr<annotation> a;
        int index = 0;
        if (!p->first_link.get_link(&a, &index, nullptr))
            continue;
        // A crossing (kind 2) is used only when both of its links still resolve.
        if (p->kind == 2 && !p->second_link.get_link(nullptr, nullptr, nullptr))
            continue;
        // A point is filed under this annotation's element by its first link, or else, for a
        // crossing, by its second link, with that link's parameter.
        if (a == self && index >= 0 && index < count) {
            buckets[std::size_t(index)].push_back({p->first_link.parameter, p});
            continue;
        }
        if (p->kind != 2)
            continue;
        p->second_link.get_link(&a, &index, nullptr);
        if (a == self && index >= 0 && index < count)
            buckets[std::size_t(index)].push_back({p->second_link.parameter, p});
    }
    segment_list& out = get_segments(r);
    for (int e = 0; e < count; ++e) {
        auto& bucket = buckets[std::size_t(e)];
        // A stable sort keeps the input order of points at the same parameter.
        std::stable_sort(bucket.begin(), bucket.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const annotation_line_element& element = *m_line_elements[std::size_t(e)];
        std::vector<std::shared_ptr<annotation_intersection>> row;
        // Start and end points are made only where no point sits exactly at 0 or 1: crossings at
        // 0.3 and 0.7 give the row 0, 0.3, 0.7, 1 and three segments.
        if (bucket.empty() || bucket.front().first != 0.0) {
            auto start = annotation_intersection::create();
            start->kind = 0;
            start->first_link.set_link(0.0, self, e);
            start->position = element.start;
            row.push_back(start);
        }
        for (const auto& entry : bucket)
            row.push_back(entry.second);
        if (bucket.empty() || bucket.back().first != 1.0) {
            auto end = annotation_intersection::create();
            end->kind = 1;
            end->first_link.set_link(1.0, self, e);
            end->position = element.end;
            row.push_back(end);
        }
        for (std::size_t i = 1; i < row.size(); ++i) {
            auto s = annotation_segment::create(self, e, element.selectable);
            s->first_end = row[i - 1];
            s->second_end = row[i];
            out.push_back(s);
        }
    }
}

void annotation::intersect_with(const renderer_ptr& r, const std::shared_ptr<annotation>& other,
                                intersection_list& out)
{
    if (!other)
        return;
    // The renderer asks each pair once, in list order.  An ellipse has no
    // line elements: its crossings are its own to make, whichever of the two
    // was drawn first.
    const auto is_ellipse = [](const annotation& a) {
        const auto t = a.get_type();
        return t && t->get_id() == L"2D_ELLIPSE";
    };
    // Handing the pair to the ellipse makes it the one to create the crossings; when both are
    // ellipses the work goes on here.
    if (is_ellipse(*other) && !is_ellipse(*this)) {
        other->intersect_with(r, std::static_pointer_cast<annotation>(shared_from_this()), out);
        return;
    }
    const std::shared_ptr<image> holder = find_image_in(r);
    // Only annotations held by the same image in this renderer can cross.
    if (!holder || holder != other->find_image_in(r))
        return;
    const auto type = get_type();
    const auto other_type = other->get_type();
    // Both types must be of category 1.
    if (!type || !other_type || type->get_category() != other_type->get_category() || type->get_category() != 1)
        return;
    const auto self = std::static_pointer_cast<annotation>(shared_from_this());
    for (int i = 0; i < get_line_element_count(); ++i) {
        const annotation_line_element* a = get_line_element(i);
        // Disabled or non-selectable elements are skipped on both sides.
        if (!a->enabled || !a->selectable)
            continue;
        for (int j = 0; j < other->get_line_element_count(); ++j) {
            const annotation_line_element* b = other->get_line_element(j);
            if (!b->enabled || !b->selectable)
                continue;
            point2 p;
            double ta = 0;
            double tb = 0;
            if (!cross_elements(*this, i, *other, j, p, ta, tb))
                continue;
            auto crossing = annotation_intersection::create();
            crossing->kind = 2;
            crossing->first_link.set_link(ta, self, i);
            // Each crossing keeps its parameter on both elements, so update_segments can place it
            // on either.
            crossing->second_link.set_link(tb, other, j);
            crossing->position = {p.x, p.y, 0};
            out.push_back(crossing);
        }
    }
}

// Orders one element's segments by parameter range; the first segment found is placed even with no
// known range, later ones without a range are dropped, and any overlap returns 0 with out
// untouched. Ranges [0, 0.3], [0.5, 1], then [0.3, 0.5] end in order 0–0.3, 0.3–0.5, 0.5–1.
int annotation::get_element_segments(const renderer_ptr& r, int index, segment_list& out)
{
    struct placed
    {
        segment_ptr segment;
        bool known;
        double low;
        double high;
    };
    std::vector<placed> row;
    for (const segment_ptr& s : get_segments(r)) {
        if (s->element_index != index)
            continue;
        double low = 0;
        double high = 0;
        const bool known = s->get_parameter_range(low, high) != 0;
        if (row.empty()) {
            row.push_back({s, known, low, high});
            continue;
        }
        if (!known)
            continue;
        auto at = row.end();
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!it->known)
                continue;
            if (it->low >= high) {
                at = it;
                break;
            }
            if (it->high <= low)
                continue;
            return 0;
        }
        row.insert(at, {s, true, low, high});
    }
    for (const placed& p : row)
        out.push_back(p.segment);
    return 1;
}

// ---- chains and calibration ----

int annotation::element_order(int, int) { return 0; }

// Each chain starts from a remaining segment and grows forward and back along its element's order
// while the neighbours are still in the input set; with bridge 1, zero-length segments outside the
// set are passed through and later trimmed from chain ends.
std::vector<annotation::segment_list> annotation::find_chains(const renderer_ptr& r, const segment_list& segments,
                                                              int bridge)
{
    segment_list work = segments;
    std::vector<segment_list> chains;
    std::set<annotation_segment*> bridges;
    const auto take = [&](const segment_ptr& s) {
        const auto it = std::find(work.begin(), work.end(), s);
        if (it == work.end())
            return false;
        work.erase(it);
        return true;
    };
    const auto zero_length = [](const segment_ptr& s) {
        double low = 0;
        double high = 0;
        return s->get_parameter_range(low, high) && low == high;
    };
    while (!work.empty()) {
        const segment_ptr s = work.front();
        work.pop_front();
        segment_list chain;
        segment_list row;
        // When the element's segments overlap, the chain stays empty and is dropped; the segment
        // has already left the work list.
        if (get_element_segments(r, s->element_index, row)) {
            const std::vector<segment_ptr> ordered(row.begin(), row.end());
            const auto place = std::find(ordered.begin(), ordered.end(), s);
            chain.push_back(s);
            if (place != ordered.end()) {
                const auto step = [&](const segment_ptr& next, bool forward) {
                    if (take(next)) {
                        forward ? chain.push_back(next) : chain.push_front(next);
                        return true;
                    }
                    if (bridge == 1 && zero_length(next)) {
                        forward ? chain.push_back(next) : chain.push_front(next);
                        bridges.insert(next.get());
                        return true;
                    }
                    return false;
                };
                for (auto it = place + 1; it != ordered.end() && step(*it, true); ++it) {
                }
                for (auto it = place; it != ordered.begin() && step(*(it - 1), false); --it) {
                }
            }
        }
        chains.push_back(std::move(chain));
    }
    // Joins at the vertices of the outline.
    chains.erase(std::remove_if(chains.begin(), chains.end(), [](const segment_list& c) { return c.empty(); }),
                 chains.end());
    const auto end_kind = [](const segment_ptr& s, int which) {
        const auto end = s->get_end(which);
        return end ? end->kind : -1;
    };
    for (std::size_t i = 0; i < chains.size(); ++i) {
        bool joined = true;
        while (joined) {
            joined = false;
            for (std::size_t j = 0; j < chains.size(); ++j) {
                if (j == i || chains[i].empty() || chains[j].empty())
                    continue;
                if (end_kind(chains[i].back(), 1) == 1 && end_kind(chains[j].front(), 0) == 0 &&
                    element_order(chains[i].back()->element_index, chains[j].front()->element_index) == 1) {
                    chains[i].splice(chains[i].end(), chains[j]);
                    chains.erase(chains.begin() + std::ptrdiff_t(j));
                    if (j < i)
                        --i;
                    joined = true;
                    break;
                }
            }
        }
        joined = true;
        while (joined) {
            joined = false;
            for (std::size_t j = 0; j < chains.size(); ++j) {
                if (j == i || chains[i].empty() || chains[j].empty())
                    continue;
                if (end_kind(chains[i].front(), 0) == 0 && end_kind(chains[j].back(), 1) == 1 &&
                    element_order(chains[i].front()->element_index, chains[j].back()->element_index) == -1) {
                    chains[i].splice(chains[i].begin(), chains[j]);
                    chains.erase(chains.begin() + std::ptrdiff_t(j));
                    if (j < i)
                        --i;
                    joined = true;
                    break;
                }
            }
        }
    }
    // Bridges are trimmed only at the chain's ends; bridges inside a chain stay.
    for (segment_list& chain : chains) {
        if (!chain.empty() && bridges.count(chain.front().get()))
            chain.pop_front();
        if (!chain.empty() && bridges.count(chain.back().get()))
            chain.pop_back();
    }
    chains.erase(std::remove_if(chains.begin(), chains.end(), [](const segment_list& c) { return c.empty(); }),
                 chains.end());
    return chains;
}

// One merged segment per run of the same element, from the lower end of its first segment to the
// higher end of its last: [0.2, 0.5] and [0.5, 0.8] on element 2 become [0.2, 0.8]. A missing end
// or link clears out, including runs already merged.
int annotation::merge_chain(const segment_list& chain, segment_list& out)
{
    const auto fail = [&] {
        out.clear();
        return 0;
    };
    const std::vector<segment_ptr> all(chain.begin(), chain.end());
    std::size_t i = 0;
    while (i < all.size()) {
        std::size_t j = i;
        while (j + 1 < all.size() && all[j + 1]->element_index == all[i]->element_index)
            ++j;
        const segment_ptr& first = all[i];
        const segment_ptr& last = all[j];
        const std::shared_ptr<annotation> a = first->get_annotation();
        const int element = first->element_index;
        if (!a || !first->first_end || !first->second_end || !last->first_end || !last->second_end)
            return fail();
        double t0 = 0;
        double t1 = 0;
        double u0 = 0;
        double u1 = 0;
        if (!parameter_on(*first->first_end, a.get(), element, t0) ||
            !parameter_on(*first->second_end, a.get(), element, t1) ||
            !parameter_on(*last->first_end, a.get(), element, u0) ||
            !parameter_on(*last->second_end, a.get(), element, u1))
            return fail();
        // The lower and higher ends are picked by parameter, since a segment's ends may be stored
        // in either order.
        const auto& low = t1 < t0 ? first->second_end : first->first_end;
        const auto& high = u0 > u1 ? last->first_end : last->second_end;
        auto merged = annotation_segment::create(a, element, 0);
        merged->first_end = low->clone();
        merged->second_end = high->clone();
        out.push_back(merged);
        i = j + 1;
    }
    return 1;
}

namespace {

// The size of a decoded frame, as the opened image scales regions to it.
class frame_size final : public sized_object
{
public:
    // Reports a fixed width and height, the decoded frame's, so regions are scaled to that size.
    frame_size(int w, int h) : m_width(w), m_height(h) {}
    bool get_size(int& width, int& height) const override
    {
        width = m_width;
        height = m_height;
        return true;
    }

private:
    int m_width;
    int m_height;
};

} // namespace

bool get_frame_regions(const image& holder, std::list<std::shared_ptr<image_region>>& out, int& width, int& height)
{
    // Regions come scaled to the size of the current frame as decoded; false when the opened
    // image, the frame data or its size is missing.
    const std::shared_ptr<opened_image> source = holder.get_opened_image();
    std::shared_ptr<dicom_image> data;
    holder.get_frame_data(holder.get_current_frame(), data, nullptr);
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!source || !data || !data->get_size(&w, &h))
        return false;
    width = w;
    height = h;
    source->get_scaled_regions(std::make_shared<frame_size>(w, h), out);
    return true;
}

std::shared_ptr<image_region> annotation::find_region_for_pixels(const renderer_ptr& r,
                                                                 const std::vector<point2>& pixels)
{
    const std::shared_ptr<image> i = find_image_in(r);
    std::list<std::shared_ptr<image_region>> scaled;
    int w = 0;
    int h = 0;
    // A frame decoded at another size than the file's measures in regions
    // scaled to it.
    if (!i || !get_frame_regions(*i, scaled, w, h))
        return nullptr;
    const std::vector<std::shared_ptr<image_region>> regions(scaled.begin(), scaled.end());
    // A single region covering the whole frame is returned whatever the pixels are, for example
    // 0..511 in both axes of a 512 x 512 frame.
    if (regions.size() == 1 && regions.front() && regions.front()->min_x == 0 && regions.front()->min_y == 0 &&
        regions.front()->max_x == w - 1 && regions.front()->max_y == h - 1)
        return regions.front();
    std::shared_ptr<image_region> found;
    for (const point2& p : pixels) {
        std::shared_ptr<image_region> here;
        // Regions are searched from last to first, so a later region takes precedence where they
        // overlap.
        for (auto it = regions.rbegin(); it != regions.rend(); ++it)
            if (*it && contains(**it, p.x, p.y)) {
                here = *it;
                break;
            }
        // A pixel outside every region, or in another region than the earlier pixels, gives no
        // region; with no pixels and no full-frame region the result is null.
        if (!here || (found && here != found))
            return nullptr;
        found = here;
    }
    return found;
}

std::shared_ptr<image_region> annotation::find_calibration_region(
    const renderer_ptr& r, const std::vector<const annotation_line_element*>& elements)
{
    std::vector<point2> pixels;
    for (const annotation_line_element* e : elements) {
        // A null element gives no region; each start and end is converted to pixels, and any
        // failed conversion gives none.
        if (!e)
            return nullptr;
        for (const point3* p : {&e->start, &e->end}) {
            point2 px;
            if (!image_to_pixel(r, *p, px.x, px.y))
                return nullptr;
            pixels.push_back(px);
        }
    }
    return find_region_for_pixels(r, pixels);
}

} // namespace vemi::graphics
