/*
 * Binds the calibration logic to a modal dialog. run builds a fresh dialog for each run and drops
 * it afterwards. Every control operation goes through dialog(), which is non-null only while that
 * dialog has a window. Outside a run the operations do nothing, and get_control_text yields an
 * empty text.
 */
#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd_mfc.h"

#include "core/application.h"
#include "graphics/annotations/windows/annotation_dialog_theme.h"
#include "graphics/annotations/windows/dial_annotation_2d_action_segment_calibration.h"
#include "platform/control_messages.h"

namespace vemi::graphics {

std::shared_ptr<oannotation_2d_action_segment_calibration_wnd> create_segment_calibration_wnd(
    int pixel_units, const std::shared_ptr<application>& app, double length)
{
    return std::make_shared<oannotation_2d_action_segment_calibration_wnd_mfc>(length, app, pixel_units);
}

oannotation_2d_action_segment_calibration_wnd_mfc::~oannotation_2d_action_segment_calibration_wnd_mfc() = default;

int oannotation_2d_action_segment_calibration_wnd_mfc::run(const std::shared_ptr<base_wnd>& parent)
{
    m_dialog = std::make_unique<dial_annotation_2d_action_segment_calibration>(*this);
    const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr),
                                    dial_annotation_2d_action_segment_calibration::template_id);
    // After the reset dialog() is null, so later calls from the logic window touch nothing.
    m_dialog.reset();
    // Any answer other than 1, such as Cancel's, is reported as 0.
    return result == 1 ? 1 : 0;
}

dial_annotation_2d_action_segment_calibration* oannotation_2d_action_segment_calibration_wnd_mfc::dialog() const
{
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void oannotation_2d_action_segment_calibration_wnd_mfc::on_init()
{
    oannotation_2d_action_segment_calibration_wnd::on_init();
    // The theme is applied after the base class has set the texts, the focus and Calibrate's
    // state.
    apply_annotation_dialog_theme(get_application(), dialog());
}

void oannotation_2d_action_segment_calibration_wnd_mfc::enable_control(int index, int flag)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(index); c && c->is_window())
            c->enable(flag != 0);
}

void oannotation_2d_action_segment_calibration_wnd_mfc::set_control_text(int index, const std::wstring& text)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(index); c && c->is_window())
            c->set_text(text);
}

void oannotation_2d_action_segment_calibration_wnd_mfc::get_control_text(int index, std::wstring& out)
{
    // Cleared first, so a missing dialog or control leaves an empty text rather than the caller's
    // old one.
    out.clear();
    if (auto* d = dialog())
        if (platform::window* c = d->control(index); c && c->is_window())
            out = c->get_text();
}

void oannotation_2d_action_segment_calibration_wnd_mfc::focus_control(int index)
{
    auto* d = dialog();
    platform::window* c = d ? d->control(index) : nullptr;
    if (!c || !c->is_window())
        return;
    c->set_focus();
    // Only an edit box gets its whole text selected; other controls just take the focus.
    if (gui_edit_box* e = d->edit(index)) {
        e->send_message(platform::em::set_sel, 0, -1);
        e->send_message(platform::em::scroll_caret, 0, 0);
    }
}

} // namespace vemi::graphics
