/*
 * Implements the 2D renderer: an orthographic camera over a scene rooted at a ROOT group, whose
 * IMAGES group has the renderer's images as its image children. The view operations (fit, zoom,
 * reset) move the camera, and the fits record the width and rotation they set so that is_fitted
 * can later tell whether the view was changed. clone copies the item tree, then the annotations
 * listed on each image. It then maps the current image, the main image and the images group from
 * the original to the copy by their position in a type-filtered walk of each tree. The frame and
 * region helpers read the current image's opened image for pixel-to-pixel fitting.
 */
#include "graphics/renderers/renderer_2d.h"

#include "core/application.h"
#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "graphics/annotation.h"
#include "graphics/annotation_trees.h"
#include "graphics/camera.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/item_clone_map.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/renderer_type.h"
#include "graphics/renderers/cine_frame_decoder.h"
#include "graphics/renderers/play_render_2d_info.h"

#include <cmath>

namespace vemi::graphics {

namespace {

// Camera values compared by is_fitted count as equal within this, so tiny floating-point
// differences are not taken as a view change.
constexpr double fit_tolerance = 1e-9;

bool near(double a, double b) { return std::fabs(a - b) < fit_tolerance; }

// A copy of an item and its subtree (annotations listed on images are not
// children and are copied separately).
std::shared_ptr<item> clone_subtree(const std::shared_ptr<item>& source)
{
    // An item whose clone is empty drops its whole subtree from the copy.
    std::shared_ptr<item> copy = source->clone();
    if (!copy)
        return nullptr;
    copy->copy_from(source);
    for (const std::shared_ptr<item>& child : source->get_children())
        if (std::shared_ptr<item> c = clone_subtree(child))
            c->set_parent(copy);
    return copy;
}

// Copies the annotations listed on `from` onto `to` through a private map,
// so that no clipboard is touched and any thread may clone.
void copy_annotations(image& from, const std::shared_ptr<image>& to)
{
    // Annotations sit in the image's annotation list rather than among its children, so
    // clone_subtree does not copy them.
    std::list<std::shared_ptr<item>> listed(from.get_annotations().begin(), from.get_annotations().end());
    if (listed.empty())
        return;
    std::list<std::shared_ptr<item>> sources;
    collect_annotation_trees(listed, 1, sources);
    item_clone_map map;
    map.sources.assign(sources.begin(), sources.end());
    for (const std::shared_ptr<item>& s : map.sources)
        map.clones.push_back(s ? s->clone() : nullptr);
    for (std::size_t k = 0; k < map.sources.size(); ++k) {
        const std::shared_ptr<item>& source = map.sources[k];
        const std::shared_ptr<item> copy = map.clones[k];
        if (!source || !copy)
            continue;
        const std::shared_ptr<item> source_parent = source->get_parent();
        const std::shared_ptr<item> parent_copy = map.find_clone(source_parent);
        const auto as_annotation = std::dynamic_pointer_cast<annotation>(copy);
        // An annotation with no source parent goes straight onto the image. A nested one is added
        // under its parent's clone, or left out when that parent has no clone.
        if (as_annotation && copy->get_type_id() == item_type_annotation) {
            if (!source_parent)
                to->add_annotation(as_annotation, nullptr);
            else if (parent_copy)
                to->add_annotation(as_annotation, parent_copy);
        } else if (parent_copy) {
            copy->set_parent(parent_copy);
        }
        map.current = source;
        // relink_clones repoints references through the map, with map.current as the source. When
        // it fails, the copy is taken out of the scene again, and a failed annotation's clone slot
        // is emptied.
        if (!copy->relink_clones(map)) {
            if (as_annotation && copy->get_type_id() == item_type_annotation) {
                to->remove_annotation(as_annotation);
                map.clones[k].reset();
            } else if (parent_copy) {
                copy->set_parent(nullptr);
            }
        }
    }
}

template <typename T>
std::vector<std::shared_ptr<T>> subtree_of_type(const std::shared_ptr<group>& root, int type_id)
{
    // Items of type_id below root come in collect_children's order, cast to T, with empty entries
    // where the cast fails. Two trees of the same shape therefore give lists that pair up by
    // index.
    std::vector<std::shared_ptr<T>> out;
    if (!root)
        return out;
    std::list<std::shared_ptr<item>> all;
    root->collect_children(all, type_id, 0);
    for (const std::shared_ptr<item>& i : all)
        out.push_back(std::dynamic_pointer_cast<T>(i));
    return out;
}

} // namespace

renderer_2d::renderer_2d(const std::shared_ptr<renderer_type>& type, std::shared_ptr<application> app)
    : renderer(std::move(app)), m_type(type)
{
    // Starts orthographic, 900 units wide, from z 100 with near 0.01 and far 1000. fit_to_view,
    // fit_pixel_to_pixel and is_fitted use the same (0, 0, 100) translation.
    m_camera = camera::create(L"");
    m_camera->orthographic = 1;
    m_camera->ortho_width = 900;
    m_camera->translation = {0, 0, 100};
    m_camera->far_distance = 1000;
    m_camera->near_distance = 0.01;
    m_camera->update_matrix();
    m_root = group::create(L"ROOT");
    // m_images_group only observes the group (it is locked before use), so the group lives as long
    // as the tree holds it.
    const std::shared_ptr<group> images = group::create(L"IMAGES");
    images->set_parent(m_root);
    m_images_group = images;
}

renderer_2d::~renderer_2d() = default;

void renderer_2d::clear()
{
    // Called while m_root still exists, because release_resources does nothing once the root is
    // gone.
    release_resources(0);
    m_root.reset();
    m_camera.reset();
    m_status_texts.clear();
    // A buffering under way ends with the scene it filled.
    if (m_play_state)
        m_play_state->decoder.reset();
}

std::shared_ptr<renderer_2d> renderer_2d::make_clone_target(const std::shared_ptr<renderer_type>& type)
{
    auto r = std::make_shared<renderer_2d>(type, get_application());
    return r;
}

std::shared_ptr<renderer> renderer_2d::clone()
{
    const std::shared_ptr<renderer_type> type = m_type.lock();
    if (!type)
        return nullptr;
    // The fresh renderer already has its own camera and its own ROOT and IMAGES groups.
    const std::shared_ptr<renderer_2d> c = make_clone_target(type);
    c->m_fonts = m_fonts;
    if (m_camera && c->m_camera)
        c->m_camera->copy_from(m_camera);
    c->m_background_color = m_background_color;
    // A copy stands in no container: it is not selected and draws no frame.
    c->m_host = m_host;
    c->m_highlight = m_highlight;
    c->m_smoothing = m_smoothing;
    c->m_side_code = m_side_code;
    c->m_auto_hide = m_auto_hide;
    c->m_show_rulers = m_show_rulers;
    c->m_show_annotations = m_show_annotations;
    c->m_show_overlays = m_show_overlays;
    c->m_show_dicom_info = m_show_dicom_info;
    // Copied only while the set still exists; otherwise the copy keeps an empty one.
    if (!m_info_annotation_set.expired())
        c->m_info_annotation_set = m_info_annotation_set;
    c->m_frame_rate = m_frame_rate;

    if (c->m_root) {
        // The copy's own fresh children are detached first, from a vector copy since detaching
        // changes the child list. The original's subtrees are then cloned in their place.
        std::vector<std::shared_ptr<item>> own(c->m_root->get_children());
        for (const std::shared_ptr<item>& child : own)
            child->set_parent(nullptr);
        if (m_root)
            for (const std::shared_ptr<item>& child : m_root->get_children())
                if (std::shared_ptr<item> copy = clone_subtree(child))
                    copy->set_parent(c->m_root);
    }

    // Images are paired by position, because the copied tree has the same shape. For example, the
    // third image of the original gets its annotations copied to the third image of the copy.
    const auto a = subtree_of_type<image>(m_root, item_type_image);
    const auto b = subtree_of_type<image>(c->m_root, item_type_image);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] && b[i])
            copy_annotations(*a[i], b[i]);
    // Answers a.size() for an image not found in the original tree, which the p < b.size() checks
    // then skip.
    const auto position_of = [&](const std::shared_ptr<image>& wanted) -> std::size_t {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] == wanted)
                return i;
        return a.size();
    };
    if (const std::shared_ptr<image> current = m_current_image.lock()) {
        const std::size_t p = position_of(current);
        if (p < b.size())
            c->set_current_image(b[p]);
    }
    if (const std::shared_ptr<image> main = m_main_image.lock()) {
        const std::size_t p = position_of(main);
        if (p < b.size())
            c->set_main_image(b[p]);
    }
    const auto ga = subtree_of_type<group>(m_root, item_type_group);
    const auto gb = subtree_of_type<group>(c->m_root, item_type_group);
    // Reset first, so a copy whose original has no images group does not keep the IMAGES group
    // detached above.
    c->m_images_group.reset();
    if (const std::shared_ptr<group> images = m_images_group.lock())
        for (std::size_t i = 0; i < ga.size() && i < gb.size(); ++i)
            if (ga[i] == images)
                c->m_images_group = gb[i];
    // Recomputed once all images and annotations are in place.
    c->update_annotation_intersections();
    c->m_mode = m_mode;
    c->m_text_scale = m_text_scale;
    c->m_fitted_width = m_fitted_width;
    c->m_fitted_rotation = m_fitted_rotation;
    c->m_clock = m_clock;
    // Called last, after the shared state has been copied.
    copy_variant_state(*c);
    return c;
}

void renderer_2d::set_background_color(double r, double g, double b, double a) { m_background_color = {r, g, b, a}; }

void renderer_2d::set_background_color_bytes(int r, int g, int b, int a)
{
    // Byte components 0..255 become 0..1; for example, 128 gives about 0.502.
    m_background_color = {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

void renderer_2d::set_frame_color(double r, double g, double b, double a) { m_frame_color = {r, g, b, a}; }

void renderer_2d::set_frame_color_bytes(int r, int g, int b, int a)
{
    m_frame_color = {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

void renderer_2d::set_host(void* host)
{
    m_host = host;
    // Every host change also pauses play, with by_user set.
    pause(1);
}

void* renderer_2d::get_highlight(void** companion)
{
    if (companion)
        *companion = m_highlight_companion;
    return m_highlight;
}

void renderer_2d::set_highlight(void* highlight, void* companion)
{
    m_highlight = highlight;
    m_highlight_companion = companion;
}

int renderer_2d::fit_to_view(double width, double height)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current || !m_camera)
        return 0;
    double size[2] = {0, 0};
    if (!get_rotated_image_extent(current, size))
        return 0;
    const double w = size[0], h = size[1];
    // c is the ortho width that holds the rotated image in both directions. For an 800x400
    // viewport and a 300x200 image, c = 200*800/400 = 400, which is not below 300, so c stays 400.
    // For a 400x800 viewport, 200 is not above 300*800/400 = 600, so c = 300.
    double c = 0;
    if (width > height) {
        c = h * width / height;
        if (c < w)
            c = w;
    } else {
        c = w;
        if (h > w * height / width)
            c = h * width / height;
    }
    m_camera->translation = {0, 0, 100};
    m_camera->rotation.x = 0;
    m_camera->rotation.y = 0;
    m_camera->update_matrix();
    m_camera->ortho_width = c;
    // Recorded for is_fitted. The z rotation is kept, so a rotated view can still count as fitted.
    m_fitted_rotation = m_camera->rotation.z;
    m_fitted_width = m_camera->ortho_width;
    return 1;
}

int renderer_2d::fit_pixel_to_pixel(double width, double height)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current || !m_camera)
        return 0;
    const std::shared_ptr<opened_image> source = current->get_opened_image();
    if (!source)
        return 0;
    const std::shared_ptr<dicom_image> data = current_frame_data();
    int columns = 0, rows = 0;
    frame_size(data, *source, columns, rows);
    double ortho = 0;
    // With one region covering the frame in units 3 (or 0), the ortho width is the spacing times
    // the viewport width, so one image pixel lands on one viewport pixel. For example, delta_x 0.2
    // with width 500 gives 100.
    if (const std::shared_ptr<image_region> r = covering_region(*source, columns, rows, true)) {
        const double dx = std::fabs(r->delta_x), dy = std::fabs(r->delta_y);
        if (dx >= dy) {
            if (width == 0)
                return 0;
            ortho = dx * width;
        } else {
            if (height == 0)
                return 0;
            ortho = dy * width;
        }
    } else {
        if (width == 0)
            return 0;
        // Without such a region a scene unit is one pixel, so the ortho width equals the viewport
        // width.
        ortho = width;
    }
    m_camera->translation = {0, 0, 100};
    m_camera->rotation.x = 0;
    m_camera->rotation.y = 0;
    m_camera->ortho_width = ortho;
    m_camera->update_matrix();
    return 1;
}

int renderer_2d::set_zoom(double ortho_width, double, double, int reset)
{
    if (!m_camera)
        return 0;
    // reset puts the camera at the origin, unlike the fits, which place it at z 100, so is_fitted
    // answers 0 afterwards.
    if (reset) {
        m_camera->translation = {0, 0, 0};
        m_camera->rotation = {0, 0, 0};
        m_camera->scale = {1, 1, 1};
    }
    m_camera->ortho_width = ortho_width;
    m_camera->update_matrix();
    return 1;
}

int renderer_2d::is_fitted()
{
    // A renderer never fitted keeps not_fitted and so never counts as fitted.
    if (!m_camera || m_fitted_width == not_fitted)
        return 0;
    const camera& c = *m_camera;
    // The view is fitted only while the camera stays where the last fit put it. Any pan, tilt, z
    // rotation change or zoom beyond the tolerance unmarks it; scale is not compared.
    return near(c.translation.x, 0) && near(c.translation.y, 0) && near(c.translation.z, 100) &&
                   near(c.rotation.x, 0) && near(c.rotation.y, 0) && near(c.rotation.z, m_fitted_rotation) &&
                   near(c.ortho_width, m_fitted_width)
               ? 1
               : 0;
}

int renderer_2d::reset_view(double width, double height)
{
    if (m_camera) {
        // Rotation is cleared before fitting, so the fit records a zero z rotation.
        m_camera->rotation = {0, 0, 0};
        m_camera->scale = {1, 1, 1};
        m_camera->update_matrix();
    }
    return fit_to_view(width, height);
}

renderer::image_list renderer_2d::get_images()
{
    image_list out;
    // Takes only the direct image-type children of the IMAGES group; nested images and other items
    // are left out.
    if (const std::shared_ptr<group> images = m_images_group.lock())
        for (const std::shared_ptr<item>& child : images->get_children())
            if (child && child->get_type_id() == item_type_image)
                if (auto i = std::dynamic_pointer_cast<image>(child))
                    out.push_back(i);
    return out;
}

void renderer_2d::set_current_image(const std::weak_ptr<image>& i)
{
    m_current_image = i;
    // The switch time is kept with the image, taken from now_seconds.
    m_current_image_time = now_seconds();
}

void renderer_2d::set_mode(int mode, double text_scale)
{
    m_mode = mode;
    m_text_scale = text_scale;
}

void renderer_2d::set_scope_point(double x, double y)
{
    m_scope_visible = 1;
    m_scope_x = static_cast<float>(x);
    m_scope_y = static_cast<float>(y);
}

double renderer_2d::now_seconds() const
{
    // Order of clocks: a set m_clock (which clone copies), then the application's time, then
    // steady_clock seconds.
    if (m_clock)
        return m_clock();
    const std::shared_ptr<application> app = get_application();
    if (app)
        return app->get_time_seconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<dicom_image> renderer_2d::current_frame_data(int* state) const
{
    const std::shared_ptr<image> current = m_current_image.lock();
    if (!current)
        return nullptr;
    std::shared_ptr<dicom_image> data;
    // s starts at 1 and ends as whatever get_frame_data leaves in it.
    int s = 1;
    current->get_frame_data(current->get_current_frame(), data, &s);
    if (state)
        *state = s;
    return data;
}

bool renderer_2d::is_partial_frame(const std::shared_ptr<dicom_image>& data, opened_image& source)
{
    if (!data)
        return false;
    int complete = 1;
    // The frame counts as partial when the opened image reports its file incomplete. The data is
    // only checked for presence.
    source.get_file(&complete);
    return complete == 0;
}

bool renderer_2d::frame_size(const std::shared_ptr<dicom_image>& data, opened_image& source, int& columns, int& rows)
{
    std::int32_t w = 0, h = 0;
    // The size comes from the decoded frame first; otherwise the opened image's size and its
    // answer are used.
    if (data && data->get_size(&w, &h)) {
        columns = w;
        rows = h;
        return true;
    }
    return source.get_size(&columns, &rows);
}

std::shared_ptr<image_region> renderer_2d::covering_region(opened_image& source, int columns, int rows,
                                                           bool accept_none, bool format_0_too)
{
    const std::shared_ptr<image_region_info> info = source.get_region_info();
    // Only a lone region qualifies. It must span the frame exactly (a 512x512 frame needs max 511,
    // 511), have spatial_format 1 (or 0 with format_0_too) and use the same units on both axes.
    // Units 3 always pass; units 0 pass only with accept_none.
    if (!info || info->regions.size() != 1 || !info->regions.front())
        return nullptr;
    const std::shared_ptr<image_region> r = info->regions.front();
    if (r->min_x != 0 || r->min_y != 0 || r->max_x != columns - 1 || r->max_y != rows - 1)
        return nullptr;
    if (r->spatial_format != 1 && !(format_0_too && r->spatial_format == 0))
        return nullptr;
    if (r->units_x != r->units_y)
        return nullptr;
    if (r->units_x == 3 || (accept_none && r->units_x == 0))
        return r;
    return nullptr;
}

// Answers 0 once clear has dropped the root.
int renderer_2d::needs_redraw() { return m_root ? m_root->needs_redraw(1) : 0; }

int renderer_2d::release_resources(int what)
{
    if (!m_root)
        return 0;
    // Passes this renderer, so each item releases what it holds for it.
    m_root->release_resources(std::static_pointer_cast<renderer>(shared_from_this()), what, 1);
    return 1;
}

void renderer_2d::invalidate_annotations()
{
    annotation_list all;
    for (const std::shared_ptr<image>& i : get_images())
        i->collect_annotations(all, 2, nullptr);
    for (const std::shared_ptr<annotation>& a : all)
        a->invalidate_for(std::static_pointer_cast<renderer>(shared_from_this()));
}

// These presets apply to the current image only; nothing happens without one.
void renderer_2d::set_image_window_level(const std::shared_ptr<db::window_level_base<wchar_t>>& preset)
{
    if (const std::shared_ptr<image> current = get_current_image())
        current->set_window_level(preset, 0);
}

void renderer_2d::set_image_color_lut(const std::shared_ptr<db::color_lut_base<wchar_t>>& preset)
{
    if (const std::shared_ptr<image> current = get_current_image())
        current->set_color_lut(preset);
}

void renderer_2d::set_image_opacity_table(const std::shared_ptr<db::opacity_table_base<wchar_t>>& preset)
{
    if (const std::shared_ptr<image> current = get_current_image())
        current->set_opacity_table(preset);
}

void renderer_2d::set_image_convolution_filter(const std::shared_ptr<db::convolution_filter_base<wchar_t>>& preset)
{
    if (const std::shared_ptr<image> current = get_current_image())
        current->set_convolution_filter(preset);
}

} // namespace vemi::graphics
