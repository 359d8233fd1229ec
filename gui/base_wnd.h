#pragma once

#include "core/object.h"
#include "core/pages/page_window.h"

#include <memory>
#include <string>

namespace vemi {

class localisation_table;
class mfc_dialog;

// A rectangle of a logic window, in pixels as doubles: the top-left corner
// and the size.  Converted to integer pixels by truncation toward zero.
struct wnd_rect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The program's resource module.  There is one resource table, so the value
// switches nothing; it is kept where callers pass it.
using resource_module = const void*;

// The root of the logic windows: a window's state and behaviour in
// toolkit-neutral terms.  Logic windows are held by shared pointers (the
// weak self reference comes from enable_shared_from_this) and know their
// parent weakly.  GUI thread only.
class base_wnd : public base, public page_window, public std::enable_shared_from_this<base_wnd>
{
public:
    explicit base_wnd(std::shared_ptr<application> app);
    ~base_wnd() override;

    // page_window: creates the window inside `parent` (a logic window, or
    // empty); the `_mfc` classes choose the dialog and template.  0 here.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void destroy_window() override {}
    virtual int do_modal(const std::shared_ptr<base_wnd>& /*parent*/) { return -1; }
    virtual void end_modal(int /*result*/) {}
    virtual void show(bool show, bool activate) = 0;
    virtual void move_to(double x, double y) = 0;
    virtual void resize(double cx, double cy) = 0;
    virtual void set_position(double x, double y, double cx, double cy) = 0;
    virtual void invalidate() = 0;
    // Any thread.
    virtual int post(std::uintptr_t wparam, std::intptr_t lparam) = 0;
    // Hooks, on the GUI thread in the order of the window's messages.
    virtual void on_post(std::uintptr_t /*wparam*/, std::intptr_t /*lparam*/) {}
    virtual void on_init() {}
    virtual void on_destroy() {}
    virtual void on_size(int /*type*/, double /*cx*/, double /*cy*/) {}
    virtual void on_timer(std::uint32_t /*timer_id*/) {}
    virtual mfc_dialog* get_dialog() const = 0;
    virtual int get_client_rect(wnd_rect& out) const = 0;
    virtual int get_window_rect(wnd_rect& out) const = 0;
    // The parent, empty when unset or gone.
    virtual std::shared_ptr<base_wnd> get_parent() const;
    virtual bool is_window() const = 0;
    virtual int set_timer(std::uint32_t timer_id, std::uint32_t milliseconds) = 0;
    virtual void kill_timer(std::uint32_t timer_id) = 0;
    virtual int show_message(const std::wstring& text, int default_button, const std::wstring& button1,
                             const std::wstring& button2, const std::wstring& button3) = 0;
    virtual int show_message_with_details(const std::wstring& text, const std::wstring& details,
                                          int default_button, const std::wstring& button1,
                                          const std::wstring& button2, const std::wstring& button3) = 0;
    virtual int get_cursor_pos(double& x, double& y) const = 0;
    virtual void set_text(const std::wstring& text) = 0;
    virtual std::wstring get_text() const = 0;
    virtual double get_scale() const = 0;
    virtual int get_font_size() const = 0;

protected:
    std::weak_ptr<base_wnd> m_parent;
    // The application's texts, taken once at construction; null without an
    // application.
    const localisation_table* m_localisation = nullptr;
};

} // namespace vemi
