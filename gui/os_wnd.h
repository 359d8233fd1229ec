#pragma once

#include "gui/base_wnd.h"
#include "gui/os_object.h"
#include "platform/window_handle.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class application;
class mfc_dialog;

// The OS layer's window interface, beside the logic windows: the same
// operations as vemi::wnd on a counted object.  The defaults match those of
// base_wnd; OSWndMFC implements the rest.  GUI thread, except post.
class OSWnd : public OSObject
{
public:
    explicit OSWnd(std::shared_ptr<application> app);

    virtual void close() {}
    virtual int create_modeless(std::uintptr_t /*parent*/, int /*flag*/, int /*show*/) { return 0; }
    virtual void destroy_window() {}
    virtual int do_modal(std::uintptr_t /*parent*/) { return -1; }
    virtual void end_modal(std::intptr_t /*result*/) {}
    virtual void show(bool show) = 0;
    virtual void move_to(double x, double y) = 0;
    virtual void resize(double cx, double cy) = 0;
    virtual void set_position(double x, double y, double cx, double cy) = 0;
    virtual void invalidate() = 0;
    virtual int post(std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual void on_post(std::uintptr_t /*wparam*/, std::intptr_t /*lparam*/) {}
    virtual void on_init() {}
    virtual void on_destroy() {}
    virtual void on_size(int /*type*/, double /*cx*/, double /*cy*/) {}
    virtual void on_timer(std::uint32_t /*timer_id*/) {}
    virtual mfc_dialog* get_dialog() const = 0;
    virtual int get_client_rect(wnd_rect& out) const = 0;
    virtual int get_window_rect(wnd_rect& out) const = 0;
    virtual std::uintptr_t get_parent() const { return m_parent; }
    virtual int set_timer(std::uint32_t timer_id, std::uint32_t milliseconds) = 0;
    virtual void kill_timer(std::uint32_t timer_id) = 0;
    virtual int show_message(const std::wstring& text, int default_button, const std::wstring& button1,
                             const std::wstring& button2, const std::wstring& button3) = 0;
    virtual int show_message_with_details(const std::wstring& text, const std::wstring& details,
                                          int default_button, const std::wstring& button1,
                                          const std::wstring& button2, const std::wstring& button3) = 0;
    virtual int get_cursor_pos(double& x, double& y) const = 0;

    // The host's window was made (its WM_INITDIALOG) or destroyed.
    virtual void host_window_created(platform::window_handle) {}
    virtual void host_window_destroyed() {}

protected:
    ~OSWnd() override;

    std::shared_ptr<application> m_application;
    std::uintptr_t m_parent = 0; // the parent or owner given to attach or run_modal
};

} // namespace vemi
