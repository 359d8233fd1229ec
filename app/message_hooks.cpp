#include "app/message_hooks.h"

#include "app/oapplication.h"
#include "graphics/container_wnd.h"
#include "graphics/graphic_manager.h"
#include "platform/input.h"
#include "platform/message_queue.h"

namespace vemi {

std::uint8_t current_modifiers()
{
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
    if (app->broadcast(70, reinterpret_cast<std::intptr_t>(&msg), 0) != 0)
        return 1;
    if ((msg.number == platform::wm::key_down || msg.number == platform::wm::sys_key_down) && frame &&
        app->get_accelerator_table()) {
        const int command = app->translate_accelerator(msg.virtual_key, modifiers ? modifiers() : 0);
        if (command != 0) {
            platform::send(frame, platform::wm::command, platform::wparam(command) | (platform::wparam(1) << 16), 0);
            return 1;
        }
    }
    // WM_MOUSEWHEEL: the container under the cursor takes it once image
    // containers exist.
    return 0;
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
        // Synchronising the other containers of a group waits for the
        // synchronization groups; the request's flag is kept for them.
        container->set_position(request->position == -1 ? container->get_position() : request->position);
    }
}

} // namespace vemi
