/*
 * Shared base for the view tools. It keeps a hover cursor, refuses presses with click value 3, and
 * sends every button release to end_drag as an uncancelled end; derived tools override end_drag
 * for their own last steps. The helpers each check for a null container: renderer lookup, viewport
 * size, page redisplay, propagation through the container's propagate item, and camera redraw.
 * finish_camera_drag joins propagation of a moved drag with finish_drag.
 */
#include "viewer/container/tools/ocontainer_view_tool.h"

#include "graphics/camera.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/renderer.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

ocontainer_view_tool::ocontainer_view_tool(std::shared_ptr<application> app, std::wstring id_, std::wstring title_,
                                           std::wstring hover_cursor_)
    : ocontainer_tool(std::move(app), std::move(id_), std::move(title_)), hover_cursor(std::move(hover_cursor_))
{
}

ocontainer_view_tool::~ocontainer_view_tool() = default;

int ocontainer_view_tool::accepts_press(const container_ptr&, int, int, double, double, int click)
{
    return click == 3 ? 0 : 1;
}

void ocontainer_view_tool::on_left_button_up(const container_ptr& container, int box, double, double, int, int)
{
    // All three releases end the drag the same way, whichever button started it.
    end_drag(container, box, 0);
}

void ocontainer_view_tool::on_right_button_up(const container_ptr& container, int box, double, double, int, int)
{
    end_drag(container, box, 0);
}

void ocontainer_view_tool::on_middle_button_up(const container_ptr& container, int box, double, double, int, int)
{
    end_drag(container, box, 0);
}

int ocontainer_view_tool::on_set_cursor(const container_ptr&, int, double, double, int, int)
{
    // An empty hover cursor returns 0 and sets none; the frame and slider tools pass one.
    return hover_cursor.empty() ? 0 : apply_cursor(hover_cursor);
}

void ocontainer_view_tool::end_drag(const container_ptr& container, int box, int cancelled)
{
    finish_drag(container, box, cancelled);
}

ocontainer_wnd* ocontainer_view_tool::as_image_container(const container_ptr& container)
{
    // Null when the container is not an ocontainer_wnd; callers such as the slider's lookup check
    // for this.
    return dynamic_cast<ocontainer_wnd*>(container.get());
}

std::shared_ptr<graphics::renderer> ocontainer_view_tool::box_renderer(const container_ptr& container, int box)
{
    std::shared_ptr<graphics::renderer> r;
    // Stays empty for a null container or when the lookup fills nothing.
    if (container)
        container->get_box_renderer(r, box);
    return r;
}

void ocontainer_view_tool::box_size(const container_ptr& container, int box, double& width, double& height)
{
    double x = 0, y = 0;
    // Zeroed first, so a null container yields 0 x 0, which the tools' size checks catch before
    // dividing.
    width = height = 0;
    if (container)
        container->get_view_viewport(box, x, y, width, height);
}

void ocontainer_view_tool::show_current_page(const container_ptr& container, int mode)
{
    // Re-applies the container's current position with the given mode, redisplaying the page
    // without moving to another one.
    if (container)
        container->set_position(container->get_position(), mode);
}

void ocontainer_view_tool::propagate(const container_ptr& container,
                                     const std::shared_ptr<graphics::renderer>& source, const std::wstring& keys)
{
    if (!container)
        return;
    std::shared_ptr<graphics::container_propagate_item> item;
    container->get_propagate_item(item);
    // Without a propagate item nothing is sent.
    if (item)
        item->propagate_from_renderer(container, source, keys, 1, nullptr);
}

void ocontainer_view_tool::finish_camera_drag(const container_ptr& container, int box, int cancelled,
                                              const std::wstring& keys, int needs_image)
{
    // Propagates only when the drag moved. needs_image 0 allows it without a current image, as
    // zoom uses.
    if (moved) {
        const auto renderer = box_renderer(container, box);
        if (renderer && (!needs_image || renderer->get_current_image()))
            propagate(container, renderer, keys);
    }
    // finish_drag runs in every case, moved or not, cancelled or not.
    finish_drag(container, box, cancelled);
}

void ocontainer_view_tool::camera_changed(const container_ptr& container, graphics::camera& camera, int update_matrix)
{
    // The matrix is rebuilt before the redraw is requested, so the redraw uses the new rotation or
    // translation.
    if (update_matrix)
        camera.update_matrix();
    camera.set_needs_redraw(1);
    show_current_page(container, 1);
}

} // namespace vemi::viewer
