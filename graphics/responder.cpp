/*
 * Gives the base behaviour for input-handling items. By default a responder never accepts a press,
 * so a container never captures it, and each mouse and key handler answers 0. press and release
 * keep the pressed flag in step with the target's tool capture, and set_default_cursor lets
 * subclasses fall back to the shared default cursor.
 */
#include "graphics/responder.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "graphics/container_wnd.h"

namespace vemi::graphics {

responder::responder(int type_id, const std::wstring& name) : item(type_id, name) {}

responder::~responder() = default;

int responder::accepts_press(const target_ptr&, int, int) { return 0; }

int responder::press(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl, int click)
{
    // press_data is reset on each press. The target is told of the press only when it exists, yet
    // 1 is answered either way.
    pressed = 1;
    press_data = 0;
    if (target)
        target->on_tool_press(view_index, x, y, shift, ctrl, click);
    return 1;
}

int responder::release(const target_ptr& target, int view_index, int)
{
    pressed = 0;
    // Without a target, the flag is still cleared and 0 is answered.
    return target ? target->release_tool(view_index) : 0;
}

int responder::is_pressed() { return pressed; }
int responder::on_left_button_down(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_left_button_up(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_right_button_down(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_right_button_up(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_middle_button_down(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_middle_button_up(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_mouse_move(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_left_double_click(const target_ptr&, int, double, double, int, int) { return 0; }
int responder::on_key_down(const target_ptr&, int, int, int, int) { return 0; }
int responder::on_key_up(const target_ptr&, int, int, int, int) { return 0; }
int responder::on_set_cursor(const target_ptr&, int, double, double, int, int) { return 0; }

int responder::set_default_cursor(const target_ptr& target)
{
    // Each missing link, from the target through to the cursor, answers 0 and leaves the cursor
    // unchanged.
    const auto app = target ? target->get_application() : nullptr;
    const auto cursors = app ? app->get_cursor_manager() : nullptr;
    const auto shape = cursors ? cursors->find_by_id(L"DEFAULT") : nullptr;
    if (!shape)
        return 0;
    shape->set_current();
    return 1;
}

} // namespace vemi::graphics
