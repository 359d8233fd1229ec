#pragma once

#include "graphics/responder.h"

#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {
class dicom_image;
class opened_image;
class opened_series;
namespace platform {
class bitmap;
}
namespace db {
template <typename Char>
class color_lut_base;
template <typename Char>
class convolution_filter_base;
template <typename Char>
class opacity_table_base;
template <typename Char>
class window_level_base;
} // namespace db
} // namespace vemi

namespace vemi::graphics {

class driver_image;
class mpeg_decoder;

// The loading status of an image: code 0 the picture can be shown, 1 an
// error (value the status code), 3 the frame is not ready yet, 5 and 8
// downloading.
struct loading_status
{
    int code = 0;
    int value = 0;
    std::wstring text;
};

// The responder item (type id 2) that shows one DICOM image inside a
// renderer: its source (an opened image, or the series that will deliver
// it), the decoded data and state of each frame, the current frame, the
// display presets, explicit window values, its loading status, the
// annotations attached to it and, for MPEG video, a video player.  prepare
// turns the current frame into a driver image sized in pixels or, with one
// calibration region covering the whole frame, in centimetres; render draws
// it as a unit square scaled by the item.
//
// No lock: prepare and render run on the renderer's thread; the retry of a
// frame that is not ready (event 60) and the series icon (event 80) happen
// only on the application's GUI thread.
class image : public responder
{
public:
    using window_level_ptr = std::shared_ptr<db::window_level_base<wchar_t>>;
    using color_lut_ptr = std::shared_ptr<db::color_lut_base<wchar_t>>;
    using opacity_table_ptr = std::shared_ptr<db::opacity_table_base<wchar_t>>;
    using convolution_filter_ptr = std::shared_ptr<db::convolution_filter_base<wchar_t>>;
    using annotation_list = std::list<std::shared_ptr<annotation>>;

    static constexpr int type = 2;
    static constexpr double not_set = std::numeric_limits<double>::max();
    static constexpr int retry_event = 60;
    static constexpr int icon_event = 80;
    static constexpr int icon_side = 100;

    static std::shared_ptr<image> create(const std::wstring& name);

    explicit image(const std::wstring& name);
    ~image() override;

    // ---- source ----
    // Drops the pending series, the opened image and the video player, then
    // keeps `source` weakly, takes its frame count and, for a single-frame
    // video, makes a player through the graphic manager.
    void set_opened_image(const std::shared_ptr<opened_image>& source);
    std::shared_ptr<opened_image> get_opened_image() const { return m_opened_image.lock(); }
    // Drops the pending series and the opened image, then keeps `series`.
    void set_pending_series(const std::shared_ptr<opened_series>& series);
    std::shared_ptr<opened_series> get_pending_series() const { return m_pending_series.lock(); }

    // ---- frames ----
    // Only the first call with a non-zero count has an effect.
    void set_frame_count(int count);
    int get_frame_count() const { return m_frame_count; }
    void release_frames();
    // 0 outside 0..frame count - 1; else the frame becomes current, 1.
    int set_current_frame(int index);
    int get_current_frame() const { return m_current_frame; }
    // Outside the range: empty and state 1.
    std::shared_ptr<dicom_image> get_frame_data(int index, std::shared_ptr<dicom_image>& out, int* state) const;
    // Ignored outside the range.
    void set_frame_data(int index, int state, const std::shared_ptr<dicom_image>& data);

    std::shared_ptr<mpeg_decoder> get_mpeg_decoder() const { return m_video; }

    // The application the image answers to (its graphic manager, GUI thread
    // and events); when none was given, that of the renderer being prepared
    // or of the opened image's file.
    void set_application(const std::shared_ptr<application>& app) { m_application = app; }
    std::shared_ptr<application> get_application() const;
    std::shared_ptr<driver_image> get_driver_image() const { return m_driver_image; }

    // The opened image's status, else the pending series', else {0, 0, ""}.
    loading_status get_source_status() const;
    // The source status when its code is not 0, else the image's own.
    loading_status get_loading_status() const;
    // (w, h) of the current frame (or of the image without data), in
    // centimetres when one calibration region covers it; 0 without an
    // opened image.
    int get_frame_calibration(double out[2]);

    // The video player's frame callback (user: the image).
    static void on_video_frame(void* user, const std::shared_ptr<platform::bitmap>* picture);
    // Shows the first picture of the video as a still.
    void update_video_frame();

    // ---- item ----
    std::shared_ptr<item> clone() override;
    int copy_from(const std::shared_ptr<item>& source) override;
    void prepare(const render_request& request, int recursive) override;
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int needs_redraw(int recursive) override;
    void set_needs_redraw(int value) override { m_redraw = value; }
    void release_resources(const std::shared_ptr<renderer>& r, int what, int recursive) override;

    // ---- image operations ----
    virtual void render_annotations(const std::shared_ptr<driver>& d, render_info& info);
    virtual void set_smooth(int smooth) { m_smooth = smooth; }
    virtual int get_smooth() { return m_smooth; }
    virtual void set_color_lut(const color_lut_ptr& lut);
    virtual color_lut_ptr get_color_lut();
    virtual void set_opacity_table(const opacity_table_ptr& table);
    virtual opacity_table_ptr get_opacity_table();
    virtual void set_convolution_filter(const convolution_filter_ptr& filter);
    virtual convolution_filter_ptr get_convolution_filter();
    // Drops the window-level preset and keeps both values.
    virtual void set_window_values(double center, double width);
    // Keeps the preset weakly and takes its values; an empty preset with
    // `reset` set makes both values not set.
    virtual void set_window_level(const window_level_ptr& preset, int reset);
    // The explicit values, else the current frame's window, else the file's
    // Window Center / Width (first values), else its image's window; the
    // found values are kept.  0 when none.
    virtual int get_window(double& center, double& width);
    virtual window_level_ptr get_window_level();
    virtual void set_overlays_visible(int visible);
    virtual int get_overlays_visible() { return m_overlays_visible; }

    // ---- annotations ----
    // 0 when `a` is listed already or has an item parent; with `parent` it
    // is hung under it, else listed.  1 otherwise.
    virtual int add_annotation(const std::shared_ptr<annotation>& a, const std::shared_ptr<item>& parent);
    virtual void remove_annotation(const std::shared_ptr<annotation>& a);
    virtual void on_hook55() {}
    // Appends each listed annotation and its annotation descendants; mode 0
    // then removes from `out` (old entries too) what `owner` selected, mode
    // 1 what it did not select, mode 2 keeps everything.
    virtual void collect_annotations(annotation_list& out, int mode, const std::shared_ptr<renderer>& owner);
    virtual int deselect_annotations(const std::shared_ptr<renderer>& owner);
    // 1 when the topmost annotation above `a` is listed.
    virtual int has_annotation(const std::shared_ptr<annotation>& a);
    virtual void invalidate_surface_statistics();
    const annotation_list& get_annotations() const { return m_annotations; }

    double window_width = not_set;
    double window_center = not_set;
    int image_value = 0;
    int source_index = -1;

protected:
    // Decodes frame `frame` of `source`; `state` gets the frame's state and
    // `status` the source's answer.  The opened image's decoding here.
    virtual std::shared_ptr<dicom_image> fetch_frame(opened_image& source, int frame, int& state,
                                                     loading_status& status);

private:
    bool on_gui_thread(const std::shared_ptr<application>& app) const;
    std::shared_ptr<application> application_for(const render_request* request) const;
    void close_video();
    void open_video(const std::shared_ptr<dicom_image>& data);
    void make_series_icon(const std::shared_ptr<application>& app, const std::shared_ptr<opened_image>& source, const std::shared_ptr<dicom_image>& data);
    void hand_presets_to(dicom_image& data);
    void show_video_picture(const std::shared_ptr<platform::bitmap>& picture);

    std::weak_ptr<application> m_application;
    std::weak_ptr<opened_series> m_pending_series;
    std::weak_ptr<opened_image> m_opened_image;
    int m_frame_count = 0;
    std::vector<std::shared_ptr<dicom_image>> m_frames;
    std::vector<int> m_frame_states;
    int m_current_frame = 0;
    std::shared_ptr<mpeg_decoder> m_video;
    std::shared_ptr<driver_image> m_driver_image;
    int m_redraw = 1;
    std::weak_ptr<db::window_level_base<wchar_t>> m_window_level;
    std::weak_ptr<db::color_lut_base<wchar_t>> m_color_lut;
    std::weak_ptr<db::opacity_table_base<wchar_t>> m_opacity_table;
    std::weak_ptr<db::convolution_filter_base<wchar_t>> m_convolution_filter;
    int m_smooth = 0;
    loading_status m_status{1, 111, {}};
    annotation_list m_annotations;
    int m_overlays_visible = 0;
};

} // namespace vemi::graphics
