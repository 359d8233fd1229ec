#pragma once

#include "database/view/dial_studies_series_icons_pane.h"
#include "platform/brush.h"
#include "platform/control.h"

namespace vemi {

// The status line along the bottom of the view: one text in the normal or
// the alert look, a 1-pixel line along the top edge.
class dial_studies_series_icons_status final : public dial_studies_series_icons_pane
{
public:
    static constexpr int template_id = 2015;
    static constexpr int label_id = 2034;

    explicit dial_studies_series_icons_status(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons_status() override;

    // Takes the five colours from the current theme's database part.
    void apply_theme() override;
    // Switches the look; nothing when it is the current one.
    void set_alert(int alert);
    int get_alert() const { return m_alert; }
    // The look, then the text, redrawn at once.
    void set_status(const std::wstring& text, int alert);
    std::wstring get_status() const;
    platform::lresult on_message(platform::message& msg) override;

    platform::colorref normal_background = platform::rgb(0, 0, 255);
    platform::colorref alert_background = platform::rgb(255, 0, 0);
    platform::colorref normal_text = platform::rgb(255, 0, 0);
    platform::colorref alert_text = platform::rgb(0, 255, 0);
    platform::colorref top_line = platform::rgb(255, 255, 0);
    // How often the look was switched (the brush made again).
    int look_changes = 0;

protected:
    bool on_init_dialog() override;

private:
    platform::control m_label;
    platform::brush m_background = platform::brush::solid(platform::rgb(220, 220, 220));
    int m_alert = 0;
};

} // namespace vemi
