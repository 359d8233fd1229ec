#pragma once

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {

class container_wnd;
class renderer;

// A command on the annotations and segments selected in one image box of a
// container.  execute makes it the container's current annotation action
// and sets `active`; finish clears both.  A one-shot action calls the base
// execute, does its work, redraws the box and calls finish (c, cell, 0).
// While `active` is 1 and the action is current, the container sends it the
// box's mouse and key events.  Held by shared_ptr.  GUI
// thread only.
class annotation_action : public std::enable_shared_from_this<annotation_action>
{
public:
    using container_ptr = std::shared_ptr<container_wnd>;

    annotation_action() = default;
    annotation_action(std::shared_ptr<application> app, int in_menu, std::wstring id, std::wstring title,
                      int uses_container_hooks);
    virtual ~annotation_action();

    virtual std::wstring get_id() const { return m_id; }
    virtual std::wstring get_title() const { return m_title; }

    // Whether the action can run on the selection in box `cell` (0 here).
    virtual int is_available(const container_ptr& c, int cell);
    // Starts the action: active 1, current annotation action of `c` (and the
    // container's start hook when asked); answers 1.
    virtual int execute(const container_ptr& c, int cell);
    // Ends it: active 0 (the end hook when asked), no current action.
    virtual void finish(const container_ptr& c, int cell, int cancel);
    virtual void on_left_button_down(const container_ptr&, int, double, double, int, int) {}
    virtual void on_left_button_up(const container_ptr&, int, double, double, int, int) {}
    virtual void on_right_button_down(const container_ptr&, int, double, double, int, int) {}
    virtual void on_right_button_up(const container_ptr&, int, double, double, int, int) {}
    virtual void on_middle_button_down(const container_ptr&, int, double, double, int, int) {}
    virtual void on_middle_button_up(const container_ptr&, int, double, double, int, int) {}
    virtual void on_mouse_move(const container_ptr&, int, double, double, int, int) {}
    virtual void on_left_double_click(const container_ptr&, int, double, double, int, int) {}
    virtual int on_set_cursor(const container_ptr&, int, double, double, int, int) { return 0; }
    virtual void on_key_down(const container_ptr&, int /*cell*/, int /*key*/, int, int) {}
    virtual void on_key_up(const container_ptr&, int /*cell*/, int /*key*/, int, int) {}
    // 0 keeps the container from opening its context menu.
    virtual int allows_context_menu() { return 0; }

    std::shared_ptr<application> get_application() const { return m_application; }

    int in_menu = 1;
    int active = 0;
    int enabled = 1;
    int uses_container_hooks = 0;

protected:
    std::shared_ptr<application> m_application;
    std::wstring m_id;
    std::wstring m_title;
};

// "m%d" with the smallest n from 1 that no annotation of `r`'s current image
// (children included) is named; empty without a current image.
std::wstring make_unique_annotation_name(const std::shared_ptr<renderer>& r);

} // namespace vemi::graphics
