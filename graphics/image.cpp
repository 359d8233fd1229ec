/*
 * An image item that shows one frame of an opened image through a driver image, or holds a series
 * still waiting to open. Decoded frames are cached per index with a state. prepare fetches the
 * current frame, hands it the presets (colour table, opacity, filter, window, overlays), sets it
 * as the driver bitmap and derives the item's scale, and render then draws it. A single-frame
 * video source gets a video decoder, whose frame callback puts each picture into frame 0.
 * Top-level annotations sit in their own list; nested ones hang under a parent item.
 */
#include "graphics/image.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/window_level_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "dicom/image/render_presets.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/annotation.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_image.h"
#include "graphics/graphic_manager.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/preset_adapters.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vemi::graphics {
namespace {

// Read from the file when a single-frame source has no decoded frame yet, to tell whether it
// carries video.
constexpr std::uint32_t tag_transfer_syntax = 0x00020010;
// whole_image_region accepts regions in these units or in units 0.
constexpr int units_centimetre = 3;

// Callbacks given to the video decoder for state and open notifications; they do nothing.
void no_state(void*) {}
void no_open(void*, int) {}

// Drops trailing spaces and NULs, the padding of DICOM string values, so "1.2 " compares as "1.2".
std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Window centre and width hold not_set until they are known.
bool is_set(double value) { return value != image::not_set; }

// The one region that covers a w x h frame in centimetres (or units 0), or
// empty.
std::shared_ptr<image_region> whole_image_region(opened_image& source, int w, int h)
{
    const std::shared_ptr<image_region_info> info = source.get_region_info();
    if (!info)
        return nullptr;
    // Taken by value, so the checks below work on a copy of the regions.
    const std::list<std::shared_ptr<image_region>> regions = info->regions;
    if (regions.size() != 1 || !regions.front())
        return nullptr;
    const std::shared_ptr<image_region>& r = regions.front();
    // The region must span exactly pixels 0 to w-1 and 0 to h-1 with spatial format 1; a 512 x 400
    // frame needs max_x 511 and max_y 399.
    if (r->min_x != 0 || r->min_y != 0 || r->max_x != w - 1 || r->max_y != h - 1 || r->spatial_format != 1)
        return nullptr;
    // Both axes must use the same units, and those must be centimetres or 0.
    if (r->units_x != r->units_y || (r->units_x != units_centimetre && r->units_x != 0))
        return nullptr;
    return r;
}

} // namespace

std::shared_ptr<image> image::create(const std::wstring& name) { return std::make_shared<image>(name); }

image::image(const std::wstring& name) : responder(type, name) {}

// Frames are dropped first, then a video decoder still held is closed; its callbacks were given
// this object's raw pointer.
image::~image()
{
    release_frames();
    if (m_video)
        m_video->close();
}

std::shared_ptr<application> image::get_application() const { return application_for(nullptr); }

// Tries the image's own weak link first, then the request's renderer, then the source file's
// application; empty when none of them has one.
std::shared_ptr<application> image::application_for(const render_request* request) const
{
    if (std::shared_ptr<application> app = m_application.lock())
        return app;
    if (request && request->renderer && request->renderer->get_application())
        return request->renderer->get_application();
    if (const std::shared_ptr<opened_image> source = get_opened_image())
        if (const std::shared_ptr<dicom_file> file = source->get_file())
            return file->get_application();
    return nullptr;
}

// Only true when an application is known and the caller runs on its main thread; broadcasts and
// queued work are gated on this.
bool image::on_gui_thread(const std::shared_ptr<application>& app) const
{
    return app && app->get_main_thread_id() == std::this_thread::get_id();
}

// ---- source ----

void image::close_video()
{
    if (m_video) {
        m_video->close();
        m_video.reset();
    }
}

// Opens the decoder on the frame's file, else on the source's file, and does nothing without a
// decoder or a file. Playback loops, and frames reach show_video_picture through on_video_frame
// with this object as the user pointer.
void image::open_video(const std::shared_ptr<dicom_image>& data)
{
    if (!m_video)
        return;
    std::shared_ptr<dicom_file> file = data ? data->get_file() : nullptr;
    if (!file)
        if (const std::shared_ptr<opened_image> source = get_opened_image())
            file = source->get_file();
    if (!file)
        return;
    m_video->open(file);
    m_video->set_loop_playback(1);
    m_video->set_frame_callback(&image::on_video_frame, this);
    m_video->set_state_callback(&no_state, this);
    m_video->set_open_callback(&no_open, this);
}

// Pending series, source and video are cleared first, so a null source leaves the image empty.
// Only a single-frame source is tested for video: by the cached frame 0 when there is one, else by
// the file's transfer syntax UID. A decoder is made only when the graphic manager yields one.
void image::set_opened_image(const std::shared_ptr<opened_image>& source)
{
    m_pending_series.reset();
    m_opened_image.reset();
    close_video();
    if (!source)
        return;
    m_opened_image = source;
    const int count = source->get_frame_count();
    set_frame_count(count);
    if (count != 1)
        return;
    bool video = false;
    std::shared_ptr<dicom_image> first;
    get_frame_data(0, first, nullptr);
    if (first) {
        video = first->is_video_frame() != 0;
    } else if (const std::shared_ptr<dicom_file> file = source->get_file()) {
        std::string uid;
        file->get_raw_string(uid, tag_transfer_syntax, "UI");
        video = opened_image::is_video_transfer_syntax(trimmed(uid));
    }
    const std::shared_ptr<application> app = application_for(nullptr);
    if (!video || !app)
        return;
    if (const std::shared_ptr<graphic_manager> manager = app->get_graphic_manager()) {
        m_video = manager->create_video_decoder();
        open_video(first);
    }
}

// A series replaces any source, but the frames and the video decoder stay as they are.
void image::set_pending_series(const std::shared_ptr<opened_series>& series)
{
    m_pending_series.reset();
    m_opened_image.reset();
    if (series)
        m_pending_series = series;
}

// ---- frames ----

void image::set_frame_count(int count)
{
    // A count is taken only while the current one is 0; release_frames resets it to 0.
    if (m_frame_count != 0)
        return;
    m_frame_count = count;
    // A positive count makes that many empty frame slots, each with state 1.
    if (count > 0) {
        m_frames.assign(std::size_t(count), nullptr);
        m_frame_states.assign(std::size_t(count), 1);
    }
}

// Zeroing the count lets the next set_frame_count take a new one.
void image::release_frames()
{
    m_frames.clear();
    m_frame_states.clear();
    m_frame_count = 0;
}

// An out-of-range index, such as 3 of 3 frames, answers 0 and keeps the current frame.
int image::set_current_frame(int index)
{
    if (index < 0 || index >= m_frame_count)
        return 0;
    m_current_frame = index;
    m_redraw = 1;
    return 1;
}

// Bounds are checked against the slots, not m_frame_count; out of range gives empty data and state
// 1. Returns out as well, so callers can test the call directly.
std::shared_ptr<dicom_image> image::get_frame_data(int index, std::shared_ptr<dicom_image>& out, int* state) const
{
    if (index < 0 || index >= int(m_frames.size())) {
        out.reset();
        if (state)
            *state = 1;
        return out;
    }
    out = m_frames[std::size_t(index)];
    if (state)
        *state = m_frame_states[std::size_t(index)];
    return out;
}

// Out-of-range indexes are ignored; the state is stored even when the data is unchanged.
void image::set_frame_data(int index, int state, const std::shared_ptr<dicom_image>& data)
{
    if (index < 0 || index >= int(m_frames.size()))
        return;
    m_frame_states[std::size_t(index)] = state;
    if (m_frames[std::size_t(index)] != data)
        m_frames[std::size_t(index)] = data;
}

// Status of the source, else of the pending series, else a default-constructed status.
loading_status image::get_source_status() const
{
    operation_result r;
    if (const std::shared_ptr<opened_image> source = get_opened_image())
        r = source->get_status();
    else if (const std::shared_ptr<opened_series> series = get_pending_series())
        r = series->get_status();
    else
        return {};
    return {r.state, r.status, r.message};
}

// A non-zero source status always wins. With source and own status both 0, a failed video gives
// code 1 with the localised error text; otherwise the status of the last prepare is answered.
loading_status image::get_loading_status() const
{
    loading_status s = get_source_status();
    if (s.code == 0 && m_status.code == 0 && m_video && m_video->has_failed()) {
        // The video's stream shows nothing: the box says so.
        s.code = 1;
        if (const std::shared_ptr<application> app = application_for(nullptr))
            s.text = app->get_localisation_table()["RENDER2D_ERROR_INFO"];
        return s;
    }
    return s.code != 0 ? s : m_status;
}

// Width and height of the current frame, taken from the decoded frame, else from the source. When
// a single region covers the frame, they become centimetres: 512 pixels with delta_x 0.05 gives
// 25.6. Answers 0 only without a source.
int image::get_frame_calibration(double out[2])
{
    const std::shared_ptr<opened_image> source = get_opened_image();
    if (!source)
        return 0;
    std::shared_ptr<dicom_image> data;
    get_frame_data(m_current_frame, data, nullptr);
    int w = 0;
    int h = 0;
    if (data) {
        std::int32_t dw = 0;
        std::int32_t dh = 0;
        data->get_size(&dw, &dh);
        w = dw;
        h = dh;
    } else {
        source->get_size(&w, &h);
    }
    out[0] = w;
    out[1] = h;
    if (const std::shared_ptr<image_region> r = whole_image_region(*source, w, h)) {
        out[0] = std::fabs(r->delta_x) * w;
        out[1] = std::fabs(r->delta_y) * h;
    }
    return 1;
}

std::shared_ptr<dicom_image> image::fetch_frame(opened_image& source, int frame, int& state, loading_status& status)
{
    int complete = 0;
    operation_result result;
    std::shared_ptr<dicom_image> data = source.create_image(frame, &complete, &result);
    // State 0 marks a decoded frame, 1 a missing one.
    state = data ? 0 : 1;
    status = {result.state, result.status, result.message};
    return data;
}

// ---- presets ----

void image::set_color_lut(const color_lut_ptr& lut)
{
    m_color_lut = lut;
    m_redraw = 1;
}

// Presets are held weakly; each getter clears the link once its preset has expired and then
// answers empty.
image::color_lut_ptr image::get_color_lut()
{
    color_lut_ptr p = m_color_lut.lock();
    if (!p)
        m_color_lut.reset();
    return p;
}

void image::set_opacity_table(const opacity_table_ptr& table)
{
    m_opacity_table = table;
    m_redraw = 1;
}

image::opacity_table_ptr image::get_opacity_table()
{
    opacity_table_ptr p = m_opacity_table.lock();
    if (!p)
        m_opacity_table.reset();
    return p;
}

void image::set_convolution_filter(const convolution_filter_ptr& filter)
{
    m_convolution_filter = filter;
    m_redraw = 1;
}

image::convolution_filter_ptr image::get_convolution_filter()
{
    convolution_filter_ptr p = m_convolution_filter.lock();
    if (!p)
        m_convolution_filter.reset();
    return p;
}

// Explicit values detach any window preset, so get_window_level answers empty afterwards.
void image::set_window_values(double center, double width)
{
    m_window_level.reset();
    window_center = center;
    window_width = width;
    m_redraw = 1;
}

// A preset's centre and width overwrite the stored ones; a null preset clears them to not_set only
// when reset is non-zero.
void image::set_window_level(const window_level_ptr& preset, int reset)
{
    if (m_window_level.lock() != preset)
        m_window_level = preset;
    m_redraw = 1;
    if (preset) {
        window_center = preset->get_center();
        window_width = preset->get_width();
    } else if (reset) {
        window_center = not_set;
        window_width = not_set;
    }
}

image::window_level_ptr image::get_window_level()
{
    window_level_ptr p = m_window_level.lock();
    if (!p)
        m_window_level.reset();
    return p;
}

// Stored values answer at once. Otherwise they come from the decoded current frame, else from the
// file's window elements, else from a fresh decode of frame 0. What is found is written into the
// members, so later calls take the fast path; when nothing is found they go back to not_set and
// the call answers 0.
int image::get_window(double& center, double& width)
{
    if (is_set(window_center) && is_set(window_width)) {
        center = window_center;
        width = window_width;
        return 1;
    }
    const std::shared_ptr<opened_image> source = get_opened_image();
    if (!source)
        return 0;
    std::shared_ptr<dicom_image> data;
    get_frame_data(m_current_frame, data, nullptr);
    bool found = false;
    if (data) {
        found = data->get_window(window_center, window_width);
    } else if (const std::shared_ptr<dicom_file> file = source->get_file()) {
        found = read_window_center_width(*file, window_center, window_width);
        if (!found)
            if (const std::shared_ptr<dicom_image> whole = create_dicom_image(file, 0, nullptr))
                found = whole->get_window(window_center, window_width);
    }
    if (!found) {
        window_center = not_set;
        window_width = not_set;
        return 0;
    }
    center = window_center;
    width = window_width;
    return 1;
}

void image::set_overlays_visible(int visible)
{
    // Redraw is requested only when the value changes.
    if (visible == m_overlays_visible)
        return;
    m_overlays_visible = visible;
    m_redraw = 1;
}

// Runs before the frame becomes the driver bitmap. Without stored window values, the frame's own
// window is applied and then remembered, so get_window sees it afterwards.
void image::hand_presets_to(dicom_image& data)
{
    data.set_color_lut(make_color_lut_preset(get_color_lut()));
    data.set_convolution_filter(make_convolution_filter_preset(get_convolution_filter()));
    data.set_opacity_table(make_opacity_table_preset(get_opacity_table()));
    data.set_all_overlays_active(m_overlays_visible);
    if (is_set(window_center) && is_set(window_width)) {
        data.set_color_window(window_center, window_width);
    } else {
        double c = 0;
        double w = 0;
        data.get_window(c, w);
        data.set_color_window(c, w);
        window_center = c;
        window_width = w;
    }
}

// ---- item ----

std::shared_ptr<item> image::clone()
{
    std::shared_ptr<image> copy = create(name);
    copy->copy_from(shared_from_this());
    return copy;
}

// Responder state is always copied; a non-image or self source stops there. Source, series and
// presets are taken only when present and alive, and the frame count only while this image has
// none.
int image::copy_from(const std::shared_ptr<item>& source_item)
{
    responder::copy_from(source_item);
    const auto source = std::dynamic_pointer_cast<image>(source_item);
    if (!source || source.get() == this)
        return 1;
    if (const auto series = source->get_pending_series())
        m_pending_series = series;
    if (const auto opened = source->get_opened_image())
        m_opened_image = opened;
    if (source->m_frame_count > 0) {
        set_frame_count(source->m_frame_count);
        m_current_frame = source->m_current_frame;
    }
    std::shared_ptr<dicom_image> first;
    // For a single-frame video source, the copy fetches its own frame 0 from the shared source and
    // puts the source's current picture into it, so both show the same picture without sharing
    // decoded data.
    if (source->m_frame_count == 1 && source->get_frame_data(0, first, nullptr) && first->is_video_frame()) {
        const std::shared_ptr<platform::bitmap> picture = first->get_video_picture();
        if (const std::shared_ptr<opened_image> opened = get_opened_image()) {
            int state = 1;
            loading_status status;
            if (std::shared_ptr<dicom_image> again = fetch_frame(*opened, 0, state, status)) {
                set_frame_data(0, state, again);
                std::shared_ptr<platform::bitmap> previous;
                if (picture)
                    again->set_video_picture(previous, picture, true);
            }
        }
    }
    if (const auto p = source->get_window_level())
        m_window_level = p;
    if (const auto p = source->get_color_lut())
        m_color_lut = p;
    if (const auto p = source->get_opacity_table())
        m_opacity_table = p;
    if (const auto p = source->get_convolution_filter())
        m_convolution_filter = p;
    window_width = source->window_width;
    window_center = source->window_center;
    image_value = source->image_value;
    m_smooth = source->m_smooth;
    m_status = source->m_status;
    source_index = source->source_index;
    m_overlays_visible = source->m_overlays_visible;
    return 1;
}

// Builds the series icon only once the series' icon state is icon_finished and it has no icon yet.
// The frame is scaled so its longer side becomes icon_side; if icon_side were 64, 800 x 600 would
// give 64 x 48. Listeners get icon_event with the series pointer.
void image::make_series_icon(const std::shared_ptr<application>& app, const std::shared_ptr<opened_image>& source,
                             const std::shared_ptr<dicom_image>& data)
{
    const std::shared_ptr<opened_series> series = source->get_series();
    if (!series || series->get_icon_state() != opened_series::icon_finished || series->get_icon())
        return;
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!data->get_size(&w, &h) || w < 1 || h < 1)
        return;
    std::shared_ptr<platform::bitmap> picture = data->make_bitmap(24, 0, nullptr);
    if (!picture)
        return;
    const int longer = std::max(w, h);
    // Integer division can reach 0 for a thin frame (1000 x 5 gives 0 when icon_side is 64), so
    // each side is kept at 1 at least.
    const int icon_w = std::max(1, w == longer ? icon_side : w * icon_side / longer);
    const int icon_h = std::max(1, h == longer ? icon_side : h * icon_side / longer);
    if (!picture->make_thumbnail(icon_w, icon_h))
        return;
    series->set_icon(picture);
    if (app)
        app->broadcast(icon_event, reinterpret_cast<std::intptr_t>(series.get()), 0);
}

// Without a context nothing happens. The driver image is made once, from the context's driver.
// While it is missing or the source reports a non-zero status, the image only stays marked for
// redraw.
void image::prepare(const render_request& request, int recursive)
{
    if (!request.context)
        return;
    if (request.renderer)
        set_smooth(request.renderer->get_smoothing());
    if (!m_driver_image)
        if (const std::shared_ptr<driver> d = request.context->get_driver())
            m_driver_image = d->create_image();
    loading_status status = get_source_status();
    if (!m_driver_image || status.code != 0) {
        m_redraw = 1;
    } else if (const std::shared_ptr<opened_image> source = get_opened_image()) {
        m_driver_image->set_smooth(m_smooth);
        // The bitmap is reloaded when the driver image asks for it or a redraw is pending.
        int reload = m_driver_image->query_option(request) ? 1 : m_redraw;
        std::shared_ptr<dicom_image> data;
        get_frame_data(m_current_frame, data, nullptr);
        // A cached frame decoded from a different file is thrown away and fetched again.
        if (data && data->get_file() != source->get_file()) {
            set_frame_data(m_current_frame, 1, nullptr);
            data.reset();
            reload = 1;
        }
        const std::shared_ptr<application> app = application_for(&request);
        const bool gui = on_gui_thread(app);
        if (!data) {
            int state = 1;
            data = fetch_frame(*source, m_current_frame, state, status);
            // Code 3 on the GUI thread with a renderer makes the image broadcast retry_event with
            // the renderer pointer and fetch once more.
            if (!data && status.code == 3 && request.renderer && gui) {
                app->broadcast(retry_event, reinterpret_cast<std::intptr_t>(request.renderer.get()), 0);
                data = fetch_frame(*source, m_current_frame, state, status);
            }
            if (data) {
                set_frame_data(m_current_frame, state, data);
                reload = 1;
            }
        }
        // The series icon is built only on the GUI thread.
        if (request.renderer && gui && data)
            make_series_icon(app, source, data);
        // Holds the fetch status, or the source status when no fetch was needed.
        m_status = status;

        if (data && data->is_video_frame()) {
            // The decoder is created lazily, and only when a renderer asks. It is closed when the
            // frame has no path or a path other than the open one, then reopened on the frame's
            // path.
            if (!m_video && request.renderer && app)
                if (const auto manager = app->get_graphic_manager())
                    m_video = manager->create_video_decoder();
            if (m_video) {
                const std::shared_ptr<dicom_file> file = data->get_file();
                const std::wstring path = file ? file->get_path() : std::wstring();
                if (path.empty() || path != m_video->get_file_path())
                    m_video->close();
                if (m_video->get_file_path().empty() && !path.empty())
                    open_video(data);
                // The decoder refreshes unless it is paused without a forced refresh; a pending
                // redraw then forces a reload.
                if (!(m_video->is_paused() && m_video->get_force_refresh() == 0)) {
                    double remaining = 0.01;
                    m_video->refresh_display(&remaining);
                    if (m_redraw)
                        reload = 1;
                }
            }
        }
        // Presets and bitmap are handed over only on reload, so an unchanged frame keeps the
        // driver's bitmap.
        if (data && reload) {
            hand_presets_to(*data);
            m_driver_image->set_bitmap(data);
        }
        // Scale is the frame size in pixels, or in centimetres as in get_frame_calibration.
        if (data) {
            std::int32_t w = 0;
            std::int32_t h = 0;
            data->get_size(&w, &h);
            scale.x = w;
            scale.y = h;
            if (const std::shared_ptr<image_region> r = whole_image_region(*source, w, h)) {
                scale.x = std::fabs(r->delta_x) * w;
                scale.y = std::fabs(r->delta_y) * h;
            }
        }
        update_matrix();
        // Cleared only on this path, so a missing driver image or a failed source keeps the image
        // asking for redraws.
        m_redraw = 0;
    }
    // Annotations and children are walked over copies, so their prepare may change the lists.
    if (get_loading_status().code == 0)
        for (const std::shared_ptr<annotation>& a : annotation_list(m_annotations))
            a->prepare(request, recursive);
    if (recursive)
        for (const std::shared_ptr<item>& child : std::vector(get_children()))
            child->prepare(request, 1);
}

// The matrix push and pop bracket everything, including children. The image draws only with a
// driver image and a zero loading status. Smoothing follows the renderer, else the image's own,
// and is switched off while video plays on a driver without fast smoothing.
void image::render(const std::shared_ptr<driver>& d, render_info& info)
{
    info.push_matrices();
    if (m_driver_image && get_loading_status().code == 0) {
        int smooth = info.get_renderer() ? info.get_renderer()->get_smoothing() : m_smooth;
        if (d && d->supports_fast_smoothing() == 0 && m_video && m_video->is_paused() == 0)
            smooth = 0;
        m_driver_image->set_smooth(smooth);
        // Applied before the children are rendered, so they inherit it whenever the image was
        // eligible to draw.
        info.multiply_model_matrix(local_matrix);
        if (visible)
            m_driver_image->draw(d, info, 0);
    }
    item::render(d, info);
    info.pop_matrices();
}

int image::needs_redraw(int recursive) { return m_redraw ? 1 : item::needs_redraw(recursive); }

// what 0 drops the driver image, 1 the decoded frames (slots and states remain), 2 both;
// annotations and children get the same what.
void image::release_resources(const std::shared_ptr<renderer>& r, int what, int recursive)
{
    if (what == 0 || what == 2) {
        m_driver_image.reset();
        m_redraw = 1;
    }
    if (what == 1 || what == 2)
        for (std::shared_ptr<dicom_image>& frame : m_frames)
            frame.reset();
    for (const std::shared_ptr<annotation>& a : annotation_list(m_annotations))
        a->release_resources(r, what, recursive);
    if (recursive)
        for (const std::shared_ptr<item>& child : std::vector(get_children()))
            child->release_resources(r, what, 1);
}

// Kept apart from render, so annotations can be drawn in their own pass.
void image::render_annotations(const std::shared_ptr<driver>& d, render_info& info)
{
    for (const std::shared_ptr<annotation>& a : annotation_list(m_annotations))
        a->render(d, info);
}

// ---- annotations ----

int image::add_annotation(const std::shared_ptr<annotation>& a, const std::shared_ptr<item>& parent)
{
    // Refuses null, an annotation that already has a parent, and one already in the list.
    if (!a || a->get_parent() || std::find(m_annotations.begin(), m_annotations.end(), a) != m_annotations.end())
        return 0;
    // With a parent the annotation is attached under it and stays out of the top-level list.
    if (parent)
        a->set_parent(parent);
    else
        m_annotations.push_back(a);
    return 1;
}

void image::remove_annotation(const std::shared_ptr<annotation>& a)
{
    if (!a)
        return;
    // A nested annotation is only detached from its parent; a top-level one is removed from the
    // list.
    if (a->get_parent()) {
        a->set_parent(nullptr);
        return;
    }
    const auto found = std::find(m_annotations.begin(), m_annotations.end(), a);
    if (found != m_annotations.end())
        m_annotations.erase(found);
}

void image::collect_annotations(annotation_list& out, int mode, const std::shared_ptr<renderer>& owner)
{
    // Each top-level annotation comes first, followed by its annotation descendants.
    for (const std::shared_ptr<annotation>& a : m_annotations) {
        out.push_back(a);
        std::list<std::shared_ptr<item>> below;
        a->collect_children(below, item_type_annotation, 0);
        for (const std::shared_ptr<item>& child : below)
            if (const auto child_annotation = std::dynamic_pointer_cast<annotation>(child))
                out.push_back(child_annotation);
    }
    // Mode 0 keeps those not selected by owner, 1 keeps the selected ones, and any other mode
    // keeps all of them.
    if (mode == 0)
        out.remove_if([&](const std::shared_ptr<annotation>& a) { return a->is_selected_by(owner) != 0; });
    else if (mode == 1)
        out.remove_if([&](const std::shared_ptr<annotation>& a) { return a->is_selected_by(owner) == 0; });
}

// Answers 1 when any annotation reported a change of selection.
int image::deselect_annotations(const std::shared_ptr<renderer>& owner)
{
    annotation_list all;
    collect_annotations(all, 2, owner);
    int any = 0;
    for (const std::shared_ptr<annotation>& a : all)
        if (a->set_selected(0, owner) == 1)
            any = 1;
    return any;
}

int image::has_annotation(const std::shared_ptr<annotation>& a)
{
    if (!a)
        return 0;
    std::shared_ptr<annotation> top = a;
    // Climbs through annotation parents to the topmost one and stops at the first parent that is
    // not an annotation; the answer is whether that top is in the list.
    for (std::shared_ptr<item> p = a->get_parent(); p; p = p->get_parent()) {
        const auto above = std::dynamic_pointer_cast<annotation>(p);
        if (!above)
            break;
        top = above;
    }
    return std::find(m_annotations.begin(), m_annotations.end(), top) != m_annotations.end() ? 1 : 0;
}

// Only surface annotations, anywhere in the tree, drop their statistics.
void image::invalidate_surface_statistics()
{
    annotation_list all;
    collect_annotations(all, 2, nullptr);
    for (const std::shared_ptr<annotation>& a : all)
        if (a->is_surface())
            a->invalidate_statistics();
}

// ---- video ----

void image::show_video_picture(const std::shared_ptr<platform::bitmap>& picture)
{
    std::shared_ptr<dicom_image> data;
    get_frame_data(0, data, nullptr);
    if (!data)
        return;
    double c = 0;
    double w = 0;
    const bool window_set = data->get_color_window(&c, &w) != 0;
    // A frame with no presets and no window, or centre 128 and width 255, can show the picture as
    // it is.
    const bool plain = !data->get_opacity_table() && !data->get_color_lut() && !data->get_convolution_filter() &&
                       (!window_set || (c == 128 && w == 255));
    std::shared_ptr<platform::bitmap> previous;
    data->set_video_picture(previous, picture, true);
    // Such a picture goes straight into the driver image, which skips a reload; otherwise a redraw
    // lets prepare hand the presets to the frame first.
    if (plain && m_driver_image && picture)
        m_driver_image->assign_bitmap(picture, 0);
    else
        set_needs_redraw(1);
}

void image::on_video_frame(void* user, const std::shared_ptr<platform::bitmap>* picture)
{
    // user is the image registered by open_video.
    if (user && picture)
        static_cast<image*>(user)->show_video_picture(*picture);
}

void image::update_video_frame()
{
    // Runs only with a decoder and a driver image, and only while frame 0's file has no picture
    // yet.
    if (!m_video || !m_driver_image)
        return;
    std::shared_ptr<dicom_image> data;
    get_frame_data(0, data, nullptr);
    const std::shared_ptr<dicom_file> file = data ? data->get_file() : nullptr;
    if (!file || file->has_video_picture())
        return;
    const std::shared_ptr<application> app = application_for(nullptr);
    // Queuing the source for MPEG streaming is done only from the GUI thread.
    if (on_gui_thread(app))
        if (const std::shared_ptr<opened_image> source = get_opened_image())
            app->add_mpeg_streaming_queue(source, 1);
    // The decoder's first picture is stored on the file and shown at once.
    if (const std::shared_ptr<platform::bitmap> picture = m_video->get_first_picture(0)) {
        file->set_video_picture(picture, 1);
        show_video_picture(picture);
    }
}

} // namespace vemi::graphics
