#pragma once

#include "platform/geometry.h"
#include "preferences/editors/lut_bar_base.h"

#include <memory>

namespace vemi {

namespace db {
template <typename Char>
class color_lut_base;
}

// The colour LUT bar: the table as a band of 256 colours above a strip that
// marks the control points.  A press on the strip selects a point or adds
// one (entries 1 to 254) in the selected colour; a drag moves the point,
// and a drag far beyond either end removes it.  The end points stay.  The
// item changes at once.  GUI thread.
class dial_color_lut_bar_1_0_0_0 final : public lut_bar_base
{
public:
    static constexpr int template_id = 2071;

    dial_color_lut_bar_1_0_0_0();
    ~dial_color_lut_bar_1_0_0_0() override;

    std::shared_ptr<db::color_lut_base<wchar_t>> item;
    std::int32_t selected_position = 0;
    platform::colorref selected_colour = 0;
    int drag_offset = 0;

    // Shows the selected point in the editor (position, colour).
    std::function<void(int, platform::colorref)> on_current_point;

    // Recolours the selected point.
    void set_selected_color(platform::colorref colour);
    // The colour of the point at `position` (black when none).
    platform::colorref colour_at(std::int32_t position) const;

protected:
    void paint(platform::dc& d) override;
    void on_left_down(int x, int y) override;
    void on_mouse_move(int x, int y) override;
    bool wants_sizing_cursor(int x, int y) override;

private:
    bool select_hit(int x, int y);
    void show_current();
};

} // namespace vemi
