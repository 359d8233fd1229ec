/*
 * Holds an image box's rectangle in doubles and tests points against it.
 */
#include "viewer/container/container_image_box_info.h"

namespace vemi::viewer {

container_image_box_info::~container_image_box_info() = default;

void container_image_box_info::set_rect(double x, double y, double width, double height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void container_image_box_info::get_rect(double& x, double& y, double& width, double& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

int container_image_box_info::contains(double px, double py) const
{
    // Both edges are inclusive: x 10 with width 5 contains px 10 and px 15. A negative width or
    // height contains no point.
    return px >= m_x && px <= m_x + m_width && py >= m_y && py <= m_y + m_height ? 1 : 0;
}

} // namespace vemi::viewer
