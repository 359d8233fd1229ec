#pragma once

#include "core/object.h"
#include "graphics/geometry.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {
class opened_series;
class opened_study;
namespace platform {
class bitmap;
}
namespace db {
template <typename Char>
class annotation_set_base;
}
} // namespace vemi

namespace vemi::graphics {

class annotation;
class camera;
class driver;
class group;
class image;
class item;
class renderer_type;
struct render_request;

// The pixel a window point falls on: column, row and a third value that the
// 2D renderers always set to 2147483647.
struct pixel_position
{
    int column = 0;
    int row = 0;
    int third = 2147483647;
};

// The renderer of one cell of an image box: owns the cell's scene and draws
// it through a driver.  Declared here with only what the scene graph needs
// of it (items take it as selection owner, as the owner of a render pass and
// as the caller of release_resources); the renderers fill it in.  Held by
// shared_ptr.
class renderer : public base, public std::enable_shared_from_this<renderer>
{
public:
    explicit renderer(std::shared_ptr<application> app);
    ~renderer() override;

    using image_list = std::list<std::shared_ptr<image>>;
    using annotation_list = std::list<std::shared_ptr<annotation>>;

    // The renderer's images in order (none in the base).
    virtual image_list get_images() { return {}; }
    // The image shown now (empty in the base).
    virtual std::shared_ptr<image> get_current_image() { return nullptr; }
    // Smooth scaling of the pictures (0 in the base).
    virtual int get_smoothing() { return 0; }
    // Recomputes where annotations meet the images (nothing in the base).
    virtual void update_annotation_intersections() {}

    // Window pixels per logical pixel of the cell (1.0 in the base).
    virtual double get_display_scale() { return 1.0; }

    // Annotations of the images, this renderer the selection owner; modes as
    // image::collect_annotations (0 unselected, 1 selected, 2 all).
    virtual void collect_annotations(annotation_list& out, int mode);
    // 1 when any image deselected one.
    virtual int deselect_annotations();
    // 1 at the first image with annotations of that mode.
    virtual int has_annotations(int mode);
    // Removes each image's annotations of that mode: 0 when nothing was
    // removed, else for the last image that had some 2 when one removed was
    // selected by this renderer, 1 otherwise.  Updates the intersections
    // after each image that had some.
    virtual int delete_annotations(int mode);

    // ---- the cell's renderer operations, in interface order ----
    // Every default below is neutral: nothing happens, and the answer is 0,
    // 0.0 or empty.  The renderers of graphics/renderers override them.
    using annotation_set_ptr = std::shared_ptr<db::annotation_set_base<wchar_t>>;
    using item_list = std::list<std::shared_ptr<item>>;

    // Releases the scene for good: later passes draw nothing.
    virtual void clear() {}
    // A copy with a cloned scene and settings; empty when the type is gone.
    virtual std::shared_ptr<renderer> clone() { return nullptr; }
    virtual std::shared_ptr<renderer_type> get_type() { return nullptr; }
    virtual void set_background_color(double, double, double, double) {}
    virtual void set_background_color_bytes(int, int, int, int) {}
    virtual void set_frame_color(double, double, double, double) {}
    virtual void set_frame_color_bytes(int, int, int, int) {}
    // The hosting object: non-null for a renderer shown inside another
    // object rather than as an image of its container.
    virtual void* get_host() { return nullptr; }
    virtual void set_host(void*) {}
    // 1 when the cell frame is drawn, that is the image box is selected: the
    // renderer's one selected flag (is_selected below).
    virtual int get_frame_visible() { return is_selected(); }
    virtual void set_frame_visible(int visible) { set_selected(visible ? 1 : 0); }
    virtual void set_smoothing(int) {}
    virtual void* get_highlight(void** /*companion*/) { return nullptr; }
    virtual void set_highlight(void*, void*) {}
    virtual std::shared_ptr<camera> get_camera() { return nullptr; }
    virtual int fit_to_view(double /*width*/, double /*height*/) { return 0; }
    virtual int fit_pixel_to_pixel(double /*width*/, double /*height*/) { return 0; }
    virtual int set_zoom(double /*ortho_width*/, double, double, int /*reset*/) { return 0; }
    virtual int is_fitted() { return 0; }
    // Where the image is held in its cell when the view is panned or
    // zoomed: 0 nowhere, else 1 to 8 clockwise from the top-left corner (2 the
    // top edge's middle, 4 the right edge's, 6 the bottom edge's, 8 the
    // left edge's).
    virtual int get_anchor() { return 0; }
    virtual int reset_view(double /*width*/, double /*height*/) { return 0; }
    virtual std::shared_ptr<image> get_main_image() { return nullptr; }
    virtual std::shared_ptr<group> get_root() { return nullptr; }
    virtual std::shared_ptr<group> get_images_group() { return nullptr; }
    virtual std::shared_ptr<image> get_second_image() { return nullptr; }
    virtual void set_current_image(const std::weak_ptr<image>&) {}
    virtual void set_main_image(const std::weak_ptr<image>&) {}
    virtual int get_auto_hide() { return 0; }
    virtual void set_auto_hide(int) {}
    // One frame: prepare brings the scene up to date, draw only paints.
    virtual void prepare(render_request&) {}
    virtual void draw(const std::shared_ptr<driver>&) {}
    virtual void set_mode(int /*mode*/, double /*text_scale*/) {}
    virtual int get_mode() { return 0; }
    virtual double get_text_scale() { return 1.0; }
    // An off-screen picture of the cell.
    virtual std::shared_ptr<platform::bitmap> render_to_bitmap(int /*width*/, int /*height*/) { return nullptr; }
    virtual void set_scope_point(double, double) {}
    virtual void hide_scope() {}
    virtual int is_scope_hidden() { return 1; }
    virtual void set_scope_zoom(double) {}
    virtual double get_scope_zoom() { return 0.0; }
    virtual void set_first_frame_ready(int) {}
    virtual int is_first_frame_ready() { return 0; }
    virtual int update_first_frame_ready() { return 0; }
    virtual void get_extra_reference(std::shared_ptr<object>& out) { out.reset(); }
    virtual int needs_redraw() { return 0; }
    // A window point (y down, in a width x height viewport) to millimetres.
    virtual int window_to_region_point(double /*width*/, double /*height*/, double /*x*/, double /*y*/,
                                       point3& /*out*/, int /*inside_only*/)
    {
        return 0;
    }
    // A window point (y down, in a width x height viewport) to patient
    // coordinates in millimetres through the shown image's geometry; 0 when
    // the image has no orientation and position.
    virtual int map_to_patient(double /*width*/, double /*height*/, double /*x*/, double /*y*/, point3& /*out*/)
    {
        return 0;
    }
    // The pixel under a window point and its value or colour.
    virtual int get_pixel_value(double /*width*/, double /*height*/, double /*x*/, double /*y*/,
                                pixel_position& /*out*/, int* /*is_grey*/, double* /*value*/,
                                unsigned char* /*rgb*/)
    {
        return 0;
    }
    virtual int get_show_dicom_info(annotation_set_ptr* /*set_out*/) { return 0; }
    virtual int get_show_annotations() { return 0; }
    virtual int get_show_rulers() { return 0; }
    virtual int get_show_overlays() { return 0; }
    virtual void set_show_dicom_info(int, const annotation_set_ptr&) {}
    virtual void set_show_annotations(int) {}
    virtual void set_show_rulers(int) {}
    virtual void set_show_overlays(int) {}
    // The reference-line source; answers 1 when it changed.
    virtual int set_scout_line(int /*enabled*/, const std::weak_ptr<opened_study>&,
                               const std::weak_ptr<opened_series>&, const double* /*matrix16*/,
                               const double* /*size2*/)
    {
        return 0;
    }
    virtual int get_scout_line(std::shared_ptr<opened_study>&, std::shared_ptr<opened_series>&, double* /*matrix16*/,
                               double* /*size2*/)
    {
        return 0;
    }
    // Index 0 the text font, 1 the annotation font; colours ARGB, red lowest.
    virtual std::wstring get_font(int /*index*/, int* /*size*/, int* /*colour*/) { return {}; }
    virtual void set_font(int /*index*/, const std::wstring& /*name*/, int /*size*/, const int* /*colour*/) {}
    virtual int release_resources(int /*what*/) { return 0; }
    virtual void add_status_text(const std::weak_ptr<object>&, const std::wstring&) {}
    virtual int remove_status_text(const std::weak_ptr<object>&, const std::wstring&) { return 0; }
    virtual int is_video() { return 0; }
    virtual int play(int /*by_user*/) { return 0; }
    virtual int reserved_72() { return 0; }
    virtual int pause(int /*by_user*/) { return 0; }
    virtual int is_playing() { return 0; }
    virtual int is_playable() { return 0; }
    virtual int can_step_forward() { return 0; }
    virtual int can_step_backward() { return 0; }
    virtual int can_seek(double) { return 0; }
    virtual int seek(double /*fraction*/) { return 0; }
    virtual int can_seek_2(double) { return 0; }
    virtual int seek_relative(double /*seconds*/) { return 0; }
    virtual double get_position() { return 0.0; }
    virtual double get_duration() { return 0.0; }
    virtual int step_forward() { return 0; }
    virtual int step_backward() { return 0; }
    virtual int get_buffering_state(double* /*progress*/) { return 0; }
    // 1 when the current image's video player reports its stream failed.
    virtual int get_playback_failed() { return 0; }
    virtual int get_download_progress(std::int64_t* received, std::int64_t* total)
    {
        if (received)
            *received = 0;
        if (total)
            *total = 0;
        return 0;
    }
    virtual double read_frame_rate() { return 0.0; }
    virtual double get_frame_rate() { return 0.0; }
    virtual void set_frame_rate(double) {}
    virtual void set_auto_play(int) {}
    virtual int get_auto_play() { return 0; }
    virtual int needs_continuous_redraw() { return 0; }
    // Appends the movie toolbar (only when shown, with shown_only non-zero).
    virtual void add_movie_toolbar(item_list& /*out*/, int /*shown_only*/) {}
    virtual void invalidate_annotations() {}
    virtual void set_side_code(int) {}
    virtual int get_side_code() { return 0; }

    // The key-image mark: not 0 when the image is a key image.
    virtual int get_key_mark() const { return m_key_mark; }
    virtual void set_key_mark(int mark) { m_key_mark = mark; }
    // 1 while the container hides the image.
    virtual int is_hidden() { return m_hidden; }
    virtual void set_hidden(int hidden) { m_hidden = hidden; }
    // 1 while the image is selected in its container.
    virtual int is_selected() { return m_selected; }
    virtual void set_selected(int selected) { m_selected = selected; }
    // The annotations are shown again as the selection now stands (after the
    // renderer was selected; nothing in the base).
    virtual void refresh_annotations() {}

private:
    int m_key_mark = 0;
    int m_hidden = 0;
    int m_selected = 0;
};

} // namespace vemi::graphics
