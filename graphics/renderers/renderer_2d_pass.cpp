// The render pass of the 2D renderer: prepare brings the scene up to date
// (auto-hide preference, refit, item tree, stream decodes, movie toolbar,
// cine clock, first-frame scan, overlay texts); draw paints frame,
// highlight, background, pictures, overlays, annotations and magnifier.

#include "graphics/renderers/renderer_2d.h"

#include "core/application.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/camera.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "graphics/renderers/cine_frame_decoder.h"
#include "graphics/renderers/play_render_2d_info.h"
#include "platform/bitmap.h"

#include <cmath>

namespace vemi::graphics {

namespace {

// The magnifier is a square of this many pixels, drawn around the scope point.
constexpr double magnifier_side = 250.0;
// Half the magnifier side, used to centre the square on the scope point in both axes.
constexpr double magnifier_half = 125.0;

// The frame a cine clock shows: origin + rate x elapsed, modulo the count.
// A value that is not finite or below 0, or a count of 0, keeps `current`.
int clock_frame(int origin_frame, double rate, double elapsed, int count, int current)
{
    // Example: origin 3, rate 10 frames a second and 1.5 s elapsed give 18, and a count of 12
    // gives frame 6. The 1.8e19 bound keeps the value below the largest std::uint64_t (about
    // 1.84e19), so the cast below is defined.
    const double value = origin_frame + rate * elapsed;
    if (count <= 0 || !std::isfinite(value) || value < 0 || value >= 1.8e19)
        return current;
    return static_cast<int>(static_cast<std::uint64_t>(value) % static_cast<std::uint64_t>(count));
}

} // namespace

// prepare and draw run the pass with a default-constructed pass_options; callers that need
// playback, scout line or other options call run_prepare and run_draw directly.
void renderer_2d::prepare(render_request& request)
{
    pass_options options;
    run_prepare(request, options);
}

void renderer_2d::draw(const std::shared_ptr<driver>& d)
{
    pass_options options;
    run_draw(d, options);
}

void renderer_2d::run_prepare(render_request& request, const pass_options& options)
{
    // Without a camera the pass changes no state at all, not even the auto-hide resolution.
    if (!m_camera)
        return;
    const std::shared_ptr<application> app = get_application();
    // 1. Auto-hide resolution.
    m_auto_hide_resolution = 0;
    if (m_auto_hide && app)
        if (const auto set = app->get_preference_set()) {
            int error = 0;
            const auto hide = set->get_property(L"PS_GENERAL", L"VIEWER", L"AUTO_HIDE");
            // The resolution is taken only when AUTO_HIDE reads as the byte 1 with no error, and
            // AUTO_HIDE_RES reads as an int with no error; otherwise it stays 0.
            if (hide && hide->get_uchar(error) == 1 && error == 0) {
                const auto resolution = set->get_property(L"PS_GENERAL", L"VIEWER", L"AUTO_HIDE_RES");
                int e = 0;
                const int value = resolution ? resolution->get_int(e) : 0;
                if (resolution && e == 0)
                    m_auto_hide_resolution = value;
            }
        }
    // 2. A fitted view follows the cell's size.
    if (m_fitted_width != not_fitted && is_fitted())
        fit_to_view(request.width, request.height);
    const std::shared_ptr<image> current = get_current_image();
    // 3.
    if (current && options.overlays_to_image)
        current->set_overlays_visible(m_show_overlays);
    // 4, 5.
    const std::shared_ptr<renderer> self = std::static_pointer_cast<renderer>(shared_from_this());
    // The render state lives only for this pass: step 16 resets it, and draw builds a new one.
    m_render_state = std::make_unique<render_info>(self);
    m_view_width = request.width;
    m_view_height = request.height;
    // The item tree is prepared after the view size is stored, so items see this request's width
    // and height.
    if (m_root)
        m_root->prepare(request, 1);
    // 6. Streamed images still arriving.
    const image_list images = get_images();
    // A decode is queued for each image whose source still has undecoded parts. This repeats on
    // every pass until the parts arrive.
    if (app)
        if (const std::shared_ptr<graphic_manager> manager = app->get_graphic_manager())
            for (const std::shared_ptr<image>& i : images)
                if (const std::shared_ptr<opened_image> source = i->get_opened_image())
                    if (source->has_undecoded_parts())
                        manager->queue_stream_decode(source->get_series(), source, 1);

    if (options.playback) {
        // 7. The movie toolbar, hidden until the steps below show it.
        if (!m_movie_toolbar && app)
            if (const std::shared_ptr<graphic_manager> manager = app->get_graphic_manager())
                m_movie_toolbar = manager->create_movie_toolbar(L"Movie controller");
        bool shown = false;
        // A buffering for an image the cell no longer shows ends.
        if (m_play_state && m_play_state->decoder && m_play_state->decoder->get_target() != current)
            m_play_state->decoder.reset();
        // 8.
        const int frame_count = current ? current->get_frame_count() : 0;
        // A cursor at (0, 0) counts as no cursor. Single-frame stills also skip this block, so
        // `shown` stays false and the toolbar is hidden below.
        if ((request.cursor_x != 0 || request.cursor_y != 0) && (is_video() || frame_count > 1)) {
            const auto now = std::chrono::steady_clock::now();
            // 9. Shown while the cursor moves over the cell or the bar, and 2 s after.
            const bool inside = 0 <= request.cursor_x && request.cursor_x < request.width && 0 <= request.cursor_y &&
                                request.cursor_y < request.height;
            // A move is only counted inside the cell; a cursor that leaves the cell keeps the last
            // stored position.
            const bool moved = inside && (request.cursor_x != m_last_cursor_x || request.cursor_y != m_last_cursor_y);
            // Holding a toolbar button keeps it shown even when the cursor is off the bar.
            const bool on_bar = m_movie_toolbar && (m_movie_toolbar->hit_test(request.x, request.y, request.width,
                                                                              request.height, request.cursor_x,
                                                                              request.cursor_y) ||
                                                    m_movie_toolbar->is_pressed());
            if (moved || on_bar) {
                // In modes 1 and 3 cursor movement does not show the toolbar or refresh its 2 s
                // window.
                if (m_mode != 1 && m_mode != 3) {
                    shown = true;
                    m_last_cursor_move = now;
                    m_cursor_moved_once = true;
                    m_last_cursor_x = request.cursor_x;
                    m_last_cursor_y = request.cursor_y;
                }
            } else if (m_cursor_moved_once && now - m_last_cursor_move < std::chrono::seconds(2)) {
                shown = true;
            }
            // Without a cine play state only a video player's buffering can force the toolbar on.
            if (!m_play_state) {
                // 10.
                if (get_buffering_state(nullptr))
                    shown = true;
            } else {
                // 11. The cine clock, or the frames decoded since the last pass.
                play_render_2d_info& state = *m_play_state;
                const double time = now_seconds();
                if (get_buffering_state(nullptr) == 0) {
                    if (state.playing && current) {
                        const double rate = get_frame_rate();
                        const int frame = current->get_current_frame();
                        const int count = current->get_frame_count();
                        int next = frame;
                        // With no clock origin, or a rate of -1, playback steps one frame per pass
                        // and wraps. Example: count 5, frame 4 gives 0.
                        if (state.origin_time == -1 || rate == -1) {
                            next = frame + 1 >= count ? 0 : frame + 1;
                        } else if (state.restart_pending == 0) {
                            next = clock_frame(state.origin_frame, rate, time - state.origin_time, count, frame);
                        } else {
                            state.restart_pending = 0;
                            state.origin_time = time;
                            state.origin_frame = frame;
                        }
                        // The range check also drops the unchanged `current` that clock_frame
                        // returns on bad input.
                        if (0 <= next && next < count && next != frame) {
                            current->set_current_frame(next);
                            current->set_needs_redraw(1);
                        }
                    }
                } else {
                    // While buffering, each pass decodes more frames. Once all are prepared, a
                    // pending restart anchors the clock here, so playback starts from the frame
                    // shown when buffering ended.
                    if (state.prepared_frames < state.frame_total) {
                        buffer_frames(state);
                    } else if (state.restart_pending) {
                        state.restart_pending = 0;
                        state.origin_time = time;
                        state.origin_frame = current ? current->get_current_frame() : 0;
                    }
                    shown = true;
                    // Setting the last move 10 s back keeps the toolbar up during buffering. Once
                    // buffering ends, the 2 s window is already over, and the bar hides unless the
                    // cursor moves.
                    m_last_cursor_move = now - std::chrono::seconds(10);
                    m_cursor_moved_once = true;
                }
            }
            // 12.
            if (shown && m_movie_toolbar && current) {
                m_movie_toolbar->set_video_player(current->get_mpeg_decoder());
                // For render_to_bitmap the request names the clone, so the toolbar is tied to the
                // copy rather than to this renderer.
                m_movie_toolbar->set_renderer(request.renderer ? request.renderer : self);
            }
        }
        // Visibility is rewritten on every playback pass, so a toolbar shown once hides again when
        // the conditions fail.
        if (m_movie_toolbar)
            m_movie_toolbar->visible = shown ? 1 : 0;
    }
    // 13. First-frame scan.
    if (m_first_frame_ready == 0) {
        m_first_frame_ready = 1;
        for (const std::shared_ptr<image>& i : images) {
            const loading_status s = i->get_source_status();
            if (s.code == 5 || s.code == 8) {
                m_first_frame_ready = 0;
                break;
            }
            const std::shared_ptr<opened_image> source = i->get_opened_image();
            for (int f = 0; source && f < i->get_frame_count(); ++f) {
                std::shared_ptr<dicom_image> data;
                i->get_frame_data(f, data, nullptr);
                if (is_partial_frame(data, *source)) {
                    m_first_frame_ready = 0;
                    break;
                }
            }
        }
    }
    // 14. Overlay texts.
    prepare_streaming_text(request);
    prepare_info_boxes(request);
    prepare_loading_status(request);
    prepare_rulers(request);
    // 15.
    if (options.playback && m_movie_toolbar && m_movie_toolbar->visible)
        m_movie_toolbar->prepare(request, 1);
    // 16.
    m_render_state.reset();
}

// Does nothing outside a pass, because the matrices live in m_render_state.
void renderer_2d::update_view_matrices()
{
    if (!m_render_state)
        return;
    render_info& s = *m_render_state;
    s.inverse_view = s.view;
    matrix4 inverse = s.inverse_view;
    invert_matrix4(s.view, inverse);
    s.inverse_view = inverse;
    // The 2D scene has no model transform, so the model-view matrices equal the view matrices, and
    // the combined matrix is projection times view.
    s.model = identity_matrix4();
    s.inverse_model = identity_matrix4();
    s.normal_matrix = identity_matrix4();
    s.model_view = s.view;
    s.inverse_model_view = s.inverse_view;
    s.model_view_projection = s.projection;
    multiply_matrix4(s.model_view_projection, s.view);
}

void renderer_2d::run_draw(const std::shared_ptr<driver>& d, const pass_options& options)
{
    // The flag is cleared before the early returns, so it is cleared even when nothing is drawn.
    if (options.playback)
        m_continuous_redraw = 0;
    if (!m_camera || !d)
        return;
    viewport v;
    d->get_viewport(v.x, v.y, v.width, v.height);
    const bool clipping = d->is_clipping_enabled() != 0;
    // The magnifier measures its vertical position from the clip top when clipping is on, else
    // from the viewport top.
    double ref_y = v.y;
    if (clipping) {
        double cx, cy, cw, ch;
        d->get_clip_rect(cx, cy, cw, ch);
        ref_y = cy;
    }
    // Height over width, passed through float; a zero width gives 1. Example: a 512 x 256 viewport
    // gives 0.5.
    const double aspect = v.width == 0 ? 1.0 : static_cast<double>(static_cast<float>(v.height / v.width));
    // Narrows the drawable area. With no clip yet, it clips `by_viewport` inside the viewport
    // edges; otherwise it shrinks the current clip by `by_clip` on each side. Example: a 100 x 100
    // viewport, selected and highlighted, gives a 98 x 98 clip, then 94 x 94.
    const auto inset = [&](double by_viewport, double by_clip) {
        if (!d->is_clipping_enabled()) {
            d->set_clip_rect(v.x + by_viewport, v.y + by_viewport, v.width - 2 * by_viewport,
                             v.height - 2 * by_viewport);
            d->enable_clipping(1);
        } else {
            double cx, cy, cw, ch;
            d->get_clip_rect(cx, cy, cw, ch);
            d->set_clip_rect(cx + by_clip, cy + by_clip, cw - 2 * by_clip, ch - 2 * by_clip);
        }
    };
    // 4. Frame.
    if (is_selected()) {
        // Each clear is followed by an inset of the clip, so the later colours are painted inside
        // the earlier ones. This leaves a frame border, then a yellow highlight band, then the
        // background.
        d->set_clear_color(m_frame_color[0], m_frame_color[1], m_frame_color[2], m_frame_color[3]);
        d->clear();
        inset(1, 1);
    }
    // 5. Highlight.
    if (m_highlight && (m_mode == 0 || options.highlight_in_any_mode)) {
        d->set_clear_color(1, 1, 0, 1);
        d->clear();
        inset(3, 2);
    }
    // 6.
    d->set_clear_color(m_background_color[0], m_background_color[1], m_background_color[2], m_background_color[3]);
    d->clear();
    // 7, 8.
    m_render_state = std::make_unique<render_info>(std::static_pointer_cast<renderer>(shared_from_this()));
    m_render_state->projection = m_camera->get_projection_matrix(aspect);
    m_camera->get_inverse_world_matrix(m_render_state->view, nullptr);
    update_view_matrices();
    if (m_root)
        m_root->render(d, *m_render_state);
    // 9.
    if (options.scout_line)
        draw_scout_line(d, v);
    draw_rulers(d, v);
    draw_streaming_text(d, v);
    // 10.
    if (m_show_annotations)
        for (const std::shared_ptr<image>& i : get_images())
            i->render_annotations(d, *m_render_state);
    // 11.
    draw_info_boxes(d, v);
    draw_status_texts(d, v);
    if (options.playback)
        draw_movie_toolbar(d, v);
    // 12.
    if (m_scope_visible)
        draw_magnifier(d, v, ref_y, aspect);
    // 13.
    m_render_state.reset();
}

void renderer_2d::draw_magnifier(const std::shared_ptr<driver>& d, const viewport& v, double ref_y, double aspect)
{
    // The scope point is relative to the cell. Example: scope (20, 200) in a viewport at (0, 0)
    // gives a square from x -105 to 145.
    const double mx = m_scope_x + v.x - magnifier_half;
    const double my = m_scope_y + ref_y - magnifier_half;
    double cx, cy, cw, ch;
    clip_or_viewport(d, v, cx, cy, cw, ch);
    // The square is cut to the current clip; if nothing is left, nothing is drawn and no driver
    // state is changed.
    const double x0 = std::max(mx, cx), x1 = std::min(cx + cw, mx + magnifier_side);
    const double y0 = std::max(my, cy), y1 = std::min(cy + ch, my + magnifier_side);
    if (x1 - x0 <= 0 || y1 - y0 <= 0)
        return;
    d->set_clip_rect(x0, y0, x1 - x0, y1 - y0);
    d->enable_clipping(1);
    // The viewport becomes the whole square, even where it is clipped, so the zoomed scene stays
    // centred on the scope point.
    d->set_viewport(mx, my, magnifier_side, magnifier_side);
    d->set_clear_color(m_background_color[0], m_background_color[1], m_background_color[2], m_background_color[3]);
    d->clear();
    const double width = m_camera->ortho_width;
    const double tx = m_camera->translation.x, ty = m_camera->translation.y;
    (void)aspect;
    point3 centre;
    if (m_camera->unproject_point(m_scope_x, m_scope_y, v.width, v.height, centre)) {
        const float ratio = static_cast<float>(magnifier_side / v.width);
        // The camera is zoomed around the unprojected scope point. Example: a 300-unit ortho
        // width, a 500-pixel viewport and a zoom of 2 give 300 x 0.5 x 0.5 = 75.
        m_camera->ortho_width = (1.0 / m_scope_zoom) * ratio * width;
        m_camera->translation.x = centre.x;
        m_camera->translation.y = centre.y;
        m_camera->update_matrix();
        // The square has an aspect of 1. If unprojection fails, the square only shows the
        // background colour.
        render_scene(d, 1.0);
    }
    d->set_viewport(v.x, v.y, v.width, v.height);
    // The earlier clip, or the viewport when none was set, is restored, but clipping stays
    // enabled.
    d->set_clip_rect(cx, cy, cw, ch);
    restore_camera(width, tx, ty);
}

void renderer_2d::clip_or_viewport(const std::shared_ptr<driver>& d, const viewport& v, double& x, double& y,
                                   double& width, double& height)
{
    if (d->is_clipping_enabled()) {
        d->get_clip_rect(x, y, width, height);
        return;
    }
    x = v.x;
    y = v.y;
    width = v.width;
    height = v.height;
}

void renderer_2d::render_scene(const std::shared_ptr<driver>& d, double aspect)
{
    // Needs m_render_state, so it is only called within run_draw.
    m_render_state->reset();
    m_render_state->projection = m_camera->get_projection_matrix(aspect);
    m_camera->get_inverse_world_matrix(m_render_state->view, nullptr);
    update_view_matrices();
    if (m_root)
        m_root->render(d, *m_render_state);
    if (m_show_annotations)
        for (const std::shared_ptr<image>& i : get_images())
            i->render_annotations(d, *m_render_state);
}

void renderer_2d::restore_camera(double ortho_width, double x, double y)
{
    m_camera->ortho_width = ortho_width;
    m_camera->translation.x = x;
    m_camera->translation.y = y;
    m_camera->update_matrix();
}

// Paints this renderer's view into a new bitmap through a fresh instance of the GDIPLUS driver.
// Null is returned when no application, driver, context or clone is available, or when a size is
// not positive.
std::shared_ptr<platform::bitmap> renderer_2d::render_to_bitmap(int width, int height)
{
    const std::shared_ptr<application> app = get_application();
    const std::shared_ptr<graphic_manager> manager = app ? app->get_graphic_manager() : nullptr;
    const std::shared_ptr<driver> registered = manager ? manager->find_driver(L"GDIPLUS") : nullptr;
    const std::shared_ptr<driver> d = registered ? registered->create_instance() : nullptr;
    if (!d || width <= 0 || height <= 0)
        return nullptr;
    auto picture = std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    render_target target;
    target.bitmap = picture;
    const std::shared_ptr<driver_context> context = d->create_context(target);
    if (!context)
        return nullptr;
    // The clone is prepared and drawn, so this renderer's own pass state is left as it is.
    const std::shared_ptr<renderer> copy = clone();
    if (!copy)
        return nullptr;
    d->bind_context(context);
    d->set_viewport(0, 0, width, height);
    // Opaque black; clipping is off, so the whole bitmap is cleared.
    d->set_clear_color_bytes(0, 0, 0, 255);
    d->enable_clipping(0);
    render_request request;
    request.context = context;
    request.renderer = copy;
    request.width = width;
    request.height = height;
    copy->prepare(request);
    copy->draw(d);
    context->present();
    // The context is unbound after present, so the driver holds no reference to the bitmap's
    // target.
    d->bind_context(nullptr);
    return picture;
}

} // namespace vemi::graphics
