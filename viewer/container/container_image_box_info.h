#pragma once

#include <memory>

namespace vemi::graphics {
class driver;
class driver_context;
class renderer;
} // namespace vemi::graphics

namespace vemi::viewer {

// One image box of a container: its rectangle in the container's client
// coordinates (whole pixels, y down) and the renderer it shows, held weakly
// (the controller owns the renderers).  A box of a container that draws on
// one surface has no window, driver or context of its own; the windowed
// kind (container_image_box_info_mfc) has.  GUI thread only.
class container_image_box_info
{
public:
    container_image_box_info() = default;
    virtual ~container_image_box_info();

    virtual void set_rect(double x, double y, double width, double height);
    // 1 when the box has a window of its own.
    virtual int has_window() const { return 0; }
    // The box window's driver and context (empty without a window).
    virtual void set_driver(const std::shared_ptr<graphics::driver>& /*d*/) {}
    virtual std::shared_ptr<graphics::driver> get_driver() const { return nullptr; }
    virtual std::shared_ptr<graphics::driver_context> get_context() const { return nullptr; }
    void get_rect(double& x, double& y, double& width, double& height) const;
    // 1 when (px, py) lies inside the rectangle, edges included.
    int contains(double px, double py) const;

    void set_renderer(const std::weak_ptr<graphics::renderer>& r) { m_renderer = r; }
    // The renderer shown, empty when none (or when it has gone).
    std::shared_ptr<graphics::renderer> get_renderer() const { return m_renderer.lock(); }

private:
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    std::weak_ptr<graphics::renderer> m_renderer;
};

} // namespace vemi::viewer
