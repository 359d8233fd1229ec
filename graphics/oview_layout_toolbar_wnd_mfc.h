#pragma once

#include "graphics/oview_layout_toolbar_wnd.h"

#include <memory>

namespace vemi::graphics {

// The toolbar strip on its dialog (template 2026): the themed background
// with a 1-pixel line of red 64, green 64, blue 64 along the bottom row, the
// two 15 x 15 picture buttons (bitmaps 1244/1245 and 1246/1247, normal and
// pressed) and "MPR" in a bold version of the dialog's font.
class oview_layout_toolbar_wnd_mfc final : public oview_layout_toolbar_wnd
{
public:
    static constexpr int template_id = 2026;

    using oview_layout_toolbar_wnd::oview_layout_toolbar_wnd;
    ~oview_layout_toolbar_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    // When the value changes: stores it, selects the theme's skin and
    // redraws when `redraw` is set.
    void set_active(int active, int redraw) override;

protected:
    void layout_controls() override;
};

// The strip of `cell` (not yet created).
std::shared_ptr<oview_layout_toolbar_wnd> create_layout_toolbar_wnd(const std::shared_ptr<view_layout_node_wnd>& cell);

} // namespace vemi::graphics
