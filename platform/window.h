#pragma once

#include "platform/geometry.h"
#include "platform/message.h"
#include "platform/window_handle.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vemi::platform {

class bitmap;
class cursor;
class dc;
struct font;
class host_widget;

enum class window_kind
{
    child,      // inside the parent's client area, clipped by it
    overlapped, // a framed top-level window with a caption
    popup,      // a top-level window without frame or caption
};

struct window_create_params
{
    window_kind kind = window_kind::child;
    // The parent of a child window; the owner of a top-level window (an owned
    // window stays above its owner and is destroyed with it).  May be empty
    // for top-level windows only.
    window_handle parent;
    // Child windows: in the parent's client coordinates; top-level windows:
    // the window rectangle in screen coordinates.
    rect position;
    std::wstring text;
    bool visible = false;
    bool disabled = false;
    // The colour the default WM_ERASEBKGND processing fills the client area
    // with; without one the default processing erases nothing and answers 0.
    std::optional<colorref> background;
};

// One OS window and the object that handles its messages.  Derive from it
// and override `on_message`; call `default_message` for what you do not
// handle.
//
// Ownership: the window object owns its OS window.  Destroying the object
// destroys the OS window (the handler then reached is this base's, since the
// derived part is gone).  Destroying the OS window (`destroy`, or the default
// processing of WM_CLOSE) leaves the object alive and reusable; a parent's
// destruction destroys its children's OS windows too (parent first, then
// children, each getting WM_DESTROY while its handle still answers
// `is_window`).  Every window object must be destroyed, or its OS window
// destroyed, before the application object.
//
// Threads: GUI thread only, except `handle`, `post` and `send` (see
// message_queue.h) and the free function `is_window`.
class window
{
public:
    window();
    virtual ~window();

    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // Creates the OS window.  Sends WM_CREATE (an answer of -1 fails the
    // creation, after WM_DESTROY) and then the first WM_SIZE, then shows the
    // window when asked.  Answers false when this object already has a window
    // or the parent is not a live window.
    bool create(const window_create_params& params);
    // Destroys the OS window and its children's (see the class comment).
    void destroy();

    window_handle handle() const { return m_handle.load(); }
    bool is_window() const;

    // The one message handler.  The default hands the message to
    // `default_message`.
    virtual lresult on_message(message& msg);
    // The default processing.  A standard control's class processing comes
    // first (see control.h); then: reflected messages are marked unhandled;
    // WM_SETFONT keeps the font (a copy) with the OS window and WM_GETFONT
    // answers a pointer to it (0 when none); WM_MOUSEACTIVATE asks the parent
    // (answering ma_activate at the top); WM_CLOSE destroys the window; WM_ERASEBKGND
    // fills the area being painted with the background colour (answer 1) or
    // leaves it (answer 0); WM_SETCURSOR asks the parent first and then shows
    // the class cursor; WM_MOUSEWHEEL goes on to the parent; everything else
    // answers 0.
    lresult default_message(message& msg);

    // Show commands sw_*.  Answers whether the window was visible before.
    bool show(int command);
    bool is_visible() const;
    bool is_minimized() const;
    // Moves and sizes the window (child: parent's client coordinates;
    // top-level: screen coordinates of the window rectangle).  swp_* flags;
    // the z-order is never changed.
    bool set_position(int x, int y, int cx, int cy, std::uint32_t flags);
    bool move_to(int x, int y) { return set_position(x, y, 0, 0, swp_no_size | swp_no_zorder); }
    bool resize(int cx, int cy) { return set_position(0, 0, cx, cy, swp_no_move | swp_no_zorder); }

    // Client rectangle: origin 0,0 and the client size.  Window rectangle: in
    // screen coordinates, frame included.  Empty without an OS window.
    rect client_rect() const;
    rect window_rect() const;
    point screen_to_client(point p) const;
    point client_to_screen(point p) const;

    // Enables or disables input; sends WM_ENABLE on a change.  Answers whether
    // the window was disabled before.  `is_enabled` reports the window's own
    // flag, not its parents'.
    bool enable(bool enabled);
    bool is_enabled() const;

    void set_text(const std::wstring& text);
    std::wstring get_text() const;

    // The picture of a top-level window's caption and task-bar entry: the
    // "ICON" resource `icon_id` (resources.h).  False, the icon unchanged,
    // for a child window or a missing or unreadable resource.  `icon`
    // answers the id shown, 0 for none.  WM_SETICON (lparam: the id) does
    // the same and answers the id shown before.
    bool set_icon(int icon_id);
    int icon() const;

    // Child: the parent; top-level: the owner; empty when none.
    window_handle parent() const;

    // Gives this window the keyboard focus; answers the window that had it.
    window_handle set_focus();
    // Routes all mouse input to this window until released; answers the
    // window that had the capture.  The window losing the capture gets
    // WM_CAPTURECHANGED.
    window_handle set_capture();

    // The pointer position in this window's client coordinates.
    point cursor_pos() const;

    // Requests WM_MOUSEHOVER (after the pointer rests hover_ms inside the
    // window) and/or WM_MOUSELEAVE (when it leaves); each fires once per
    // request.  When the pointer is already outside, WM_MOUSELEAVE is posted
    // at once.
    bool track_mouse(std::uint32_t flags, std::uint32_t hover_ms);

    // Marks the whole client area (or one rectangle) for repainting; with
    // erase, WM_ERASEBKGND precedes the WM_PAINT.
    void invalidate(bool erase);
    void invalidate_rect(const rect& area, bool erase);
    // Repaints what is marked now, before returning.
    void update_now();

    // Window timers: WM_TIMER with wparam = id every `period_ms`.  A tick is
    // never queued twice: a handler slower than the period gets the next tick
    // only after it returned.  Setting an id that runs restarts it.
    bool set_timer(std::uint32_t id, std::uint32_t period_ms);
    bool kill_timer(std::uint32_t id);

    void set_background(std::optional<colorref> colour);

    // A device context on the client area outside painting: what it draws
    // reaches the screen when it is destroyed.  Null without an OS window.
    // It answers the window's dots per inch.
    std::unique_ptr<dc> get_dc();
    // The same for drawing `area` exactly as the paint handler would: the
    // area is then shown as drawn, and the handler runs there again only when
    // something asks for a repaint before the next paint.
    std::unique_ptr<dc> get_dc_for(const rect& area);
    // The dots per inch the window's dcs answer (96 unless set).
    void set_dpi(int dpi);
    // The client area as it paints now, children included: a 32-bit
    // premultiplied image of the client size (no image without an OS window).
    bitmap grab_client();

    // Styles and id kept with the OS window (ws::*, ws_ex::*, control styles).
    std::uint32_t style() const;
    void set_style(std::uint32_t style);
    std::uint32_t ex_style() const;
    int control_id() const;
    // The font given by WM_SETFONT (nothing when none was given).
    std::optional<font> window_font() const;

    // Takes over an existing OS window: from now on its messages reach this
    // object, whose own handler's default processing is the window's class
    // processing, as before.  Style, text, check state and font stay with the
    // OS window.  The object that handled it before lets go (it has no
    // window afterwards).  False when this object already has a window or
    // the handle is not live.  Calls pre_subclass_window first.
    bool subclass(window_handle h);
    virtual void pre_subclass_window() {}
    // Called last by a successful subclass(), with the window in hand: a
    // composite control makes its child windows here.
    virtual void post_subclass_window() {}
    // The cursor the default WM_SETCURSOR processing shows over this window;
    // a null cursor means the arrow.
    void set_class_cursor(const cursor& shape);

protected:
    // The OS window's widget (null without one); for the layer's own classes.
    host_widget* host() const { return m_host; }
    // Makes the OS window with extra set-up that runs before WM_CREATE.
    bool create_with(const window_create_params& params, const std::function<void(host_widget&)>& setup);

private:
    friend class host_widget;
    friend void destroy_host(host_widget* host);

    // A dc on the back buffer; `drawn`: the area it draws as the handler would.
    std::unique_ptr<dc> make_window_dc(const rect* drawn);

    host_widget* m_host = nullptr; // the OS window; owned through Qt's tree
    std::atomic<window_handle> m_handle; // read by any thread (post, send)
};

// Handle-level queries.  `is_window` may be called on any thread; the others
// on the GUI thread.
bool is_window(window_handle h);
// The window object of a live handle; null for a stale or empty handle.
window* window_from_handle(window_handle h);
window_handle get_parent(window_handle h);
// True when `h` is a child (at any depth) of `parent`.
bool is_child(window_handle parent, window_handle h);
// The deepest visible, enabled window under a screen point; empty when none.
window_handle window_from_point(point screen);
window_handle get_focus();
window_handle get_capture();
void release_capture();
// The pointer position in screen coordinates.
point get_cursor_pos();
// True while a posted message, a sent message or a timer-queue tick waits
// for the GUI thread, or input arrived since the loop was last idle.  Any
// thread.
bool message_waiting();

// Shows this cursor over the window under the pointer (or holding the
// capture) until the next WM_SETCURSOR changes it; a WM_SETCURSOR handler
// calls it and answers 1.  A null cursor hides the pointer.
void set_cursor(const cursor& shape);

} // namespace vemi::platform
