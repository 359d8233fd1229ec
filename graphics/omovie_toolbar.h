#pragma once

#include "graphics/toolbar.h"

#include <memory>
#include <string>

namespace vemi::graphics {

class mpeg_decoder;
class renderer;

// The playback bar drawn over the bottom of a cell whose renderer plays a
// video or a cine loop: a 435 x 65 box, 20 pixels above the bottom edge,
// centred horizontally.  Item type 5; starts hidden (visible 0).  Every
// query and command goes to the owning renderer, which it keeps weakly; the
// image's video player is kept weakly too and not read.  GUI thread only.
class omovie_toolbar : public toolbar
{
public:
    static constexpr double box_width = 435.0;
    static constexpr double box_height = 65.0;
    static constexpr double bottom_margin = 20.0;

    static std::shared_ptr<omovie_toolbar> create(const std::wstring& name);

    explicit omovie_toolbar(const std::wstring& name);
    ~omovie_toolbar() override;

    std::shared_ptr<item> clone() override;
    // The box centred at (W / 2, 52.5) from the bottom-left of the viewport.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int accepts_press(const target_ptr& target, int view_index, int value) override;

    // 1 when (px, py) (pixels from the viewport's top-left, y down) lies on
    // the box of a viewport of width x height.
    int hit_test(double x, double y, double width, double height, double px, double py) const;

    void set_renderer(const std::weak_ptr<renderer>& r) { m_renderer = r; }
    std::shared_ptr<renderer> get_renderer() const { return m_renderer.lock(); }
    void set_video_player(const std::weak_ptr<mpeg_decoder>& player) { m_video_player = player; }

    // The position bar: 300 x 3 pixels, 17 below the box centre.
    static constexpr double bar_length = 300.0;
    static constexpr double bar_offset = -17.0;
    // "hh:mm:ss" of whole seconds; empty when t is not a number, too large
    // or the text would pass 8 characters.
    static std::string format_time(double t);
    // The bar fraction at (lx, ly) from the bar's centre (y up).  Strict: -1
    // off the bar (beyond 150 across or 7 up or down); else clamped to 0..1.
    static double slider_fraction(double lx, double ly, bool strict);
    // received / total while the renderer's video is still arriving; 1.0
    // otherwise (also without a renderer).
    double downloaded_fraction() const;

private:
    std::weak_ptr<renderer> m_renderer;
    std::weak_ptr<mpeg_decoder> m_video_player;
};

} // namespace vemi::graphics
