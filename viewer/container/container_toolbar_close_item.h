#pragma once

#include "graphics/container_toolbar_item.h"
#include "viewer/container/container_toolbar_icons.h"

#include <memory>

namespace vemi {
class application;
}

namespace vemi::viewer {

// The close button of a container's toolbar (id "CLOSE", left group,
// 20 x 20): closes the view layout cell that holds the container.  It is
// shown only while that is possible (is_closable).  A press shows the
// pressed icon until the press ends; releasing over the button closes the
// cell later, on the GUI thread, after the current mouse message.  GUI
// thread only.
class container_toolbar_close_item : public graphics::container_toolbar_item
{
public:
    // "PNG" resources of the normal and the pressed icon (24 x 24, drawn at
    // 20 x 20).
    static constexpr int normal_icon_id = 1410;
    static constexpr int pressed_icon_id = 1411;

    container_toolbar_close_item();
    ~container_toolbar_close_item() override;

    int get_width() override { return 20; }
    // True when the toolbar's container lies in a cell of a view layout
    // that is split into more than one cell and has no maximised cell.
    bool is_closable();
    // The icon shown now: 1 pressed, 0 normal.
    int get_icon_index() const { return m_pressed_look ? 1 : 0; }
    const container_toolbar_icons& get_icons() const { return m_icons; }

    // Closes the layout cell whose window is the parent of `owner` (the
    // container's owner, held weakly); nothing when any link is missing.
    static void close_task(std::shared_ptr<application>& app, std::weak_ptr<void>& owner, void* user_data,
                           int argument);

    void prepare(const graphics::render_request& request, int recursive) override;
    void render(const std::shared_ptr<graphics::driver>& d, graphics::render_info& info) override;
    int release(const target_ptr& target, int view_index, int value) override;
    int on_left_button_down(const target_ptr& target, int view_index, double x, double y, int shift,
                            int ctrl) override;
    int on_left_button_up(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl) override;

private:
    int m_pressed_look = 0;
    container_toolbar_icons m_icons;
};

std::shared_ptr<container_toolbar_close_item> make_container_toolbar_close_item();

} // namespace vemi::viewer
