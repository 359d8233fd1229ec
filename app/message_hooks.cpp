/*
 * Hooks run by the message loop: a pre-translation filter that lets the application swallow a
 * message, turns accelerator key-downs into frame commands and moves the focus to the image
 * container under the wheel, and an idle pass that applies the graphic manager's pending container
 * redraws. Both ask the application for what they need and do nothing without it.
 */
#include "app/message_hooks.h"

#include "app/oapplication.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "platform/input.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/dial_container_box.h"
#include "viewer/container/ocontainer_wnd_mfc.h"

namespace vemi {

std::uint8_t current_modifiers()
{
    // The bits add up, so Ctrl held with Shift gives 3.
    std::uint8_t modifiers = 0;
    if (platform::input::is_key_down(platform::input::vk::shift))
        modifiers |= 1;
    if (platform::input::is_key_down(platform::input::vk::control))
        modifiers |= 2;
    if (platform::input::is_key_down(platform::input::vk::menu))
        modifiers |= 4;
    return modifiers;
}

int pre_translate_message(oapplication* app, platform::window_handle frame, const platform::message& msg,
                          modifier_reader modifiers)
{
    if (!app)
        return 0;
    // A non-zero answer to the event 70 broadcast ends the filter with the message handled.
    if (app->broadcast(70, reinterpret_cast<std::intptr_t>(&msg), 0) != 0)
        return 1;
    if ((msg.number == platform::wm::key_down || msg.number == platform::wm::sys_key_down) && frame &&
        app->get_accelerator_table()) {
        const int command = app->translate_accelerator(msg.virtual_key, modifiers ? modifiers() : 0);
        if (command != 0) {
            // Sent rather than posted, so the frame handles the command before the filter returns;
            // high word 1 marks an accelerator, and the frame routes every command to
            // route_general_shortcut.
            platform::send(frame, platform::wm::command, platform::wparam(command) | (platform::wparam(1) << 16), 0);
            return 1;
        }
    }
    if (msg.number == platform::wm::mouse_wheel)
        return forward_wheel_to_container(platform::window_from_point(platform::get_cursor_pos())) ? 1 : 0;
    return 0;
}

bool forward_wheel_to_container(platform::window_handle under)
{
    platform::window* window = platform::window_from_handle(under);
    auto* dialog = dynamic_cast<viewer::dial_container*>(window);
    // A box window is resolved through its parent, which must itself be a dial_container.
    if (!dialog && dynamic_cast<viewer::dial_container_box*>(window))
        dialog = dynamic_cast<viewer::dial_container*>(platform::window_from_handle(platform::get_parent(under)));
    if (!dialog)
        return false;
    viewer::ocontainer_wnd_mfc& container = dialog->get_container();
    if (container.has_focus())
        return false;
    // The container under the cursor becomes the focused one; the wheel
    // then reaches the window under the cursor (the container's dialog, or
    // the box window that scrolls) as it was sent.
    container.activate();
    return false;
}

void run_idle_redraws(oapplication* app)
{
    const std::shared_ptr<graphic_manager> manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    graphic_manager::redraw_list pending;
    manager->take_container_redraws(pending);
    for (const auto& request : pending) {
        const std::shared_ptr<graphics::container_wnd> container = request ? request->get_container() : nullptr;
        if (!container)
            continue;
        // Position -1 re-applies the container's current position.
        container->set_position(request->position == -1 ? container->get_position() : request->position);
        // A request with the flag brings the other containers of its
        // synchronization group into line.
        if (!request->flag)
            continue;
        std::shared_ptr<graphics::container_synchro_item> group;
        // The handled list is fresh for each request, so a container updated for one request may
        // be updated again for a later one.
        container->get_synchro_item(group);
        if (group) {
            graphics::container_synchro_item::container_list handled;
            group->update(container, &handled);
        }
    }
}

} // namespace vemi
