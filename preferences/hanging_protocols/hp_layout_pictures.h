#pragma once

// The two pictures of the layout information window: the monitors of the
// viewers configuration drawn to scale (a click picks one) and the grid of
// the picked monitor (a click picks a cell).  Both only draw and report
// clicks; what they show belongs to the information window.

#include "core/pages/monitor_config.h"
#include "gui/gui_dialog.h"

#include <vector>

namespace vemi {

namespace platform {
class dc;
}
class hanging_protocol_layout_info_wnd;

// A rectangle of a picture in pixels: left, top, width, height.
struct hp_picture_rect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Edges included.
    bool contains(int x, int y) const
    {
        return x >= left && x <= left + width && y >= top && y <= top + height;
    }
};

// Where the monitors fall in a W x H picture: the virtual extent (vw, vh)
// around the centre of the monitors, with half their extent as margin, and
// each monitor's rectangle.  No rectangles when the picture or the
// monitors' extent is empty.
struct hp_monitors_geometry
{
    double vw = 0;
    double vh = 0;
    std::vector<hp_picture_rect> rects;
};
hp_monitors_geometry place_hp_monitors(int width, int height, const std::vector<monitor_rect>& monitors);

// The grid preview of r rows by c columns in a W x H picture: cells of
// cell_width x cell_height, 2 pixels apart, centred.  Empty cells (nothing
// drawn) when the picture is too small.
struct hp_grid_geometry
{
    int rows = 0;
    int columns = 0;
    int cell_width = 0;
    int cell_height = 0;
    int left = 0;
    int top = 0;
    hp_picture_rect cell(int row, int column) const;
    // The cell number (row x columns + column) whose rectangle holds the
    // point, right and bottom edges included; -1 between cells.
    int cell_at(int x, int y) const;
};
hp_grid_geometry place_hp_grid(int width, int height, int rows, int columns);

// Paint a picture of W x H pixels for `owner` (may be null: background and
// frame only); the monitors picture answers its hit rectangles.
std::vector<hp_picture_rect> paint_hp_monitors(platform::dc& d, int width, int height,
                                               const hanging_protocol_layout_info_wnd* owner);
void paint_hp_grid(platform::dc& d, int width, int height, const hanging_protocol_layout_info_wnd* owner);

// The monitors picture (template 2101).
class dial_hp_layout_monitors final : public gui_dialog
{
public:
    static constexpr int template_id = 2101;
    dial_hp_layout_monitors();
    ~dial_hp_layout_monitors() override;

    // Repaints at once.
    void paint_now();
    platform::lresult on_message(platform::message& msg) override;

    hanging_protocol_layout_info_wnd* owner_wnd = nullptr;
    std::vector<hp_picture_rect> monitor_rects;
};

// The grid preview (template 2063).
class dial_hp_layout_preview final : public gui_dialog
{
public:
    static constexpr int template_id = 2063;
    dial_hp_layout_preview();
    ~dial_hp_layout_preview() override;

    platform::lresult on_message(platform::message& msg) override;

    hanging_protocol_layout_info_wnd* owner_wnd = nullptr;
};

} // namespace vemi
