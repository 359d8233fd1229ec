#pragma once

#include "core/runtime/status_messages.h"
#include "gui/base_wnd.h"
#include "platform/window_handle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// The message a logic window's post sends to its dialog (on_post receives it).
constexpr std::uint32_t wnd_post_message = 0x7FFF;

// The logic window over a dialog (mfc_dialog).  The `_mfc` implementation
// class of each window chooses the dialog class and template by overriding
// create_modeless and do_modal.  A dialog adopted by create or attach
// belongs to the logic window (deleted with it); during a modal run the
// dialog belongs to the caller.
//
// Threads: GUI thread, except post (any thread): the dialog's window handle
// is kept atomically, so a worker posting while the GUI thread destroys the
// window only ever posts to a handle that is live or gone (never reused),
// and the post fails (answering 0) once it is gone.
class wnd : public base_wnd, public message_box_sink
{
public:
    explicit wnd(std::shared_ptr<application> app);
    ~wnd() override;

    void destroy_window() override;
    void end_modal(int result) override;
    void show(bool show, bool activate) override;
    void move_to(double x, double y) override;
    void resize(double cx, double cy) override;
    void set_position(double x, double y, double cx, double cy) override;
    void invalidate() override;
    int post(std::uintptr_t wparam, std::intptr_t lparam) override;
    mfc_dialog* get_dialog() const override { return m_dialog; }
    int get_client_rect(wnd_rect& out) const override;
    int get_window_rect(wnd_rect& out) const override;
    bool is_window() const override;
    int set_timer(std::uint32_t timer_id, std::uint32_t milliseconds) override;
    void kill_timer(std::uint32_t timer_id) override;
    int show_message(const std::wstring& text, int default_button, const std::wstring& button1,
                     const std::wstring& button2, const std::wstring& button3) override;
    int show_message_with_details(const std::wstring& text, const std::wstring& details, int default_button,
                                  const std::wstring& button1, const std::wstring& button2,
                                  const std::wstring& button3) override;
    int get_cursor_pos(double& x, double& y) const override;
    void set_text(const std::wstring& text) override;
    std::wstring get_text() const override;
    double get_scale() const override { return m_scale; }
    int get_font_size() const override { return m_font_size; }

    // Makes `dialog` a modeless window from template `template_id` with its
    // font patched (an empty face keeps the template's, point size 0 its
    // size), and adopts it.  0 (the dialog deleted, nothing adopted) when
    // this window has a dialog already, or the template is missing or cannot
    // be built.  `flag` and `module` change nothing.
    int create(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, int flag, bool show,
               resource_module module, int template_id, const std::wstring& face, std::uint16_t point_size,
               double scale);
    // create with the parent's font size and scale (point size 0 and scale
    // 1.0 without a parent).
    int create_in(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, int flag, bool show,
                  resource_module module, int template_id);
    // Adopts a dialog whose window exists already.
    int attach(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, int flag, bool show);
    // Runs `dialog` modally on the font-patched template; answers the result
    // given to end_modal.  -1 when there is no template (or it cannot be
    // built): never the result of an earlier run.
    int run_modal(const std::shared_ptr<base_wnd>& parent, mfc_dialog& dialog, resource_module module,
                  int template_id, const std::wstring& face, std::uint16_t point_size, double scale);
    int run_modal_in(const std::shared_ptr<base_wnd>& parent, mfc_dialog& dialog, resource_module module,
                     int template_id);
    // Runs on the dialog's own template, unpatched.
    int run_modal_plain(const std::shared_ptr<base_wnd>& parent, mfc_dialog& dialog, resource_module module);
    virtual void close();

    // The modal run's dialog window exists (its WM_INITDIALOG); posts reach it.
    void dialog_window_created(platform::window_handle h);
    // The dialog's window went away (its WM_DESTROY); posts fail from now.
    void dialog_window_destroyed();

private:
    void adopt(mfc_dialog* dialog);
    // Keeps the dialog (its window exists), sets the parent, runs on_init and
    // shows the window without activating it when asked.  Answers 1.
    int adopt_modeless(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, bool show);
    platform::window_handle parent_dialog_handle(const std::shared_ptr<base_wnd>& parent) const;

    std::unique_ptr<mfc_dialog> m_owned;            // the adopted dialog (modeless life)
    mfc_dialog* m_dialog = nullptr;                 // the dialog now (owned, or the modal run's)
    std::atomic<std::uint64_t> m_dialog_window{0};  // its window handle; read by any thread
    int m_result = 0;
    double m_scale = 1.0;
    int m_font_size = 8;
};

} // namespace vemi
