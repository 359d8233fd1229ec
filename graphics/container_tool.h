#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {
namespace platform {
class bitmap;
}

namespace graphics {

class container_wnd;

// A mouse tool of the image containers: takes over the mouse while a button
// is held.  The shortcut preferences read its id, title and default
// shortcut; the containers drive it through the event operations, whose
// neutral answers are those of this interface (inactive, no icon, presses
// refused, events ignored).  The common base with the press / release
// handling is ocontainer_tool (graphics/containers).  Event arguments: the
// container, the image box under the mouse, x and y in the box, shift and
// ctrl; click 0 left, 1 right, 2 middle, 3 left double click.  GUI thread
// only.
class container_tool
{
public:
    using container_ptr = std::shared_ptr<container_wnd>;

    virtual ~container_tool() = default;
    virtual std::wstring get_id() const = 0;
    // The title shown to the user, in the current language.
    virtual std::wstring get_title() const = 0;
    // The tool's own shortcut: modifiers (1 Shift, 2 Ctrl, 4 Alt), virtual
    // key (-1 for none) and mouse buttons (1 left, 2 right, 4 middle).
    virtual std::uint8_t get_default_modifiers() const = 0;
    virtual int get_default_key() const = 0;
    virtual std::uint8_t get_default_mouse_buttons() const = 0;

    // 1 when the tool is offered in the viewer page's Mouse menu (set by
    // default).
    virtual int is_in_menu() const { return 1; }
    // 1 when the tool may be bound to a shortcut (the "IMGTOOL" shortcut
    // category then has an entry for it); set by default.
    virtual int can_have_shortcut() const { return 1; }
    // 1 from press to release.
    virtual int is_active() { return 0; }
    // The icon of `kind` (0 or 1) for a display scale; empty when none.
    virtual std::shared_ptr<platform::bitmap> get_icon(int /*kind*/, double /*display_scale*/) { return nullptr; }
    virtual int accepts_press(const container_ptr& /*container*/, int /*view_index*/, int /*reserved*/,
                              double /*x*/, double /*y*/, int /*click*/)
    {
        return 0;
    }
    virtual int press(const container_ptr& /*container*/, int /*view_index*/, double /*x*/, double /*y*/,
                      int /*shift*/, int /*ctrl*/, int /*click*/)
    {
        return 0;
    }
    virtual void release(const container_ptr& /*container*/, int /*view_index*/, int /*value*/) {}
    virtual void on_left_button_down(const container_ptr&, int, double, double, int, int) {}
    virtual void on_left_button_up(const container_ptr&, int, double, double, int, int) {}
    virtual void on_right_button_down(const container_ptr&, int, double, double, int, int) {}
    virtual void on_right_button_up(const container_ptr&, int, double, double, int, int) {}
    virtual void on_middle_button_down(const container_ptr&, int, double, double, int, int) {}
    virtual void on_middle_button_up(const container_ptr&, int, double, double, int, int) {}
    virtual void on_mouse_move(const container_ptr&, int, double, double, int, int) {}
    virtual void on_left_double_click(const container_ptr&, int, double, double, int, int) {}
    // 1 when the tool set the cursor.
    virtual int on_set_cursor(const container_ptr&, int, double, double, int, int) { return 0; }
    virtual void on_key_down(const container_ptr&, int /*view_index*/, int /*key*/, int, int) {}
    virtual void on_key_up(const container_ptr&, int /*view_index*/, int /*key*/, int, int) {}
    virtual void on_hook17(const container_ptr&, int, int) {}
    virtual void on_hook18(const container_ptr&, int, int) {}
    // 1 when the last drag changed something (the container then skips its
    // own handling of the click).
    virtual int has_moved() { return 0; }
    // An annotation being created or edited in box `view_index` asks the
    // tool to end it (cancel 1: undo the edit); nothing in the base.
    virtual void end_drag(const container_ptr& /*container*/, int /*view_index*/, int /*cancel*/) {}
};

} // namespace graphics
} // namespace vemi
