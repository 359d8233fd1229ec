/*
 * Declares the icons pane of the studies/series/icons frame, which owns a mode toolbar and an icon
 * list and stacks them one above the other.
 */
#pragma once

#include "database/view/dial_studies_series_icons_pane.h"

#include <memory>

namespace vemi {

class dial_studies_series_icons_info_toolbar;
class dial_studies_series_icons_info_icons;

// The icons pane: the mode toolbar (series or images) above the icon list.
class dial_studies_series_icons_info final : public dial_studies_series_icons_pane
{
public:
    static constexpr int template_id = 2016;

    explicit dial_studies_series_icons_info(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons_info() override;

    void apply_theme() override;
    platform::lresult on_message(platform::message& msg) override;
    dial_studies_series_icons_info_toolbar* toolbar() const { return m_toolbar.get(); }
    dial_studies_series_icons_info_icons* icons() const { return m_icons.get(); }

    // Unscaled height of the toolbar strip, multiplied by the pane's scale when it is placed.
    int toolbar_height = 19;

protected:
    bool on_init_dialog() override;

private:
    // Needs the toolbar window; the icon list gets whatever height is left below it.
    void place();

    std::unique_ptr<dial_studies_series_icons_info_toolbar> m_toolbar;
    std::unique_ptr<dial_studies_series_icons_info_icons> m_icons;
};

} // namespace vemi
