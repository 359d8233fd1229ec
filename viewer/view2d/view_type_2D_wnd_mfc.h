#pragma once

#include "viewer/view2d/view_type_2D_wnd.h"

#include <memory>

namespace vemi::viewer {
class ocontainer_wnd_mfc;
}

namespace vemi {

// The 2D view window on its dialog (template 2027, no controls): a black
// background behind the container, which lives in a child window of its own
// filling the view, so that it receives its own mouse, wheel, key and timer
// messages.
class view_type_2D_wnd_mfc final : public view_type_2D_wnd
{
public:
    static constexpr int template_id = 2027;

    view_type_2D_wnd_mfc(std::shared_ptr<application> app, const std::weak_ptr<view_type_2D>& type);
    ~view_type_2D_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The logic window's on_init, then the black background (no redraw).
    void on_init() override;
    // The container's window follows the view's client area.
    void on_size(int type, double cx, double cy) override;
    // The container's window takes the keyboard focus.
    void activate() override;
    // 1 while the container draws into a window of its own (the view's
    // paint messages then leave it alone).
    int has_container_window() const;

protected:
    // The container in its own child window; without that window, the
    // container draws into this view's window.
    std::shared_ptr<graphics::container_wnd> make_container(
        const std::shared_ptr<graphics::container_controller>& controller) override;

private:
    void fit_container();

    std::weak_ptr<viewer::ocontainer_wnd_mfc> m_own;
};

} // namespace vemi
