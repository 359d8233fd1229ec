#pragma once

#include "graphics/item.h"

namespace vemi::graphics {

class container_wnd;

// An item that takes mouse and keyboard events from a container window.
// Every event takes the dispatching container (`target`), the index of the
// image box under the cursor (-1 for none), for mouse events x and y in
// pixels relative to that box (y down), then shift and ctrl (1 when held).
// The container records a responder whose accepts_press answers 1 as its
// captured responder, forwards the later events to it, and forgets it when
// the responder calls release.  GUI thread only.
class responder : public item
{
public:
    using target_ptr = std::shared_ptr<container_wnd>;

    responder(int type_id, const std::wstring& name);
    ~responder() override;

    virtual int accepts_press(const target_ptr& target, int view_index, int value);
    // Marks pressed and tells the target (click 0 press, 3 double click).
    virtual int press(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl, int click);
    // Clears pressed and ends the target's capture; answers the target's answer.
    virtual int release(const target_ptr& target, int view_index, int value);
    virtual int is_pressed();
    virtual int on_left_button_down(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);
    virtual int on_left_button_up(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);
    virtual int on_right_button_down(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);
    virtual int on_right_button_up(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);
    virtual int on_middle_button_down(const target_ptr& target, int view_index, double x, double y, int shift,
                                      int ctrl);
    virtual int on_middle_button_up(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);
    virtual int on_mouse_move(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);
    virtual int on_left_double_click(const target_ptr& target, int view_index, double x, double y, int shift,
                                     int ctrl);
    // key: virtual-key code.
    virtual int on_key_down(const target_ptr& target, int view_index, int key, int value_1, int value_2);
    virtual int on_key_up(const target_ptr& target, int view_index, int key, int value_1, int value_2);
    // 1 when the responder set the cursor.
    virtual int on_set_cursor(const target_ptr& target, int view_index, double x, double y, int shift, int ctrl);

    int pressed = 0;
    int press_data = 0;

protected:
    // Makes the application's shared "DEFAULT" cursor current; 1 when it
    // exists.
    static int set_default_cursor(const target_ptr& target);
};

} // namespace vemi::graphics
