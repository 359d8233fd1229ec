#pragma once

#include "gui/gui_dialog.h"

#include <cstdint>

namespace vemi {

class ostudies_series_icons_view_type_wnd_mfc;

// A pane of the studies/series/icons frame: a child dialog made from its
// template inside the frame, serving the view window (the host).
class dial_studies_series_icons_pane : public gui_dialog
{
public:
    dial_studies_series_icons_pane(ostudies_series_icons_view_type_wnd_mfc& host, int template_id);
    ~dial_studies_series_icons_pane() override;

    // Makes the dialog from its template inside `parent` at the scale and
    // point size, then shows it; false when the template cannot be built.
    bool create_pane(platform::window_handle parent, double scale, std::uint16_t point_size);
    virtual void apply_theme() {}
    ostudies_series_icons_view_type_wnd_mfc& host() const { return m_host; }

protected:
    ostudies_series_icons_view_type_wnd_mfc& m_host;
};

} // namespace vemi
