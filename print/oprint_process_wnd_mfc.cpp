/*
 * Builds the dialog side of the print progress window: do_modal creates the dialog, runs it
 * modally over the parent and then drops it. The control calls of the logic window reach the
 * dialog's controls only while the dialog exists and has a window handle; otherwise they do
 * nothing.
 */
#include "print/oprint_process_wnd_mfc.h"

#include "gui/gui_dialog.h"
#include "print/odial_process_print.h"
#include "viewer/container/container_dialog_support.h"

namespace vemi {

std::shared_ptr<oprint_process_wnd> create_print_process_wnd(std::shared_ptr<application> app)
{
    return std::make_shared<oprint_process_wnd_mfc>(std::move(app));
}

oprint_process_wnd_mfc::~oprint_process_wnd_mfc() = default;

int oprint_process_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // A new dialog each run; it is released right after, so dialog() is null outside a run.
    m_dialog = std::make_unique<odial_process_print>(*this);
    const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr), odial_process_print::template_id);
    m_dialog.reset();
    // Any result other than 1, such as a cancel code, is reported as 0.
    return result == 1 ? 1 : 0;
}

odial_process_print* oprint_process_wnd_mfc::dialog() const
{
    // Null before the dialog window is created and after it is gone, which every control call
    // checks.
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void oprint_process_wnd_mfc::on_init()
{
    oprint_process_wnd::on_init();
    dress_dialog(get_application(), dialog());
}

void oprint_process_wnd_mfc::set_control_text(int code, const std::wstring& text)
{
    viewer::set_control_window_text(dialog() ? dialog()->control(code) : nullptr, text);
}

void oprint_process_wnd_mfc::enable_control(int code, bool on)
{
    platform::window* c = dialog() ? dialog()->control(code) : nullptr;
    if (c && c->is_window())
        c->enable(on);
}

} // namespace vemi
