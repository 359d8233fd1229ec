/*
 * Forwards base_wnd's operations to the dialog in m_dialog, doing nothing or answering 0 while
 * there is none; most geometry and posting go through dialog_operations. A dialog arrives either
 * through create or attach, which pass it to adopt_modeless to be owned in m_owned for the logic
 * window's life, or through run_modal and run_modal_plain, which borrow the caller's dialog only
 * until its run returns. Each route links the dialog back to this window with set_logic_window and
 * undoes the link when it ends. The window handle is mirrored in the atomic m_dialog_window for
 * post, and end_modal leaves the result that a modal run answers.
 */
#include "gui/wnd.h"

#include "core/application.h"
#include "gui/dialog_operations.h"
#include "gui/mfc_dialog.h"
#include "platform/message_queue.h"


namespace vemi {
wnd::wnd(std::shared_ptr<application> app) : base_wnd(std::move(app))
{
}

wnd::~wnd()
{
    // The handle is cleared first so that a post from another thread fails before the dialog goes;
    // the unlink stops the dialog forwarding to this dying object.
    m_dialog_window.store(0);
    if (m_dialog)
        m_dialog->set_logic_window(nullptr);
    m_dialog = nullptr;
    // Deletes an adopted dialog only; a modal run's dialog belongs to its caller.
    m_owned.reset();
}

void wnd::adopt(mfc_dialog* dialog)
{
    m_dialog = dialog;
    dialog->set_logic_window(this);
    m_dialog_window.store(dialog->handle().value);
}

void wnd::dialog_window_created(platform::window_handle h)
{
    m_dialog_window.store(h.value);
}

void wnd::dialog_window_destroyed()
{
    m_dialog_window.store(0);
}

platform::window_handle wnd::parent_dialog_handle(const std::shared_ptr<base_wnd>& parent) const
{
    if (!parent)
        return {};
    mfc_dialog* d = parent->get_dialog();
    // Gives an empty handle when there is no parent or the parent holds no dialog.
    return d ? d->handle() : platform::window_handle{};
}

void wnd::destroy_window()
{
    if (m_dialog && m_dialog->platform::window::is_window())
        m_dialog->destroy();
}

void wnd::close()
{
    // Goes through the virtual destroy_window, so a subclass's override runs.
    if (m_dialog && m_dialog->platform::window::is_window())
        destroy_window();
}

void wnd::end_modal(int result)
{
    // Stored first, because the run's own return is only compared with -1 and run_modal answers
    // m_result.
    m_result = result;
    if (m_dialog)
        m_dialog->end_dialog(0);
}

void wnd::show(bool show, bool activate)
{
    if (!m_dialog)
        return;
    if (!show) {
        m_dialog->show(platform::sw_hide);
        return;
    }
    // A minimized window is first restored, or shown without activation, and then shown.
    if (m_dialog->is_minimized())
        m_dialog->show(activate ? platform::sw_restore : platform::sw_show_no_activate);
    m_dialog->show(activate ? platform::sw_show : platform::sw_show_na);
}

void wnd::move_to(double x, double y)
{
    dialog_operations::move_to(m_dialog, x, y);
}

void wnd::resize(double cx, double cy)
{
    dialog_operations::resize(m_dialog, cx, cy);
}

void wnd::set_position(double x, double y, double cx, double cy)
{
    dialog_operations::set_position(m_dialog, x, y, cx, cy);
}

void wnd::invalidate()
{
    dialog_operations::invalidate(m_dialog);
}

int wnd::post(std::uintptr_t wparam, std::intptr_t lparam)
{
    // Reads the atomic handle, never m_dialog, so it may be called from any thread.
    return dialog_operations::post(m_dialog_window.load(), wparam, lparam);
}

int wnd::get_client_rect(wnd_rect& out) const
{
    return dialog_operations::get_client_rect(m_dialog, out);
}

int wnd::get_window_rect(wnd_rect& out) const
{
    return dialog_operations::get_window_rect(m_dialog, out);
}

bool wnd::is_window() const
{
    return m_dialog && m_dialog->platform::window::is_window();
}

int wnd::set_timer(std::uint32_t timer_id, std::uint32_t milliseconds)
{
    if (!m_dialog)
        return 0;
    return m_dialog->platform::window::set_timer(timer_id, milliseconds) ? 1 : 0;
}

void wnd::kill_timer(std::uint32_t timer_id)
{
    if (m_dialog)
        m_dialog->platform::window::kill_timer(timer_id);
}

int wnd::show_message(const std::wstring& text, int default_button, const std::wstring& button1,
                      const std::wstring& button2, const std::wstring& button3)
{
    if (!m_application)
        return 0;
    // Empty when no shared_ptr holds this window.
    const std::shared_ptr<wnd> self = std::dynamic_pointer_cast<wnd>(weak_from_this().lock());
    return m_application->show_message_box(self, text, button1, button2, button3, default_button);
}

int wnd::show_message_with_details(const std::wstring& text, const std::wstring& details, int default_button,
                                   const std::wstring& button1, const std::wstring& button2,
                                   const std::wstring& button3)
{
    return show_message(dialog_operations::join_details(text, details), default_button, button1, button2, button3);
}

int wnd::get_cursor_pos(double& x, double& y) const
{
    return dialog_operations::get_cursor_pos(m_dialog, x, y);
}

void wnd::set_text(const std::wstring& text)
{
    if (m_dialog)
        m_dialog->platform::window::set_text(text);
}

std::wstring wnd::get_text() const
{
    return m_dialog ? m_dialog->platform::window::get_text() : std::wstring();
}

int wnd::create(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, int /*flag*/,
                bool show, resource_module /*module*/, int template_id, const std::wstring& face,
                std::uint16_t point_size, double scale)
{
    // The unique_ptr parameter deletes a refused dialog when this returns.
    if (m_dialog || !dialog)
        return 0; // the offered dialog is deleted
    const std::optional<platform::dialog_template> t = load_patched_template(template_id, face, point_size);
    if (!t)
        return 0;
    // The dialog has no logic window while its window is built: the
    // messages of the building are not forwarded.
    if (!dialog->create_indirect(*t, parent_dialog_handle(parent), scale))
        return 0;
    // Scale and font size change only for a dialog that was built.
    m_scale = scale;
    m_font_size = point_size;
    return adopt_modeless(parent, std::move(dialog), show);
}

int wnd::create_in(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, int flag, bool show,
                   resource_module module, int template_id)
{
    if (parent)
        return create(parent, std::move(dialog), flag, show, module, template_id, L"",
                      std::uint16_t(parent->get_font_size()), parent->get_scale());
    return create(parent, std::move(dialog), flag, show, module, template_id, L"", 0, 1.0);
}

int wnd::attach(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, int /*flag*/,
                bool show)
{
    // The dialog must already have a window, since nothing here creates one.
    if (m_dialog || !dialog || !dialog->platform::window::is_window())
        return 0;
    return adopt_modeless(parent, std::move(dialog), show);
}

int wnd::adopt_modeless(const std::shared_ptr<base_wnd>& parent, std::unique_ptr<mfc_dialog> dialog, bool show)
{
    m_owned = std::move(dialog);
    adopt(m_owned.get());
    m_parent = parent;
    // on_init runs only after the dialog and parent are set, so it can reach both.
    on_init();
    if (show && m_dialog)
        m_dialog->show(platform::sw_show_na);
    return 1;
}

int wnd::run_modal(const std::shared_ptr<base_wnd>& parent, mfc_dialog& dialog, resource_module /*module*/,
                   int template_id, const std::wstring& face, std::uint16_t point_size, double scale)
{
    if (m_dialog)
        return -1; // a window that holds a dialog runs no other
    // The dialog is linked for the run only; the lines after the run undo each of these steps.
    m_dialog = &dialog;
    dialog.set_logic_window(this);
    m_parent = parent;
    dialog.set_modal_flag();
    bool patched = false;
    const std::optional<platform::dialog_template> t = load_patched_template(template_id, face, point_size, &patched);
    // Font size and scale are taken over only when the template's font was patched with a nonzero
    // size; otherwise the run uses the earlier m_scale rather than `scale`, so run_modal(..., 0,
    // 2.0) keeps 1.0 on a fresh window.
    if (patched && point_size != 0) {
        m_font_size = point_size;
        m_scale = scale;
    }
    std::intptr_t ran = -1;
    if (t)
        ran = dialog.run_modal(*t, parent_dialog_handle(parent), m_scale);
    // Cleared so that later posts fail and another create or run may follow.
    m_dialog_window.store(0);
    dialog.set_logic_window(nullptr);
    m_dialog = nullptr;
    // Without a template (or when it cannot be built) nothing ran: -1, never
    // an earlier run's result.
    return ran == -1 ? -1 : m_result;
}

int wnd::run_modal_in(const std::shared_ptr<base_wnd>& parent, mfc_dialog& dialog, resource_module module,
                      int template_id)
{
    if (parent)
        return run_modal(parent, dialog, module, template_id, L"", std::uint16_t(parent->get_font_size()),
                         parent->get_scale());
    return run_modal(parent, dialog, module, template_id, L"", 0, 1.0);
}

int wnd::run_modal_plain(const std::shared_ptr<base_wnd>& parent, mfc_dialog& dialog, resource_module /*module*/)
{
    if (m_dialog)
        return -1;
    m_dialog = &dialog;
    dialog.set_logic_window(this);
    m_parent = parent;
    dialog.set_modal_flag();
    // Uses m_scale as left by an earlier create or run, which is 1.0 on a fresh window.
    const std::intptr_t ran = dialog.do_modal(parent_dialog_handle(parent), m_scale);
    m_dialog_window.store(0);
    dialog.set_logic_window(nullptr);
    m_dialog = nullptr;
    return ran == -1 ? -1 : m_result;
}

} // namespace vemi
