/*
 * Member definitions of progress_wnd_host. Every slot the logic window calls looks up the live
 * dialog through progress_dialog and forwards to the progress_failure_grid helpers, so a call made
 * before the dialog's window exists, or after it is gone, does nothing. create_dialog and
 * run_dialog build the Dialog from the host itself. on_init themes the dialog after the logic
 * window's own start-up, and on_size and relayout share one guarded layout pass.
 */
#pragma once

// The member definitions of progress_wnd_host; included only by the .cpp
// that instantiates a host.

#include "gui/controls/progress_failure_grid.h"
#include "gui/controls/progress_wnd_host.h"

namespace vemi {

template <typename Logic, typename Dialog>
Dialog* progress_wnd_host<Logic, Dialog>::progress_dialog() const
{
    // The result counts only when it is a Dialog with a window handle; a dialog object whose
    // window is gone yields null.
    auto* d = dynamic_cast<Dialog*>(this->get_dialog());
    return d && d->handle() ? d : nullptr;
}

template <typename Logic, typename Dialog>
int progress_wnd_host<Logic, Dialog>::create_dialog(const std::shared_ptr<base_wnd>& parent)
{
    // The new Dialog is given this host and handed to create_in, which loads the template
    // Dialog::template_id from resource_module(nullptr).
    return this->create_in(parent, std::make_unique<Dialog>(*this), 0, false, resource_module(nullptr),
                           Dialog::template_id);
}

template <typename Logic, typename Dialog>
int progress_wnd_host<Logic, Dialog>::run_dialog(const std::shared_ptr<base_wnd>& parent)
{
    // The dialog lives on this stack frame, so progress_dialog can find it only while run_modal_in
    // runs.
    Dialog dialog(*this);
    return this->run_modal_in(parent, dialog, resource_module(nullptr), Dialog::template_id);
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::on_init()
{
    // Logic::on_init runs before the theming and layout, which then act on whatever it set.
    Logic::on_init();
    if (auto* d = progress_dialog())
        apply_progress_dialog_theme(this->get_application(), *d, &d->grid());
    relayout();
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    relayout();
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::relayout()
{
    auto* d = progress_dialog();
    // The flag blocks re-entry when the resize inside layout_failure_grid leads back here through
    // on_size. No layout happens without the cancel button, since the list is placed below it.
    if (!d || m_in_layout || !d->cancel_button().is_window())
        return;
    m_in_layout = true;
    // Whether the list is shown is read from details_shown on every pass.
    layout_failure_grid(*d, d->cancel_button(), d->grid(), this->details_shown(), this->get_scale());
    m_in_layout = false;
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::enable_control(int control, bool enable)
{
    if (auto* d = progress_dialog())
        enable_dialog_control(d->control(control), enable);
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::set_control_text(int control, const std::wstring& text)
{
    if (auto* d = progress_dialog())
        set_dialog_control_text(d->control(control), text);
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::set_progress_range(int bar, int low, int high)
{
    if (auto* d = progress_dialog())
        set_dialog_bar_range(d->control(bar), low, high);
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::set_progress_pos(int bar, int position)
{
    if (auto* d = progress_dialog())
        set_dialog_bar_position(d->control(bar), position);
}

template <typename Logic, typename Dialog>
int progress_wnd_host<Logic, Dialog>::add_list_column(const std::wstring& title, int width)
{
    auto* d = progress_dialog();
    // Without a dialog this returns 0, the same value add_failure_column gives on failure.
    return d ? add_failure_column(d->grid(), title, width, this->get_scale()) : 0;
}

template <typename Logic, typename Dialog>
void progress_wnd_host<Logic, Dialog>::refresh_list()
{
    if (auto* d = progress_dialog())
        refresh_failure_grid(d->grid());
}

} // namespace vemi
