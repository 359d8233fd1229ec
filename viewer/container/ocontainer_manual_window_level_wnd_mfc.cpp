/*
 * Dialog side of the manual window level window. The factory creates this concrete kind, do_modal
 * runs its dialog modally, and the accessors map the logic window's control indices onto the
 * dialog's controls. Each accessor goes through dialog(), which is null outside the run and before
 * the dialog has a window.
 */
#include "viewer/container/ocontainer_manual_window_level_wnd_mfc.h"

#include "gui/gui_dialog.h"
#include "platform/control_messages.h"
#include "viewer/container/container_dialog_support.h"
#include "viewer/container/dial_container_manual_window_level.h"

namespace vemi::viewer {

std::shared_ptr<ocontainer_manual_window_level_wnd> create_manual_window_level_wnd(
    const std::shared_ptr<application>& app, double centre, double width)
{
    // The factory declared beside the logic window returns this dialog-backed kind.
    return std::make_shared<ocontainer_manual_window_level_wnd_mfc>(app, centre, width);
}

ocontainer_manual_window_level_wnd_mfc::~ocontainer_manual_window_level_wnd_mfc() = default;

int ocontainer_manual_window_level_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    m_dialog = std::make_unique<dial_container_manual_window_level>(*this);
    const int result =
        run_modal_in(parent, *m_dialog, resource_module(nullptr), dial_container_manual_window_level::template_id);
    m_dialog.reset();
    // Anything other than 1 becomes 0, so only Apply counts as a success.
    return result == 1 ? 1 : 0;
}

dial_container_manual_window_level* ocontainer_manual_window_level_wnd_mfc::dialog() const
{
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void ocontainer_manual_window_level_wnd_mfc::on_init()
{
    ocontainer_manual_window_level_wnd::on_init();
    dress_dialog(get_application(), dialog());
}

void ocontainer_manual_window_level_wnd_mfc::set_control_text(int index, const std::wstring& text)
{
    set_control_window_text(dialog() ? dialog()->control(index) : nullptr, text);
}

void ocontainer_manual_window_level_wnd_mfc::get_control_text(int index, std::wstring& out)
{
    out = control_window_text(dialog() ? dialog()->control(index) : nullptr);
}

void ocontainer_manual_window_level_wnd_mfc::focus_control(int index)
{
    auto* d = dialog();
    platform::window* c = d ? d->control(index) : nullptr;
    if (!c || !c->is_window())
        return;
    // Any live control takes the focus. Only an edit box also gets its whole text selected (start
    // 0, end -1) and scrolled to the caret.
    c->set_focus();
    if (gui_edit_box* e = d->edit(index)) {
        e->send_message(platform::em::set_sel, 0, -1);
        e->send_message(platform::em::scroll_caret, 0, 0);
    }
}

} // namespace vemi::viewer
