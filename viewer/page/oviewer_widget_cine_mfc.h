#pragma once

#include "viewer/page/oviewer_widget_cine.h"

#include <array>

namespace vemi {

// Where the cine dialog's five buttons go at display scale `scale` in a
// client area `height` high, and the width the widget asks for.
struct cine_widget_geometry
{
    struct box
    {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // play, forward, backward, swing, speed
    std::array<box, 5> buttons;
    double preferred_width = 0.0;

    static cine_widget_geometry at(double scale, int height);
};

// The cine window on its dialog (template 2127: play 2050, forward 2054,
// backward 2052, swing 2053, speed 2051).
class oviewer_page_type_toolbar_widget_cine_wnd_mfc : public oviewer_page_type_toolbar_widget_cine_wnd
{
public:
    static constexpr int template_id = 2127;

    using oviewer_page_type_toolbar_widget_cine_wnd::oviewer_page_type_toolbar_widget_cine_wnd;
    ~oviewer_page_type_toolbar_widget_cine_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The listener, the theme, the factory's images (loaded once), tooltips.
    void on_init() override;
    void on_destroy() override;
    // Lays the buttons out; the speed button's right edge + 5 x scale.
    double get_preferred_width() override;

    void enable_group(int group, std::int32_t enabled) override;
    void set_group_state(int group, int value) override;
    int get_group_state(int group) override;
    // Tracked at the speed button's top-left corner, return-command only.
    void show_speed_menu(menu& m) override;
};

} // namespace vemi
