/*
 * Windowed image box: the base class keeps the rectangle, and the owned box window is moved and
 * sized to match it. The driver and context calls are passed through to that window, so a box
 * built with a null window behaves like a windowless one.
 */
#include "viewer/container/container_image_box_info_mfc.h"

#include "graphics/driver_context.h"
#include "platform/message.h"
#include "viewer/container/dial_container_box.h"

namespace vemi::viewer {

container_image_box_info_mfc::container_image_box_info_mfc(std::unique_ptr<dial_container_box> window)
    : m_window(std::move(window))
{
}

container_image_box_info_mfc::~container_image_box_info_mfc() = default;

void container_image_box_info_mfc::set_rect(double x, double y, double width, double height)
{
    // The base rectangle is stored first, so get_rect and contains report the new values even when
    // there is no live window to move.
    container_image_box_info::set_rect(x, y, width, height);
    if (!m_window || !m_window->is_window())
        return;
    // The window gets whole pixels by truncation (x 12.7 becomes 12), and its z-order is left
    // alone.
    m_window->set_position(int(x), int(y), int(width), int(height), platform::swp_no_zorder);
    // The context is sized with the unrounded width and height, not the truncated ones given to
    // the window.
    if (const auto context = m_window->get_context())
        context->set_size(width, height);
}

void container_image_box_info_mfc::set_driver(const std::shared_ptr<graphics::driver>& d)
{
    if (m_window)
        m_window->set_driver(d);
}

std::shared_ptr<graphics::driver> container_image_box_info_mfc::get_driver() const
{
    return m_window ? m_window->get_driver() : nullptr;
}

std::shared_ptr<graphics::driver_context> container_image_box_info_mfc::get_context() const
{
    return m_window ? m_window->get_context() : nullptr;
}

} // namespace vemi::viewer
