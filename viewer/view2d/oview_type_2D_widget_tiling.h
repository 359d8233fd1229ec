#pragma once

#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class oview_type_2D_widget_tiling_matrix_wnd_mfc;

// The tiling widget: one button that opens the matrix popup under the
// widget, where the user picks the active container's rows and columns.
// GUI thread only.
class oview_type_2D_widget_tiling : public toolbar_widget
{
public:
    oview_type_2D_widget_tiling(std::shared_ptr<application> app, std::wstring title);
    ~oview_type_2D_widget_tiling() override;
    std::shared_ptr<toolbar_widget_wnd> create_window() override;
};

class oview_type_2D_widget_tiling_wnd : public toolbar_widget_wnd
{
public:
    using toolbar_widget_wnd::toolbar_widget_wnd;
    ~oview_type_2D_widget_tiling_wnd() override;

    // Part 1, the button.
    virtual void enable_part(int part, std::int32_t enabled) = 0;
    // The widget dialog's left and bottom edges in screen coordinates.
    virtual void get_popup_anchor(double& x, double& y) = 0;

    // The button is enabled while there is an active container.
    void update_state() override;
    // Replaces the popup of an earlier click by a new one at the anchor,
    // then calls the host callback.
    void on_button_clicked();
    // The popup goes with the window.
    void on_destroy() override;
    std::shared_ptr<oview_type_2D_widget_tiling_matrix_wnd_mfc> get_popup() const { return m_popup; }

    // The popup's selection: rows and columns both 1 to 99 give the active
    // container that matrix (notify 0); the host callback runs whenever the
    // window still exists.
    static void apply_selection(const std::shared_ptr<application>& app, const std::weak_ptr<toolbar_widget_wnd>& owner,
                                int rows, int columns);

private:
    std::shared_ptr<oview_type_2D_widget_tiling_matrix_wnd_mfc> m_popup;
};

// The window on its dialog (template 2123): the button 2372 at (7s, 5s),
// 33s x 24s; width 45s; icons 1489 + k and 1498 + k only at the nine scales.
class oview_type_2D_widget_tiling_wnd_mfc : public oview_type_2D_widget_tiling_wnd
{
public:
    static constexpr int template_id = 2123;
    static constexpr int button_id = 2372;

    using oview_type_2D_widget_tiling_wnd::oview_type_2D_widget_tiling_wnd;
    ~oview_type_2D_widget_tiling_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    double get_preferred_width() override;
    void enable_part(int part, std::int32_t enabled) override;
    void get_popup_anchor(double& x, double& y) override;
};

} // namespace vemi
