/*
 * Binds the calibration logic window to a modal dialog that exists only while do_modal runs. Every
 * control accessor goes through dialog(), so calls made outside the run hand a null control to the
 * text helpers or simply return. Radio buttons are handled in two groups of three, and checking
 * one clears the other two in its group.
 */
#include "viewer/container/ocontainer_calibration_wnd_mfc.h"

#include "gui/gui_dialog.h"
#include "viewer/container/container_dialog_support.h"
#include "viewer/container/dial_container_calibration.h"

namespace vemi::viewer {

std::shared_ptr<ocontainer_calibration_wnd> create_container_calibration_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<graphics::container_controller>& controller)
{
    return std::make_shared<ocontainer_calibration_wnd_mfc>(app, controller);
}

ocontainer_calibration_wnd_mfc::~ocontainer_calibration_wnd_mfc() = default;

int ocontainer_calibration_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // The dialog is created for this run only and reset right after it, so dialog() is null before
    // and after do_modal.
    m_dialog = std::make_unique<dial_container_calibration>(*this);
    const int result =
        run_modal_in(parent, *m_dialog, resource_module(nullptr), dial_container_calibration::template_id);
    m_dialog.reset();
    // Every result other than 1 is reported as 0.
    return result == 1 ? 1 : 0;
}

dial_container_calibration* ocontainer_calibration_wnd_mfc::dialog() const
{
    // Stays null until the dialog also has its window handle, so calls made while it is being
    // created reach no control.
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void ocontainer_calibration_wnd_mfc::on_init()
{
    ocontainer_calibration_wnd::on_init();
    dress_dialog(get_application(), dialog());
}

void ocontainer_calibration_wnd_mfc::enable_control(int index, bool enable)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(index); c && c->is_window())
            c->enable(enable);
}

void ocontainer_calibration_wnd_mfc::set_control_text(int index, const std::wstring& text)
{
    set_control_window_text(dialog() ? dialog()->control(index) : nullptr, text);
}

void ocontainer_calibration_wnd_mfc::get_control_text(int index, std::wstring& out)
{
    out = control_window_text(dialog() ? dialog()->control(index) : nullptr);
}

void ocontainer_calibration_wnd_mfc::set_check(int index, int value)
{
    auto* d = dialog();
    // Only value 1 is acted on. A 0, any other value, or an index without a radio leaves the group
    // as it is.
    if (!d || value != 1 || !d->radio(index))
        return;
    // Indices up to pixel_calibrate belong to the group starting at pixel_keep, the rest to the
    // one starting at dataset_keep. The chosen radio is checked and its two neighbours cleared.
    const int first = index <= pixel_calibrate ? pixel_keep : dataset_keep;
    for (int i = first; i < first + 3; ++i)
        if (gui_radio_button* r = d->radio(i); r && r->is_window())
            r->set_check(i == index ? 1 : 0);
}

int ocontainer_calibration_wnd_mfc::get_check(int index)
{
    auto* d = dialog();
    gui_radio_button* r = d ? d->radio(index) : nullptr;
    // -1 means no dialog or no such radio, which keeps it apart from an unchecked 0.
    return r ? (r->checked ? 1 : 0) : -1;
}

} // namespace vemi::viewer
