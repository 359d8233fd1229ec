#pragma once

#include "db/preferences/annotation_text_context.h"
#include "graphics/render_info.h"
#include "graphics/renderer.h"

#include <array>
#include <chrono>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {
class dicom_image;
class image_region;
class opened_image;
namespace db {
template <typename Char>
class color_lut_base;
template <typename Char>
class convolution_filter_base;
template <typename Char>
class oannotation_modality_base_1_0_0_0;
template <typename Char>
class opacity_table_base;
template <typename Char>
class window_level_base;
} // namespace db
} // namespace vemi

namespace vemi::graphics {

class driver_context;
class driver_text;
class omovie_toolbar;
class play_render_2d_info;

// The renderer of one cell of a 2D image box.  It owns a small scene: a
// root group "ROOT" holding the group "IMAGES" with the image items, and an
// orthographic camera outside the tree.  It keeps the image fitted to the
// cell while nobody zoomed or panned, plays multi-frame images as cine loops
// from a clock origin, and draws over the picture the cell frame and
// highlight, eight information boxes laid out by an annotation set, two
// rulers, the status texts, the scout line, the movie toolbar and the
// magnifier.  It answers the annotation texts' questions about the view
// (db::annotation_view).
//
// Made only by its renderer type; held by shared_ptr.  No locks: one thread
// at a time uses a renderer (the GUI thread, or a preload or export thread
// on a renderer it made or cloned and has not handed over).
class renderer_2d : public renderer, public db::annotation_view
{
public:
    static constexpr double not_fitted = std::numeric_limits<double>::max();
    static constexpr int position_count = 8;

    // One line of an information box: the text object (held weakly: the
    // context's cache owns it), for a line with dynamic items its text, and
    // its place in the position's layout (0 the orientation letter or the
    // layout's first line): where a box is too narrow for every line, lines
    // of a lower place keep their room first.
    struct info_line
    {
        std::weak_ptr<driver_text> text;
        std::wstring fixed_text;
        int order = 0;
    };
    struct status_text
    {
        int has_object = 0;
        std::weak_ptr<object> owner;
        std::wstring text;
    };
    struct font
    {
        int size = 10;
        std::wstring name;
        int colour = static_cast<int>(0xFF000000u);
    };

    renderer_2d(const std::shared_ptr<renderer_type>& type, std::shared_ptr<application> app);
    ~renderer_2d() override;

    // ---- scene, colours, camera ----
    void clear() override;
    std::shared_ptr<renderer> clone() override;
    std::shared_ptr<renderer_type> get_type() override { return m_type.lock(); }
    void set_background_color(double r, double g, double b, double a) override;
    void set_background_color_bytes(int r, int g, int b, int a) override;
    void set_frame_color(double r, double g, double b, double a) override;
    void set_frame_color_bytes(int r, int g, int b, int a) override;
    void* get_host() override { return m_host; }
    void set_host(void* host) override;
    void set_smoothing(int smoothing) override { m_smoothing = smoothing; }
    int get_smoothing() override { return m_smoothing; }
    void* get_highlight(void** companion) override;
    void set_highlight(void* highlight, void* companion) override;
    std::shared_ptr<camera> get_camera() override { return m_camera; }
    int fit_to_view(double width, double height) override;
    int fit_pixel_to_pixel(double width, double height) override;
    int set_zoom(double ortho_width, double, double, int reset) override;
    int is_fitted() override;
    int reset_view(double width, double height) override;
    image_list get_images() override;
    std::shared_ptr<image> get_main_image() override { return m_main_image.lock(); }
    std::shared_ptr<image> get_current_image() override { return m_current_image.lock(); }
    std::shared_ptr<group> get_root() override { return m_root; }
    std::shared_ptr<group> get_images_group() override { return m_images_group.lock(); }
    std::shared_ptr<image> get_second_image() override { return m_second_image.lock(); }
    void set_current_image(const std::weak_ptr<image>& i) override;
    void set_main_image(const std::weak_ptr<image>& i) override { m_main_image = i; }
    int get_auto_hide() override { return m_auto_hide; }
    void set_auto_hide(int value) override { m_auto_hide = value; }

    // ---- the render pass ----
    void prepare(render_request& request) override;
    void draw(const std::shared_ptr<driver>& d) override;
    void set_mode(int mode, double text_scale) override;
    int get_mode() override { return m_mode; }
    double get_text_scale() override { return m_text_scale; }
    std::shared_ptr<platform::bitmap> render_to_bitmap(int width, int height) override;

    // ---- magnifier and probes ----
    void set_scope_point(double x, double y) override;
    void hide_scope() override { m_scope_visible = 0; }
    int is_scope_hidden() override { return m_scope_visible == 0 ? 1 : 0; }
    void set_scope_zoom(double zoom) override { m_scope_zoom = static_cast<float>(zoom); }
    double get_scope_zoom() override { return m_scope_zoom; }
    void set_first_frame_ready(int value) override { m_first_frame_ready = value; }
    int is_first_frame_ready() override { return m_first_frame_ready; }
    int update_first_frame_ready() override;
    void get_extra_reference(std::shared_ptr<object>& out) override { out = m_extra_reference.lock(); }
    int needs_redraw() override;
    // Through the current image's geometry matrix: the point's place in
    // pixels (0 the centre of the first), times the pixel spacing of a
    // centimetre region covering the image (1 mm a pixel without one).
    int map_to_patient(double width, double height, double x, double y, point3& out) override;
    int window_to_region_point(double width, double height, double x, double y, point3& out,
                               int inside_only) override;
    int get_pixel_value(double width, double height, double x, double y, pixel_position& out, int* is_grey,
                        double* value, unsigned char* rgb) override;
    void update_annotation_intersections() override;

    // ---- display options, fonts, status texts ----
    int get_show_dicom_info(annotation_set_ptr* set_out) override;
    int get_show_annotations() override { return m_show_annotations; }
    int get_show_rulers() override { return m_show_rulers; }
    int get_show_overlays() override { return m_show_overlays; }
    void set_show_dicom_info(int show, const annotation_set_ptr& set) override;
    void set_show_annotations(int show) override { m_show_annotations = show; }
    void set_show_rulers(int show) override { m_show_rulers = show; }
    void set_show_overlays(int show) override { m_show_overlays = show; }
    int set_scout_line(int enabled, const std::weak_ptr<opened_study>& study,
                       const std::weak_ptr<opened_series>& series, const double* matrix, const double* size) override;
    int get_scout_line(std::shared_ptr<opened_study>& study, std::shared_ptr<opened_series>& series,
                       double* matrix, double* size) override;
    std::wstring get_font(int index, int* size, int* colour) override;
    void set_font(int index, const std::wstring& name, int size, const int* colour) override;
    int release_resources(int what) override;
    void add_status_text(const std::weak_ptr<object>& owner, const std::wstring& text) override;
    int remove_status_text(const std::weak_ptr<object>& owner, const std::wstring& text) override;

    // ---- playback ----
    int is_video() override;
    int play(int by_user) override;
    int pause(int by_user) override;
    int is_playing() override;
    int is_playable() override;
    int can_step_forward() override;
    int can_step_backward() override;
    int can_seek(double) override;
    int seek(double fraction) override;
    int can_seek_2(double seconds) override { return can_seek(seconds); }
    int seek_relative(double seconds) override;
    double get_position() override;
    double get_duration() override;
    int step_forward() override;
    int step_backward() override;
    int get_buffering_state(double* progress) override;
    int get_playback_failed() override;
    int get_download_progress(std::int64_t* received, std::int64_t* total) override;
    double read_frame_rate() override;
    double get_frame_rate() override;
    void set_frame_rate(double rate) override { m_frame_rate = rate; }
    void set_auto_play(int value) override { m_auto_play = value; }
    int get_auto_play() override { return m_auto_play; }
    int needs_continuous_redraw() override { return m_continuous_redraw; }
    void add_movie_toolbar(item_list& out, int shown_only) override;
    void invalidate_annotations() override;
    void set_side_code(int code) override { m_side_code = code; }
    int get_side_code() override { return m_side_code; }
    // Decodes frame `frame` of the current image when it has no data yet and
    // the image is at most 1024 x 1024.
    virtual void decode_frame(int frame);

    // ---- presets handed to the current image ----
    void set_image_window_level(const std::shared_ptr<db::window_level_base<wchar_t>>& preset);
    void set_image_color_lut(const std::shared_ptr<db::color_lut_base<wchar_t>>& preset);
    void set_image_opacity_table(const std::shared_ptr<db::opacity_table_base<wchar_t>>& preset);
    void set_image_convolution_filter(const std::shared_ptr<db::convolution_filter_base<wchar_t>>& preset);

    // ---- geometry of the passes ----
    // The side letters (L R A P F H) of the four edges of a width x height
    // view; 0 when the image, its orientation or the camera mapping is
    // missing or degenerate.
    int get_orientation_labels(double width, double height, std::wstring* left, std::wstring* top,
                               std::wstring* right, std::wstring* bottom);
    // Inverse view, identity model matrices and the combined matrix of the
    // render state from its projection and view.
    void update_view_matrices();
    // The image rectangle (centimetres when calibrated, else pixels) rotated
    // by the camera's z rotation: its bounding width and height.
    int get_rotated_image_extent(const std::shared_ptr<image>& i, double size[2]);

    // Where draw_info_boxes puts a line: its position, text object, centre
    // (cell pixels, y up) and size.  A line shortened to fit beside the
    // others has a text object of the renderer's own, reused by its next
    // layout.
    struct placed_line
    {
        int position = 0;
        std::shared_ptr<driver_text> text;
        double x = 0, y = 0, width = 0, height = 0;
    };
    // One ruler over an extent: `count` steps of `step` millimetres from
    // `start` to `end` (millimetres from the low edge), labelled `unit`.
    struct ruler
    {
        double step = 0;
        int count = 0;
        double start = 0, end = 0;
        std::wstring unit;
    };
    // The ruler over a visible extent in millimetres; false when none fits.
    static bool ruler_geometry(double extent_mm, ruler& out);
    // The scout line's two ends in cell pixels (y up) for a width x height
    // cell; false when there is none to draw.
    bool scout_segment(double width, double height, point2& a, point2& b);

    // Whether `data` was decoded from a stream still arriving (the
    // opened image's file is not complete yet).
    static bool is_partial_frame(const std::shared_ptr<dicom_image>& data, opened_image& source);

    // The lines of one information-box position (for tests and tools).
    const std::list<info_line>& get_info_lines(int position) const { return m_info_lines[position]; }
    // The time source of the cine clock and the status delays; the
    // application's when not set.
    void set_clock(std::function<double()> clock) { m_clock = std::move(clock); }
    play_render_2d_info* get_play_state() const { return m_play_state.get(); }
    std::shared_ptr<omovie_toolbar> get_movie_toolbar() const { return m_movie_toolbar; }
    int get_auto_hide_resolution() const { return m_auto_hide_resolution; }

    // ---- db::annotation_view ----
    bool get_frame_size(std::int32_t& columns, std::int32_t& rows) const override;
    bool get_frame_regions(std::vector<db::annotation_frame_region>& out) const override;
    bool get_window_level(double& center, double& width) const override;
    bool is_key_image() const override;
    bool get_camera(bool& orthographic, double& extent, double& rotation_degrees) const override;
    bool get_pixel_info(double x, double y, double view_width, double view_height,
                        db::annotation_pixel_info& out) const override;
    bool get_physical_position(double x, double y, double view_width, double view_height, double& px, double& py,
                               double& pz) const override;
    std::wstring get_text(const char* key) const override;
    std::shared_ptr<const db::patient_base> get_patient() const override;
    std::shared_ptr<const db::study_base> get_study() const override;
    std::shared_ptr<const db::series_base> get_series() const override;
    bool has_dicom_file() const override;
    std::wstring get_tag_vr(std::uint32_t tag) const override;
    bool get_dicom_string(std::uint32_t tag, const std::wstring& vr, std::wstring& out) const override;
    bool get_dicom_date(std::uint32_t tag, core::date_time& out) const override;
    bool get_dicom_time(std::uint32_t tag, int& hour, int& minute, int& second) const override;

    // The viewport of a draw step.
    struct viewport
    {
        double x = 0, y = 0, width = 0, height = 0;
    };

public:
    // The information-box lines as drawn into a viewport of a driver.  No
    // line overlaps another or comes nearer than its margin to the cell's
    // sides: a line that would is shortened (its end replaced by an
    // ellipsis) or left out, taken in their order (see info_line), the
    // corners' before the edges' at one order; two corners' lines of one
    // order share a row that cannot hold them both.
    std::vector<placed_line> layout_info_boxes(const std::shared_ptr<driver>& d, const viewport& v);

protected:
    using annotation_modality = db::oannotation_modality_base_1_0_0_0<wchar_t>;
    // What one information-box pass shares between its positions.
    struct info_pass
    {
        std::shared_ptr<driver> d;
        render_request* request = nullptr;
        std::shared_ptr<annotation_modality> layout;
        db::annotation_text_context context;
        std::array<std::wstring, position_count> letters;
    };
    // False when there is nothing to lay out.
    bool begin_info_pass(render_request& request, info_pass& pass);
    // Fills the line list of one position from the layout.
    virtual void fill_position(int position, info_pass& pass);

    // An empty renderer of the same class for clone.
    virtual std::shared_ptr<renderer_2d> make_clone_target(const std::shared_ptr<renderer_type>& type);
    // The variant's own fields after the 2D ones were copied.
    virtual void copy_variant_state(renderer_2d& /*target*/) const {}

    // ---- overlays ----
    void prepare_streaming_text(render_request& request);
    virtual void prepare_info_boxes(render_request& request);
    virtual void prepare_loading_status(render_request& request);
    // The text objects of the status list (entries of gone objects dropped).
    void prepare_status_list(render_request& request);
    void prepare_rulers(render_request& request);
    void draw_scout_line(const std::shared_ptr<driver>& d, const viewport& v);
    void draw_rulers(const std::shared_ptr<driver>& d, const viewport& v);
    void draw_streaming_text(const std::shared_ptr<driver>& d, const viewport& v);
    void draw_info_boxes(const std::shared_ptr<driver>& d, const viewport& v);
    void draw_status_texts(const std::shared_ptr<driver>& d, const viewport& v);
    void draw_movie_toolbar(const std::shared_ptr<driver>& d, const viewport& v);
    // Whether the information box at a position is left out (none in 2D).
    virtual bool skips_position(int /*position*/) const { return false; }
    // Whether the vertical ruler lies along the right edge (never in 2D).
    virtual bool vertical_ruler_on_right() const { return false; }
    // The magnifier over the cell (a 250 x 250 square in 2D).
    virtual void draw_magnifier(const std::shared_ptr<driver>& d, const viewport& v, double ref_y, double aspect);

    // The current clip rectangle, or the viewport when clipping is off (the
    // magnifier never draws outside the cell).
    static void clip_or_viewport(const std::shared_ptr<driver>& d, const viewport& v, double& x, double& y,
                                 double& width, double& height);
    // The tree and the annotations through the camera as it stands, for a
    // viewport of that aspect (height / width).
    void render_scene(const std::shared_ptr<driver>& d, double aspect);
    // The camera's width and x, y back as the magnifier found them.
    void restore_camera(double ortho_width, double x, double y);

    // One pass of the cine buffering: starts decoding the current image's
    // frames that have no data yet side by side (within decode_frame's
    // limit), hands the frames decoded to the image (waiting for one when
    // none is there yet) and counts them in the play state.
    void buffer_frames(play_render_2d_info& state);
    // Hands the frames the buffering's decoder has decoded to its image and
    // counts them (with `wait`, waiting for one when none is there yet); the
    // decoder goes once every frame is in.
    void take_decoded_frames(play_render_2d_info& state, bool wait);
    // The two passes with the variant's switches.
    struct pass_options
    {
        bool overlays_to_image = true; // hand show_overlays to the current image
        bool playback = true;          // movie toolbar and cine clock
        bool highlight_in_any_mode = false;
        bool scout_line = true;
    };
    void run_prepare(render_request& request, const pass_options& options);
    void run_draw(const std::shared_ptr<driver>& d, const pass_options& options);

    // The layout of the information boxes for the current image, or empty.
    std::shared_ptr<annotation_modality> find_layout(const annotation_set_ptr& set,
                                                     const std::shared_ptr<opened_image>& source) const;
    // The cached text object of a line (made on a miss) filed in `line`.
    void add_info_line(const std::shared_ptr<driver>& d, const render_request& request,
                       const std::shared_ptr<void>& owner, info_line& line, const std::wstring& text, int flag,
                       const std::wstring& family, int size, int colour);
    // The text object for `text` in font 0's family at `size`, made and
    // cached under the application when missing (and `create` is set).
    std::shared_ptr<driver_text> cached_text(const std::shared_ptr<driver_context>& context,
                                             const std::wstring& text, const std::wstring& family, int size,
                                             bool create);
    std::shared_ptr<void> text_owner() const;
    void resize_lines(int position, std::size_t count);
    // Sets the order of a position's lines (see info_line) once they are
    // filled: `letter` when the first is an orientation letter; positions 4
    // to 6 hold the layout's lines from the bottom up.
    void number_info_lines(int position, bool letter);
    // A copy of `original` shortened to at most `width` pixels, its end
    // replaced by an ellipsis, in a text object of the renderer's own (the
    // `index`th of the layout); empty when not even one character fits.
    std::shared_ptr<driver_text> shortened_text(const std::shared_ptr<driver>& d, driver_text& original,
                                                double width, std::size_t index);
    // The orientation letters at positions 7, 1, 3 and 5 as the first lines.
    void add_orientation_lines(const std::shared_ptr<driver>& d, render_request& request, bool wanted,
                               std::array<std::wstring, position_count>& first);
    // Now, in seconds, from the injected clock or the application.
    double now_seconds() const;

    // Window point -> the current image's local coordinates (-0.5..0.5).
    bool window_to_local(double width, double height, double x, double y, point3& local) const;
    // The current frame's data object and state.
    std::shared_ptr<dicom_image> current_frame_data(int* state = nullptr) const;
    // The single region of the opened image that covers a columns x rows
    // frame with format 1 and both units centimetre (`accept_none`: or both
    // none, equal); empty otherwise.
    // The frame rate when (0008,2144) is missing.
    virtual double missing_frame_rate() const { return -1.0; }
    static std::shared_ptr<image_region> covering_region(opened_image& source, int columns, int rows,
                                                         bool accept_none, bool format_0_too = false);
    // Frame size from the data object, else the opened image.
    static bool frame_size(const std::shared_ptr<dicom_image>& data, opened_image& source, int& columns, int& rows);

    std::array<std::list<info_line>, position_count> m_info_lines;
    // The text objects of the shortened lines, made by m_shortened_driver.
    std::vector<std::shared_ptr<driver_text>> m_shortened_texts;
    std::weak_ptr<driver> m_shortened_driver;
    std::weak_ptr<renderer_type> m_type;
    std::weak_ptr<object> m_extra_reference;
    std::array<double, 4> m_background_color{0, 0, 0, 1};
    std::array<double, 4> m_frame_color{1, 1, 1, 1};
    void* m_host = nullptr;
    void* m_highlight = nullptr;
    void* m_highlight_companion = nullptr;
    // The matrices of the pass being run; holds the renderer only then.
    std::unique_ptr<render_info> m_render_state;
    int m_smoothing = 0;
    int m_scope_visible = 0;
    float m_scope_x = 0;
    float m_scope_y = 0;
    float m_scope_zoom = 4.0f;
    int m_mode = 0;
    double m_text_scale = 1.0;
    int m_side_code = 0;
    int m_auto_hide = 0;
    int m_auto_hide_resolution = 0;
    std::shared_ptr<camera> m_camera;
    std::shared_ptr<group> m_root;
    std::weak_ptr<group> m_images_group;
    std::weak_ptr<image> m_second_image;
    std::weak_ptr<image> m_main_image;
    std::weak_ptr<image> m_current_image;
    int m_show_rulers = 1;
    int m_show_annotations = 1;
    int m_show_overlays = 1;
    int m_show_dicom_info = 1;
    std::weak_ptr<db::annotation_set_base<wchar_t>> m_info_annotation_set;
    std::array<font, 2> m_fonts{};
    int m_first_frame_ready = 0;
    std::list<status_text> m_status_texts;
    double m_frame_rate = 0.0;
    int m_auto_play = 1;
    double m_fitted_rotation = not_fitted;
    double m_fitted_width = not_fitted;
    int m_continuous_redraw = 0;
    int m_scout_enabled = 0;
    std::weak_ptr<opened_study> m_scout_study;
    std::weak_ptr<opened_series> m_scout_series;
    matrix4 m_scout_matrix = identity_matrix4();
    std::array<double, 2> m_scout_size{0, 0};
    // Monotonic: the toolbar hides 2 s after the last cursor move.
    std::chrono::steady_clock::time_point m_last_cursor_move{};
    bool m_cursor_moved_once = false;
    double m_last_cursor_x = -1;
    double m_last_cursor_y = -1;
    std::shared_ptr<omovie_toolbar> m_movie_toolbar;
    std::shared_ptr<play_render_2d_info> m_play_state;
    double m_ruler_font_size = 10.0;
    double m_current_image_time = 0.0;
    std::function<double()> m_clock;
    // The request of the pass being prepared (annotation texts read it).
    double m_view_width = 0;
    double m_view_height = 0;
};

} // namespace vemi::graphics
