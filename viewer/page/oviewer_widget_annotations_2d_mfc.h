#pragma once

#include "viewer/page/oviewer_widget_annotations_2d.h"

namespace vemi {

// The 2D annotations window on its dialog (template 2133: the actions
// button 2050; the other buttons made at run time).  Without a dialog the
// records are kept without buttons.
class oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc : public oviewer_page_type_toolbar_widget_2d_annotations_wnd
{
public:
    static constexpr int template_id = 2133;
    static constexpr int actions_control = 2050;
    // Pictures at the nine scales: the select button (a dashed rectangle)
    // and the actions button (a plus sign with a small triangle).
    static constexpr int select_image_base = 1588;
    static constexpr int actions_image_base = 1597;

    explicit oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc(const std::shared_ptr<toolbar_widget>& widget);
    ~oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void on_destroy() override;
    // The shown buttons and the actions button: n x size + 7s + (n - 1) x
    // gap + 5s.
    double get_preferred_width() override;
    void set_position(double x, double y, double cx, double cy) override;
    // The record, then its button: the type's icon at the window's scale,
    // or the select picture.
    toolbar_button_list::record add_button(const set_ptr& set, const type_ptr& type) override;
    // The "Actions" menu at the actions button's bottom-right corner,
    // centred (0x104).
    void show_actions_menu();
};

} // namespace vemi
