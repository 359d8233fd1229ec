#pragma once

#include "preferences/editors/lut_bar_base.h"

#include <memory>

namespace vemi {

namespace db {
template <typename Char>
class opacity_table_base;
}

// The opacity table bar: a point's column is its entry, its height its
// value.  A press selects a point or adds one (entries 1 to 254) at the
// pressed height, clamped to 0..1; a drag moves it both ways (the end
// points only up and down), a drag far beyond either end removes it.  The
// item changes at once.  GUI thread.
class dial_opacity_table_bar_1_0_0_0 final : public lut_bar_base
{
public:
    static constexpr int template_id = 2073;

    dial_opacity_table_bar_1_0_0_0();
    ~dial_opacity_table_bar_1_0_0_0() override;

    std::shared_ptr<db::opacity_table_base<wchar_t>> item;
    std::int32_t selected_position = 0;
    double selected_value = 0;
    int editable = 1;
    int x_offset = 0;
    int y_offset = 0;

    // Shows the selected point in the editor (position, value).
    std::function<void(int, double)> on_current_point;
    // The value of the point at `position` (0 when none).
    double value_at(std::int32_t position) const;

protected:
    void paint(platform::dc& d) override;
    void on_left_down(int x, int y) override;
    void on_mouse_move(int x, int y) override;

private:
    // 1 selected, 0 nothing there, -1 a miss in height.
    int select_hit(int x, int y);
    void show_current();
};

} // namespace vemi
