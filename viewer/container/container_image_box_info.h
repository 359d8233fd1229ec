#pragma once

#include <memory>

namespace vemi::graphics {
class renderer;
}

namespace vemi::viewer {

// One image box of a container: its rectangle in the container's client
// coordinates (whole pixels, y down) and the renderer it shows, held weakly
// (the controller owns the renderers).  GUI thread only.
class container_image_box_info
{
public:
    container_image_box_info() = default;

    void set_rect(double x, double y, double width, double height);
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
