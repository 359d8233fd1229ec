#pragma once

#include "viewer/page/oviewer_widget_hp.h"

namespace vemi {

// The hanging-protocol window on its dialog (template 2130, button 2378).
class oviewer_page_type_toolbar_widget_protocols_wnd_mfc : public oviewer_page_type_toolbar_widget_protocols_wnd
{
public:
    static constexpr int template_id = 2130;
    static constexpr int button_control = 2378;

    using oviewer_page_type_toolbar_widget_protocols_wnd::oviewer_page_type_toolbar_widget_protocols_wnd;
    ~oviewer_page_type_toolbar_widget_protocols_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The theme, the factory's two images (loaded once), the tooltip.
    void on_init() override;
    // 44 x the display scale.
    double get_preferred_width() override;
    void enable_group(int group, std::int32_t enabled) override;
    // The protocol menu below the button, its right edge on the button's;
    // then the host callback.
    void on_button_clicked();
};

} // namespace vemi
