#pragma once

#include "graphics/geometry.h"
#include "graphics/render_info.h"

#include <array>
#include <memory>
#include <string>

namespace vemi {

class application;
class history_element;
class history_tree;
class object;
namespace graphics {
class driver;
class driver_context;
class driver_image;
class group;
} // namespace graphics

// The scrollable part of the viewer's history bar: the current patient's
// studies (a header each, then a framed block of series thumbnails when
// unfolded) and a narrow scroll bar along the left edge, drawn through a
// drawing driver.  Strip coordinates: origin at the centre of the w x h
// area, x to the right, y up, one unit a pixel; `scroll` is the position of
// the content's top reference (h / 2 shows the content from its start).
// Window pixels: origin top-left, y down.  GUI thread only.
class history_strip
{
public:
    // walk modes
    static constexpr int mode_draw = 0;
    static constexpr int mode_measure = 1;
    static constexpr int mode_hit = 2;
    static constexpr int mode_locate = 3;
    static constexpr double not_located = -100000.0;

    // The strip shows the current patient of `tree` (which outlives it).
    history_strip(std::shared_ptr<application> app, history_tree& tree, double scale);
    ~history_strip();

    // The driver and its context (bound to the strip's window or bitmap);
    // builds the scroll and frame pictures.  Without either the strip stays
    // blank.
    void set_driver(const std::shared_ptr<graphics::driver>& driver,
                    const std::shared_ptr<graphics::driver_context>& context);
    // The strip's client size; the content is shown from its start.
    void set_size(double width, double height);

    // Clears and draws everything, then presents the context.
    void redraw();
    void walk(int mode);
    void measure_content();
    void clamp_scroll();
    double get_thumb_length() const;
    // The element under a point in window pixels, or empty.
    std::shared_ptr<history_element> hit_test(double x, double y);
    // Where the entity's header or thumbnail box is, in strip coordinates
    // (centre and size); false when it is not shown.
    bool locate(const std::shared_ptr<object>& entity, graphics::point2& position, graphics::point2& size);

    // Mouse input, window pixels.  A press on the thumb starts dragging it
    // (answers null); a press elsewhere answers the element to drag (or
    // null).
    std::shared_ptr<history_element> on_button_down(double x, double y);
    void on_mouse_move(double y);
    void on_button_up() { dragging_thumb = 0; }
    void on_wheel(int delta);
    void on_double_click(double x, double y);

    // Makes the series' thumbnail from its icon; true when the picture took
    // the bitmap.
    bool make_thumbnail(history_element& series);
    // Releases the thumbnails of the current patient's series.
    void drop_thumbnails();

    // The theme's look: "BLACK" or another.
    bool black_theme() const;

    // Geometry (pixels), as the bar keeps it.
    double top_margin = 5.0;
    double bottom_margin = 20.0;
    double left_margin = 3.0;
    double right_margin = 3.0;
    double track_width = 16.0;
    double thumb_width = 8.0;
    double thumb_y = 0.0;
    double min_thumb_length = 30.0;
    double scroll_margin = 5.0;
    int dragging_thumb = 0;
    double scroll = 0.0;
    double scroll_at_drag = 0.0;
    double mouse_y_at_drag = 0.0;
    double content_height = 0.0;
    double layout_y = 0.0;
    double study_gap = 5.0;
    int study_header_height = 54;
    std::wstring bold_face = L"Tahoma Bold";
    int bold_size = 10;
    std::wstring text_face = L"Tahoma";
    int text_size = 10;

    std::shared_ptr<graphics::driver_image> track_image;
    std::shared_ptr<graphics::driver_image> thumb_image;
    std::array<std::shared_ptr<graphics::driver_image>, 8> frame_images;
    graphics::render_info info{nullptr};

    double width() const { return m_width; }
    double height() const { return m_height; }

private:
    void draw_scroll_bar();
    void draw_study_header(history_element& study, int mode);
    void draw_series_block(history_element& study, int mode);
    void build_scroll_pictures();
    void build_frame_pictures();
    void make_texts(history_element& e);
    // Positions the drawing at (x, y) with the scale (sx, sy), runs `draw`,
    // and restores the model matrices.
    template <typename F>
    void at(double x, double y, double sx, double sy, F draw);
    void fill(double x, double y, double w, double h, int r, int g, int b);
    void picture(const std::shared_ptr<graphics::driver_image>& image, double x, double y, double w, double h,
                 int blend);

    std::shared_ptr<application> m_application;
    history_tree& m_tree;
    double m_scale;
    double m_width = 0;
    double m_height = 0;
    std::shared_ptr<graphics::driver> m_driver;
    std::shared_ptr<graphics::driver_context> m_context;
    std::shared_ptr<graphics::group> m_placer;
    graphics::point2 m_hit_point{};
    std::shared_ptr<history_element> m_hit_element;
    std::weak_ptr<object> m_locate_target;
    graphics::point2 m_located_position{};
    graphics::point2 m_located_size{};
};

} // namespace vemi
