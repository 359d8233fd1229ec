/*
 * Changes the window of the image shown in the box by dragging: horizontal movement changes the
 * width and vertical movement the centre. The press resets moved and stores the pointer. Each move
 * reads the current frame, scales the pixel step by box size in a different way for monochrome and
 * colour frames, and writes the window back. end_drag propagates a moved window as "WL",
 * broadcasts a state event for the container and finishes the drag.
 */
#include "viewer/container/tools/ocontainer_tool_window_level.h"

#include "core/application.h"
#include "dicom/image/dicom_image.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vemi::viewer {

namespace {

// get_resource_icon picks one of these nine ids by kind.
constexpr int window_level_icon_ids[9] = {1299, 1427, 1428, 1429, 1430, 1431, 1432, 1433, 1434};

} // namespace

ocontainer_tool_window_level::ocontainer_tool_window_level(std::shared_ptr<application> app, std::wstring id_,
                                                           std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"LUT")
{
    default_modifiers = 4;
    default_mouse_buttons = 1;
}

ocontainer_tool_window_level::~ocontainer_tool_window_level() = default;

std::shared_ptr<platform::bitmap> ocontainer_tool_window_level::get_icon(int kind, double display_scale)
{
    return get_resource_icon(window_level_icon_ids, kind, display_scale);
}

int ocontainer_tool_window_level::press(const container_ptr& container, int box, double x, double y, int shift,
                                        int ctrl, int click)
{
    last_x = x;
    last_y = y;
    // Reset on each press so that end_drag propagates only drags that really moved.
    moved = 0;
    apply_cursor(L"LUT");
    return begin_drag(container, box, x, y, shift, ctrl, click);
}

void ocontainer_tool_window_level::on_mouse_move(const container_ptr& container, int box, double x, double y, int,
                                                 int)
{
    const auto renderer = box_renderer(container, box);
    const auto image = renderer ? renderer->get_current_image() : nullptr;
    std::shared_ptr<dicom_image> frame;
    if (image)
        image->get_frame_data(image->get_current_frame(), frame, nullptr);
    // Moves do nothing until the current frame's data can be fetched.
    if (!frame)
        return;
    double w = 0, h = 0;
    box_size(container, box, w, h);
    const bool monochrome = frame->is_monochrome();
    // The monochrome steps are divided by the box size: in a box of no width
    // or height they are not numbers, so such a move is skipped.
    if (monochrome && (w == 0 || h == 0))
        return;
    if (x != last_x || y != last_y)
        moved = 1;
    const double dx = x - last_x;
    const double dy = y - last_y;
    // The window the frame shows: the image's explicit one, else the frame's.
    double centre = 0, width = 0;
    // With no window available, nothing changes; only the last pointer position is updated.
    if (image->get_window(centre, width)) {
        if (monochrome) {
            double low = 0, high = 0;
            // A monochrome frame without min/max still gets its window written back, unchanged.
            if (frame->get_min_max(low, high, false)) {
                // Steps grow with the current values. Example: width 400 in a 500 px box gives 1.6
                // a pixel, so 10 px to the right adds 16. Centre 40 in a 400 px box gives 0.2 a
                // pixel, so 10 px down subtracts 2.
                width += std::max(0.001, std::fabs(2 * width / w)) * dx;
                centre -= std::max(0.001, std::fabs(2 * centre / h)) * dy;
            }
        } else {
            if (w != 0)
                width = (dx * 0.5 / w + width / 255) * 255;
            if (h != 0)
                centre = (centre / 128 - dy / h) * 128;
        }
        image->set_window_values(centre, width);
        // Mode 0 here, unlike the 1 the camera tools use.
        show_current_page(container, 0);
    }
    last_x = x;
    last_y = y;
}

void ocontainer_tool_window_level::end_drag(const container_ptr& container, int box, int cancelled)
{
    // Propagates only after movement, and only while the image still reports a window.
    if (moved) {
        const auto renderer = box_renderer(container, box);
        const auto image = renderer ? renderer->get_current_image() : nullptr;
        double centre = 0, width = 0;
        if (image && image->get_window(centre, width))
            propagate(container, renderer, L"WL");
    }
    if (const auto& app = get_application())
        app->broadcast(event_view_state_changed, reinterpret_cast<std::intptr_t>(container.get()), 0);
    finish_drag(container, box, cancelled);
}

} // namespace vemi::viewer
