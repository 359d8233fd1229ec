#pragma once

#include "viewer/page/oviewer_widget_tools.h"

namespace vemi {

// The tools window on its dialog (template 2049, every button made at run
// time).  Without a dialog the records are kept without buttons.
class oviewer_page_type_toolbar_widget_tools_wnd_mfc : public oviewer_page_type_toolbar_widget_tools_wnd
{
public:
    static constexpr int template_id = 2049;
    // The pick button's pictures (an arrow pointer) at the nine scales.
    static constexpr int pick_image_base = 1480;

    explicit oviewer_page_type_toolbar_widget_tools_wnd_mfc(const std::shared_ptr<toolbar_widget>& widget);
    ~oviewer_page_type_toolbar_widget_tools_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void on_destroy() override;
    // n x size + 7s + (n - 1) x gap + 5s for the n shown buttons.
    double get_preferred_width() override;
    void set_position(double x, double y, double cx, double cy) override;
    // The record, then its button: the tool's icon of kind 0 at the
    // window's scale; the pick picture, or "H" off the nine scales.
    toolbar_button_list::record add_button(const set_ptr& set, const tool_ptr& tool) override;
};

} // namespace vemi
