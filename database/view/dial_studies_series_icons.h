#pragma once

#include "gui/gui_dialog.h"
#include "platform/geometry.h"

#include <memory>

namespace vemi {

class ostudies_series_icons_view_type_wnd_mfc;
class dial_studies_series_icons_studies;
class dial_studies_series_icons_series;
class dial_studies_series_icons_info;
class dial_studies_series_icons_status;

// Where the frame puts its panes and bars for a client size.
struct studies_series_icons_layout
{
    int top = 0;  // bottom of the studies pane
    int left = 0; // right of the series pane
    platform::rect studies, series, icons, status;
    platform::rect vertical_bar, horizontal_bar;
};

// Studies pane across the top, series (left) and icons (right) under it,
// the status line along the bottom; `bar` is the thickness of both bars,
// `status_height` that of the status line.  The split positions are
// computed in single precision and truncated.
studies_series_icons_layout compute_studies_series_icons_layout(int width, int height, int bar, int status_height,
                                                                float vertical_ratio, float horizontal_ratio);

// The new ratio of a bar dragged from its start edge by `delta` pixels in a
// room of `avail` pixels: the edge is kept 50 pixels from either end (the
// lower bound winning when the room is smaller than 100).
float studies_series_icons_drag_ratio(int avail, int start_edge, int delta);

// The frame of the studies/series/icons view: it owns the four pane dialogs,
// places them with two draggable bars and paints the bars.  The ratios
// change only through the view's preferences (a drag stores them, and the
// window lays the frame out again when the preferences change).
class dial_studies_series_icons final : public gui_dialog
{
public:
    static constexpr int template_id = 2012;

    explicit dial_studies_series_icons(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons() override;

    // Makes the four panes (studies, series, icons, status) as children.
    void create_panes(double scale, std::uint16_t point_size);
    void apply_theme();
    void layout();
    // 1 on the horizontal bar (it wins), 0 on the vertical bar, -1 elsewhere.
    int hit_test(int x, int y) const;
    void paint_bars(platform::dc& d);

    platform::lresult on_message(platform::message& msg) override;

    dial_studies_series_icons_studies* studies_pane() const { return m_studies.get(); }
    dial_studies_series_icons_series* series_pane() const { return m_series.get(); }
    dial_studies_series_icons_info* icons_pane() const { return m_icons.get(); }
    dial_studies_series_icons_status* status_pane() const { return m_status.get(); }
    const studies_series_icons_layout& get_layout() const { return m_layout; }

    int status_height = 20;
    float vertical_ratio = 0.5f;
    float horizontal_ratio = 0.5f;
    int splitter_size = 7;

private:
    void end_drag(bool apply, platform::point at);
    void move_outline(platform::point at);

    ostudies_series_icons_view_type_wnd_mfc& m_host;
    std::unique_ptr<dial_studies_series_icons_studies> m_studies;
    std::unique_ptr<dial_studies_series_icons_series> m_series;
    std::unique_ptr<dial_studies_series_icons_status> m_status;
    std::unique_ptr<dial_studies_series_icons_info> m_icons;
    // The outline that follows the pointer across the dragged bar.
    std::unique_ptr<platform::window> m_outline;
    platform::rect m_outline_start;
    studies_series_icons_layout m_layout;
    int m_drag_bar = -1; // the bar being dragged, -1 none
    platform::point m_drag_start;
};

} // namespace vemi
