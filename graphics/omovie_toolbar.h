#pragma once

#include "graphics/toolbar.h"

#include <array>
#include <memory>
#include <string>

namespace vemi::graphics {

class driver_image;
class driver_text;
class driver_context;
class mpeg_decoder;
class renderer;

// The playback bar drawn over the bottom of a cell whose renderer plays a
// video or a cine loop: a 435 x 65 box, 20 pixels above the bottom edge,
// centred horizontally, with five buttons (rewind 10 s, previous frame,
// play/pause, next frame, forward 10 s), a position bar showing the
// downloaded and played parts, and the elapsed and total times; while the
// video waits for data, a buffering text with its fill percentage instead.
// Item type 5; starts hidden (visible 0).  Every query and command goes to
// the owning renderer, which it keeps weakly; the image's video player is
// kept weakly too and not read.  A button acts on a release over the button
// that was pressed; a press on the position bar seeks there and drags seek
// along, never past the downloaded part.  GUI thread only.
class omovie_toolbar : public toolbar
{
public:
    static constexpr double box_width = 435.0;
    static constexpr double box_height = 65.0;
    static constexpr double bottom_margin = 20.0;
    static constexpr double button_spacing = 20.0;
    // The position bar: 300 x 3 pixels, 17 below the box centre.
    static constexpr double bar_length = 300.0;
    static constexpr double bar_offset = -17.0;
    static constexpr int icon_count = 12;
    // Resource ids ("PNG") of icons 0 to 11: play, play dimmed, pause, pause
    // dimmed, next, next dimmed, previous, previous dimmed, fast forward,
    // fast forward dimmed, rewind, rewind dimmed.
    static constexpr std::array<int, icon_count> icon_resource_ids{3000, 3007, 3001, 3006, 3008, 3009,
                                                                   3012, 3013, 3004, 3005, 3002, 3003};

    // An icon's place relative to the box centre (y up) and its size.
    struct icon_rect
    {
        double x = 0, y = 0, width = 0, height = 0;
    };

    static std::shared_ptr<omovie_toolbar> create(const std::wstring& name);

    explicit omovie_toolbar(const std::wstring& name);
    ~omovie_toolbar() override;

    std::shared_ptr<item> clone() override;
    // Nothing without a renderer.  Buffering: the buffering text ("the
    // localised MOVIE_TOOLBAR_INFO_BUFFERING, a blank, the percent and %")
    // gets its cached text object; otherwise the icons are loaded once from
    // their resources and the time texts get their cached text objects.
    void prepare(const render_request& request, int recursive) override;
    // The box centred at (W / 2, 52.5) from the bottom-left of the viewport,
    // then the buffering text or the buttons, the bar and the times.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int accepts_press(const target_ptr& target, int view_index, int value) override;
    // Arms the button and the bar under the press (nothing while buffering
    // or without a renderer).
    int on_left_button_down(const target_ptr& target, int view_index, double x, double y, int shift,
                            int ctrl) override;
    // Runs the armed button when released over it, seeks to the pointer when
    // the bar was armed, and ends the capture.
    int on_left_button_up(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;
    // Seeks along the bar while it is armed.
    int on_mouse_move(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;
    int on_left_double_click(const target_ptr& target, int view_index, double x, double y, int shift,
                             int ctrl) override;
    // The shared "DEFAULT" cursor; 1 when it exists.
    int on_set_cursor(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;

    // 1 when (px, py) (pixels from the viewport's top-left, y down) lies on
    // the box of a viewport of width x height.
    int hit_test(double x, double y, double width, double height, double px, double py) const;

    void set_renderer(const std::weak_ptr<renderer>& r) { m_renderer = r; }
    std::shared_ptr<renderer> get_renderer() const { return m_renderer.lock(); }
    void set_video_player(const std::weak_ptr<mpeg_decoder>& player) { m_video_player = player; }

    // "hh:mm:ss" of whole seconds; empty when t is not a number, too large
    // or the text would pass 8 characters.
    static std::string format_time(double t);
    // The bar fraction at (lx, ly) from the bar's centre (y up).  Strict: -1
    // off the bar (beyond 150 across or 7 up or down); else clamped to 0..1.
    static double slider_fraction(double lx, double ly, bool strict);
    // received / total while the renderer's video is still arriving; 1.0
    // otherwise (also without a renderer).
    double downloaded_fraction() const;

    // The first icon (0 to 11) whose rectangle holds the point (x, y) of
    // image box `view_index` (pixels from its top-left, y down), edges
    // included; -1 when none.  Buttons sharing a place answer their first
    // icon (0, 4, 6, 8, 10).
    int button_at(const target_ptr& target, int view_index, double x, double y) const;
    // The bar fraction under (x, y) of image box `view_index` (see
    // slider_fraction).
    double slider_fraction_at(const target_ptr& target, int view_index, double x, double y, bool strict) const;

    const icon_rect& get_icon_rect(int index) const { return m_icon_rects.at(std::size_t(index)); }
    int get_pressed_button() const { return m_pressed_button; }
    double get_slider_press() const { return m_slider_press; }
    const std::wstring& get_elapsed_text() const { return m_elapsed_text; }
    const std::wstring& get_total_text() const { return m_total_text; }
    const std::wstring& get_buffering_text() const { return m_buffering_text; }
    int is_buffering_display() const { return m_buffering_display; }
    int is_input_blocked() const { return m_input_blocked; }
    const std::wstring& get_font_family() const { return m_font_family; }
    int get_font_size() const { return m_font_size; }

private:
    // The cached text object of `text` in the bar's font, made (colour 180,
    // 180, 180) and filed in the context's cache when missing and `create`.
    std::shared_ptr<driver_text> cached_text(const std::shared_ptr<driver_context>& context, const std::wstring& text,
                                             bool create);
    // Asks the context for its named glyph cache object; the drawing
    // contexts here offer none, so nothing more happens.
    void ensure_glyph_cache(const render_request& request);
    void load_icons(const render_request& request);
    // The point (x, y) of the image box, relative to the box centre (y up).
    bool to_box(const target_ptr& target, int view_index, double x, double y, double& lx, double& ly) const;
    // A seek to fraction f when it lies below the downloaded part.
    void seek_within_download(double f);

    std::weak_ptr<renderer> m_renderer;
    std::weak_ptr<mpeg_decoder> m_video_player;
    std::array<std::shared_ptr<driver_image>, icon_count> m_icons;
    std::array<icon_rect, icon_count> m_icon_rects;
    int m_pressed_button = -1;
    double m_slider_press = -1.0;
    std::wstring m_elapsed_text;
    std::wstring m_total_text;
    std::wstring m_font_family = L"Tahoma";
    int m_font_size = 10;
    std::wstring m_buffering_text;
    int m_buffering_display = 0;
    int m_input_blocked = 0;
};

} // namespace vemi::graphics
