#pragma once

#include "viewer/container/container_image_box_info.h"

#include <memory>

namespace vemi::viewer {

class dial_container_box;

// An image box with a window of its own (the container does not draw on
// one surface): moving the box moves and sizes its window, and the window's
// context follows the size.  Destroying the box destroys its window.  GUI
// thread only.
class container_image_box_info_mfc final : public container_image_box_info
{
public:
    // Takes the box window (may be null: a box without a window).
    explicit container_image_box_info_mfc(std::unique_ptr<dial_container_box> window);
    ~container_image_box_info_mfc() override;

    void set_rect(double x, double y, double width, double height) override;
    int has_window() const override { return m_window ? 1 : 0; }
    void set_driver(const std::shared_ptr<graphics::driver>& d) override;
    std::shared_ptr<graphics::driver> get_driver() const override;
    std::shared_ptr<graphics::driver_context> get_context() const override;
    dial_container_box* get_window() const { return m_window.get(); }

private:
    std::unique_ptr<dial_container_box> m_window;
};

} // namespace vemi::viewer
